// The TIFF library's functions the program's decoder calls (decoders.cpp), each handing on to the
// library opened at the first TIFF decoded (xstd/lazy_library.h). The program does not link it:
// linked, it and the libraries it brings (LERC, JBIG, LZMA, deflate ...) are mapped and relocated
// before main, and every symbol lookup of the start, the GL driver's among them, walks past them
// all. Without the library every document fails to open, with the decoder's own error.
#include <tiffio.h>

#include <cstdarg>
#include <string>

#include "xstd/fatal.h"
#include "xstd/lazy_library.h"

namespace zazi {
namespace {

xstd::LazyLibrary& tiff() {
  static xstd::LazyLibrary library("libtiff.so.6");
  return library;
}

}  // namespace
}  // namespace zazi

using zazi::tiff;

#define TIFF_CALL(name) XSTD_LAZY_CALL(tiff(), name)

extern "C" {

TIFFOpenOptions* TIFFOpenOptionsAlloc(void) { return tiff().available() ? TIFF_CALL(TIFFOpenOptionsAlloc)() : nullptr; }

// Every other call takes options or a handle made above, which only a loaded library gives; the
// options' setters and the open take what the allocation gave, null without the library.
void TIFFOpenOptionsFree(TIFFOpenOptions* options) {
  if (options != nullptr) TIFF_CALL(TIFFOpenOptionsFree)(options);
}
void TIFFOpenOptionsSetErrorHandlerExtR(TIFFOpenOptions* options, TIFFErrorHandlerExtR handler, void* data) {
  if (options != nullptr) TIFF_CALL(TIFFOpenOptionsSetErrorHandlerExtR)(options, handler, data);
}
void TIFFOpenOptionsSetWarningHandlerExtR(TIFFOpenOptions* options, TIFFErrorHandlerExtR handler, void* data) {
  if (options != nullptr) TIFF_CALL(TIFFOpenOptionsSetWarningHandlerExtR)(options, handler, data);
}
void TIFFOpenOptionsSetMaxSingleMemAlloc(TIFFOpenOptions* options, tmsize_t limit) {
  if (options != nullptr) TIFF_CALL(TIFFOpenOptionsSetMaxSingleMemAlloc)(options, limit);
}

TIFF* TIFFClientOpenExt(const char* name, const char* mode, thandle_t client, TIFFReadWriteProc read,
                        TIFFReadWriteProc write, TIFFSeekProc seek, TIFFCloseProc close, TIFFSizeProc size,
                        TIFFMapFileProc map, TIFFUnmapFileProc unmap, TIFFOpenOptions* options) {
  if (!tiff().available()) return nullptr;
  return TIFF_CALL(TIFFClientOpenExt)(name, mode, client, read, write, seek, close, size, map, unmap, options);
}
void TIFFClose(TIFF* handle) { TIFF_CALL(TIFFClose)(handle); }

// The decoder asks only for tags of one value, handed on as the one pointer they take; a tag of
// more values would need its own hand-on.
int TIFFGetField(TIFF* handle, uint32_t tag, ...) {
  if (tag != TIFFTAG_IMAGEWIDTH && tag != TIFFTAG_IMAGELENGTH) {
    xstd::fatal("TIFFGetField is handed on for one-value tags only, not tag " + std::to_string(tag));
  }
  va_list args;
  va_start(args, tag);
  void* out = va_arg(args, void*);
  va_end(args);
  return TIFF_CALL(TIFFGetField)(handle, tag, out);
}

int TIFFReadRGBAImageOriented(TIFF* handle, uint32_t width, uint32_t height, uint32_t* raster, int orientation,
                              int stop_on_error) {
  return TIFF_CALL(TIFFReadRGBAImageOriented)(handle, width, height, raster, orientation, stop_on_error);
}

}  // extern "C"
