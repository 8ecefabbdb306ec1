#pragma once
// The provider-neutral image request the conversation engine hands to image_request: the model id
// stored in the thread, the user's prompt, an optional size and the number of images.
#include <cstdint>
#include <optional>

#include "xstd/shared_string.h"

namespace ai {

struct ImageRequest {
  xstd::SharedString model_id;
  xstd::SharedString prompt;
  std::optional<xstd::SharedString> size;
  std::int64_t n = 1;
};

}  // namespace ai
