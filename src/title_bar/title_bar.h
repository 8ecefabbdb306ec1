#pragma once
// The window's own title bar: a full-width row holding the caller's content in the caption area (the
// part the window drags by, and maximises on a double-click) and ending with the caption buttons. It
// keeps no state: the window's maximised state picks the middle button each frame.
//
//   component(title_bar_new().style([](StyleRefinement& s) { s.background = Fill(panel); })
//                 .child(text_element("Tovana AI Chat")));
#include <utility>

#include "xstd/type_name.h"
#include "zazi/elements/div.h"

namespace title_bar {

struct TitleBar {
  // Merged over the row's own settings, so the caller's background, border or height win.
  zazi::StyleRefinement refinement;
  zazi::Children children;

  template <class F>
  TitleBar style(F&& f) && {
    f(refinement);
    return std::move(*this);
  }
  template <class E>
  TitleBar child(E element) && {
    children.push_back(zazi::into_element(std::move(element)));
    return std::move(*this);
  }

  zazi::AnyElement render(zazi::Window& window, zazi::App& app) &&;
};

TitleBar title_bar_new();
// Appends the caption buttons as the row's last child.
zazi::Div xrender_window_controls(zazi::Div row, zazi::Window& window);

}  // namespace title_bar

XSTD_TYPE_NAME(title_bar::TitleBar, "title_bar::title_bar::title_bar::TitleBar");
