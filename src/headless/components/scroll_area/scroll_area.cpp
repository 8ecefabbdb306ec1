#include "headless/components/scroll_area/scroll_area.h"

namespace headless {

zazi::Entity<ScrollArea> new_scroll_area_entity(zazi::App& app) {
  return app.new_entity<ScrollArea>([](zazi::Context<ScrollArea>&) { return ScrollArea{}; });
}

}  // namespace headless
