/*
 * Loads a PDF from memory with poppler and passes its text to the caller's callback page by page
 * as UTF-8, so the whole text is never gathered here.
 */
#include "tovana_ai_chat/pdf_text/pdf_text_module.h"

#include <poppler-document.h>
#include <poppler-page.h>

#include <memory>
#include <vector>

extern "C" __attribute__((visibility("default"))) int tovana_pdf_text(
    const char* data, std::size_t size, void (*append)(void* context, const char* text, std::size_t size), void* context) {
  // The library reads from a buffer of its own kind.
  std::vector<char> bytes(data, data + size);
  std::unique_ptr<poppler::document> doc(poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
  if (!doc) return 1;
  if (doc->is_locked()) return 2;
  bool wrote = false;  // a page break once something was written
  for (int i = 0; i < doc->pages(); ++i) {
    std::unique_ptr<poppler::page> page(doc->create_page(i));
    if (!page) continue;
    poppler::byte_array utf8 = page->text().to_utf8();
    if (wrote) append(context, "\n", 1);
    append(context, utf8.data(), utf8.size());
    // Empty pages at the start add no break, later ones do: "", "a", "", "b" gives "a\n\nb".
    wrote = wrote || !utf8.empty();
  }
  return 0;
}
