/*
 * Turns encoded picture bytes in memory (PNG, JPEG, GIF, WebP, TIFF, BMP, ICO) into RGBA frames of
 * four bytes a pixel, and encodes one frame back to PNG. decode_raster picks the decoder by
 * format; convert_image_to_png joins a decode with encode_png. The decoders share one order of
 * work: read the size, refuse it if it is zero or too large, reserve the bytes in a process-wide
 * budget, then allocate and decode. Failures come back as text, and a success holds at least one
 * frame. The reservation ends when the decoder returns, so it counts decodes under way and not the
 * pictures kept afterwards.
 */
#include "zazi/image/decoders.h"

#include <atomic>
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include <gif_lib.h>
#include <jpeglib.h>
#include <jerror.h>
#include <png.h>
#include <tiffio.h>
#include <webp/decode.h>
#include <webp/demux.h>

namespace zazi {

namespace {

tl::unexpected<std::string> fail(std::string message) { return tl::unexpected(std::move(message)); }

// Refuses an empty picture and one whose RGBA buffer would pass `limit` bytes.
std::optional<std::string> size_refused(std::uint64_t width, std::uint64_t height, std::uint64_t limit) {
  if (width == 0 || height == 0) return "image has a zero width or height";
  // Compares pixel counts, not byte counts, so nothing is multiplied by 4. Callers pass values
  // that fit 32 bits, so the 64-bit product cannot wrap. With a limit of 400 bytes, 10x10 passes
  // (100 is not above 100) and 101x1 is refused.
  if (width * height > limit / 4) {
    return "image of " + std::to_string(width) + "x" + std::to_string(height) + " pixels exceeds the limit of " +
           std::to_string(limit) + " bytes";
  }
  return std::nullopt;
}

// Sum of the bytes held by the DecodeBudget objects alive on any thread. It is atomic because
// decodes may run side by side.
std::atomic<std::uint64_t> decoding_total{0};

// A still picture is one frame with a delay of 0 over 1.
RgbaFrame still_frame(std::vector<std::uint8_t> pixels, std::uint32_t width, std::uint32_t height) {
  return RgbaFrame{std::move(pixels), width, height, FrameDelay{0, 1}};
}

// Does no bounds check: the caller must have made sure that at + 4 bytes exist. Each byte is
// widened to unsigned before the shift, since a byte of 128 or more shifted by 24 would not fit a
// signed int.
std::uint32_t read_u32le(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t read_u16le(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

}  // namespace

// Gives back the sum of the successful takes, so early returns in the decoders need no clean-up of
// their own.
DecodeBudget::~DecodeBudget() { decoding_total.fetch_sub(held_); }

std::optional<std::string> DecodeBudget::take(std::uint64_t bytes) {
  std::uint64_t total = decoding_total.load();
  do {
    // Written as a subtraction so that the sum cannot wrap. With a limit of 100 and 70 in use, a
    // request for 40 is refused (70 > 60), while one for 30 just fits. The first test keeps the
    // subtraction from going below zero.
    if (bytes > kDecodingLimit || total > kDecodingLimit - bytes) {
      return "images decoding at once would pass the limit of " + std::to_string(kDecodingLimit) + " bytes";
    }
  } while (!decoding_total.compare_exchange_weak(total, total + bytes));
  // Added up only after the shared total was raised, so a refused request leaves nothing for the
  // destructor to give back. One budget may take several times, as the animation decoders do for
  // each frame.
  held_ += bytes;
  return std::nullopt;
}

// A snapshot: other threads may change the total before the caller looks at it.
std::uint64_t DecodeBudget::in_flight() { return decoding_total.load(); }

// --- PNG ----------------------------------------------------------------------------------------------

DecodeResult decode_png(std::span<const std::uint8_t> bytes) {
  png_image image;
  // libpng's simplified interface wants the struct zeroed and the version set before the first
  // call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    std::string message = image.message;
    png_image_free(&image);
    return fail("PNG: " + message);
  }
  // Only the header has been read here, so a huge declared size is refused before any pixel memory
  // is reserved. From here on, each early return must free the libpng state held by the image.
  if (auto refused = size_refused(image.width, image.height, kRasterAllocationLimit)) {
    png_image_free(&image);
    return fail(*refused);
  }
  // Set after the header read, which fills in the file's own format, and before PNG_IMAGE_SIZE,
  // which depends on it. libpng then converts palette, grey and 16-bit files to 8-bit RGBA.
  image.format = PNG_FORMAT_RGBA;
  DecodeBudget budget;
  if (auto refused = budget.take(PNG_IMAGE_SIZE(image))) {
    png_image_free(&image);
    return fail(*refused);
  }
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  // A null background is allowed because the output keeps its alpha; a row stride of 0 means rows
  // without padding.
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    std::string message = image.message;
    png_image_free(&image);
    return fail("PNG: " + message);
  }
  std::vector<RgbaFrame> frames;
  frames.push_back(still_frame(std::move(pixels), image.width, image.height));
  return frames;
}

// --- JPEG ---------------------------------------------------------------------------------------------

namespace {

// Everything one JPEG decode needs, kept on the heap outside run_jpeg. Ordinary locals changed
// after setjmp have no reliable value after a longjmp, whereas what is reached through the job
// pointer keeps its value.
struct JpegJob {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr errors;
  jpeg_progress_mgr progress;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX] = {};
  std::span<const std::uint8_t> bytes;
  std::vector<std::uint8_t> pixels;
  // Set when a limit of this program stops the decode; libjpeg's own errors go to message instead.
  std::string refused;
  DecodeBudget budget;
};

[[noreturn]] void jpeg_fail(j_common_ptr cinfo) {
  // Steps back from the errors member to the job around it, so cinfo.err must point at that
  // member. client_data would not do here: it is set only after jpeg_create_decompress, which can
  // itself fail.
  auto* job = reinterpret_cast<JpegJob*>(reinterpret_cast<char*>(cinfo->err) - offsetof(JpegJob, errors));
  (*cinfo->err->format_message)(cinfo, job->message);
  // libjpeg requires that error_exit does not return, so control goes back to the setjmp in
  // run_jpeg.
  std::longjmp(job->jump, 1);
}

// A file that ends early is an error, not a picture padded with grey.
void jpeg_emit(j_common_ptr cinfo, int level) {
  // A negative level marks a warning about damaged data. Warnings other than the early end are
  // dropped and decoding goes on.
  if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) jpeg_fail(cinfo);
}

