// The libcurl functions the program calls, each handing on to the library opened at the first
// call. The program does not link libcurl: linked, it and the two dozen libraries it brings (TLS,
// Kerberos, LDAP, SSH ...) are mapped and relocated before main, and every symbol lookup of the
// start, the GL driver's among them, walks past them all.
// Without curl's checking macros, which would take the definitions below for calls.
#define CURL_DISABLE_TYPECHECK 1
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>

namespace http_client {
namespace {

struct CurlLibrary {
  bool loaded = false;
  CURLcode (*global_init)(long) = nullptr;
  void (*global_cleanup)() = nullptr;
  CURL* (*easy_init)() = nullptr;
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
  CURLcode (*easy_perform)(CURL*) = nullptr;
  void (*easy_cleanup)(CURL*) = nullptr;
  void (*easy_reset)(CURL*) = nullptr;
  CURLcode (*easy_pause)(CURL*, int) = nullptr;
  const char* (*easy_strerror)(CURLcode) = nullptr;
  void (*free)(void*) = nullptr;
  CURLM* (*multi_init)() = nullptr;
  CURLMcode (*multi_add_handle)(CURLM*, CURL*) = nullptr;
  CURLMcode (*multi_remove_handle)(CURLM*, CURL*) = nullptr;
  CURLMcode (*multi_perform)(CURLM*, int*) = nullptr;
  CURLMcode (*multi_cleanup)(CURLM*) = nullptr;
  CURLMsg* (*multi_info_read)(CURLM*, int*) = nullptr;
  CURLMcode (*multi_poll)(CURLM*, struct curl_waitfd[], unsigned int, int, int*) = nullptr;
  CURLMcode (*multi_wakeup)(CURLM*) = nullptr;
  const char* (*multi_strerror)(CURLMcode) = nullptr;
  CURLSH* (*share_init)() = nullptr;
  CURLSHcode (*share_setopt)(CURLSH*, CURLSHoption, ...) = nullptr;
  CURLSHcode (*share_cleanup)(CURLSH*) = nullptr;
  struct curl_slist* (*slist_append)(struct curl_slist*, const char*) = nullptr;
  void (*slist_free_all)(struct curl_slist*) = nullptr;
  CURLU* (*url)() = nullptr;
  void (*url_cleanup)(CURLU*) = nullptr;
  CURLUcode (*url_get)(CURLU*, CURLUPart, char**, unsigned int) = nullptr;
  CURLUcode (*url_set)(CURLU*, CURLUPart, const char*, unsigned int) = nullptr;
  const char* (*url_strerror)(CURLUcode) = nullptr;
};

template <typename F>
bool find(void* handle, const char* name, F& slot) {
  slot = reinterpret_cast<F>(dlsym(handle, name));
  return slot != nullptr;
}

// Opened once and never closed: handles and callbacks of the library live until the process ends.
const CurlLibrary& curl() {
  static const CurlLibrary library = [] {
    CurlLibrary l;
    void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return l;
    const bool all =
        find(handle, "curl_global_init", l.global_init) && find(handle, "curl_global_cleanup", l.global_cleanup) &&
        find(handle, "curl_easy_init", l.easy_init) && find(handle, "curl_easy_setopt", l.easy_setopt) &&
        find(handle, "curl_easy_perform", l.easy_perform) && find(handle, "curl_easy_cleanup", l.easy_cleanup) &&
        find(handle, "curl_easy_reset", l.easy_reset) && find(handle, "curl_easy_pause", l.easy_pause) &&
        find(handle, "curl_easy_strerror", l.easy_strerror) && find(handle, "curl_free", l.free) &&
        find(handle, "curl_multi_init", l.multi_init) && find(handle, "curl_multi_add_handle", l.multi_add_handle) &&
        find(handle, "curl_multi_remove_handle", l.multi_remove_handle) &&
        find(handle, "curl_multi_perform", l.multi_perform) && find(handle, "curl_multi_cleanup", l.multi_cleanup) &&
        find(handle, "curl_multi_info_read", l.multi_info_read) && find(handle, "curl_multi_poll", l.multi_poll) &&
        find(handle, "curl_multi_wakeup", l.multi_wakeup) && find(handle, "curl_multi_strerror", l.multi_strerror) &&
        find(handle, "curl_share_init", l.share_init) && find(handle, "curl_share_setopt", l.share_setopt) &&
        find(handle, "curl_share_cleanup", l.share_cleanup) && find(handle, "curl_slist_append", l.slist_append) &&
        find(handle, "curl_slist_free_all", l.slist_free_all) && find(handle, "curl_url", l.url) &&
        find(handle, "curl_url_cleanup", l.url_cleanup) && find(handle, "curl_url_get", l.url_get) &&
        find(handle, "curl_url_set", l.url_set) && find(handle, "curl_url_strerror", l.url_strerror);
    // A library without one of them is treated as none: every call then fails as curl's own do.
    if (!all) return CurlLibrary{};
    l.loaded = true;
    return l;
  }();
  return library;
}

constexpr const char* kNotLoaded = "libcurl could not be loaded";

}  // namespace

}  // namespace http_client

using http_client::curl;

