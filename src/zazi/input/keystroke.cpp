/*
 * Converts between keystroke text and Keystroke records, compares a typed keystroke with a bound
 * one, and hashes keystrokes. Parsing splits the text at dashes, gathers modifier words into flags
 * and takes what is left as the key, with an optional produced character after "->". Writing uses
 * words the parser accepts, so a change to the names or to the handling of dashes has to be made
 * on both sides. The key names for a lone modifier are likewise shared by the parser and
 * lone_modifier_keystroke.
 */
#include "zazi/input/keystroke.h"

#include <optional>
#include <vector>

#include "xstd/str.h"
#include "xstd/text.h"

namespace zazi {

namespace {

// Sets the flag a modifier word names; false for any other component.
bool apply_modifier_word(std::string_view word, Modifiers& m) noexcept {
  // "control" is not accepted here. It is the key name given to a lone ctrl, and reading it as a
  // key lets that name parse back to itself; it also makes "control-a" invalid.
  if (xstd::equals_ignore_ascii_case(word, "ctrl") || xstd::equals_ignore_ascii_case(word, "secondary")) {
    m.control = true;
  } else if (xstd::equals_ignore_ascii_case(word, "alt")) {
    m.alt = true;
  } else if (xstd::equals_ignore_ascii_case(word, "shift")) {
    m.shift = true;
  } else if (xstd::equals_ignore_ascii_case(word, "fn")) {
    m.function = true;
  } else if (xstd::equals_ignore_ascii_case(word, "cmd") || xstd::equals_ignore_ascii_case(word, "super") ||
             xstd::equals_ignore_ascii_case(word, "win")) {
    m.platform = true;
  } else {
    return false;
  }
  return true;
}

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    // Bytes of multi-byte UTF-8 characters lie outside this range and pass through unchanged.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Keeps empty components, which the parser needs to recognise a dash key: "ctrl--" gives "ctrl",
// "" and "". The result has at least one element, and its views point into source.
std::vector<std::string_view> split_components(std::string_view source) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t dash = source.find('-', start);
    if (dash == std::string_view::npos) {
      parts.push_back(source.substr(start));
      return parts;
    }
    parts.push_back(source.substr(start, dash - start));
    start = dash + 1;
  }
}

}  // namespace

std::string debug_string(const InvalidKeystrokeError& e) {
  return xstd::str("InvalidKeystrokeError { keystroke: \"", e.keystroke, "\" }");
}

tl::expected<Keystroke, InvalidKeystrokeError> keystroke_parse(std::string_view source) {
  auto invalid = [&] { return tl::unexpected(InvalidKeystrokeError{std::string(source)}); };
  std::vector<std::string_view> parts = split_components(source);
  Modifiers modifiers;
  std::optional<std::string> key;
  std::optional<std::string> key_char;

  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string_view part = parts[i];
    if (apply_modifier_word(part, modifiers)) continue;
    if (i + 1 == parts.size()) {
      // A single capital stands for the shifted letter, so "A" becomes shift and "a". Longer names
      // such as "Tab" are only lowered and gain no shift.
      if (part.size() == 1 && part[0] >= 'A' && part[0] <= 'Z') {
        key = std::string(1, static_cast<char>(part[0] - 'A' + 'a'));
        modifiers.shift = true;
      } else {
        key = ascii_lower(part);
      }
      continue;
    }
    std::string_view next = parts[i + 1];
    // A dash as the key leaves two empty components at the end. In "ctrl--" the first empty one is
    // reached with another after it, which gives "-". In "ctrl-" the empty component is the last,
    // so it was handled above as an empty key.
    if (next.empty() && source.ends_with('-')) {
      key = "-";
      break;
    }
    if (next.size() > 1 && next[0] == '>') {
      // The produced character ends the keystroke: a key or modifier after it would not write back.
      if (i + 2 != parts.size()) return invalid();
      // Before "->" the key is kept as written: "Q->x" has the key "Q" and no shift. The added
      // step below skips the component that holds the character.
      key = std::string(part);
      key_char = std::string(next.substr(1));
      ++i;
      continue;
    }
    return invalid();
  }

  // Only modifier words were read, so one of them becomes the key and loses its flag while the
  // others stay held. The order of the tests decides which: "ctrl-shift" and "shift-ctrl" both
  // give the key "shift" with control.
  if (!key) {
    if (modifiers.shift) {
      key = "shift";
      modifiers.shift = false;
    } else if (modifiers.control) {
      key = "control";
      modifiers.control = false;
    } else if (modifiers.alt) {
      key = "alt";
      modifiers.alt = false;
    } else if (modifiers.platform) {
      key = "platform";
      modifiers.platform = false;
    } else if (modifiers.function) {
      key = "function";
      modifiers.function = false;
    } else {
      return invalid();
    }
  }
  return Keystroke{modifiers, std::move(*key), std::move(key_char)};
}

bool keystroke_should_match(const Keystroke& typed, const Keystroke& binding) noexcept {
  // A produced character matches a binding without modifiers whatever is held: shift and "1"
  // producing "!" matches "!" but not "shift-!". The character must differ from the key, or a
  // typed ctrl-a that reports "a" as its character would match a plain "a" binding.
  if (typed.key_char && *typed.key_char != typed.key && binding.key == *typed.key_char &&
      modifiers_none(binding.modifiers)) {
    return true;
  }
  return typed.modifiers == binding.modifiers && typed.key == binding.key;
}

std::size_t modifiers_count(const Modifiers& m) noexcept {
  return static_cast<std::size_t>(m.control) + m.alt + m.shift + m.platform + m.function;
}

Keystroke lone_modifier_keystroke(const Modifiers& released) {
  // These names must equal the ones keystroke_parse gives a lone modifier, or a binding written as
  // "ctrl" would not match a press and release of that modifier.
  const char* key = released.shift      ? "shift"
                    : released.control  ? "control"
                    : released.alt      ? "alt"
                    : released.platform ? "platform"
                                        : "function";
  return Keystroke{Modifiers{}, key, std::nullopt};
}

std::string keystroke_text(const Modifiers& modifiers, std::string_view key,
                           const std::optional<std::string>& key_char) {
  std::string out;
  if (modifiers.control) out += "ctrl-";
  if (modifiers.alt) out += "alt-";
  if (modifiers.shift) out += "shift-";
  if (modifiers.platform) out += "super-";
  if (modifiers.function) out += "fn-";
  out += key;
  if (key_char) {
    out += "->";
    out += *key_char;
  }
  return out;
}

std::size_t KeystrokeHash::operator()(const Keystroke& k) const noexcept {
  const Modifiers& m = k.modifiers;
  // Each modifier has its own bit, so control with shift gives 1 + 4 = 5 however the flags were
  // set.
  std::size_t bits = static_cast<std::size_t>(m.control) | (static_cast<std::size_t>(m.alt) << 1) |
                     (static_cast<std::size_t>(m.shift) << 2) | (static_cast<std::size_t>(m.platform) << 3) |
                     (static_cast<std::size_t>(m.function) << 4);
  std::size_t h = std::hash<std::string_view>{}(k.key);
  h ^= bits + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  // Mixed in only when present, so "a" and "a->A" normally hash apart. The shifts of h make the
  // result depend on order; with a bare xor, a key and an equal key_char would cancel out.
  if (k.key_char) h ^= std::hash<std::string_view>{}(*k.key_char) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  return h;
}

}  // namespace zazi
