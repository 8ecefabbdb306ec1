#pragma once
// A saved prompt: a row of the prompts table.
#include <cstdint>

#include "xstd/shared_string.h"
#include "xstd/type_name.h"

namespace tovana_ai_chat {

struct Prompt {
  std::int64_t id = 0;
  xstd::SharedString name;
  xstd::SharedString content;
  friend bool operator==(const Prompt&, const Prompt&) = default;
};

}  // namespace tovana_ai_chat

XSTD_TYPE_NAME(tovana_ai_chat::Prompt, "tovana_ai_chat::xmodels::prompt::prompt::Prompt");