// Each scan of a progressive file passes over the whole picture again, and a file may hold any
// number of them: past the limit the decode fails.
void jpeg_progress(j_common_ptr cinfo) {
  auto* job = static_cast<JpegJob*>(cinfo->client_data);
  if (job->cinfo.input_scan_number > kJpegScanLimit) {
    job->refused = "JPEG: the file has more than " + std::to_string(kJpegScanLimit) + " scans";
    // The temporary strings of the message are already destroyed here. A local with a destructor
    // must not be alive in a frame that the jump leaves.
    std::longjmp(job->jump, 1);
  }
}

// Only plain C data changes between setjmp and a longjmp back.
bool run_jpeg(JpegJob* job) {
  // Returns 0 when first called and 1 after a jump, so a failure in any later libjpeg call ends up
  // here as false.
  if (setjmp(job->jump)) return false;
  // Clears most of the struct but keeps err. That is why err is installed by the caller beforehand
  // and the progress monitor only afterwards.
  jpeg_create_decompress(&job->cinfo);
  job->cinfo.client_data = job;
  job->progress.progress_monitor = jpeg_progress;
  job->cinfo.progress = &job->progress;
  jpeg_mem_src(&job->cinfo, job->bytes.data(), static_cast<unsigned long>(job->bytes.size()));
  jpeg_read_header(&job->cinfo, TRUE);
  // The header gives the size before libjpeg allocates its large buffers, which happens in
  // jpeg_start_decompress.
  if (auto refused = size_refused(job->cinfo.image_width, job->cinfo.image_height, kRasterAllocationLimit)) {
    job->refused = *refused;
    return false;
  }
  // The pixels and, for a progressive file, its coefficients (two bytes for each sample).
  if (auto refused = job->budget.take(std::uint64_t{job->cinfo.image_width} * job->cinfo.image_height *
                                      (4 + (job->cinfo.progressive_mode ? 2u * job->cinfo.num_components : 0u)))) {
    job->refused = *refused;
    return false;
  }
  // Must come after jpeg_read_header, which sets a default output space, and before decompression
  // starts. This libjpeg-turbo space writes four bytes a pixel with an opaque alpha.
  job->cinfo.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&job->cinfo);
  const std::size_t stride = std::size_t{job->cinfo.output_width} * 4;
  job->pixels.resize(stride * job->cinfo.output_height);
  // jpeg_read_scanlines advances output_scanline itself, so the row pointer is worked out anew
  // from it on each turn.
  while (job->cinfo.output_scanline < job->cinfo.output_height) {
    JSAMPROW row = job->pixels.data() + stride * job->cinfo.output_scanline;
    jpeg_read_scanlines(&job->cinfo, &row, 1);
  }
  jpeg_finish_decompress(&job->cinfo);
  return true;
}

}  // namespace

DecodeResult decode_jpeg(std::span<const std::uint8_t> bytes) {
  // make_unique value-initialises the job, so cinfo starts as zeros. If creation fails, the
  // destroy call below finds no memory manager and has nothing to release.
  auto job = std::make_unique<JpegJob>();
  job->bytes = bytes;
  job->cinfo.err = jpeg_std_error(&job->errors);
  job->errors.error_exit = jpeg_fail;
  job->errors.emit_message = jpeg_emit;
  bool ok = run_jpeg(job.get());
  std::uint32_t width = job->cinfo.output_width;
  std::uint32_t height = job->cinfo.output_height;
  // Runs on success and on failure alike, since a jump out of libjpeg leaves its allocations in
  // place.
  jpeg_destroy_decompress(&job->cinfo);
  // A size, budget or scan refusal leaves message empty, so it is looked at first; otherwise the
  // text comes from libjpeg.
  if (!ok) return fail(job->refused.empty() ? "JPEG: " + std::string(job->message) : job->refused);
  std::vector<RgbaFrame> frames;
  frames.push_back(still_frame(std::move(job->pixels), width, height));
  return frames;
}

