#pragma once
// Input methods through XIM, on the spot: the input method server sends its composition (preedit)
// to callbacks here, which hand it to the window as marked text with the caret as a UTF-16 offset
// (the unit of the input handler's ranges). Committed text arrives as a key event without a
// keycode and goes the way of typed characters.
//
// The server is not told where the caret is: a request to it while its preedit messages are on
// the way makes Xlib hold the next one back until some later event, so the composition would lag
// a key behind. The server places its own candidate list.
//
// Only a server that draws through callbacks is used. Without one (XMODIFIERS names none, or only
// Xlib's built-in method answers, which would take dead keys away from the keymap's compose
// table) keys go straight to the keymap. A server that starts later is picked up, and one that
// goes away leaves its windows typing through the keymap again.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zazi/platform/platform_window.h"

// Xlib's types, declared so that this header does not bring Xlib's macros along.
struct _XDisplay;
struct _XIC;
struct _XIM;
union _XEvent;

namespace zazi {

// The composition as the server edits it. The server counts characters; the input handler counts
// UTF-16 units. Edits come from another process: one outside the text is refused, a caret outside
// it is held at its end.
class PreeditBuffer {
 public:
  // Replaces `length` characters at `first` with `text` (none: deletes them), then puts the caret.
  // False, with nothing changed, when the range is outside the text.
  bool edit(std::int64_t first, std::int64_t length, const std::optional<std::u32string>& text, std::int64_t caret);
  void set_caret(std::int64_t caret);
  void clear();

  bool empty() const { return text_.empty(); }
  std::size_t size() const { return text_.size(); }
  std::size_t caret() const { return caret_; }
  std::string utf8() const;
  std::uint32_t caret_utf16() const;

 private:
  std::u32string text_;
  std::size_t caret_ = 0;
};

// Code points of a preedit string: UTF-8 (invalid bytes become U+FFFD) or wide characters
// (values that are no scalar become U+FFFD).
std::u32string decode_preedit_utf8(std::string_view text);
std::u32string decode_preedit_wide(const wchar_t* text, std::size_t length);

// What the window hears of a composition.
struct PreeditUpdate {
  enum class Kind : std::uint8_t {
    Marked,  // the marked text and the caret inside it
    Ended,   // the composition ended without a commit: its marked text goes away
  } kind = Kind::Marked;
  std::string text;
  std::optional<Utf16Range> selected;
  friend bool operator==(const PreeditUpdate&, const PreeditUpdate&) = default;
};
using PreeditSink = std::function<void(PreeditUpdate)>;

// One window's input context. The composition is translated here; the XIC comes and goes with
// the server.
class X11InputContext {
 public:
  X11InputContext(unsigned long window, PreeditSink sink);
  ~X11InputContext();
  X11InputContext(const X11InputContext&) = delete;
  X11InputContext& operator=(const X11InputContext&) = delete;

  bool active() const { return ic_ != nullptr; }
  void set_focus(bool focused);
  // The text a commit event (a key press without keycode) carries; empty for any other event.
  std::string committed_text(_XEvent& event);

  // The server's preedit callbacks, also driven directly by tests.
  void preedit_start();
  void preedit_draw(std::int64_t caret, std::int64_t first, std::int64_t length,
                    const std::optional<std::u32string>& text);
  void preedit_caret(std::int64_t position);
  void preedit_done();
  const PreeditBuffer& preedit() const { return preedit_; }

 private:
  friend class X11InputMethod;
  void attach(_XIM* im);
  // The server is gone and took the XIC with it.
  void detach();
  void send_marked();

  unsigned long window_;
  PreeditSink sink_;
  _XIC* ic_ = nullptr;
  bool focused_ = false;
  PreeditBuffer preedit_;
  class X11InputMethod* method_ = nullptr;
};

// The connection's input method: opened when a server that draws through callbacks answers.
// Opening waits for start(): XOpenIM reads the locale's compose tables (tens of milliseconds) even
// when no server answers, which is no work for a program's first frame.
class X11InputMethod {
 public:
  explicit X11InputMethod(_XDisplay* display);
  ~X11InputMethod();
  X11InputMethod(const X11InputMethod&) = delete;
  X11InputMethod& operator=(const X11InputMethod&) = delete;

  bool open() const { return im_ != nullptr; }
  // Looks for a server (and awaits one that starts later) from now on; once only.
  void start();
  bool started() const { return started_; }
  // Gives an event to the server; true when the server took it.
  bool filter(_XEvent& event);
  // A context for the window; it has an XIC whenever a server is open.
  std::unique_ptr<X11InputContext> create_context(unsigned long window, PreeditSink sink);

 private:
  friend class X11InputContext;
  void try_open();
  void forget(X11InputContext* context);
  static void instantiated(_XDisplay* display, char* self, char*);
  static void destroyed(_XIM* im, char* self, char*);

  _XDisplay* display_;
  _XIM* im_ = nullptr;
  bool usable_ = false;  // the locale lets Xlib speak to a server
  bool waiting_ = false;  // the instantiate callback is registered (until the end)
  bool started_ = false;
  std::vector<X11InputContext*> contexts_;
};

}  // namespace zazi
