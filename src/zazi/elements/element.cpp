#include "zazi/elements/element.h"

namespace zazi {

Size<Pixels> measure_element(AnyElement& element, Size<geometry::AvailableSpace> space, Window& window, App& app) {
  if (auto* measurable = dynamic_cast<MeasurableObject*>(&element.object()))
    return measurable->measure(space, window, app);
  return element.layout_as_root(space, window, app);
}

}  // namespace zazi
