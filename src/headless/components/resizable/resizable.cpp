/*
 * Builds a panel from its member defaults; children then append in call order.
 */
#include "headless/components/resizable/resizable.h"

#include <utility>

namespace headless {

Resizable resizable_panel_default() { return Resizable{}; }

// The by-value child is moved, not copied, into the panel.
void push_resizable_child(Resizable& panel, zazi::AnyElement child) { panel.children.push_back(std::move(child)); }

}  // namespace headless