// --- GIF ----------------------------------------------------------------------------------------------

namespace {

// The cursor that giflib carries as its user data. It lives on decode_gif's stack and must outlive
// the GifFileType.
struct GifReader {
  std::span<const std::uint8_t> bytes;
  std::size_t position = 0;
};

int gif_read(GifFileType* gif, GifByteType* out, int length) {
  auto* reader = static_cast<GifReader*>(gif->UserData);
  // Position never passes the end, so the subtraction cannot wrap. At the end of the data the
  // count is short or 0, which giflib takes as a read error.
  std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(length), reader->bytes.size() - reader->position);
  std::memcpy(out, reader->bytes.data() + reader->position, n);
  reader->position += n;
  return static_cast<int>(n);
}

// giflib has no text for some codes, and a file that ends right after an image descriptor fails
// with no code at all.
std::string gif_error_text(int code) {
  const char* text = GifErrorString(code);
  if (text != nullptr) return std::string("GIF: ") + text;
  if (code == 0) return "GIF: the file is truncated or corrupt";
  return "GIF: the file is truncated or corrupt (error " + std::to_string(code) + ")";
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

}  // namespace

DecodeResult decode_gif(std::span<const std::uint8_t> bytes) {
  GifReader reader{bytes, 0};
  int error = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, gif_read, &error));
  if (!gif) return fail(gif_error_text(error));
  // Reads the code at the moment of the failure, and copies it into text before the handle is
  // closed on return.
  auto gif_error = [&] { return fail(gif_error_text(gif->Error)); };
  const auto width = static_cast<std::uint32_t>(gif->SWidth);
  const auto height = static_cast<std::uint32_t>(gif->SHeight);
  if (auto refused = size_refused(width, height, kGifMemoryLimit)) return fail(*refused);

  const std::size_t canvas_bytes = std::size_t{width} * height * 4;
  DecodeBudget budget;
  if (auto refused = budget.take(canvas_bytes)) return fail(*refused);
  // Starts fully transparent. Frames are drawn over it in turn, because a GIF frame may cover only
  // part of the picture.
  std::vector<std::uint8_t> canvas(canvas_bytes, 0);
  std::vector<std::uint8_t> previous;
  std::vector<RgbaFrame> frames;
  // Holds the settings for the next image. The defaults matter for images that come without a
  // control extension: no delay and no transparent index.
  GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
  std::uint64_t total = 0;

  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return gif_error();
    if (type == TERMINATE_RECORD_TYPE) break;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif.get(), &code, &ext) == GIF_ERROR) return gif_error();
      // The first byte of an extension block is its length. The control data takes 4 bytes, so a
      // shorter block is not parsed.
      if (code == GRAPHICS_EXT_FUNC_CODE && ext != nullptr && ext[0] >= 4) {
        DGifExtensionToGCB(ext[0], ext + 1, &control);
      }
      // Reads on to the null that ends the extension's blocks, so that the next record is looked
      // for at the right place.
      while (ext != nullptr) {
        if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR) return gif_error();
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;

    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return gif_error();
    const GifImageDesc& desc = gif->Image;
    // A frame's own colour table wins over the one shared by the file.
    const ColorMapObject* colors = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
    if (colors == nullptr) return fail("GIF: a frame without a colour table");
    if (desc.Width <= 0 || desc.Height <= 0) return fail("GIF: a frame of zero size");
    if (auto refused = size_refused(static_cast<std::uint32_t>(desc.Width), static_cast<std::uint32_t>(desc.Height),
                                    kGifMemoryLimit)) {
      return fail(*refused);
    }
    // Each stored frame is a full canvas, however small the part it draws: on a 100x100 canvas
    // even a 1x1 frame adds 40000 bytes. Checking before the copy stops a small file with very
    // many frames.
    total += canvas_bytes;
    if (total > kRasterAllocationLimit) {
      return fail("GIF: the frames exceed the limit of " + std::to_string(kRasterAllocationLimit) + " bytes");
    }
    if (auto refused = budget.take(canvas_bytes)) return fail(*refused);
    // Must be saved before drawing, since this frame's disposal asks for the canvas as it was
    // beforehand.
    if (control.DisposalMode == DISPOSE_PREVIOUS) previous = canvas;

    std::vector<GifPixelType> line(static_cast<std::size_t>(desc.Width));
    auto draw_row = [&](int y) {
      const int cy = desc.Top + y;
      if (cy < 0 || cy >= static_cast<int>(height)) return;
      for (int x = 0; x < desc.Width; ++x) {
        const int cx = desc.Left + x;
        const int index = line[static_cast<std::size_t>(x)];
        // Pixels outside the canvas, transparent ones and indexes past the colour table are
        // skipped, so what was there before shows through. The checks also keep the canvas and
        // table accesses in bounds.
        if (cx < 0 || cx >= static_cast<int>(width) || index == control.TransparentColor ||
            index >= colors->ColorCount) {
          continue;
        }
        std::uint8_t* px = canvas.data() + (std::size_t(cy) * width + std::size_t(cx)) * 4;
        const GifColorType& c = colors->Colors[index];
        px[0] = c.Red;
        px[1] = c.Green;
        px[2] = c.Blue;
        px[3] = 255;
      }
    };
    // Interlaced rows are stored in four passes. With a height of 10 they arrive as 0, 8, then 4,
    // then 2, 6, then 1, 3, 5, 7, 9, and each is drawn at its real place.
    if (desc.Interlace) {
      static constexpr int kStart[] = {0, 4, 2, 1};
      static constexpr int kStep[] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass) {
        for (int y = kStart[pass]; y < desc.Height; y += kStep[pass]) {
          if (DGifGetLine(gif.get(), line.data(), desc.Width) == GIF_ERROR) return gif_error();
          draw_row(y);
        }
      }
    } else {
      for (int y = 0; y < desc.Height; ++y) {
        if (DGifGetLine(gif.get(), line.data(), desc.Width) == GIF_ERROR) return gif_error();
        draw_row(y);
      }
    }
    // Centiseconds in the file.
    frames.push_back(RgbaFrame{canvas, width, height,
                               FrameDelay{static_cast<std::uint32_t>(std::max(control.DelayTime, 0)) * 10u, 1}});

    // Disposal happens after the frame was stored and prepares the canvas for the next one. The
    // frame's rectangle, cut to the canvas, becomes transparent instead of taking the file's
    // background colour.
    if (control.DisposalMode == DISPOSE_BACKGROUND) {
      for (int y = std::max(0, desc.Top); y < std::min<int>(static_cast<int>(height), desc.Top + desc.Height); ++y) {
        for (int x = std::max(0, desc.Left); x < std::min<int>(static_cast<int>(width), desc.Left + desc.Width); ++x) {
          std::memset(canvas.data() + (std::size_t(y) * width + std::size_t(x)) * 4, 0, 4);
        }
      }
    } else if (control.DisposalMode == DISPOSE_PREVIOUS && !previous.empty()) {
      canvas = previous;
    }
    // A control extension applies to one image only; without this reset its delay, transparency
    // and disposal would carry over to the next.
    control = GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
  }
  if (frames.empty()) return fail("GIF: no frames");
  return frames;
}

