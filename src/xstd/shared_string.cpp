#include "xstd/shared_string.h"

namespace xstd {

SharedString::SharedString() noexcept : data_(""), size_(0) {}

SharedString::SharedString(std::string_view text) : SharedString(std::string(text)) {}

SharedString::SharedString(std::string&& text)
    : owner_(std::make_shared<const std::string>(std::move(text))), data_(owner_->data()), size_(owner_->size()) {}

SharedString SharedString::from_static(std::string_view text) noexcept {
  SharedString s;
  s.data_ = text.data() ? text.data() : "";
  s.size_ = text.size();
  return s;
}

}  // namespace xstd
