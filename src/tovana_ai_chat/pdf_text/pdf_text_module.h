#pragma once
// The PDF reader, a module of the program's own (tovana-pdf-text.so, built beside the program) that
// the attachments open at their first PDF: its library brings about twenty more with it, which a
// start would otherwise map and relocate before the first frame.
#include <cstddef>

extern "C" {
// The text of every page of the document in `data`, pages parted by a line break, handed to
// `append` in pieces. 0: read; 1: not a readable document; 2: encrypted.
int tovana_pdf_text(const char* data, std::size_t size, void (*append)(void* context, const char* text, std::size_t size),
                    void* context);
}