// --- WebP ---------------------------------------------------------------------------------------------

DecodeResult decode_webp(std::span<const std::uint8_t> bytes) {
  WebPBitstreamFeatures features;
  if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK) return fail("WebP: invalid data");
  // For an animation these are the canvas's: the decoder allocates two canvases when it is created.
  if (auto refused = size_refused(static_cast<std::uint32_t>(features.width), static_cast<std::uint32_t>(features.height),
                                  kRasterAllocationLimit)) {
    return fail(*refused);
  }
  DecodeBudget budget;
  std::vector<RgbaFrame> frames;
  // A still picture decodes straight into its own buffer; only animations need the decoder that
  // composes frames on a canvas.
  if (!features.has_animation) {
    const auto width = static_cast<std::uint32_t>(features.width);
    const auto height = static_cast<std::uint32_t>(features.height);
    if (auto refused = budget.take(std::uint64_t{width} * height * 4)) return fail(*refused);
    std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4);
    if (WebPDecodeRGBAInto(bytes.data(), bytes.size(), pixels.data(), pixels.size(), static_cast<int>(width * 4)) ==
        nullptr) {
      return fail("WebP: the picture failed to decode");
    }
    frames.push_back(still_frame(std::move(pixels), width, height));
    return frames;
  }

  // The decoder's two canvases.
  if (auto refused = budget.take(std::uint64_t{static_cast<std::uint32_t>(features.width)} *
                                 static_cast<std::uint32_t>(features.height) * 8)) {
    return fail(*refused);
  }
  // Only points at the input, which must stay in place for as long as the animation decoder lives.
  WebPData data{bytes.data(), bytes.size()};
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) return fail("WebP: decoder version mismatch");
  options.color_mode = MODE_RGBA;
  options.use_threads = 0;
  std::unique_ptr<WebPAnimDecoder, void (*)(WebPAnimDecoder*)> decoder(WebPAnimDecoderNew(&data, &options),
                                                                       WebPAnimDecoderDelete);
  if (!decoder) return fail("WebP: invalid animation");
  WebPAnimInfo info;
  if (!WebPAnimDecoderGetInfo(decoder.get(), &info)) return fail("WebP: invalid animation");
  // Checked again because the frame copies below are sized from these values and not from the
  // features read earlier.
  if (auto refused = size_refused(info.canvas_width, info.canvas_height, kRasterAllocationLimit)) return fail(*refused);
  const std::size_t canvas_bytes = std::size_t{info.canvas_width} * info.canvas_height * 4;
  std::uint64_t total = 0;
  int previous = 0;
  while (WebPAnimDecoderHasMoreFrames(decoder.get())) {
    std::uint8_t* buffer = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder.get(), &buffer, &timestamp)) return fail("WebP: a frame failed to decode");
    total += canvas_bytes;
    if (total > kRasterAllocationLimit) {
      return fail("WebP: the frames exceed the limit of " + std::to_string(kRasterAllocationLimit) + " bytes");
    }
    if (auto refused = budget.take(canvas_bytes)) return fail(*refused);
    // The buffer belongs to the decoder and is reused for the next frame, so the whole canvas is
    // copied out.
    frames.push_back(RgbaFrame{std::vector<std::uint8_t>(buffer, buffer + canvas_bytes), info.canvas_width,
                               info.canvas_height,
                               FrameDelay{static_cast<std::uint32_t>(std::max(timestamp - previous, 0)), 1}});
    // Timestamps count from the start of the animation and mark the end of each frame. Ends at 100
    // and 250 give delays of 100 and 150 milliseconds; a step backwards gives 0.
    previous = timestamp;
  }
  if (frames.empty()) return fail("WebP: no frames");
  return frames;
}

