#pragma once
// An entity kept as element state: created by `init` the first time an element asks for it under
// `id` (in the current element-id scope) and handed back on every later frame that asks again. The
// view being drawn when it was created draws again whenever the entity notifies.
#include <array>
#include <string>
#include <string_view>

#include "xlog/log.h"
#include "zazi/app/wrapped_type_name.h"
#include "zazi/window/window.h"

namespace zazi::detail {

struct EntityHandleParts {
  static constexpr std::string_view prefix = "zazi::entity::entity::Entity<";
  static constexpr std::string_view suffix = ">";
};
template <class T>
using EntityTypeName = WrappedTypeName<EntityHandleParts, T>;

}  // namespace zazi::detail

// An entity handle kept as element state is named after its entity's type.
template <xstd::Named T>
struct xstd::TypeName<zazi::Entity<T>> {
  static constexpr std::string_view value = zazi::detail::EntityTypeName<T>::value;
};

namespace zazi {

// init(Window&, App&) -> S.
template <xstd::Named S, class Init>
Entity<S> element_state_entity(Window& window, ElementId id, App& app, Init&& init) {
  EntityId view = window.current_view();
  return window.with_element_id(std::move(id), [&](const GlobalElementId& global, Window& w) {
    if (xlog::enabled(xlog::Level::Debug, "zazi::window::window::element_state"))
      XLOG_DEBUG("zazi::window::window::element_state", "unique_element_id=" + debug_string_path(global));
    return w.with_element_state<Entity<S>>(global, [&](std::optional<Entity<S>> kept, Window& w) {
      if (xlog::enabled(xlog::Level::Debug, "zazi::window::window::element_state")) {
        XLOG_DEBUG("zazi::window::window::element_state",
                   std::string("element_state.is_some=") + (kept ? "true" : "false"));
      }
      if (kept) {
        Entity<S> copy = *kept;
        return std::pair<Entity<S>, Entity<S>>(std::move(copy), std::move(*kept));
      }
      Entity<S> created = app.new_entity<S>([&](Context<S>&) { return init(w, app); });
      // Lasts as long as the entity: its observer slot goes with it.
      app.observe_entity_id(created.entity_id(), [view](App& app) {
           app.notify(view);
           return true;
         }).detach();
      Entity<S> copy = created;
      return std::pair<Entity<S>, Entity<S>>(std::move(copy), std::move(created));
    });
  });
}

}  // namespace zazi
