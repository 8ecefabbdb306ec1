#pragma once
// The library's one start-up call, made once before the first window opens: the focus-traversal
// keys, the key bindings of the components' contexts, and the two renderer globals the overlays
// draw through.
namespace zazi {
class App;
}

namespace headless {

// In this order: "tab"/"shift-tab"; the "TextInput", "RichText", "DialogContent",
// "DrawerContent", "SelectContent" and "MenuContent" bindings, each group added to the keymap on
// its own; then TooltipElements with the default tooltip frame and PopperElements passing its
// backdrop through, replacing globals of those types. A second call adds every binding again.
void headless_init(zazi::App& app);

}  // namespace headless