// --- TIFF ---------------------------------------------------------------------------------------------

namespace {

// Serves as the file handle and as the error sink for libtiff's callbacks. It is declared before
// the TIFF handle in decode_tiff, so it is still there when TIFFClose runs.
struct TiffMemory {
  std::span<const std::uint8_t> bytes;
  toff_t position = 0;
  std::string error;
};

tsize_t tiff_read(thandle_t handle, tdata_t out, tsize_t size) {
  auto* m = static_cast<TiffMemory*>(handle);
  // A seek may leave the position past the end. Reading there gives 0 bytes, and the test keeps
  // the subtraction below from wrapping.
  if (m->position >= m->bytes.size()) return 0;
  std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(size), m->bytes.size() - m->position);
  std::memcpy(out, m->bytes.data() + m->position, n);
  m->position += n;
  return static_cast<tsize_t>(n);
}
tsize_t tiff_write(thandle_t, tdata_t, tsize_t) { return 0; }
toff_t tiff_seek(thandle_t handle, toff_t offset, int whence) {
  auto* m = static_cast<TiffMemory*>(handle);
  toff_t base = whence == SEEK_CUR ? m->position : whence == SEEK_END ? m->bytes.size() : 0;
  m->position = base + offset;
  return m->position;
}
int tiff_close(thandle_t) { return 0; }
toff_t tiff_size(thandle_t handle) { return static_cast<TiffMemory*>(handle)->bytes.size(); }
// Returning 0 says that mapping is not available, so libtiff goes through tiff_read.
int tiff_map(thandle_t, tdata_t*, toff_t*) { return 0; }
void tiff_unmap(thandle_t, tdata_t, toff_t) {}

int tiff_error(TIFF*, void* user, const char* module, const char* format, va_list args) {
  auto* m = static_cast<TiffMemory*>(user);
  // Keeps the first message only, since later ones are often just consequences of it.
  if (m->error.empty()) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    m->error = std::string(module ? module : "TIFF") + ": " + text;
  }
  // A result of 1 tells libtiff that the message was handled, so its global handlers stay quiet.
  return 1;
}
int tiff_warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}  // namespace

DecodeResult decode_tiff(std::span<const std::uint8_t> bytes) {
  TiffMemory memory{bytes, 0, {}};
  std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(), TIFFOpenOptionsFree);
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), tiff_error, &memory);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), tiff_warning, &memory);
  // Caps single allocations inside libtiff, whose working memory the budget does not count.
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(kRasterAllocationLimit));
  // The m in the mode turns off memory mapping.
  std::unique_ptr<TIFF, void (*)(TIFF*)> tiff(
      TIFFClientOpenExt("memory", "rm", &memory, tiff_read, tiff_write, tiff_seek, tiff_close, tiff_size, tiff_map,
                        tiff_unmap, options.get()),
      TIFFClose);
  if (!tiff) return fail("TIFF: " + (memory.error.empty() ? std::string("cannot open") : memory.error));
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
  if (auto refused = size_refused(width, height, kRasterAllocationLimit)) return fail(*refused);
  DecodeBudget budget;
  // Eight bytes a pixel: four for the packed raster and four for the RGBA copy, which exist at the
  // same time.
  if (auto refused = budget.take(std::uint64_t{width} * height * 8)) return fail(*refused);
  std::vector<std::uint32_t> raster(std::size_t{width} * height);
  // The top-left orientation puts the first output row at the top, where libtiff's default is the
  // bottom. A recorded error fails the decode even if the call reports success.
  if (!TIFFReadRGBAImageOriented(tiff.get(), width, height, raster.data(), ORIENTATION_TOPLEFT, 1) ||
      !memory.error.empty()) {
    return fail("TIFF: " + (memory.error.empty() ? std::string("the picture failed to decode") : memory.error));
  }
  std::vector<std::uint8_t> pixels(raster.size() * 4);
  // The raster packs a pixel into one 32-bit number, so the macros take it apart whatever the
  // machine's byte order.
  for (std::size_t i = 0; i < raster.size(); ++i) {
    pixels[i * 4 + 0] = static_cast<std::uint8_t>(TIFFGetR(raster[i]));
    pixels[i * 4 + 1] = static_cast<std::uint8_t>(TIFFGetG(raster[i]));
    pixels[i * 4 + 2] = static_cast<std::uint8_t>(TIFFGetB(raster[i]));
    pixels[i * 4 + 3] = static_cast<std::uint8_t>(TIFFGetA(raster[i]));
  }
  std::vector<RgbaFrame> frames;
  frames.push_back(still_frame(std::move(pixels), width, height));
  return frames;
}

