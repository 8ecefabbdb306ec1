// The libcurl functions the program calls, each handing on to the library opened at the first
// call (xstd/lazy_library.h). The program does not link libcurl: linked, it and the two dozen
// libraries it brings (TLS, Kerberos, LDAP, SSH ...) are mapped and relocated before main, and every
// symbol lookup of the start, the GL driver's among them, walks past them all. The call sites stay
// curl's own; without the library every call fails as curl's own do.
//
// Without curl's checking macros, which would take the definitions below for calls.
#define CURL_DISABLE_TYPECHECK 1
#include <curl/curl.h>

#include <cstdarg>

#include "xstd/lazy_library.h"

namespace http_client {
namespace {

// A local static is constructed at the first call, whatever the order of static initialisation,
// and C++ guarantees that this happens once even when several threads call together.
xstd::LazyLibrary& curl() {
  static xstd::LazyLibrary library("libcurl.so.4");
  return library;
}

// Stands in for the texts of the strerror functions. Like those, it is static storage that the
// caller must not free.
constexpr const char* kNotLoaded = "libcurl could not be loaded";

}  // namespace
}  // namespace http_client

using http_client::curl;
using http_client::kNotLoaded;

// Stands for the function of that name in the opened library. Each use below comes after an
// available() check.
#define CURL_CALL(name) XSTD_LAZY_CALL(curl(), name)

extern "C" {

CURLcode curl_global_init(long flags) { return curl().available() ? CURL_CALL(curl_global_init)(flags) : CURLE_FAILED_INIT; }
void curl_global_cleanup() {
  if (curl().available()) CURL_CALL(curl_global_cleanup)();
}

// Null is also how curl reports a failed init, so callers need only the check they already make.
CURL* curl_easy_init() { return curl().available() ? CURL_CALL(curl_easy_init)() : nullptr; }

// Handed on as the option's type says its argument is, as curl reads it.
CURLcode curl_easy_setopt(CURL* handle, CURLoption option, ...) {
  // Tested before va_start, so this early return leaves no argument list open.
  if (!curl().available()) return CURLE_FAILED_INIT;
  va_list args;
  va_start(args, option);
  CURLcode code;
  // An option's number is the base of its argument type plus an index, so the ranges, tested in
  // rising order, give the type. CURLOPT_URL is 10002: not below the object base of 10000 but
  // below the function base of 20000, so its argument is read as a pointer.
  if (option < CURLOPTTYPE_OBJECTPOINT) {
    code = CURL_CALL(curl_easy_setopt)(handle, option, va_arg(args, long));
  } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
    code = CURL_CALL(curl_easy_setopt)(handle, option, va_arg(args, void*));
  } else if (option < CURLOPTTYPE_OFF_T) {
    // Any function pointer travels as this generic type; curl turns it back into the callback type
    // that the option calls for.
    code = CURL_CALL(curl_easy_setopt)(handle, option, va_arg(args, void (*)()));
  } else if (option < CURLOPTTYPE_BLOB) {
    // File offsets have a range of their own because a long can be narrower than curl_off_t on
    // some platforms.
    code = CURL_CALL(curl_easy_setopt)(handle, option, va_arg(args, curl_off_t));
  } else {
    code = CURL_CALL(curl_easy_setopt)(handle, option, va_arg(args, void*));
  }
  // The branches store their result instead of returning it, so that each va_start is matched by
  // this va_end.
  va_end(args);
  return code;
}

CURLcode curl_easy_perform(CURL* handle) { return curl().available() ? CURL_CALL(curl_easy_perform)(handle) : CURLE_FAILED_INIT; }
void curl_easy_cleanup(CURL* handle) {
  if (curl().available()) CURL_CALL(curl_easy_cleanup)(handle);
}
void curl_easy_reset(CURL* handle) {
  if (curl().available()) CURL_CALL(curl_easy_reset)(handle);
}
CURLcode curl_easy_pause(CURL* handle, int bitmask) {
  return curl().available() ? CURL_CALL(curl_easy_pause)(handle, bitmask) : CURLE_FAILED_INIT;
}
const char* curl_easy_strerror(CURLcode code) { return curl().available() ? CURL_CALL(curl_easy_strerror)(code) : kNotLoaded; }
// Without the library no pointer can have come from curl, so there is nothing to free.
void curl_free(void* p) {
  if (curl().available()) CURL_CALL(curl_free)(p);
}

