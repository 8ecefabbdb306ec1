/*
 * Exercises decoding and resource loading against picture fixtures, a scripted HTTP client and an
 * in-memory asset source, so that no test touches the network. The first tests call the decoders
 * directly and compare sizes, delays and single pixels in BGRA order. The loader tests share a
 * fixture class that gives each test its own temporary folder and runs the load to its end before
 * returning. The scripted client records what it was asked and which peer addresses would have
 * been allowed, and the tests read those records after their loads.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "xlog/log.h"
#include "xruntime/test_support.h"
#include "zazi/image/decoders.h"
#include "zazi/image/image.h"
#include "zazi/image/image_loader.h"
#include "zazi/image/svg.h"

namespace zazi {
namespace {

std::filesystem::path fixtures() { return std::filesystem::path(TOVANA_SOURCE_DIR) / "tests/fixtures/images"; }

// The check here is non-fatal, since a fatal one needs a function returning void. A missing file
// therefore marks the test failed but still returns an empty vector, and the caller goes on.
std::vector<std::uint8_t> fixture(const char* name) {
  std::ifstream in(fixtures() / name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// For pictures that draw on no assets; the empty source is owned by the renderer through its
// shared pointer.
SvgRenderer no_assets() { return SvgRenderer(std::make_shared<EmptyAssetSource>()); }

// Blue, green, red, alpha of one pixel.
std::array<std::uint8_t, 4> bgra(const ImageFrame& f, std::uint32_t x, std::uint32_t y) {
  // Rows follow each other without padding, four bytes a pixel. Pixel (3, 2) of an 8-wide frame
  // starts at (2 * 8 + 3) * 4 = 76. Nothing checks the range, so x and y must lie inside the
  // frame.
  const std::uint8_t* p = f.pixels.data() + (std::size_t(y) * f.width + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

TEST(ImageDecode, EveryFormatFromItsFixture) {
  struct Case {
    const char* file;
    std::uint32_t width, height;
    std::size_t frames;
    bool exact;  // lossless: the pattern's pixels come back as written
  };
  const Case cases[] = {
      {"still.png", 8, 6, 1, true},  {"still.jpg", 8, 6, 1, false}, {"still.webp", 8, 6, 1, true},
      {"still.tif", 8, 6, 1, true},  {"still.bmp", 8, 6, 1, true},  {"anim.gif", 4, 4, 3, false},
      {"anim.webp", 4, 4, 3, false}, {"icon.ico", 4, 4, 1, false},  {"palette.bmp", 8, 6, 1, false},
  };
  // One renderer serves all the cases. The raster files never reach it, which is also why the
  // scale is 1 and not the SVG scale.
  SvgRenderer svg = no_assets();
  for (const Case& c : cases) {
    ImageResult result = decode_image_bytes(fixture(c.file), svg);
    ASSERT_TRUE(result.has_value()) << c.file << ": " << result.error().display();
    const RenderImage& image = **result;
    EXPECT_EQ(image.scale_factor, 1.0f) << c.file;
    ASSERT_EQ(image.frame_count(), c.frames) << c.file;
    const ImageFrame& first = image.frames[0];
    EXPECT_EQ(first.width, c.width) << c.file;
    EXPECT_EQ(first.height, c.height) << c.file;
    // Four bytes a pixel and no padding: an 8 by 6 picture holds 192 bytes. The bgra helper
    // depends on this layout.
    EXPECT_EQ(first.pixels.size(), std::size_t{c.width} * c.height * 4) << c.file;
    // A still picture has the zero delay. The two animations have delays of their own, checked in
    // a later test.
    if (c.frames == 1) {
      EXPECT_EQ(first.delay, (FrameDelay{0, 1})) << c.file;
    }
    if (c.exact) {
      // Pixel (3, 2): red 96, green 80, blue 200, opaque; in BGRA order.
      EXPECT_EQ(bgra(first, 3, 2), (std::array<std::uint8_t, 4>{200, 80, 96, 255})) << c.file;
    }
  }
}

TEST(ImageDecode, PixelsOfTheLossyAndPalettedFixtures) {
  SvgRenderer svg = no_assets();
  auto png = decode_image_bytes(fixture("still.png"), svg);
  // Index 3 is alpha. The corner pixel is fully transparent in the file and must stay so, not be
  // flattened onto a background.
  EXPECT_EQ(bgra((*png)->frames[0], 0, 0)[3], 0) << "straight alpha kept";
  auto jpg = decode_image_bytes(fixture("still.jpg"), svg);
  auto px = bgra((*jpg)->frames[0], 7, 5);
  // JPEG is lossy, so the channels may be off by up to 12. The expected values follow the same
  // pattern as the exact pixel in the test above: 7 * 32 = 224 red and 5 * 40 = 200 green, as 3 *
  // 32 = 96 and 2 * 40 = 80 there, with blue at 200.
  EXPECT_NEAR(px[2], 224, 12);
  EXPECT_NEAR(px[1], 200, 12);
  EXPECT_NEAR(px[0], 200, 12);
  auto palette = decode_image_bytes(fixture("palette.bmp"), svg);
  const ImageFrame& p = (*palette)->frames[0];
  EXPECT_EQ(bgra(p, 0, 0), (std::array<std::uint8_t, 4>{0, 0, 255, 255})) << "colour 0 is red";
  // Row 5 is the last of the six, so a decoder that stored the rows upside down would read the
  // first row here instead.
  EXPECT_EQ(bgra(p, 2, 5), (std::array<std::uint8_t, 4>{255, 0, 0, 255})) << "top-down rows";
  auto icon = decode_image_bytes(fixture("icon.ico"), svg);
  const ImageFrame& i = (*icon)->frames[0];
  EXPECT_EQ(bgra(i, 0, 0)[3], 0);
  // In BGRA order this is blue 10, green 20, red 30. An icon file may hold several bitmaps, and
  // the values tell which of them was chosen.
  EXPECT_EQ(bgra(i, 3, 3), (std::array<std::uint8_t, 4>{10, 20, 30, 255})) << "the larger bitmap entry";
}

TEST(ImageDecode, AnimationsKeepEachFramesDelay) {
  SvgRenderer svg = no_assets();
  auto gif = decode_image_bytes(fixture("anim.gif"), svg);
  ASSERT_TRUE(gif.has_value());
  // The delays are gathered into one vector, so a single comparison covers their number, their
  // order and their values.
  std::vector<FrameDelay> delays;
  for (const ImageFrame& f : (*gif)->frames) delays.push_back(f.delay);
  EXPECT_EQ(delays, (std::vector<FrameDelay>{{100, 1}, {200, 1}, {300, 1}}));
  // Each frame must be a whole picture, composed over the ones before it. The third paints blue on
  // the left and is transparent on the right, so the green of the earlier picture has to show at x
  // = 3.
  const ImageFrame& third = (*gif)->frames[2];
  EXPECT_EQ(bgra(third, 0, 0), (std::array<std::uint8_t, 4>{255, 0, 0, 255})) << "blue over the left half";
  EXPECT_EQ(bgra(third, 3, 0), (std::array<std::uint8_t, 4>{0, 255, 0, 255})) << "transparent: green stays";

  auto webp = decode_image_bytes(fixture("anim.webp"), svg);
  ASSERT_TRUE(webp.has_value());
  delays.clear();
  for (const ImageFrame& f : (*webp)->frames) delays.push_back(f.delay);
  EXPECT_EQ(delays, (std::vector<FrameDelay>{{80, 1}, {120, 1}, {150, 1}}));
  EXPECT_EQ(bgra((*webp)->frames[1], 1, 1), (std::array<std::uint8_t, 4>{0, 255, 0, 255}));

  // In memory only a GIF keeps its frames.
  auto in_memory = image_decode(image_from_bytes(ImageFormat::Webp, fixture("anim.webp")), svg);
  ASSERT_TRUE(in_memory.has_value());
  EXPECT_EQ((*in_memory)->frame_count(), 1u);
  auto gif_memory = image_decode(image_from_bytes(ImageFormat::Gif, fixture("anim.gif")), svg);
  EXPECT_EQ((*gif_memory)->frame_count(), 3u);
}

TEST(ImageDecode, DeclaredSizesBeyondTheLimitAreRefusedBeforeDecoding) {
  // The files are refused for the size they declare, and the error must be of the Image kind,
  // which decode_image_bytes gives to a failing raster decoder.
  for (const char* file : {"oversized.png", "oversized.gif"}) {
    ImageResult result = decode_image_bytes(fixture(file), no_assets());
    ASSERT_FALSE(result.has_value()) << file;
    EXPECT_EQ(result.error().kind, ImageCacheError::Kind::Image) << file;
    EXPECT_NE(result.error().message.find("exceeds the limit"), std::string::npos) << result.error().message;
  }
}

TEST(ImageDecode, TruncatedFilesFailCleanly) {
  for (const char* file : {"still.png", "still.jpg", "still.webp", "still.tif", "still.bmp", "anim.gif",
                           "anim.webp", "icon.ico", "palette.bmp"}) {
    std::vector<std::uint8_t> bytes = fixture(file);
    // Half and three quarters cut into the picture data, while 20 bytes leave little more than the
    // signature; the WebP one in the table below takes 16. The format is thus still recognised,
    // and the decoder has to report the missing rest as an error. Each fixture must be at least 20
    // bytes long, or the range would run past its end.
    for (std::size_t keep : {bytes.size() / 2, bytes.size() * 3 / 4, std::size_t{20}}) {
      std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(keep));
      ImageResult result = decode_image_bytes(cut, no_assets());
      EXPECT_FALSE(result.has_value()) << file << " cut to " << keep;
    }
  }
}

// Two steps are checked for each signature: which decoder format it names, and whether the
// framework has a format of its own for it. The first set is wider. Ico, for instance, is guessed,
// and decode_image_bytes can decode it, but it has no framework format.
TEST(ImageFormats, GuessingAndTheUnsupportedTexts) {
  struct Case {
    std::string bytes;
    std::optional<DecoderFormat> guessed;
    const char* mapped;  // the framework format's name, or the error text
  };
  using namespace std::string_literals;
  // The s suffix keeps the zero bytes inside these strings; built from a plain literal, a string
  // would stop at the first one. The Avif text is split in two because a hex escape takes every
  // hex digit that follows, and would swallow the "f" of "ftyp".
  const Case cases[] = {
      {"\x89PNG\r\n\x1a\n...."s, DecoderFormat::Png, "Png"},
      {"\xff\xd8\xff\xe0"s, DecoderFormat::Jpeg, "Jpeg"},
      {"GIF87a"s, DecoderFormat::Gif, "Gif"},
      {"RIFF\0\0\0\0WEBPVP8 "s, DecoderFormat::WebP, "Webp"},
      {"II\x2a\0"s, DecoderFormat::Tiff, "Tiff"},
      {"MM\0\x2a"s, DecoderFormat::Tiff, "Tiff"},
      {"BM...."s, DecoderFormat::Bmp, "Bmp"},
      {"\0\0\1\0\1\0"s, DecoderFormat::Ico, "image format unsupported: Ico"},
      {"P6\n1 1\n255\n"s, DecoderFormat::Pnm, "image format unsupported: Pnm"},
      {"DDS |"s, DecoderFormat::Dds, "image format unsupported: Dds"},
      {"#?RADIANCE\n"s, DecoderFormat::Hdr, "image format unsupported: Hdr"},
      {"\x76\x2f\x31\x01"s, DecoderFormat::OpenExr, "image format unsupported: OpenExr"},
      {"farbfeld...."s, DecoderFormat::Farbfeld, "image format unsupported: Farbfeld"},
      {"qoif...."s, DecoderFormat::Qoi, "image format unsupported: Qoi"},
      {"\0\0\0\x1c" "ftypavif"s, DecoderFormat::Avif, "image format unsupported: Avif"},
      {"hello"s, std::nullopt, nullptr},
  };
  for (const Case& c : cases) {
    // The span only points into the case's string, which outlives it.
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size());
    EXPECT_EQ(guess_decoder_format(bytes), c.guessed) << c.bytes;
    // Bytes that match no signature have nothing to map, so the null text of the last case is
    // never read.
    if (!c.guessed) continue;
    auto mapped = image_format_from_decoder_format(*c.guessed);
    std::string text = mapped ? std::string(image_format_name(*mapped)) : mapped.error();
    EXPECT_EQ(text, c.mapped);
  }
  // Tga has no signature, so only a caller that knows it can ask.
  EXPECT_EQ(image_format_from_decoder_format(DecoderFormat::Tga).error(), "image format unsupported: Tga");
  // The bytes are empty, yet the error names the format: an unsupported format is refused whatever
  // its content.
  EXPECT_EQ(decode_raster(DecoderFormat::Qoi, {}).error(), "image format unsupported: Qoi");
  // Three bytes are enough for the signature. The guess succeeds, the decoder refuses the format,
  // and display() puts the prefix of the error's kind in front.
  ImageResult pnm = decode_image_bytes(std::vector<std::uint8_t>{'P', '6', '\n'}, no_assets());
  EXPECT_EQ(pnm.error().display(), "image error: image format unsupported: Pnm");
}

// The kind of the error shows how far the bytes got: Image means they were turned away before the
// SVG parser, Svg means the parser saw them and failed.
TEST(ImageFormats, UnknownBytesReachTheSvgParserOnlyWhenTheyLookLikeMarkup) {
  std::string text = "just some text, not a picture";
  ImageResult result = decode_image_bytes(std::vector<std::uint8_t>(text.begin(), text.end()), no_assets());
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind, ImageCacheError::Kind::Image);
  // A byte order mark and spaces stand before the tag, and neither may keep the text from being
  // taken for markup. The document breaks off inside an element, so the parser must refuse it.
  std::string broken = "\xEF\xBB\xBF  <svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'><rect";
  ImageResult markup = decode_image_bytes(std::vector<std::uint8_t>(broken.begin(), broken.end()), no_assets());
  ASSERT_FALSE(markup.has_value());
  EXPECT_EQ(markup.error().kind, ImageCacheError::Kind::Svg) << "markup goes to the parser, which refuses it";
}

// An Image takes its id from its bytes, so equal content gives equal ids. A decoded picture takes
// the next number from a counter, so two decodes differ even when their sources are the same.
TEST(Image, IdsFromBytesAndFromTheCounter) {
  Image a = image_from_bytes(ImageFormat::Png, fixture("still.png"));
  Image b = image_from_bytes(ImageFormat::Png, fixture("still.png"));
  Image c = image_from_bytes(ImageFormat::Png, {1, 2, 3});
  EXPECT_EQ(a.id, b.id);
  EXPECT_NE(a.id, c.id);
  auto one = image_decode(a, no_assets());
  auto two = image_decode(b, no_assets());
  EXPECT_NE((*one)->id, (*two)->id);
}

// Each kind has its own prefix, and these texts end up in the log through asset_logger. A bad
// status also carries the address, the status and the first line of the body.
TEST(ImageCacheError, DisplayTexts) {
  EXPECT_EQ(ImageCacheError::other("x").display(), "error: x");
  EXPECT_EQ(ImageCacheError::io("x").display(), "IO error: x");
  EXPECT_EQ(ImageCacheError::asset("x").display(), "asset error: x");
  EXPECT_EQ(ImageCacheError::image("x").display(), "image error: x");
  EXPECT_EQ(ImageCacheError::svg("x").display(), "svg error: x");
  EXPECT_EQ(ImageCacheError::bad_status("https://a.test/i.png", 404, "Not Found").display(),
            "unexpected http status for https://a.test/i.png: 404, body: Not Found");
}

// --- The asset loader -----------------------------------------------------------------------------

class ScriptedHttp final : public http_client::HttpClient {
 public:
  struct Reply {
    std::uint16_t status;
    std::string body;
    http_client::Headers headers;
  };
  // Scripting an address again replaces its earlier reply, which the redirect test uses to
  // lengthen its chain.
  void on(std::string uri, Reply reply) { replies_[std::move(uri)] = std::move(reply); }
  // Returns a copy made under the lock, so the caller can inspect it while later requests add to
  // the list.
  std::vector<std::string> asked() const {
    std::lock_guard lock(mutex_);
    return asked_;
  }
  std::string_view type_name() const override { return "zazi::testing::ScriptedHttp"; }
  // Whether each request would have connected to a loopback and to a public address.
  struct PeerRule {
    bool loopback = true;
    bool public_address = true;
  };
  std::vector<PeerRule> peer_rules() const {
    std::lock_guard lock(mutex_);
    return rules_;
  }
  http_client::ResponseFuture send(http_client::Request request) const override {
    Reply reply{404, "unknown", {}};
    {
      std::lock_guard lock(mutex_);
      const auto& allow = request.extensions.allow_peer_address;
      // The request's own rule is called with one loopback and one public address, and its answers
      // are kept. Nothing is connected, so this shows what the loader passed along, not what a
      // real client does with it.
      rules_.push_back(allow ? PeerRule{allow("127.0.0.1"), allow("93.184.216.34")} : PeerRule{});
      asked_.push_back(request.uri);
      // The reply is copied out of the table, so the same address can be asked again.
      if (auto it = replies_.find(request.uri); it != replies_.end()) reply = it->second;
    }
    return answer(std::move(reply));
  }

 private:
  // A separate coroutine that takes the reply by value: the future owns all it needs, and the lock
  // in send is already released when the answer is built.
  static http_client::ResponseFuture answer(Reply reply) {
    http_client::Response response;
    response.status = reply.status;
    response.headers = std::move(reply.headers);
    response.body = http_client::AsyncBody::from_bytes(std::move(reply.body));
    co_return response;
  }
  std::map<std::string, Reply> replies_;
  // The mutex and both records are mutable because send is const in the interface but has to note
  // each request.
  mutable std::mutex mutex_;
  mutable std::vector<std::string> asked_;
  mutable std::vector<PeerRule> rules_;
};

class MapAssets final : public AssetSource {
 public:
  // The transparent comparison lets load look up a string_view without building a string first.
  std::map<std::string, std::vector<std::uint8_t>, std::less<>> files;
  tl::expected<std::optional<std::span<const std::uint8_t>>, Error> load(std::string_view path) const override {
    auto it = files.find(path);
    // An absent asset is a successful lookup with no value, not an error; the loader has to tell
    // the two levels apart.
    if (it == files.end()) return std::nullopt;
    // The span points into the map's own vector, so the entry must not change while a load is
    // using it.
    return std::span<const std::uint8_t>(it->second);
  }
  tl::expected<std::vector<xstd::SharedString>, Error> list(std::string_view) const override { return {}; }
};

struct LoaderFixture : ::testing::Test {
  std::shared_ptr<ScriptedHttp> http = std::make_shared<ScriptedHttp>();
  std::shared_ptr<MapAssets> assets = std::make_shared<MapAssets>();
  // The process id and the test's name make the folder unique, so tests running in parallel
  // processes do not disturb each other.
  std::filesystem::path files = std::filesystem::temp_directory_path() /
                                ("zazi-image-" + std::to_string(::getpid()) + "-" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override { std::filesystem::create_directories(files / "inner"); }
  // remove_all deletes a symbolic link itself and not what it points to, so the link made in one
  // test leaves the fixture it names untouched.
  void TearDown() override { std::filesystem::remove_all(files); }

  ImageResult load(ImageResource resource) {
    // The peer address rule is not given, so every load here runs with the default of
    // ImageLoadServices. The renderer reads the same assets as the loader.
    ImageLoadServices services{http, assets, std::make_shared<SvgRenderer>(assets), files};
    return xruntime::testing::block_on(image_asset_loader_load(std::move(resource), std::move(services)));
  }
  std::string text(const std::vector<std::uint8_t>& b) { return std::string(b.begin(), b.end()); }
};

TEST_F(LoaderFixture, HttpsRepliesAndTheirFailures) {
  http->on("https://img.test/a.png", {200, text(fixture("still.png")), {}});
  http->on("https://img.test/missing.png", {404, "Not Found\r\nmore text", {}});
  auto ok = load(ImageUri{xstd::SharedString("https://img.test/a.png")});
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ((*ok)->frames[0].width, 8u);

  // The query makes this a different key from the scripted one, so the reply is the default 404.
  // The status kind and the shortened address are what matter here.
  auto missing = load(ImageUri{xstd::SharedString("https://img.test/missing.png?key=secret")});
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().kind, ImageCacheError::Kind::BadStatus);
  EXPECT_EQ(missing.error().uri, "https://img.test/missing.png") << "no query string in error texts";
  auto missing_plain = load(ImageUri{xstd::SharedString("https://img.test/missing.png")});
  ASSERT_FALSE(missing_plain.has_value());
  EXPECT_EQ(missing_plain.error().kind, ImageCacheError::Kind::BadStatus);
  EXPECT_EQ(missing_plain.error().status, 404);
  // The scripted body goes on after a line break, and only its first line is kept, without the
  // carriage return.
  EXPECT_EQ(missing_plain.error().message, "Not Found");

  auto plain_http = load(ImageUri{xstd::SharedString("http://img.test/a.png")});
  ASSERT_FALSE(plain_http.has_value());
  EXPECT_NE(plain_http.error().message.find("https"), std::string::npos);
  // Three of the four loads so far sent a request: the picture and the two missing ones.
  EXPECT_EQ(http->asked().size(), 3u) << "an http address is never fetched";
}

TEST_F(LoaderFixture, RedirectsOnlyToHttpsAndAtMostFive) {
  // The first hop uses a path-only location and the second a full address on another host, with
  // the header name spelled in two ways. Both spellings must be found.
  http->on("https://img.test/r0", {302, "", {{"Location", "/r1"}}});
  http->on("https://img.test/r1", {301, "", {{"location", "https://cdn.test/final.png"}}});
  http->on("https://cdn.test/final.png", {200, text(fixture("still.png")), {}});
  EXPECT_TRUE(load(ImageUri{xstd::SharedString("https://img.test/r0")}).has_value());

  // The first request is https and is answered; the hop to http is then refused before it is sent.
  http->on("https://img.test/down", {302, "", {{"Location", "http://img.test/a.png"}}});
  auto downgraded = load(ImageUri{xstd::SharedString("https://img.test/down")});
  ASSERT_FALSE(downgraded.has_value());
  EXPECT_EQ(downgraded.error().kind, ImageCacheError::Kind::Other);

  // Builds a chain in which each address points to the next. The two calls after the loop then
  // turn loop6 and loop5 into pictures, so loop0 reaches loop5 after exactly five redirects.
  for (int i = 0; i < 7; ++i) {
    http->on("https://img.test/loop" + std::to_string(i),
             {307, "", {{"Location", "https://img.test/loop" + std::to_string(i + 1)}}});
  }
  http->on("https://img.test/loop6", {200, text(fixture("still.png")), {}});
  http->on("https://img.test/loop5", {200, text(fixture("still.png")), {}});
  EXPECT_TRUE(load(ImageUri{xstd::SharedString("https://img.test/loop0")}).has_value()) << "five redirects";
  // Now loop5 redirects as well, which would be the sixth hop. It is refused although loop6 holds
  // a picture.
  http->on("https://img.test/loop5", {307, "", {{"Location", "https://img.test/loop6"}}});
  auto too_many = load(ImageUri{xstd::SharedString("https://img.test/loop0")});
  ASSERT_FALSE(too_many.has_value());
  EXPECT_NE(too_many.error().message.find("too many redirects"), std::string::npos);
}

// Addresses in model replies are outside text: a fetch reads no more than the page fetcher would,
// and every hop connects only to a public address.
TEST_F(LoaderFixture, FetchesAreCappedAndReachOnlyPublicAddresses) {
  // One byte over the limit is refused for its size, while exactly the limit is read in full. That
  // body of x bytes then fails only because it is neither a known raster format nor markup.
  http->on("https://img.test/big.png", {200, std::string(kImageFetchLimit + 1, 'x'), {}});
  http->on("https://img.test/full", {200, std::string(kImageFetchLimit, 'x'), {}});
  http->on("https://img.test/r", {302, "", {{"Location", "/a.png"}}});
  http->on("https://img.test/a.png", {200, text(fixture("still.png")), {}});
  http->on("https://img.test/gone", {500, std::string(1 << 20, 'e'), {}});
  auto big = load(ImageUri{xstd::SharedString("https://img.test/big.png")});
  ASSERT_FALSE(big.has_value());
  EXPECT_EQ(big.error().message, "the image at https://img.test/big.png is larger than 2097152 bytes");
  auto full = load(ImageUri{xstd::SharedString("https://img.test/full")});
  ASSERT_FALSE(full.has_value());
  EXPECT_EQ(full.error().message, "The image format could not be determined") << "read whole, refused by its content";
  auto gone = load(ImageUri{xstd::SharedString("https://img.test/gone")});
  ASSERT_FALSE(gone.has_value());
  // The megabyte of text has no line break, so the first line is everything that was read, which
  // for a failed reply stops at 4096 bytes.
  EXPECT_EQ(gone.error().message, std::string(4096, 'e'));
  EXPECT_TRUE(load(ImageUri{xstd::SharedString("https://img.test/r")}).has_value());
  auto rules = http->peer_rules();
  // Four loads made five requests, since the redirected one sent two. Both of its hops must carry
  // the rule.
  ASSERT_EQ(rules.size(), 5u);
  for (const auto& rule : rules) {
    EXPECT_FALSE(rule.loopback);
    EXPECT_TRUE(rule.public_address);
  }
}

// Several large pictures at once share one total: a decode that would pass it is refused.
TEST(ImageDecode, DecodesInFlightShareOneTotal) {
  const auto png = fixture("still.png");
  // The total is shared by the whole process, so the test measures against whatever is already in
  // flight instead of assuming zero.
  const std::uint64_t before = DecodeBudget::in_flight();
  {
    DecodeBudget others;
    // take returns something that tests true when it refuses, so false here means the budget was
    // granted. It leaves 100 bytes free, and the 8 by 6 picture needs 8 * 6 * 4 = 192 for its
    // pixels alone.
    ASSERT_FALSE(others.take(kDecodingLimit - before - 100));
    auto refused = decode_png(png);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), "images decoding at once would pass the limit of 1073741824 bytes");
    EXPECT_EQ(DecodeBudget::in_flight(), kDecodingLimit - 100) << "the refused decode holds nothing";
  }
  // Leaving the block destroys the budget object, which returns its share; the same picture then
  // decodes.
  EXPECT_EQ(DecodeBudget::in_flight(), before);
  EXPECT_TRUE(decode_png(png).has_value());
  EXPECT_EQ(DecodeBudget::in_flight(), before) << "given back at the end";
}

TEST_F(LoaderFixture, PathsOnlyInsideTheFilesFolder) {
  std::filesystem::copy_file(fixtures() / "still.png", files / "inner/a.png");
  EXPECT_TRUE(load(ImagePath{files / "inner/a.png"}).has_value());
  // The path is resolved before it is compared, so dot-dot parts are fine as long as the result is
  // still inside.
  EXPECT_TRUE(load(ImagePath{files / "inner/../inner/a.png"}).has_value());

  // An unrelated path, a climb out of the folder and the folder's own parent. The last two begin
  // with the folder's name as text, so a plain prefix comparison would let them through.
  for (std::filesystem::path outside : {fixtures() / "still.png", files / "../../etc/passwd", files / ".."}) {
    auto result = load(ImagePath{outside});
    ASSERT_FALSE(result.has_value()) << outside;
    EXPECT_NE(result.error().message.find("outside"), std::string::npos) << outside;
  }
  // A link inside that points outside is judged by where it points.
  std::filesystem::create_symlink(fixtures() / "still.png", files / "inner/link.png");
  EXPECT_FALSE(load(ImagePath{files / "inner/link.png"}).has_value());
  // A missing file inside the folder passes the folder check and then fails to open, which is an
  // Io error.
  auto absent = load(ImagePath{files / "inner/none.png"});
  EXPECT_EQ(absent.error().kind, ImageCacheError::Kind::Io);
}

// What a path reads is bounded as the kit's pictures are: a regular file of at most 64 MiB. A FIFO
// is refused at once (no writer is waited for), and so is a folder.
TEST_F(LoaderFixture, APathReadsOnlyARegularFileOfAtMost64MiB) {
  const std::filesystem::path big = files / "inner/big.png";
  {
    const int fd = ::open(big.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    // The length is one byte over the limit. The file is refused from its recorded size, before
    // any content is read.
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kImageFileLimit) + 1), 0);  // sparse: nothing is written
    ::close(fd);
  }
  // Opening a FIFO for reading normally waits for a writer, so a loader that opened it that way
  // would hang this test. The folder does open for reading, and is refused by its file type.
  ASSERT_EQ(::mkfifo((files / "inner/pipe.png").c_str(), 0600), 0);
  std::filesystem::create_directories(files / "inner/folder.png");
  struct Case {
    std::filesystem::path path;
    std::string error;
  } cases[] = {
      {big, "is larger than 67108864 bytes"},
      {files / "inner/pipe.png", "is not a regular file"},
      {files / "inner/folder.png", "is not a regular file"},
  };
  for (const Case& c : cases) {
    auto result = load(ImagePath{c.path});
    ASSERT_FALSE(result.has_value()) << c.path;
    EXPECT_EQ(result.error().kind, ImageCacheError::Kind::Io) << c.path;
    EXPECT_NE(result.error().message.find(c.error), std::string::npos) << result.error().message;
  }
  // A picture of the limit's size is read (and then fails as a picture, not as a file).
  std::filesystem::resize_file(big, kImageFileLimit);
  // At exactly 67108864 bytes the size check passes and the whole file is read. Its zero bytes
  // match no picture format, so the error comes from the decoder step.
  auto exact = load(ImagePath{big});
  ASSERT_FALSE(exact.has_value());
  EXPECT_NE(exact.error().kind, ImageCacheError::Kind::Io) << exact.error().message;
}

TEST_F(LoaderFixture, EmbeddedAssetsAndTheLogLine) {
  // The asset has to be in place before the load, which looks it up by this exact name.
  assets->files["icons/a.svg"] = fixture("icon.svg");
  auto icon = load(ImageEmbedded{xstd::SharedString("icons/a.svg")});
  ASSERT_TRUE(icon.has_value());
  // The scale tag shows that the picture went through the SVG branch, as raster images get 1. At
  // scale 2, the 48 pixels stand for a width of 24.
  EXPECT_EQ((*icon)->scale_factor, 2.0f);
  EXPECT_EQ((*icon)->frames[0].width, 48u);

  std::vector<std::string> lines;
  xlog::init("error", "never");
  // The sink keeps a reference to the local vector, so it has to be removed before the vector goes
  // away.
  xlog::set_sink([&](std::string_view line) { lines.emplace_back(line); });
  ImageLoadServices services{http, assets, std::make_shared<SvgRenderer>(assets), files};
  auto missing = xruntime::testing::block_on(
      asset_logger(image_asset_loader_load(ImageEmbedded{xstd::SharedString("icons/none.svg")}, services)));
  // Removed before the assertions, because a fatal one returns from the test at once and would
  // leave the sink pointing at a dead vector.
  xlog::set_sink(nullptr);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().display(), "asset error: Embedded resource not found: icons/none.svg");
  // One failure gives exactly one line, and the error still reaches the caller unchanged.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Failed to load asset: asset error: Embedded resource not found: icons/none.svg"),
            std::string::npos)
      << lines[0];
}

// The file's bytes go through the content guess and the other image through its known format. Both
// must rasterise at kSvgImageScale and carry the same tag, or one picture would appear in two
// sizes depending on how it was loaded.
TEST_F(LoaderFixture, BothSvgPathsGiveTheSameSize) {
  std::filesystem::copy_file(fixtures() / "icon.svg", files / "inner/icon.svg");
  auto from_file = load(ImagePath{files / "inner/icon.svg"});
  SvgRenderer svg = no_assets();
  auto in_memory = image_decode(image_from_bytes(ImageFormat::Svg, fixture("icon.svg")), svg);
  ASSERT_TRUE(from_file.has_value());
  ASSERT_TRUE(in_memory.has_value());
  EXPECT_EQ((*from_file)->frames[0].width, (*in_memory)->frames[0].width);
  EXPECT_EQ((*from_file)->frames[0].height, (*in_memory)->frames[0].height);
  EXPECT_EQ((*from_file)->scale_factor, (*in_memory)->scale_factor);
  EXPECT_EQ((*in_memory)->frames[0].width, 48u);
  EXPECT_EQ((*in_memory)->scale_factor, 2.0f);
  // Straight BGRA: the red square's centre, and a transparent corner.
  EXPECT_EQ(bgra((*in_memory)->frames[0], 24, 24), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
  EXPECT_EQ(bgra((*in_memory)->frames[0], 1, 1)[3], 0);
}

}  // namespace
}  // namespace zazi
