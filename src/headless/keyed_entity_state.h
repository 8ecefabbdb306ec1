#pragma once
// A component's state kept by the window between frames: an entity created from `initial` the
// first frame the key is drawn (in the current element-id scope) and handed back on every later
// frame; the view drawing it draws again when it notifies. Two users of one key in one frame would
// silently share it, so a debug build stops on the second. An element that is only measured (a
// list measures a row at request_layout and again at prepaint) claims nothing: what it finds is
// the drawn element's own.
#include <string>

#include "xstd/fatal.h"
#include "headless/template_type_name.h"
#include "zazi/arena/arena.h"
#include "zazi/window/element_state_entity.h"

namespace headless {

namespace detail {

// Marks the frame that last claimed a key: a box of that frame's arena is valid only until the
// arena is cleared at the frame's end.
template <class S>
struct KeyClaim {
  zazi::ArenaBox<char> drawn_in;
};

}  // namespace detail

}  // namespace headless

HEADLESS_TEMPLATE_TYPE_NAME(headless::detail::KeyClaim, "headless::keyed_entity_state::KeyClaim");

namespace headless {

template <xstd::Named S>
zazi::Entity<S> keyed_entity_state(zazi::Window& window, zazi::ElementId key, zazi::App& app, S initial) {
#ifndef NDEBUG
  if (!window.measuring()) window.with_element_id(key, [](const zazi::GlobalElementId& id, zazi::Window& w) {
    w.with_element_state<detail::KeyClaim<S>>(id, [](std::optional<detail::KeyClaim<S>> kept, zazi::Window&) {
      if (kept && kept->drawn_in.is_valid()) {
        xstd::fatal(std::string("two components keep one ") + std::string(xstd::type_name<S>()) +
                    " under one key in a frame: give each an element id of its own");
      }
      return std::pair<int, detail::KeyClaim<S>>(0, {zazi::arena_alloc<char>([] { return '\0'; })});
    });
  });
#endif
  return zazi::element_state_entity<S>(window, std::move(key), app,
                                       [&](zazi::Window&, zazi::App&) { return std::move(initial); });
}

}  // namespace headless
