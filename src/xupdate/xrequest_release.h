#pragma once
// The release request: GET <server>/release?app_id=…&app_channel=…&os=…&arch=…[&app_version=…],
// redirects followed. The channel goes in lower case ("stable", "beta"); nothing is
// percent-encoded. The server is the TOVANA_UPDATE_SERVER setting.
#include <optional>
#include <string>
#include <string_view>

#include "http_client/http_client.h"
#include "xapp/app_release.h"

namespace xupdate {

inline constexpr std::string_view kReleaseOs = "linux";

// The running machine's architecture as the kernel names it ("x86_64", "aarch64").
std::string_view machine_arch();

std::string release_url(std::string_view server, std::string_view app_id, xapp::AppChannel channel,
                        std::string_view os, std::string_view arch, std::optional<std::string_view> app_version);

// Logs the URL at debug level ("path=…", target "xupdate::xrequest_release") and sends the GET.
http_client::ResponseFuture xrequest_release(const http_client::HttpClient& client, std::string_view server,
                                             std::string_view app_id, xapp::AppChannel channel, std::string_view os,
                                             std::string_view arch, std::optional<std::string_view> app_version);

}  // namespace xupdate
