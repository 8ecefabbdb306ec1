#pragma once
// The body of a Hugging Face text-to-image request: {"inputs": prompt}.
#include <string>

#include "xstd/shared_string.h"

namespace ai::hugging_face {

struct ImageRequest {
  xstd::SharedString inputs;
};

std::string serialize_hugging_face_image_request(const ImageRequest& request);

// Request { inputs: "..." }
std::string image_request_debug_form(const ImageRequest& request);

}  // namespace ai::hugging_face
