/*
 * Turns image bytes from the network, a file, the program's assets or memory into RenderImage
 * objects with straight BGRA frames. A resource load first gathers the raw bytes and then hands
 * them to decode_image_bytes, which picks a decoder by content. An in-memory image skips that
 * guess, because it already carries its format. Both routes end in the same helpers, which reorder
 * the channels and give the picture its id and scale. Failures travel back as expected values, and
 * each step runs only after the one before it succeeded.
 */
#include "zazi/image/image_loader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>

#include "color/color.h"
#include "xlog/log.h"
#include "xstd/utf8.h"
#include "zazi/image/decoders.h"

namespace zazi {

namespace {

constexpr std::string_view kUnknownFormat = "The image format could not be determined";

// The swap works in place on the frame's own buffer, which is then moved on, so the pixels are not
// copied here. The delay goes along unchanged, which keeps an animation's timing.
tl::expected<ImageFrame, std::string> to_bgra(RgbaFrame frame) {
  auto swapped = color::swap_r_and_b(frame.pixels);
  if (!swapped) return tl::unexpected(swapped.error());
  return ImageFrame{std::move(frame.pixels), frame.width, frame.height, frame.delay};
}

// A premultiplied RGBA pixmap as one straight BGRA frame.
tl::expected<ImageFrame, std::string> pixmap_frame(Pixmap pixmap) {
  // These pixels have their colour already multiplied by alpha, so they need the _pa swap; the
  // plain one in to_bgra would leave translucent pixels too dark.
  auto swapped = color::swap_r_and_b_pa(pixmap.pixels);
  if (!swapped) return tl::unexpected(swapped.error());
  return ImageFrame{std::move(pixmap.pixels), pixmap.width, pixmap.height, FrameDelay{0, 1}};
}

std::shared_ptr<RenderImage> render_image(xstd::SmallVector<ImageFrame, 1> frames, float scale_factor) {
  auto image = std::make_shared<RenderImage>();
  image->frames = std::move(frames);
  // Each call takes a new id, so decoding the same bytes twice gives two images with different
  // ids.
  image->id = next_image_id();
  image->scale_factor = scale_factor;
  return image;
}

bool starts_with_ci(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// Where a redirect's Location points, from the address that answered.
std::string resolve_location(std::string_view base, std::string_view location) {
  if (starts_with_ci(location, "https://") || starts_with_ci(location, "http://")) return std::string(location);
  if (location.starts_with("//")) return "https:" + std::string(location);
  std::size_t scheme_end = base.find("://");
  std::size_t authority_end = base.find_first_of("/?#", scheme_end == std::string_view::npos ? 0 : scheme_end + 3);
  std::string_view origin = base.substr(0, authority_end);
  if (location.starts_with("/")) return std::string(origin) + std::string(location);
  std::string_view path = authority_end == std::string_view::npos ? std::string_view() : base.substr(authority_end);
  path = path.substr(0, path.find_first_of("?#"));
  std::size_t last_slash = path.rfind('/');
  std::string_view directory = last_slash == std::string_view::npos ? std::string_view("/") : path.substr(0, last_slash + 1);
  return std::string(origin) + std::string(directory) + std::string(location);
}

// The body's first line, invalid UTF-8 replaced.
std::string first_line(std::string_view body) {
  std::string text;
  for (std::size_t i = 0; i < body.size();) {
    auto byte = static_cast<unsigned char>(body[i]);
    if (byte < 0x80) {
      text.push_back(body[i++]);
      continue;
    }
    xstd::Utf8Sequence seq = xstd::read_utf8_sequence(body, i);
    if (seq.fault == xstd::Utf8Fault::None) {
      text.append(body.substr(i, seq.length));
      i += seq.length;
    } else {
      text.append("\xEF\xBF\xBD");
      // The step is at least one byte, so the loop gets past any bad sequence.
      i += std::max<std::size_t>(1, seq.fault == xstd::Utf8Fault::BadLead ? 1 : seq.length - 1);
    }
  }
  std::size_t newline = text.find('\n');
  if (newline == std::string::npos) return text;
  // In "Not Found\r\nmore" the newline is at 10 and the text ends at 9, before the carriage
  // return. The test for newline > 0 keeps the index valid when the body starts with a newline.
  std::size_t end = newline > 0 && text[newline - 1] == '\r' ? newline - 1 : newline;
  return text.substr(0, end);
}

bool is_redirect(std::uint16_t status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The file's own path with links resolved must lie inside the (resolved) files folder.
bool inside_folder(const std::filesystem::path& folder, const std::filesystem::path& path) {
  // With no files folder set, no path loads at all.
  if (folder.empty()) return false;
  std::error_code ec;
  // weakly_canonical accepts a tail that does not exist, so a missing file inside the folder
  // passes here and fails later, when read_file opens it.
  std::filesystem::path root = std::filesystem::weakly_canonical(folder, ec);
  if (ec) return false;
  std::filesystem::path target = std::filesystem::weakly_canonical(path, ec);
  if (ec) return false;
  // The comparison goes by path component, so /data/files2 is not inside /data/files. The whole
  // root must match and the target must go on past it, which refuses the folder itself.
  auto [root_end, target_end] = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
  return root_end == root.end() && target_end != target.end();
}

// A regular file of at most kImageFileLimit bytes, judged on the opened file itself (a FIFO or a
// device opens without waiting and is refused; one that grows is read no further than the limit).
tl::expected<std::vector<std::uint8_t>, std::string> read_file(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return tl::unexpected("cannot open " + path.string() + ": " + std::strerror(errno));
  // Closes the descriptor on every return below, the error returns included.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) return tl::unexpected("cannot read " + path.string() + ": " + std::strerror(errno));
  if (!S_ISREG(info.st_mode)) return tl::unexpected(path.string() + " is not a regular file");
  if (static_cast<std::uintmax_t>(info.st_size) > kImageFileLimit) {
    return tl::unexpected(path.string() + " is larger than " + std::to_string(kImageFileLimit) + " bytes");
  }
  // The size from fstat fixes the buffer, so bytes appended after that call are not read.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    // A signal can interrupt the read before any byte arrives; that is no failure, so the read is
    // tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return tl::unexpected("cannot read " + path.string() + ": " + std::strerror(errno));
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  // A file that shrank after fstat ends the loop early, and this drops the part of the buffer that
  // was never filled.
  bytes.resize(got);
  return bytes;
}

}  // namespace

tl::expected<std::shared_ptr<RenderImage>, Error> image_decode(const Image& image, const SvgRenderer& svg) {
  xstd::SmallVector<ImageFrame, 1> frames;
  if (image.format == ImageFormat::Svg) {
    auto pixmap = svg.render_pixmap(image.bytes, kSvgImageScale);
    if (!pixmap) return tl::unexpected(pixmap.error());
    auto frame = pixmap_frame(std::move(*pixmap));
    if (!frame) return tl::unexpected(Error(frame.error()));
    frames.push_back(std::move(*frame));
    return render_image(std::move(frames), kSvgImageScale);
  }
  auto decoded = decode_raster(*decoder_format_of(image.format), image.bytes);
  if (!decoded) return tl::unexpected(Error(decoded.error()));
  // Only a GIF keeps its animation here; the other formats give their first picture.
  if (image.format != ImageFormat::Gif) decoded->resize(1);
  for (RgbaFrame& raw : *decoded) {
    // The first frame of an animation can carry a delay, which means nothing once the picture
    // stands alone.
    if (image.format != ImageFormat::Gif) raw.delay = FrameDelay{0, 1};
    auto frame = to_bgra(std::move(raw));
    if (!frame) return tl::unexpected(Error(frame.error()));
    frames.push_back(std::move(*frame));
  }
  return render_image(std::move(frames), 1.0f);
}

ImageResult decode_image_bytes(std::span<const std::uint8_t> bytes, const SvgRenderer& svg, SvgOrigin origin) {
  xstd::SmallVector<ImageFrame, 1> frames;
  // A recognised signature settles the route: if its decoder fails, the bytes are not tried as
  // SVG. All decoded frames are kept here, whatever the format, unlike in image_decode.
  if (std::optional<DecoderFormat> format = guess_decoder_format(bytes)) {
    auto decoded = decode_raster(*format, bytes);
    if (!decoded) return tl::unexpected(ImageCacheError::image(decoded.error()));
    for (RgbaFrame& raw : *decoded) {
      auto frame = to_bgra(std::move(raw));
      if (!frame) return tl::unexpected(ImageCacheError::other(frame.error()));
      frames.push_back(std::move(*frame));
    }
    return render_image(std::move(frames), 1.0f);
  }
  // Only what looks like markup reaches the SVG parser.
  if (!looks_like_xml(bytes)) return tl::unexpected(ImageCacheError::image(std::string(kUnknownFormat)));
  auto pixmap = origin == SvgOrigin::Own ? svg.render_own_pixmap(bytes, kSvgImageScale)
                                         : svg.render_pixmap(bytes, kSvgImageScale);
  if (!pixmap) return tl::unexpected(ImageCacheError::svg(pixmap.error().message()));
  auto frame = pixmap_frame(std::move(*pixmap));
  if (!frame) return tl::unexpected(ImageCacheError::other(frame.error()));
  frames.push_back(std::move(*frame));
  return render_image(std::move(frames), kSvgImageScale);
}

// The shared pointers are taken by value, so the coroutine keeps the image and the renderer alive
// for as long as it needs them.
Future<ImageResult> image_decoder_load(std::shared_ptr<const Image> image, std::shared_ptr<const SvgRenderer> svg) {
  auto decoded = image_decode(*image, *svg);
  if (!decoded) co_return tl::unexpected(ImageCacheError::other(decoded.error().message()));
  co_return std::move(*decoded);
}

namespace {

// At most `limit` bytes of a body and whether there was more (the rest is not read).
Future<tl::expected<std::pair<std::string, bool>, Error>> read_capped(http_client::AsyncBody body, std::size_t limit) {
  std::string out;
  std::vector<char> buffer(16384);
  for (;;) {
    // The size of `out` is at most `limit` whenever the loop comes round, so this cannot wrap
    // below zero.
    const std::size_t left = limit - out.size();
    // Near the limit one extra byte is asked for, to tell a body of exactly `limit` bytes from a
    // longer one. With a limit of 4096 the first read has room for 4097. A 4096-byte body then
    // ends with a read of 0 and reports false; a 4097th byte is cut off again and reports true.
    const std::size_t room = left >= buffer.size() ? buffer.size() : left + 1;
    auto read = http_client::read_some(body, std::span<char>(buffer.data(), room));
    auto n = co_await read;
    if (!n) co_return tl::unexpected(std::move(n.error()));
    if (*n == 0) co_return std::pair<std::string, bool>(std::move(out), false);
    out.append(buffer.data(), *n);
    if (out.size() > limit) {
      out.resize(limit);
      co_return std::pair<std::string, bool>(std::move(out), true);
    }
  }
}

Future<tl::expected<std::vector<std::uint8_t>, ImageCacheError>> fetch_https(
    std::string uri, std::shared_ptr<const http_client::HttpClient> http,
    std::function<bool(const std::string&)> allow_peer_address) {
  for (int redirects = 0;; ++redirects) {
    // Standing at the top of the loop, this check covers redirect targets as well as the first
    // address, before a request is sent.
    if (!starts_with_ci(uri, "https://")) {
      co_return tl::unexpected(ImageCacheError::other("images load only from https addresses, not " +
                                                      http_client::redact_url(uri)));
    }
    auto request = http_client::Request::build("GET", uri);
    if (!request) co_return tl::unexpected(ImageCacheError::other(request.error().message()));
    // The client must not follow redirects itself, or those hops would miss the scheme check and
    // the count kept here.
    request->extensions.redirect_rule = http_client::RedirectRule::never();
    // Copied rather than moved, because the next hop needs the rule again.
    request->extensions.allow_peer_address = allow_peer_address;
    auto sending = http->send(std::move(*request));
    auto response = co_await sending;
    if (!response) co_return tl::unexpected(ImageCacheError::other(response.error().message()));
    const std::uint16_t status = response->status;
    // A redirect status without a Location header falls through and is reported as a bad status.
    if (is_redirect(status)) {
      auto location = http_client::header_value(response->headers, "location");
      if (location) {
        // The counter holds the redirects already followed: with a limit of 5 the sixth is
        // refused, so at most six requests go out.
        if (redirects >= kImageRedirectLimit) {
          co_return tl::unexpected(ImageCacheError::other("too many redirects loading " + http_client::redact_url(uri)));
        }
        uri = resolve_location(uri, *location);
        continue;
      }
    }
    const bool success = status >= 200 && status <= 299;
    // A failure's body only gives its first line.
    auto reading = read_capped(std::move(response->body), success ? kImageFetchLimit : 4096);
    auto body = co_await reading;
    if (!body) co_return tl::unexpected(ImageCacheError::other(body.error().message()));
    if (!success) {
      co_return tl::unexpected(ImageCacheError::bad_status(http_client::redact_url(uri), status, first_line(body->first)));
    }
    if (body->second) {
      co_return tl::unexpected(ImageCacheError::other("the image at " + http_client::redact_url(uri) + " is larger than " +
                                                      std::to_string(kImageFetchLimit) + " bytes"));
    }
    co_return std::vector<std::uint8_t>(body->first.begin(), body->first.end());
  }
}

}  // namespace

Future<ImageResult> image_asset_loader_load(ImageResource resource, ImageLoadServices services) {
  std::vector<std::uint8_t> bytes;
  if (const auto* uri = std::get_if<ImageUri>(&resource)) {
    auto fetching = fetch_https(uri->uri.str(), services.http, services.allow_peer_address);
    auto fetched = co_await fetching;
    if (!fetched) co_return tl::unexpected(std::move(fetched.error()));
    bytes = std::move(*fetched);
  } else if (const auto* path = std::get_if<ImagePath>(&resource)) {
    // The folder check comes before the file is opened, so a refused path is never read.
    if (!inside_folder(services.files_dir, path->path)) {
      co_return tl::unexpected(ImageCacheError::io("image path is outside the program's files folder: " +
                                                   path->path.string()));
    }
    auto read = read_file(path->path);
    if (!read) co_return tl::unexpected(ImageCacheError::io(read.error()));
    bytes = std::move(*read);
  } else {
    const auto& embedded = std::get<ImageEmbedded>(resource);
    auto found = services.assets->load(embedded.path.view());
    // A failing asset source and an absent asset give the same error.
    if (!found || !*found) {
      co_return tl::unexpected(ImageCacheError::asset("Embedded resource not found: " + embedded.path.str()));
    }
    bytes.assign((*found)->begin(), (*found)->end());
    // Only this branch passes Own; fetched bytes and files from disk go on as Outside.
    co_return decode_image_bytes(bytes, *services.svg, SvgOrigin::Own);
  }
  co_return decode_image_bytes(bytes, *services.svg, SvgOrigin::Outside);
}

Future<ImageResult> asset_logger(Future<ImageResult> load) {
  auto result = co_await load;
  if (!result) XLOG_ERROR("zazi::asset::asset_logger", "Failed to load asset: " + result.error().display());
  co_return result;
}

}  // namespace zazi