CURLM* curl_multi_init() { return curl().available() ? CURL_CALL(curl_multi_init)() : nullptr; }
CURLMcode curl_multi_add_handle(CURLM* multi, CURL* handle) {
  return curl().available() ? CURL_CALL(curl_multi_add_handle)(multi, handle) : CURLM_INTERNAL_ERROR;
}
CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* handle) {
  return curl().available() ? CURL_CALL(curl_multi_remove_handle)(multi, handle) : CURLM_INTERNAL_ERROR;
}
// Without the library `running` keeps the value the caller gave it, so the return code has to be
// looked at first.
CURLMcode curl_multi_perform(CURLM* multi, int* running) {
  return curl().available() ? CURL_CALL(curl_multi_perform)(multi, running) : CURLM_INTERNAL_ERROR;
}
CURLMcode curl_multi_cleanup(CURLM* multi) {
  return curl().available() ? CURL_CALL(curl_multi_cleanup)(multi) : CURLM_INTERNAL_ERROR;
}
// Null also means that no message is left, so a loop that drains the queue simply ends. `left` is
// not written when the library is absent.
CURLMsg* curl_multi_info_read(CURLM* multi, int* left) {
  return curl().available() ? CURL_CALL(curl_multi_info_read)(multi, left) : nullptr;
}
CURLMcode curl_multi_poll(CURLM* multi, struct curl_waitfd extra_fds[], unsigned int extra_nfds, int timeout_ms, int* ret) {
  return curl().available() ? CURL_CALL(curl_multi_poll)(multi, extra_fds, extra_nfds, timeout_ms, ret) : CURLM_INTERNAL_ERROR;
}
CURLMcode curl_multi_wakeup(CURLM* multi) { return curl().available() ? CURL_CALL(curl_multi_wakeup)(multi) : CURLM_INTERNAL_ERROR; }
const char* curl_multi_strerror(CURLMcode code) { return curl().available() ? CURL_CALL(curl_multi_strerror)(code) : kNotLoaded; }

CURLSH* curl_share_init() { return curl().available() ? CURL_CALL(curl_share_init)() : nullptr; }
CURLSHcode curl_share_setopt(CURLSH* share, CURLSHoption option, ...) {
  if (!curl().available()) return CURLSHE_NOT_BUILT_IN;
  va_list args;
  va_start(args, option);
  CURLSHcode code;
  // Share options are not numbered by argument type, so they are told apart by name. The two that
  // name the data to share take an enum value, read as an int, the lock callbacks are function
  // pointers, and the rest pass a pointer.
  switch (option) {
    case CURLSHOPT_SHARE:
    case CURLSHOPT_UNSHARE: code = CURL_CALL(curl_share_setopt)(share, option, va_arg(args, int)); break;
    case CURLSHOPT_LOCKFUNC:
    case CURLSHOPT_UNLOCKFUNC: code = CURL_CALL(curl_share_setopt)(share, option, va_arg(args, void (*)())); break;
    default: code = CURL_CALL(curl_share_setopt)(share, option, va_arg(args, void*)); break;
  }
  va_end(args);
  return code;
}
CURLSHcode curl_share_cleanup(CURLSH* share) { return curl().available() ? CURL_CALL(curl_share_cleanup)(share) : CURLSHE_INVALID; }

// A null result is curl's own sign of a failed append. The list passed in is untouched and still
// belongs to the caller.
struct curl_slist* curl_slist_append(struct curl_slist* list, const char* data) {
  return curl().available() ? CURL_CALL(curl_slist_append)(list, data) : nullptr;
}
void curl_slist_free_all(struct curl_slist* list) {
  if (curl().available()) CURL_CALL(curl_slist_free_all)(list);
}

// Request::build takes null here for a lack of memory and reports the URI as failed.
CURLU* curl_url() { return curl().available() ? CURL_CALL(curl_url)() : nullptr; }
void curl_url_cleanup(CURLU* handle) {
  if (curl().available()) CURL_CALL(curl_url_cleanup)(handle);
}
// On this failure `part` is not written, so callers that free it afterwards should set it to null
// beforehand, as Request::build does.
CURLUcode curl_url_get(CURLU* handle, CURLUPart what, char** part, unsigned int flags) {
  return curl().available() ? CURL_CALL(curl_url_get)(handle, what, part, flags) : CURLUE_OUT_OF_MEMORY;
}
CURLUcode curl_url_set(CURLU* handle, CURLUPart what, const char* part, unsigned int flags) {
  return curl().available() ? CURL_CALL(curl_url_set)(handle, what, part, flags) : CURLUE_OUT_OF_MEMORY;
}
const char* curl_url_strerror(CURLUcode code) { return curl().available() ? CURL_CALL(curl_url_strerror)(code) : kNotLoaded; }

}  // extern "C"
