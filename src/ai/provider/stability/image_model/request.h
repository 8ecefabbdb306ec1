#pragma once
// The Stability image request: a multipart form with the one field "prompt", the prompt's bytes as
// they are. The boundary is the word "boundary", unless the prompt holds its delimiter line text
// ("--boundary"): then it is "boundary-<n>" for the first n whose delimiter the prompt lacks, so no
// prompt can end the field early.
#include <string>
#include <string_view>

#include "xstd/shared_string.h"

namespace ai::stability {

struct Request {
  xstd::SharedString prompt;
};

struct Form {
  std::string boundary;
  std::string body;
  // "multipart/form-data; boundary=" + boundary
  std::string content_type() const;
};

// "boundary", or the first "boundary-<n>" (n = 1, 2, ...) whose "--" form `prompt` does not contain.
std::string form_boundary(std::string_view prompt);

// "--B" CR LF "Content-Disposition: form-data; name=\"prompt\"" CR LF CR LF prompt CR LF "--B--".
Form stability_form(const Request& request);

// Request { prompt: "..." }
std::string request_debug_form(const Request& request);

}  // namespace ai::stability
