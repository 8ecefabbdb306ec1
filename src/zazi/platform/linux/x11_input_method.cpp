// Ahead of Xlib, whose None macro would clash with their names.
#include "xstd/text.h"
#include "xstd/utf8.h"

#include "zazi/platform/linux/x11_input_method.h"

#include <langinfo.h>

#include <algorithm>
#include <clocale>
#include <cstring>

#include "xlog/log.h"
#include "xstd/str.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace zazi {

namespace {

constexpr const char* kTarget = "zazi::platform::linux::input_method";

// Stands in for input that cannot be decoded, one per bad unit, so the rest of the composition
// survives.
constexpr char32_t kReplacement = 0xfffd;

// Surrogates (0xd800 to 0xdfff) and values above 0x10ffff are refused because `append_utf8`
// encodes whatever it is given, without a check of its own.
bool is_scalar(std::uint32_t c) { return c <= 0x10ffff && (c < 0xd800 || c > 0xdfff); }

// Expects a Unicode scalar value. For U+20AC the third branch applies: 0xe0 | 2, then 0x80 | 0x02,
// then 0x80 | 0x2c, which gives the bytes E2 82 AC.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xc0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3f));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xe0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (c & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (c & 0x3f));
  }
}

bool codeset_is_utf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// Xlib hands preedit and commit text over in the character type's encoding: the process reads
// and writes UTF-8 everywhere, so the character type is made UTF-8 when it is not.
bool ensure_utf8_ctype() {
  if (codeset_is_utf8()) return true;
  // A locale that `setlocale` accepts may still use another codeset, so the codeset is read again
  // after each attempt. The change holds for the whole process, not just for this class.
  for (const char* locale : {"", "C.UTF-8"}) {
    if (std::setlocale(LC_CTYPE, locale) != nullptr && codeset_is_utf8()) return true;
  }
  return false;
}

// The styles this layer can serve: preedit through callbacks, no status area of the server's own
// or none at all.
constexpr XIMStyle kStyles[] = {XIMPreeditCallbacks | XIMStatusNothing, XIMPreeditCallbacks | XIMStatusNone};

// The order of `kStyles` decides, not the order of the server's list. XGetIMValues returns null on
// success, so a non-null result means the query failed. An empty result makes `try_open` close the
// method and `attach` create no input context.
std::optional<XIMStyle> callbacks_style(XIM im) {
  XIMStyles* styles = nullptr;
  if (XGetIMValues(im, XNQueryInputStyle, &styles, nullptr) != nullptr || styles == nullptr) return std::nullopt;
  std::optional<XIMStyle> found;
  for (XIMStyle wanted : kStyles) {
    for (unsigned short i = 0; i < styles->count_styles && !found; ++i) {
      if (styles->supported_styles[i] == wanted) found = wanted;
    }
    if (found) break;
  }
  // Xlib allocated the list, so it is released here whether or not a style matched.
  XFree(styles);
  return found;
}

// Xlib calls every preedit callback through one type; only the start callback's answer counts.
Bool on_preedit_start(XIC, XPointer self, XPointer) {
  // `self` is the client data that `attach` registered, so the context must stay at one address
  // for as long as its input context exists.
  reinterpret_cast<X11InputContext*>(self)->preedit_start();
  return -1;  // no limit on the composition's length
}

Bool on_preedit_done(XIC, XPointer self, XPointer) {
  reinterpret_cast<X11InputContext*>(self)->preedit_done();
  return True;
}

Bool on_preedit_draw(XIC, XPointer self, XPointer data) {
  auto* context = reinterpret_cast<X11InputContext*>(self);
  const auto* draw = reinterpret_cast<const XIMPreeditDrawCallbackStruct*>(data);
  if (draw == nullptr) return True;
  std::optional<std::u32string> text;
  // No text at all means a deletion: `text` stays empty and the edit replaces the range with
  // nothing. A text structure whose string is null is a different case and must not erase the
  // range.
  if (draw->text != nullptr) {
    const XIMText& t = *draw->text;
    if (t.encoding_is_wchar ? t.string.wide_char == nullptr : t.string.multi_byte == nullptr) {
      // Only the look of the characters changed.
      context->preedit_caret(draw->caret);
      return True;
    }
    // `t.length` counts characters, not bytes, so it bounds the wide string only; the multibyte
    // string is read up to its terminator.
    text = t.encoding_is_wchar ? decode_preedit_wide(t.string.wide_char, t.length)
                               : decode_preedit_utf8(t.string.multi_byte);
  }
  context->preedit_draw(draw->caret, draw->chg_first, draw->chg_length, text);
  return True;
}