// --- BMP and ICO --------------------------------------------------------------------------------------

namespace {

// Where one colour sits inside a packed pixel. The mask 0x03E0 gives a shift of 5 and a width of 5
// bits. An empty mask means the picture has no such channel.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  static Channel of(std::uint32_t mask) {
    Channel c{mask, 0, 0};
    // Without this the search for the lowest set bit would never end.
    if (mask == 0) return c;
    while (((mask >> c.shift) & 1u) == 0) ++c.shift;
    while (c.shift + c.bits < 32 && ((mask >> (c.shift + c.bits)) & 1u) != 0) ++c.bits;
    return c;
  }
  std::uint8_t read(std::uint32_t value, std::uint8_t absent) const {
    if (mask == 0) return absent;
    std::uint32_t v = (value & mask) >> shift;
    // A 32-bit field is a case of its own because shifting a 32-bit number by 32 is undefined.
    std::uint32_t max = bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1);
    // Scales to 0..255 with rounding. For 5 bits, 31 becomes (7905 + 15) / 31 = 255 and 16 becomes
    // (4080 + 15) / 31 = 132.
    return static_cast<std::uint8_t>((v * 255u + max / 2) / max);
  }
};

// A device-independent bitmap: `dib` starts at its info header. In an icon the height counts the
// colour rows and the transparency mask rows, and the mask follows the colours.
DecodeResult decode_dib(std::span<const std::uint8_t> dib, std::size_t pixel_offset, bool in_icon) {
  // Twelve bytes is the smallest header accepted, and enough for the reads of the short form. The
  // long form is checked for 40 bytes before its fields are read.
  if (dib.size() < 12) return fail("BMP: the header is truncated");
  const std::uint32_t header = read_u32le(dib, 0);
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::uint16_t bpp = 0;
  std::uint32_t compression = 0;
  std::uint32_t colors_used = 0;
  std::size_t palette_entry = 4;
  std::uint32_t masks[4] = {0, 0, 0, 0};
  // Where the palette begins. It comes from the file unchecked; the palette test further down
  // rejects a header that runs past the data.
  std::size_t after_header = header;
  if (header == 12) {
    width = read_u16le(dib, 4);
    height = static_cast<std::int16_t>(read_u16le(dib, 6));
    bpp = read_u16le(dib, 10);
    palette_entry = 3;
  } else if (header >= 40 && dib.size() >= 40) {
    width = static_cast<std::int32_t>(read_u32le(dib, 4));
    height = static_cast<std::int32_t>(read_u32le(dib, 8));
    bpp = read_u16le(dib, 14);
    compression = read_u32le(dib, 16);
    colors_used = read_u32le(dib, 32);
    // These two values bring their own channel masks, read from byte 40 on. After a 40-byte header
    // they are extra data: with three masks the palette or pixels start at 52. Longer headers
    // already contain them, so after_header stays as it is.
    if (compression == 3 || compression == 6) {
      std::size_t mask_count = compression == 6 ? 4 : 3;
      std::size_t at = 40;
      if (header == 40) after_header += mask_count * 4;
      if (header >= 52) mask_count = header >= 56 ? 4 : 3;
      if (dib.size() < at + mask_count * 4) return fail("BMP: the header is truncated");
      for (std::size_t i = 0; i < mask_count; ++i) masks[i] = read_u32le(dib, at + i * 4);
    }
  } else {
    return fail("BMP: unknown header size " + std::to_string(header));
  }
  if (compression != 0 && compression != 3 && compression != 6) {
    return fail("BMP: unsupported compression " + std::to_string(compression));
  }
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
    return fail("BMP: unsupported bit depth " + std::to_string(bpp));
  }
  // A negative height means that the rows are stored from the top down. The value is held in 64
  // bits, so even the lowest 32-bit number can be negated.
  const bool top_down = height < 0;
  if (top_down) height = -height;
  // A 32x32 icon states a height of 64.
  if (in_icon) height /= 2;
  // Keeps both sizes within 32 bits, which size_refused relies on. A height of 0, as left by
  // halving 1, is refused there.
  if (width <= 0 || width > 0xFFFFFFFF || height > 0xFFFFFFFF) return fail("BMP: invalid size");
  if (auto refused = size_refused(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height),
                                  kRasterAllocationLimit)) {
    return fail(*refused);
  }
  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
  DecodeBudget budget;
  if (auto refused = budget.take(std::uint64_t{w} * h * 4)) return fail(*refused);

  // A colour count of 0 means the full palette, so 4 bits give 16 entries. Indexed pictures thus
  // have at least one entry; deeper ones have none.
  std::size_t palette_count = bpp <= 8 ? (colors_used != 0 ? colors_used : (1u << bpp)) : 0;
  if (palette_count > 256) palette_count = 256;
  const std::size_t palette_at = after_header;
  // An icon picture has no file header to say where the pixels are, so the passed offset is
  // replaced: they follow the palette directly.
  if (in_icon) pixel_offset = palette_at + palette_count * palette_entry;
  if (dib.size() < palette_at + palette_count * palette_entry) return fail("BMP: the palette is truncated");

  // Rows are padded to a multiple of 4 bytes. Five pixels of 24 bits need 15 bytes: (120 + 31) /
  // 32 = 4 words, so 16.
  const std::size_t stride = ((w * bpp + 31) / 32) * 4;
  // Divides instead of multiplying stride by height, so large sizes cannot overflow. The stride is
  // at least 4 here, as width and depth are not zero.
  if (pixel_offset > dib.size() || (dib.size() - pixel_offset) / stride < h) {
    return fail("BMP: the pixel data is truncated");
  }
  const std::size_t mask_stride = ((w + 31) / 32) * 4;
  const std::size_t mask_at = pixel_offset + stride * h;
  // The mask has one bit a pixel in rows padded in the same way. An icon that ends before its mask
  // is complete still decodes, just without it.
  const bool has_icon_mask = in_icon && dib.size() >= mask_at + mask_stride * h;

  // Without masks in the file, 16-bit pixels have 5 bits each for red, green and blue, and the top
  // bit is ignored.
  if (bpp == 16 && compression == 0) {
    masks[0] = 0x7C00;
    masks[1] = 0x03E0;
    masks[2] = 0x001F;
  }
  if (bpp == 32 && compression == 0) {
    masks[0] = 0x00FF0000;
    masks[1] = 0x0000FF00;
    masks[2] = 0x000000FF;
    // Bitmap files leave the fourth byte unused; icons keep their alpha there.
    masks[3] = in_icon ? 0xFF000000 : 0;
  }
  const Channel r = Channel::of(masks[0]), g = Channel::of(masks[1]), b = Channel::of(masks[2]),
                a = Channel::of(masks[3]);

  std::vector<std::uint8_t> pixels(w * h * 4);
  bool any_alpha = false;
  for (std::size_t y = 0; y < h; ++y) {
    // Bottom-up files store the last row first: with 3 rows, output row 0 is stored row 2.
    const std::size_t source_row = top_down ? y : h - 1 - y;
    const std::uint8_t* row = dib.data() + pixel_offset + source_row * stride;
    std::uint8_t* out = pixels.data() + y * w * 4;
    for (std::size_t x = 0; x < w; ++x, out += 4) {
      if (bpp <= 8) {
        std::size_t bit = x * bpp;
        // The leftmost pixel sits in the highest bits. At 4 bits, pixel 3 starts at bit 12, so it
        // is byte 1 shifted by 8 - 4 - 4 = 0: the low half.
        std::uint32_t index = (row[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
        // An index past the palette falls back to the first colour, which keeps the read inside
        // the checked palette.
        if (index >= palette_count) index = 0;
        const std::uint8_t* entry = dib.data() + palette_at + index * palette_entry;
        // The file stores blue, green, red, so the order is turned round.
        out[0] = entry[2];
        out[1] = entry[1];
        out[2] = entry[0];
        out[3] = 255;
      } else if (bpp == 24) {
        out[0] = row[x * 3 + 2];
        out[1] = row[x * 3 + 1];
        out[2] = row[x * 3 + 0];
        out[3] = 255;
      } else {
        std::uint32_t v = bpp == 16 ? read_u16le(std::span(row, stride), x * 2) : read_u32le(std::span(row, stride), x * 4);
        out[0] = r.read(v, 0);
        out[1] = g.read(v, 0);
        out[2] = b.read(v, 0);
        // A picture without an alpha mask reads as opaque.
        out[3] = a.read(v, 255);
        // Noted only where a real alpha channel holds something other than 0; the opaque default
        // does not count.
        any_alpha = any_alpha || (a.mask != 0 && out[3] != 0);
      }
    }
  }
  // An icon without an alpha channel (or an all-transparent one) is cut out by its mask.
  if (has_icon_mask && !any_alpha) {
    for (std::size_t y = 0; y < h; ++y) {
      const std::size_t source_row = top_down ? y : h - 1 - y;
      const std::uint8_t* row = dib.data() + mask_at + source_row * mask_stride;
      for (std::size_t x = 0; x < w; ++x) {
        // A set bit means transparent, with the leftmost pixel in the highest bit. This replaces
        // the alpha written above and leaves the colours alone.
        bool transparent = (row[x / 8] >> (7 - x % 8)) & 1u;
        pixels[(y * w + x) * 4 + 3] = transparent ? 0 : 255;
      }
    }
  }
  std::vector<RgbaFrame> frames;
  frames.push_back(still_frame(std::move(pixels), static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)));
  return frames;
}

}  // namespace

