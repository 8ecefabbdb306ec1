#pragma once
// Whether a clipboard write reached the clipboard. Platform::write_to_clipboard answers nothing; a
// platform whose writes can fail (X11: another program kept the CLIPBOARD selection) also
// implements ClipboardWriteReport, and last_clipboard_write_held asks it. A platform without the
// report counts every write as done.
#include "zazi/platform/platform.h"

namespace zazi {

class ClipboardWriteReport {
 public:
  virtual ~ClipboardWriteReport() = default;
  // Whether the last write_to_clipboard left its item on the clipboard.
  virtual bool last_clipboard_write_held() const = 0;
};

// False when the platform reports that its last write did not reach the clipboard.
inline bool last_clipboard_write_held(const Platform& platform) {
  const auto* report = dynamic_cast<const ClipboardWriteReport*>(&platform);
  return report == nullptr || report->last_clipboard_write_held();
}

}  // namespace zazi
