#pragma once
// An immutable UTF-8 text that is either static (a literal, never freed) or reference counted;
// copies share the bytes. `append` grows a text in place when it is the longest view of its buffer,
// so a text built from many pieces (a streamed reply) costs the pieces, not the whole text per piece.
#include <atomic>
#include <compare>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace xstd {

class SharedString {
 public:
  SharedString() noexcept;  // the empty static text
  // A literal is kept by pointer, never copied.
  template <std::size_t N>
  SharedString(const char (&literal)[N]) noexcept : SharedString(from_static(std::string_view(literal, N - 1))) {}
  // A writable buffer is no literal: keeping it by pointer would see later writes and its whole length.
  template <std::size_t N>
  SharedString(char (&buffer)[N]) = delete;
  explicit SharedString(std::string_view text);
  explicit SharedString(std::string&& text);
  explicit SharedString(const std::string& text) : SharedString(std::string_view(text)) {}

  SharedString(const SharedString&) = default;
  SharedString& operator=(const SharedString&) = default;
  // A moved-from text is the empty static text, never a view of bytes it no longer owns.
  SharedString(SharedString&& o) noexcept
      : owner_(std::move(o.owner_)), data_(std::exchange(o.data_, "")), size_(std::exchange(o.size_, 0)) {}
  SharedString& operator=(SharedString&& o) noexcept {
    if (this != &o) {
      owner_ = std::move(o.owner_);
      data_ = std::exchange(o.data_, "");
      size_ = std::exchange(o.size_, 0);
    }
    return *this;
  }

  static SharedString from_static(std::string_view text) noexcept;

  // Appends `text`. Copies taken before keep their own (shorter) text: the bytes they see are never
  // written again, so a copy may be read on another thread while this one grows. The bytes go into
  // spare room of the buffer when no other copy has appended there yet; otherwise the whole text
  // moves to a new buffer of twice its size, so n appended bytes cost O(n) copies in all. A large
  // buffer's room costs no memory until written, and it goes back to the system with its last copy.
  void append(std::string_view text);

  std::string_view view() const noexcept { return {data_, size_}; }
  operator std::string_view() const noexcept { return view(); }
  std::string str() const { return std::string(view()); }
  const char* data() const noexcept { return data_; }
  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  bool is_static() const noexcept { return !owner_; }

  friend bool operator==(const SharedString& a, const SharedString& b) noexcept { return a.view() == b.view(); }
  friend bool operator==(const SharedString& a, std::string_view b) noexcept { return a.view() == b; }
  // Without it `text == "literal"` is ambiguous between the two forms above.
  friend bool operator==(const SharedString& a, const char* b) noexcept { return a.view() == std::string_view(b); }
  friend std::strong_ordering operator<=>(const SharedString& a, const SharedString& b) noexcept {
    return a.view().compare(b.view()) <=> 0;
  }

 private:
  struct Buffer;
  std::shared_ptr<Buffer> owner_;
  const char* data_;
  std::size_t size_;
};

}  // namespace xstd

template <>
struct std::hash<xstd::SharedString> {
  std::size_t operator()(const xstd::SharedString& s) const noexcept { return std::hash<std::string_view>{}(s.view()); }
};