Bool on_preedit_caret(XIC, XPointer self, XPointer data) {
  auto* context = reinterpret_cast<X11InputContext*>(self);
  auto* caret = reinterpret_cast<XIMPreeditCaretCallbackStruct*>(data);
  if (caret == nullptr) return True;
  // Signed, so that a move back from position 0 can give -1, which `set_caret` then clamps to 0.
  auto at = static_cast<std::int64_t>(context->preedit().caret());
  auto size = static_cast<std::int64_t>(context->preedit().size());
  switch (caret->direction) {
    case XIMAbsolutePosition:
      at = caret->position;
      break;
    case XIMForwardChar:
      at += 1;
      break;
    case XIMBackwardChar:
      at -= 1;
      break;
    case XIMLineStart:
      at = 0;
      break;
    case XIMLineEnd:
      at = size;
      break;
    default:
      break;  // word and line moves have no meaning in one line of composition
  }
  context->preedit_caret(at);
  // Reports the position actually taken back to the input method. With 4 characters composed, an
  // absolute move to 9 is answered with 4.
  caret->position = static_cast<int>(context->preedit().caret());
  return True;
}

}  // namespace

std::u32string decode_preedit_utf8(std::string_view bytes) {
  std::string text = xstd::utf8_lossy(bytes);
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    auto decoded = xstd::decode_utf8_at(text, i);
    // Stepping one byte after a failed decode guarantees that the loop ends.
    if (!decoded) {
      out += kReplacement;
      ++i;
      continue;
    }
    out += decoded->first;
    i += decoded->second;
  }
  return out;
}

// Takes one character per wchar_t, which is 32 bits wide on Linux, and stops at `length` or at a
// terminator, whichever comes first. Null text gives an empty string.
std::u32string decode_preedit_wide(const wchar_t* text, std::size_t length) {
  std::u32string out;
  if (text == nullptr) return out;
  out.reserve(length);
  for (std::size_t i = 0; i < length && text[i] != L'\0'; ++i) {
    auto c = static_cast<std::uint32_t>(text[i]);
    out += is_scalar(c) ? static_cast<char32_t>(c) : kReplacement;
  }
  return out;
}

// Replaces `length` characters from `first`, both counted in code points. Returns false and leaves
// text and caret untouched when the range does not fit.
bool PreeditBuffer::edit(std::int64_t first, std::int64_t length, const std::optional<std::u32string>& text,
                         std::int64_t caret) {
  auto size = static_cast<std::int64_t>(text_.size());
  // Comparing with `size - first` avoids the overflow that `first + length` could cause. With 5
  // characters, first 3 and length 2 passes, while length 3 is refused.
  if (first < 0 || length < 0 || first > size || length > size - first) return false;
  text_.replace(static_cast<std::size_t>(first), static_cast<std::size_t>(length), text ? *text : std::u32string());
  // Must follow the replacement, because the caret is clamped to the new length.
  set_caret(caret);
  return true;
}

void PreeditBuffer::set_caret(std::int64_t caret) {
  caret_ = static_cast<std::size_t>(std::clamp<std::int64_t>(caret, 0, static_cast<std::int64_t>(text_.size())));
}

void PreeditBuffer::clear() {
  text_.clear();
  caret_ = 0;
}

std::string PreeditBuffer::utf8() const {
  std::string out;
  out.reserve(text_.size());
  for (char32_t c : text_) append_utf8(out, c);
  return out;
}

// Converts the caret from code points to UTF-16 units, in which the sink's selection is given.
// After "a" and U+1F600 the caret is 2 here and 3 in the result, since characters from 0x10000 up
// take two units.
std::uint32_t PreeditBuffer::caret_utf16() const {
  std::uint32_t units = 0;
  for (std::size_t i = 0; i < caret_; ++i) units += text_[i] >= 0x10000 ? 2 : 1;
  return units;
}

X11InputContext::X11InputContext(unsigned long window, PreeditSink sink) : window_(window), sink_(std::move(sink)) {}

X11InputContext::~X11InputContext() {
  if (ic_ != nullptr) XDestroyIC(ic_);
  ic_ = nullptr;
  // `method_` is null when the input method was destroyed first; otherwise its list would keep a
  // dangling pointer to this context.
  if (method_ != nullptr) method_->forget(this);
}

