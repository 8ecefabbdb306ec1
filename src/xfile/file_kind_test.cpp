/*
 * Tests for content sniffing, the text, image and PDF checks, attachment classification and the
 * resolving of image references. The first half is table-driven: a row holds a label, input bytes
 * and the expected answer, and one loop runs the table and prints the label on a mismatch. The
 * second half uses a fixture that lays out real files, a subfolder and a symlink in a temporary
 * folder, then passes references to read_image_source and inspects which alternative or error
 * comes back. Byte samples come from the shared fixtures, so several tests judge the same content
 * by different rules.
 */
#include "xfile/file_kind.h"

#include <gtest/gtest.h>

#include <fstream>

#include "xfile/test_fixtures.h"

namespace xfile {
namespace {

using namespace testing;
namespace fs = std::filesystem;

TEST(Sniff, DetectsTheKindsTheApplicationRelatesOn) {
  struct Case {
    std::string name;
    std::string bytes;
    std::string_view extension;
  };
  // The signature ends exactly at the last byte: 0x8001 + 5 = 32,774 bytes in total, the shortest
  // input that can match at this offset. The zero filler matches none of the signatures tested
  // earlier.
  std::string iso(0x8001 + 5, '\0');
  iso.replace(0x8001, 5, "CD001");
  // The JPEG signature starts at index kSniffLimit, the first position that detect_kind cuts away.
  // What remains is a run of 'a', which matches nothing and gives "bin".
  std::string late_jpeg(kSniffLimit, 'a');
  late_jpeg += "\xFF\xD8\xFF\xE0";
  std::string almost_late(kSniffLimit - 5, '\0');
  almost_late += "ab";
  const std::vector<Case> cases = {
      {"pdf", pdf_bytes(), "pdf"},
      {"jpeg", jpeg_bytes(), "jpg"},
      {"png", png_bytes(), "png"},
      {"wav", wav_bytes(), "wav"},
      {"gif", gif_bytes(), "gif"},
      {"webp", webp_bytes(), "webp"},
      {"ico", ico_bytes(), "ico"},
      {"plain text", "hello, world\n", "bin"},
      {"empty", "", "empty"},
      {"zero bytes", std::string("\0\1\2\3", 4), "bin"},
      {"html", "  <!DOCTYPE html><html></html>", "html"},
      {"iso image at its far offset", iso, "iso"},
      {"jpeg signature beyond the sniffed prefix", late_jpeg, "bin"},
      {"truncated riff", "RIFF", "bin"},
  };
  for (const Case& c : cases) EXPECT_EQ(detect_kind(c.bytes).extension, c.extension) << c.name;
}

TEST(FileKind, TextImageAndPdfChecks) {
  struct Case {
    std::string name;
    std::string bytes;
    bool text, image, pdf;
  };
  // 0xC3 opens a two-byte UTF-8 sequence, and nothing follows it here.
  std::string bad_last = "caf\xC3";
  // The rows pin down rules that are easy to break. Empty content counts as text. A PDF made of
  // ASCII is text and PDF at once, so the checks do not exclude each other. GIF and WebP are not
  // images for is_image_file, although detect_kind gives them image kinds. C0 AF is a two-byte
  // spelling of '/', and ED A0 80 would be U+D800; strict UTF-8 forbids both.
  const std::vector<Case> cases = {
      {"empty", "", true, false, false},
      {"ascii", "plain", true, false, false},
      {"utf-8", "caf\xC3\xA9 \xF0\x9F\x98\x80", true, false, false},
      {"broken last byte", bad_last, false, false, false},
      {"overlong", "\xC0\xAF", false, false, false},
      {"surrogate", "\xED\xA0\x80", false, false, false},
      {"png", png_bytes(), false, true, false},
      {"jpeg", jpeg_bytes(), false, true, false},
      {"gif", gif_bytes(), false, false, false},
      {"webp", webp_bytes(), false, false, false},
      {"pdf", pdf_bytes(), true, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_text_file(c.bytes), c.text) << c.name;
    EXPECT_EQ(is_image_file(c.bytes), c.image) << c.name;
    EXPECT_EQ(is_pdf_file(c.bytes), c.pdf) << c.name;
  }
}

TEST(FileKind, AttachmentKindOfTheFirstBytes) {
  // Two ASCII bytes shift the three-byte euro signs so that a 1,024-byte prefix cannot end on a
  // boundary: 1,024 - 2 = 1,022 = 340 * 3 + 2. The loop stops at exactly 50,000 bytes, 2 + 16,666
  // * 3.
  std::string euros = "ab";
  while (euros.size() < 50'000) euros += "\xE2\x82\xAC";
  const std::string probe = euros.substr(0, kAttachmentProbeBytes);  // ends 2 bytes into a euro sign
  // The literal is split after \x7F because the E that follows is a hex digit and would be read as
  // part of the escape. The explicit length 20 keeps the embedded NUL bytes.
  std::string elf("\x7F" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0\x3E\0", 20);
  struct Case {
    std::string name;
    std::string bytes;
    bool cut;
    AttachmentKind kind;
  };
  // The flag `cut` excuses just one thing, a character left incomplete at the very end: the same
  // probe is Text with it and Unsupported without it. An invalid byte earlier, or a continuation
  // byte with no lead byte, fails even when cut. For control bytes the boundary is inclusive: 1 in
  // 10 passes, 2 in 12 does not. Line breaks are not counted, since half of the first row consists
  // of them.
  const std::vector<Case> cases = {
      {"500 bytes of text", std::string(250, 'a') + std::string(250, '\n'), false, AttachmentKind::Text},
      {"first 1,024 of 50,000 bytes, cut inside a character", probe, true, AttachmentKind::Text},
      {"a file that ends inside a character", probe, false, AttachmentKind::Unsupported},
      {"cut, but broken before the end", "ab\xFF" + probe.substr(3), true, AttachmentKind::Unsupported},
      {"cut after a whole character, then a stray continuation", "ab\x82", true, AttachmentKind::Unsupported},
      {"empty", "", false, AttachmentKind::Text},
      {"tab, line breaks, form feed", "a\tb\r\nc\fd", false, AttachmentKind::Text},
      {"NUL", std::string("text\0more", 9), false, AttachmentKind::Unsupported},
      {"10 % control bytes", "\x1B" + std::string(9, 'a'), false, AttachmentKind::Text},
      {"over 10 % control bytes", "\x1B[1m\x1B[0mbold", false, AttachmentKind::Unsupported},
      {"ELF", elf, false, AttachmentKind::Unsupported},
      {"PNG", png_bytes(), false, AttachmentKind::Image},
      {"JPEG", jpeg_bytes(), true, AttachmentKind::Image},
      {"PDF", pdf_bytes(), false, AttachmentKind::Pdf},
      {"GIF", gif_bytes(), false, AttachmentKind::Unsupported},
  };
  for (const Case& c : cases) EXPECT_EQ(attachment_kind(c.bytes, c.cut), c.kind) << c.name;
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes it, so
// the file can be read as soon as this returns.
void write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Each test gets a new fixture object, so SetUp builds the tree afresh. The file outside.png is a
// sibling of `files`, and link.png inside the folder points to it; together they let the tests
// tell where a path is spelled from where it really leads.
class ImageSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files = tmp.path() / "files";
    fs::create_directories(files / "sub dir");
    write(files / "a.png", png_bytes());
    write(files / "sub dir" / "b.gif", gif_bytes());
    write(files / "c.ico", ico_bytes());
    write(files / "d.pdf", pdf_bytes());
    write(tmp.path() / "outside.png", png_bytes());
    fs::create_symlink(tmp.path() / "outside.png", files / "link.png");
  }
  // Adds the scheme without percent-encoding anything, which is why the test with a space in the
  // folder name builds its reference by hand.
  std::string ref(const fs::path& p) { return "file://" + p.string(); }
  TempDir tmp;
  fs::path files;
};

TEST_F(ImageSourceTest, FileReferencesInsideTheFilesFolderBecomeImages) {
  struct Case {
    std::string reference;
    ImageFormat format;
  };
  // The folder on disk is named "sub dir", so this reference resolves only if %20 is decoded
  // before the file is opened.
  std::string spaced = "file://" + (files / "sub%20dir" / "b.gif").string();
  for (const Case& c : std::vector<Case>{{ref(files / "a.png"), ImageFormat::Png}, {spaced, ImageFormat::Gif}}) {
    auto source = read_image_source(c.reference, files);
    // ASSERT leaves the test on failure, which keeps the dereference of `source` below from
    // running on an error.
    ASSERT_TRUE(source.has_value()) << c.reference << ": " << source.error().message();
    auto* image = std::get_if<std::shared_ptr<const MemoryImage>>(&*source);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ((*image)->format, c.format);
  }
}

TEST_F(ImageSourceTest, EverythingElseThatNamesAFileIsRefused) {
  struct Case {
    std::string name;
    std::string reference;
    std::string error_part;
  };
  // The dot-dot and symlink rows both begin with the text of the permitted folder, so comparing
  // path prefixes as strings would let them through; the real location has to be compared. The
  // folder itself also counts as outside. The last two rows differ in how far they get: an icon is
  // recognised but has no drawable format, while a PDF is not recognised as an image at all.
  const std::vector<Case> cases = {
      {"outside", ref(tmp.path() / "outside.png"), "outside the files folder"},
      {"system file", "file:///etc/passwd", "outside the files folder"},
      {"dot-dot escape", ref(files / ".." / "outside.png"), "outside the files folder"},
      {"link out", ref(files / "link.png"), "outside the files folder"},
      {"the folder itself", ref(files), "outside the files folder"},
      {"missing", ref(files / "none.png"), "No such file"},
      {"bare scheme", "file://", "os error"},
      {"unsupported image", ref(files / "c.ico"), "image format unsupported: Windows Icon"},
      {"not an image", ref(files / "d.pdf"), "could not be determined"},
  };
  for (const Case& c : cases) {
    auto source = read_image_source(c.reference, files);
    ASSERT_FALSE(source.has_value()) << c.name;
    // Only a part of the message is compared, because the full text can carry more detail, such as
    // a path that changes from run to run.
    EXPECT_NE(source.error().message().find(c.error_part), std::string::npos) << c.name << ": " << source.error().message();
  }
}

TEST_F(ImageSourceTest, OtherReferencesNeverTouchTheDisk) {
  auto uri = read_image_source("https://example.test/a.png", files);
  ASSERT_TRUE(uri.has_value());
  EXPECT_EQ(std::get<UriSource>(*uri).uri, "https://example.test/a.png");
  // Names an existing file, but without the scheme: an asset path.
  std::string plain = (files / "a.png").string();
  auto asset = read_image_source(plain, files);
  ASSERT_TRUE(asset.has_value());
  EXPECT_EQ(std::get<AssetSource>(*asset).path, plain);
  EXPECT_TRUE(std::holds_alternative<AssetSource>(*read_image_source("file:/", files)));
}

TEST(FileKind, EmptyPngPlaceholderIsTheFixed29Bytes) {
  std::string_view bytes = empty_png_bytes();
  // 29 = 8 bytes of PNG signature + 4 of chunk length + 4 of "IHDR" + 13 of header data. The size
  // is asserted first because substr(16) below would throw on a shorter view.
  ASSERT_EQ(bytes.size(), 29u);
  EXPECT_EQ(bytes.substr(0, 16), std::string_view("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16));
  // Width and height are both zero here, unlike in png_bytes(), which describes a 1 x 1 picture.
  // The explicit lengths keep the NUL bytes in the comparison.
  EXPECT_EQ(bytes.substr(16), std::string_view("\0\0\0\0\0\0\0\0\x08\x02\0\0\0", 13));
  auto image = std::get<std::shared_ptr<const MemoryImage>>(empty_png_image());
  EXPECT_EQ(image->format, ImageFormat::Png);
  EXPECT_EQ(*image->bytes, bytes);
}

}  // namespace
}  // namespace xfile
