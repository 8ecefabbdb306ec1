/*
 * Makes the group entity and queues its panels: the order of the pushes is the panels' order, and
 * the next render empties the queue.
 */
#include <utility>

#include "headless/components/resizable/resizable.h"

namespace headless {

zazi::Entity<ResizableGroup> new_resizable_group(zazi::App& app, zazi::ElementId id, Axis axis) {
  return app.new_entity<ResizableGroup>([&](zazi::Context<ResizableGroup>&) {
    ResizableGroup g;
    g.id = std::move(id);
    g.axis = axis;
    return g;
  });
}

void push_resizable(ResizableGroup& group, Resizable panel) { group.resizables.deref_mut().push_back(std::move(panel)); }

}  // namespace headless