// Creates the input context once a server is there. It is called from `create_context` when a
// method is already open and from `try_open` when one opens later; a context that already has its
// `ic_` is left alone.
void X11InputContext::attach(XIM im) {
  if (ic_ != nullptr || method_ == nullptr) return;
  auto style = callbacks_style(im);
  if (!style) return;
  XICCallback start{reinterpret_cast<XPointer>(this), &on_preedit_start};
  XICCallback done{reinterpret_cast<XPointer>(this), &on_preedit_done};
  XICCallback draw{reinterpret_cast<XPointer>(this), &on_preedit_draw};
  XICCallback caret{reinterpret_cast<XPointer>(this), &on_preedit_caret};
  // The list holds the addresses of the four locals above, so they must stay alive until XCreateIC
  // returns.
  XVaNestedList preedit = XVaCreateNestedList(0, XNPreeditStartCallback, &start, XNPreeditDoneCallback, &done,
                                              XNPreeditDrawCallback, &draw, XNPreeditCaretCallback, &caret, nullptr);
  ic_ = XCreateIC(im, XNInputStyle, *style, XNClientWindow, window_, XNFocusWindow, window_, XNPreeditAttributes,
                  preedit, nullptr);
  XFree(preedit);
  if (ic_ == nullptr) {
    XLOG_ERROR(kTarget, "the input method refused an input context; keys go to the keyboard map");
    return;
  }
  // The server may want events the window does not select yet.
  long wanted = 0;
  Display* display = method_->display_;
  XWindowAttributes attributes{};
  if (XGetICValues(ic_, XNFilterEvents, &wanted, nullptr) == nullptr && XGetWindowAttributes(display, window_, &attributes)) {
    // XSelectInput replaces this client's whole mask for the window, so the events already
    // selected are merged in; passing `wanted` alone would stop the others from arriving.
    XSelectInput(display, window_, attributes.your_event_mask | wanted);
  }
  // Focus may have come before the input context existed; `set_focus` only remembered it then.
  if (focused_) XSetICFocus(ic_);
}

void X11InputContext::detach() {
  // Only dropped, not destroyed: the input context went with its server. A composition still on
  // display is then ended through the sink, so no marked text is left behind.
  ic_ = nullptr;
  if (!preedit_.empty()) preedit_done();
  preedit_.clear();
}

void X11InputContext::set_focus(bool focused) {
  focused_ = focused;
  if (ic_ == nullptr) return;
  if (focused) {
    XSetICFocus(ic_);
  } else {
    XUnsetICFocus(ic_);
  }
}

std::string X11InputContext::committed_text(XEvent& any) {
  XKeyEvent& event = any.xkey;
  // Xlib delivers text committed by an input method as a KeyPress with keycode 0. Real key presses
  // give an empty string here and are left to the caller.
  if (ic_ == nullptr || any.type != KeyPress || event.keycode != 0) return {};
  std::string text(64, '\0');
  KeySym keysym = NoSymbol;
  Status status = 0;
  int n = Xutf8LookupString(ic_, &event, text.data(), static_cast<int>(text.size()), &keysym, &status);
  // On overflow `n` is the size needed and the text can be asked for again. A commit of 100 bytes
  // overflows the 64, gets a buffer of 101 and is read by the second call.
  if (status == XBufferOverflow && n > 0) {
    text.assign(static_cast<std::size_t>(n) + 1, '\0');
    n = Xutf8LookupString(ic_, &event, text.data(), static_cast<int>(text.size()), &keysym, &status);
  }
  // The other statuses carry no text, at most a keysym.
  if ((status != XLookupChars && status != XLookupBoth) || n <= 0) return {};
  text.resize(std::min(static_cast<std::size_t>(n), text.size()));
  return xstd::utf8_lossy(text);
}

void X11InputContext::preedit_start() { preedit_.clear(); }

void X11InputContext::preedit_draw(std::int64_t caret, std::int64_t first, std::int64_t length,
                                   const std::optional<std::u32string>& text) {
  // A refused edit sends nothing, so the sink keeps the last state that was valid.
  if (!preedit_.edit(first, length, text, caret)) {
    XLOG_WARN(kTarget, xstd::str("the input method changed ", length, " characters at ", first,
                                 " of a composition of ", preedit_.size(), "; ignored"));
    return;
  }
  send_marked();
}

void X11InputContext::preedit_caret(std::int64_t position) {
  preedit_.set_caret(position);
  send_marked();
}

void X11InputContext::preedit_done() {
  // Read before the clear. A composition that a draw already emptied has sent an empty Marked
  // update, so no Ended follows it.
  bool had_text = !preedit_.empty();
  preedit_.clear();
  if (had_text && sink_) sink_({PreeditUpdate::Kind::Ended, {}, std::nullopt});
}