extern "C" {

CURLcode curl_global_init(long flags) { return curl().loaded ? curl().global_init(flags) : CURLE_FAILED_INIT; }
void curl_global_cleanup() {
  if (curl().loaded) curl().global_cleanup();
}

CURL* curl_easy_init() { return curl().loaded ? curl().easy_init() : nullptr; }

// Handed on as the option's type says its argument is, as curl reads it.
CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...) {
  if (!curl().loaded) return CURLE_FAILED_INIT;
  va_list args;
  va_start(args, option);
  CURLcode code;
  if (option < CURLOPTTYPE_OBJECTPOINT) {
    code = curl().easy_setopt(handle, option, va_arg(args, long));
  } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
    code = curl().easy_setopt(handle, option, va_arg(args, void*));
  } else if (option < CURLOPTTYPE_OFF_T) {
    code = curl().easy_setopt(handle, option, va_arg(args, void (*)()));
  } else if (option < CURLOPTTYPE_BLOB) {
    code = curl().easy_setopt(handle, option, va_arg(args, curl_off_t));
  } else {
    code = curl().easy_setopt(handle, option, va_arg(args, void*));
  }
  va_end(args);
  return code;
}

CURLcode curl_easy_perform(CURL* handle) { return curl().loaded ? curl().easy_perform(handle) : CURLE_FAILED_INIT; }
void curl_easy_cleanup(CURL* handle) {
  if (curl().loaded) curl().easy_cleanup(handle);
}
void curl_easy_reset(CURL* handle) {
  if (curl().loaded) curl().easy_reset(handle);
}
CURLcode curl_easy_pause(CURL* handle, int bitmask) {
  return curl().loaded ? curl().easy_pause(handle, bitmask) : CURLE_FAILED_INIT;
}
const char* curl_easy_strerror(CURLcode code) { return curl().loaded ? curl().easy_strerror(code) : http_client::kNotLoaded; }
void curl_free(void* p) {
  if (curl().loaded) curl().free(p);
}

CURLM* curl_multi_init() { return curl().loaded ? curl().multi_init() : nullptr; }
CURLMcode curl_multi_add_handle(CURLM* multi, CURL* handle) {
  return curl().loaded ? curl().multi_add_handle(multi, handle) : CURLM_INTERNAL_ERROR;
}
CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* handle) {
  return curl().loaded ? curl().multi_remove_handle(multi, handle) : CURLM_INTERNAL_ERROR;
}
CURLMcode curl_multi_perform(CURLM* multi, int* running) {
  return curl().loaded ? curl().multi_perform(multi, running) : CURLM_INTERNAL_ERROR;
}
CURLMcode curl_multi_cleanup(CURLM* multi) { return curl().loaded ? curl().multi_cleanup(multi) : CURLM_INTERNAL_ERROR; }
CURLMsg* curl_multi_info_read(CURLM* multi, int* left) { return curl().loaded ? curl().multi_info_read(multi, left) : nullptr; }
CURLMcode curl_multi_poll(CURLM* multi, struct curl_waitfd extra_fds[], unsigned int extra_nfds, int timeout_ms, int* ret) {
  return curl().loaded ? curl().multi_poll(multi, extra_fds, extra_nfds, timeout_ms, ret) : CURLM_INTERNAL_ERROR;
}
CURLMcode curl_multi_wakeup(CURLM* multi) { return curl().loaded ? curl().multi_wakeup(multi) : CURLM_INTERNAL_ERROR; }
const char* curl_multi_strerror(CURLMcode code) {
  return curl().loaded ? curl().multi_strerror(code) : http_client::kNotLoaded;
}

CURLSH* curl_share_init() { return curl().loaded ? curl().share_init() : nullptr; }
CURLSHcode curl_share_setopt(CURLSH* share, CURLSHoption option, ...) {
  if (!curl().loaded) return CURLSHE_NOT_BUILT_IN;
  va_list args;
  va_start(args, option);
  CURLSHcode code;
  switch (option) {
    case CURLSHOPT_SHARE:
    case CURLSHOPT_UNSHARE: code = curl().share_setopt(share, option, va_arg(args, int)); break;
    case CURLSHOPT_LOCKFUNC:
    case CURLSHOPT_UNLOCKFUNC: code = curl().share_setopt(share, option, va_arg(args, void (*)())); break;
    default: code = curl().share_setopt(share, option, va_arg(args, void*)); break;
  }
  va_end(args);
  return code;
}
CURLSHcode curl_share_cleanup(CURLSH* share) { return curl().loaded ? curl().share_cleanup(share) : CURLSHE_INVALID; }

struct curl_slist* curl_slist_append(struct curl_slist* list, const char* data) {
  return curl().loaded ? curl().slist_append(list, data) : nullptr;
}
void curl_slist_free_all(struct curl_slist* list) {
  if (curl().loaded) curl().slist_free_all(list);
}

CURLU* curl_url() { return curl().loaded ? curl().url() : nullptr; }
void curl_url_cleanup(CURLU* handle) {
  if (curl().loaded) curl().url_cleanup(handle);
}
CURLUcode curl_url_get(CURLU* handle, CURLUPart what, char** part, unsigned int flags) {
  return curl().loaded ? curl().url_get(handle, what, part, flags) : CURLUE_OUT_OF_MEMORY;
}
CURLUcode curl_url_set(CURLU* handle, CURLUPart what, const char* part, unsigned int flags) {
  return curl().loaded ? curl().url_set(handle, what, part, flags) : CURLUE_OUT_OF_MEMORY;
}
const char* curl_url_strerror(CURLUcode code) { return curl().loaded ? curl().url_strerror(code) : http_client::kNotLoaded; }

}  // extern "C"