DecodeResult decode_bmp(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 14 + 12 || bytes[0] != 'B' || bytes[1] != 'M') return fail("BMP: the header is truncated");
  const std::uint32_t pixel_offset = read_u32le(bytes, 10);
  // The offset counts from the start of the file, while decode_dib counts from the info header 14
  // bytes later. A smaller value would wrap in the subtraction.
  if (pixel_offset < 14) return fail("BMP: invalid pixel offset");
  return decode_dib(bytes.subspan(14), pixel_offset - 14, false);
}

DecodeResult decode_ico(std::span<const std::uint8_t> bytes) {
  // Type 1 is an icon; cursor files carry another type and are refused.
  if (bytes.size() < 6 || read_u16le(bytes, 0) != 0 || read_u16le(bytes, 2) != 1) return fail("ICO: invalid header");
  const std::size_t count = read_u16le(bytes, 4);
  if (count == 0) return fail("ICO: no pictures");
  if (bytes.size() < 6 + count * 16) return fail("ICO: the directory is truncated");
  std::size_t best = 0;
  std::uint64_t best_score = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = 6 + i * 16;
    // The directory has one byte for each side, so 256 is written as 0.
    std::uint64_t w = bytes[at] == 0 ? 256 : bytes[at];
    std::uint64_t h = bytes[at + 1] == 0 ? 256 : bytes[at + 1];
    // Area decides first and colour depth breaks ties: 48x48 at 8 bits scores 589832 and beats
    // 32x32 at 32 bits with 262176. On equal scores the earlier entry stays.
    std::uint64_t score = (w * h << 8) | read_u16le(bytes, at + 6);
    if (score > best_score) {
      best_score = score;
      best = i;
    }
  }
  const std::size_t at = 6 + best * 16;
  const std::uint32_t size = read_u32le(bytes, at + 8);
  const std::uint32_t offset = read_u32le(bytes, at + 12);
  // The offset is tested first so that the subtraction cannot wrap.
  if (offset > bytes.size() || size > bytes.size() - offset) return fail("ICO: a picture is truncated");
  std::span<const std::uint8_t> picture = bytes.subspan(offset, size);
  // An icon entry may hold a whole PNG file; otherwise it is a bitmap without a file header. The
  // directory's size only served the choice, and the picture's own header sets the real one.
  if (guess_decoder_format(picture) == DecoderFormat::Png) return decode_png(picture);
  return decode_dib(picture, 0, true);
}

