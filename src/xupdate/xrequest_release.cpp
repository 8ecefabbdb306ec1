#include "xupdate/xrequest_release.h"

#include <sys/utsname.h>

#include <cctype>

#include "xlog/log.h"
#include "xstd/str.h"

namespace xupdate {

std::string_view machine_arch() {
  static const std::string arch = [] {
    struct utsname name {};
    if (::uname(&name) != 0) return std::string("unknown");
    return std::string(name.machine);
  }();
  return arch;
}

std::string release_url(std::string_view server, std::string_view app_id, xapp::AppChannel channel,
                        std::string_view os, std::string_view arch, std::optional<std::string_view> app_version) {
  while (!server.empty() && server.back() == '/') server.remove_suffix(1);
  std::string channel_text(xapp::app_channel_text(channel));
  for (char& c : channel_text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string url = xstd::str(server, "/release?app_id=", app_id, "&app_channel=", channel_text, "&os=", os,
                              "&arch=", arch);
  if (app_version) url += xstd::str("&app_version=", *app_version);
  return url;
}

http_client::ResponseFuture xrequest_release(const http_client::HttpClient& client, std::string_view server,
                                             std::string_view app_id, xapp::AppChannel channel, std::string_view os,
                                             std::string_view arch, std::optional<std::string_view> app_version) {
  std::string url = release_url(server, app_id, channel, os, arch, app_version);
  XLOG_DEBUG("xupdate::xrequest_release", "path=" + url);
  return client.http_client_get(url, http_client::AsyncBody::empty(), true);
}

}  // namespace xupdate