void X11InputContext::send_marked() {
  if (!sink_) return;
  PreeditUpdate update{PreeditUpdate::Kind::Marked, preedit_.utf8(), std::nullopt};
  // An empty range at the caret, start equal to end; with no text left, no selection is sent.
  if (!preedit_.empty()) update.selected = Utf16Range{preedit_.caret_utf16(), preedit_.caret_utf16()};
  sink_(std::move(update));
}

X11InputMethod::X11InputMethod(Display* display) : display_(display) {
  // On failure `usable_` stays false, which turns `start` and `try_open` into no-ops; contexts can
  // still be created but never get an `ic_`.
  if (!ensure_utf8_ctype() || !XSupportsLocale()) {
    XLOG_ERROR(kTarget, "no UTF-8 character type for X input methods; keys go to the keyboard map");
    return;
  }
  // XMODIFIERS names the server.
  if (XSetLocaleModifiers("") == nullptr) XLOG_WARN(kTarget, "the X locale modifiers were refused");
  usable_ = true;
}

void X11InputMethod::start() {
  if (started_) return;
  started_ = true;
  try_open();
}

X11InputMethod::~X11InputMethod() {
  // Input contexts go before XCloseIM closes the method they belong to. The context objects belong
  // to the callers and may live on, so `method_` is cleared to keep their destructors from calling
  // `forget` on a dead object.
  for (X11InputContext* context : contexts_) {
    if (context->ic_ != nullptr) XDestroyIC(context->ic_);
    context->ic_ = nullptr;
    context->method_ = nullptr;
  }
  contexts_.clear();
  if (waiting_) {
    // Xlib finds the registration by its arguments, so they must match those used when
    // registering.
    XUnregisterIMInstantiateCallback(display_, nullptr, nullptr, nullptr, &X11InputMethod::instantiated,
                                     reinterpret_cast<XPointer>(this));
  }
  if (im_ != nullptr) XCloseIM(im_);
}

void X11InputMethod::try_open() {
  // An instantiate callback can arrive while a method is open; it ends here.
  if (!usable_ || im_ != nullptr) return;
  XIM im = XOpenIM(display_, nullptr, nullptr, nullptr);
  if (im != nullptr && !callbacks_style(im)) {
    // Xlib's own method, or a server that draws its composition itself.
    XCloseIM(im);
    im = nullptr;
  }
  if (im == nullptr) {
    if (!waiting_) {
      // Set first: Xlib may call back from inside the registration.
      waiting_ = true;
      XRegisterIMInstantiateCallback(display_, nullptr, nullptr, nullptr, &X11InputMethod::instantiated,
                                     reinterpret_cast<XPointer>(this));
    }
    return;
  }
  im_ = im;
  XIMCallback destroy{reinterpret_cast<XPointer>(this), &X11InputMethod::destroyed};
  XSetIMValues(im_, XNDestroyCallback, &destroy, nullptr);
  // The instantiate callback stays registered: one removed from inside its own call is never
  // freed, and a later server after this one's end needs it anyway.
  XLOG_DEBUG(kTarget, "an input method server answered");
  // Serves the contexts created before any server answered.
  for (X11InputContext* context : contexts_) context->attach(im_);
}

void X11InputMethod::instantiated(Display*, XPointer self, XPointer) {
  reinterpret_cast<X11InputMethod*>(self)->try_open();
}

void X11InputMethod::destroyed(XIM, XPointer self, XPointer) {
  auto* method = reinterpret_cast<X11InputMethod*>(self);
  // The server took its contexts with it; none may be destroyed again.
  method->im_ = nullptr;
  // This may call each context's sink from inside Xlib's callback, for compositions still in
  // progress.
  for (X11InputContext* context : method->contexts_) context->detach();
  XLOG_DEBUG(kTarget, "the input method server went away");
  // Another one is awaited; none is opened from inside Xlib's own teardown.
  if (!method->waiting_) {
    method->waiting_ = true;
    XRegisterIMInstantiateCallback(method->display_, nullptr, nullptr, nullptr, &X11InputMethod::instantiated, self);
  }
}

// True means the input method took the event, and the caller should not handle it further.
bool X11InputMethod::filter(XEvent& event) { return XFilterEvent(&event, None) == True; }

std::unique_ptr<X11InputContext> X11InputMethod::create_context(Window window, PreeditSink sink) {
  auto context = std::make_unique<X11InputContext>(window, std::move(sink));
  // Set before `attach`, which returns early without a method. The caller owns the context;
  // `contexts_` keeps a plain pointer that the context's destructor removes through `forget`.
  context->method_ = this;
  contexts_.push_back(context.get());
  if (im_ != nullptr) context->attach(im_);
  return context;
}

void X11InputMethod::forget(X11InputContext* context) { std::erase(contexts_, context); }

}  // namespace zazi