DecodeResult decode_raster(DecoderFormat format, std::span<const std::uint8_t> bytes) {
  switch (format) {
    case DecoderFormat::Png:
      return decode_png(bytes);
    case DecoderFormat::Jpeg:
      return decode_jpeg(bytes);
    case DecoderFormat::Gif:
      return decode_gif(bytes);
    case DecoderFormat::WebP:
      return decode_webp(bytes);
    case DecoderFormat::Tiff:
      return decode_tiff(bytes);
    case DecoderFormat::Bmp:
      return decode_bmp(bytes);
    case DecoderFormat::Ico:
      return decode_ico(bytes);
    // Formats that can be named but have no decoder here end in an error text, not a crash.
    default:
      return fail("image format unsupported: " + std::string(decoder_format_name(format)));
  }
}

std::optional<DecoderFormat> decoder_format_of(ImageFormat format) {
  switch (format) {
    case ImageFormat::Png:
      return DecoderFormat::Png;
    case ImageFormat::Jpeg:
      return DecoderFormat::Jpeg;
    case ImageFormat::Webp:
      return DecoderFormat::WebP;
    case ImageFormat::Gif:
      return DecoderFormat::Gif;
    case ImageFormat::Bmp:
      return DecoderFormat::Bmp;
    case ImageFormat::Tiff:
      return DecoderFormat::Tiff;
    case ImageFormat::Svg:
      // SVG is a drawing and not a pixel format, so it has no raster decoder; callers must handle
      // the empty result.
      return std::nullopt;
  }
  return std::nullopt;
}

tl::expected<std::vector<std::uint8_t>, std::string> encode_png(const RgbaFrame& frame) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = frame.width;
  image.height = frame.height;
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // With no output buffer this call only works out the size needed. The frame must hold width *
  // height * 4 bytes, which is not checked here.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, frame.pixels.data(), 0, nullptr)) {
    std::string message = image.message;
    png_image_free(&image);
    return tl::unexpected("PNG: " + message);
  }
  std::vector<std::uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, frame.pixels.data(), 0, nullptr)) {
    std::string message = image.message;
    png_image_free(&image);
    return tl::unexpected("PNG: " + message);
  }
  // The second call sets size to the bytes really written, so the buffer is cut to that.
  out.resize(size);
  return out;
}

tl::expected<std::vector<std::uint8_t>, std::string> convert_image_to_png(std::span<const std::uint8_t> bytes,
                                                                         ImageFormat format) {
  std::optional<DecoderFormat> decoder = decoder_format_of(format);
  if (!decoder) return tl::unexpected(std::string("an SVG document is not converted to PNG"));
  auto frames = decode_raster(*decoder, bytes);
  if (!frames) return tl::unexpected(std::move(frames.error()));
  // Only the first frame is kept, so an animation becomes a still picture. front() relies on a
  // successful decode having at least one frame.
  return encode_png(frames->front());
}

void install_clipboard_png_converter() { set_clipboard_png_converter(&convert_image_to_png); }

}  // namespace zazi
