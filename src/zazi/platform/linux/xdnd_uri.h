#pragma once
// Local paths from the file URIs other programs hand over in text/uri-list (drops and pasted
// files). Decoding is strict: whatever is not plainly a file of this machine is refused.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zazi {

// The absolute path a file URI names, or none. Accepted: "file://" (scheme in any case), an empty
// host, "localhost" or `host_name`, then an absolute path of URI characters with well-formed
// percent escapes. Refused: other schemes, other hosts, a query or fragment, raw spaces, controls
// or non-ASCII bytes, an escape that is not two hex digits, a decoded NUL, and "." or ".."
// segments (the path must name the file itself, not a route to it).
std::optional<std::string> local_path_from_file_uri(std::string_view uri, std::string_view host_name);

// The accepted paths of a text/uri-list, in order: lines end in CRLF (a bare LF is taken too),
// lines starting with '#' are comments, refused URIs are skipped. `host_name` as above.
std::vector<std::string> local_paths_from_uri_list(std::string_view list, std::string_view host_name);

// This machine's host name, read once; empty when it cannot be read.
const std::string& local_host_name();

}  // namespace zazi
