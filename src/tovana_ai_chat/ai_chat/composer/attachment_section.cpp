#include "tovana_ai_chat/ai_chat/composer/composer_controls.h"

namespace tovana_ai_chat {

// Placeholder until the attachment row is built.
zazi::AnyElement render_attachment_section(zazi::Window&, zazi::App&, const zazi::Entity<AIChatWindowState>&, std::int64_t,
                                           const zazi::VecEntity<FilePath>&) {
  return zazi::into_element(zazi::div().with_id(zazi::ElementId("AttachmentSection")));
}

}  // namespace tovana_ai_chat
