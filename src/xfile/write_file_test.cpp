/*
 * Tests the writers that turn bytes, base64 text, HTTP bodies, remote files and local copies into
 * files on disk, together with the strict base64 decoder and the size-limited file reader beneath
 * them. Most tests make a temporary folder, drive a writer's future to its end with block_on, then
 * check the returned path and type, the bytes on disk and the number of folder entries. That count
 * is how a test shows that a refused input left nothing behind. The dropped-future test works
 * differently: it spawns the writer on a runtime and uses a named pipe to stop the write half-way.
 */
#include "xfile/write_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <thread>
#include <regex>

#include "network_http_client/network_http_client.h"
#include "network_http_client/test_server.h"
#include "xfile/base64.h"
#include "xfile/read_file.h"
#include "xfile/test_fixtures.h"
#include "xruntime/io_runtime.h"
#include "xruntime/test_support.h"

namespace xfile {
namespace {

using namespace testing;
using xruntime::testing::block_on;
namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are. A file that can't be opened reads as an empty string,
// so comparing with empty content does not prove that the file exists.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Counts the folder's direct entries of any kind, so pipes and the tests' own source files are
// included in the expected numbers.
std::size_t entries(const fs::path& dir) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

// Lower-case hex only, with the version digit fixed at 4 and the variant digit one of 8, 9, a or
// b. The extension is part of the pattern, so a bare UUID does not match.
const std::regex kUuidName("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\.(pdf|jpg|wav|png|txt)");

TEST(WriteFile, UuidsAreFreshLowerCaseVersion4) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    std::string id = new_uuid_v4();
    EXPECT_TRUE(std::regex_match(id + ".txt", kUuidName)) << id;
    seen.insert(id);
  }
  // The set drops duplicates: a single repeated id would leave 199.
  EXPECT_EQ(seen.size(), 200u);
}

TEST(WriteFile, ContentDecidesExtensionAndFileType) {
  struct Case {
    std::string name;
    std::string bytes;
    std::string extension;  // empty: must fail
    FileType type;
    std::string error;
  };
  // The binary row gives its length because its first byte is NUL: built from the bare literal,
  // the string would be empty and so count as text.
  const std::vector<Case> cases = {
      {"pdf", pdf_bytes(), "pdf", FileType::Pdf, ""},
      {"jpeg", jpeg_bytes(), "jpg", FileType::Jpg, ""},
      {"wav", wav_bytes(), "wav", FileType::Wav, ""},
      {"png", png_bytes(), "png", FileType::Png, ""},
      {"text", "notes\n", "txt", FileType::Txt, ""},
      {"empty", "", "txt", FileType::Txt, ""},
      {"html page", "<!DOCTYPE html><p>hi</p>", "txt", FileType::Txt, ""},
      {"json", R"({"a": [1, 2]})", "txt", FileType::Txt, ""},
      {"svg", "<svg xmlns='http://www.w3.org/2000/svg'/>", "txt", FileType::Txt, ""},
      {"gif", gif_bytes(), "", FileType::Unknown, "Unsupported file format: gif"},
      {"binary", std::string("\0\xFF\xFE\x01", 4), "", FileType::Unknown, "Unsupported file format: bin"},
      {"webp", webp_bytes(), "", FileType::Unknown, "Unsupported file format: webp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so that the counts below are exactly 0 or 1.
    TempDir dir;
    // The stem has no extension; the writer adds the one it finds from the bytes.
    auto result = block_on(write_bytes_file(c.bytes, new_file_stem(dir.path())));
    if (c.extension.empty()) {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error().message(), c.error);
      EXPECT_EQ(entries(dir.path()), 0u) << "nothing written";
      continue;
    }
    ASSERT_TRUE(result.has_value()) << result.error().message();
    EXPECT_EQ(result->file_type, c.type);
    EXPECT_EQ(result->path.parent_path(), dir.path());
    EXPECT_TRUE(std::regex_match(result->path.filename().string(), kUuidName)) << result->path;
    EXPECT_EQ(result->path.extension(), "." + c.extension);
    EXPECT_EQ(read_file(result->path), c.bytes);
    // Also covers the empty case, where the comparison of contents would pass for a missing file
    // too.
    EXPECT_EQ(entries(dir.path()), 1u);
  }
}

TEST(WriteFile, AnExistingExtensionIsReplaced) {
  TempDir dir;
  auto result = block_on(write_bytes_file(pdf_bytes(), dir.path() / "scan.png"));
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->path, dir.path() / "scan.pdf");
  EXPECT_FALSE(fs::exists(dir.path() / "scan.png"));
}

TEST(WriteFile, MissingFolderIsASystemErrorAndIsNotCreated) {
  TempDir dir;
  // "x" is acceptable text, so the failure can only come from opening the file in the absent
  // folder.
  auto result = block_on(write_bytes_file("x", dir.path() / "nope" / "f"));
  ASSERT_FALSE(result.has_value());
  EXPECT_NE(result.error().message().find("No such file or directory"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir.path() / "nope"));
}

TEST(WriteFile, WritersRunAsBlockingJobsOnTheRuntime) {
  TempDir dir;
  auto runtime = xruntime::IoRuntime::create(2);
  auto task = runtime.spawn(write_bytes_file(png_bytes(), new_file_stem(dir.path())));
  auto result = block_on(zazi::into_future(std::move(task)));
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->file_type, FileType::Png);
}

// Marks when the frame holding it is gone; declared before the awaited writer, so the writer's frame
// is destroyed first.
struct FrameGone {
  // Shared with the test, which reads the flag after the frame is gone. It must not be null, and
  // any copy of the marker would set the flag when that copy ends.
  std::shared_ptr<std::atomic<bool>> flag;
  ~FrameGone() { flag->store(true); }
};

// Wraps a writer in an outer coroutine that can be dropped while suspended at co_await. Locals are
// destroyed in reverse order, so a set flag proves that the writer's own frame has already gone.
template <class R>
zazi::Future<R> holding(zazi::Future<R> inner, std::shared_ptr<std::atomic<bool>> gone) {
  FrameGone marker{gone};
  zazi::Future<R> writer = std::move(inner);  // a local: destroyed before the marker
  R result = co_await writer;
  co_return result;
}

TEST(WriteFile, AWriteWhoseFutureIsDroppedMidWayStillWritesItsOwnBytes) {
  // The target is a pipe: the blocking job is held in write() until the test reads, so the future
  // can be dropped while the job is half-way; the job must not read the dropped frame's buffers.
  struct Case {
    const char* name;
    std::function<zazi::Future<tl::expected<void, Error>>(std::string, fs::path)> write;
    const char* file;  // the name the writer opens for stem "out"
  };
  // Gives both writers one result type, so that they fit the same table. The lambda captures
  // nothing, so its coroutine frame depends only on the future moved into it.
  auto as_void = [](zazi::Future<WriteResult> write) -> zazi::Future<tl::expected<void, Error>> {
    WriteResult result = co_await write;
    if (!result) co_return tl::unexpected(std::move(result.error()));
    co_return tl::expected<void, Error>{};
  };
  const std::vector<Case> cases = {
      {"bytes", [&](std::string bytes, fs::path stem) { return as_void(write_bytes_file(std::move(bytes), stem)); },
       "out.txt"},
      {"body as is",
       [](std::string bytes, fs::path stem) {
         return write_async_body_file_as_is(http_client::AsyncBody::from_bytes(std::move(bytes)), stem);
       },
       "out"},
  };
  auto runtime = xruntime::IoRuntime::create(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    fs::path pipe = dir.path() / c.file;
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Without O_NONBLOCK this open would wait for a writer. With the read end open first, the
    // job's own open does not wait either.
    int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    // 4 MiB is far more than a pipe holds, so the job can't finish before the test drains it.
    std::string expected(4 << 20, '\0');
    // The letters a to w repeat every 23 bytes, which does not divide a power-of-two block, so a
    // shifted or misplaced block shows up as a difference.
    for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<char>('a' + i % 23);
    auto gone = std::make_shared<std::atomic<bool>>(false);
    // The writer gets its own copy of the bytes; the test's string stays intact for the final
    // comparison.
    auto task = runtime.spawn(holding(c.write(expected, dir.path() / "out"), gone));
    ::fcntl(reader, F_SETFL, 0);  // blocking reads from here on
    std::string received(64 * 1024, '\0');
    ssize_t first = 0;
    // 0 until the job has opened the pipe.
    for (int i = 0; i < 5000 && first == 0; ++i) {
      // Returns 0 while no writer has the pipe open; once one has, the read waits for data. If the
      // writer opened another name than c.file, the tries would run out and the check below would
      // fail.
      first = ::read(reader, received.data(), received.size());
      if (first == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GT(first, 0);  // the job is writing now, and the pipe holds it there
    received.resize(static_cast<std::size_t>(first));
    { auto dropped = std::move(task); }
    // The frame may be destroyed a little after the drop, so this waits. It has to come before the
    // draining below: otherwise the job could finish while its frame was still alive, and the test
    // would prove nothing.
    for (int i = 0; i < 2000 && !gone->load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(gone->load()) << "the dropped future was not destroyed";
    char buffer[65536];
    for (;;) {
      ssize_t n = ::read(reader, buffer, sizeof buffer);
      // 0 means that the job has closed its end, so all it wrote has arrived.
      if (n <= 0) break;
      received.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(reader);
    // Compared inside EXPECT_TRUE so that a failure prints two sizes and not megabytes of text.
    EXPECT_TRUE(received == expected) << "received " << received.size() << " of " << expected.size() << " bytes";
  }
}

TEST(WriteFile, CopyFileCopiesOrReportsTheMissingSource) {
  TempDir dir;
  // The temporary stream closes at the end of this statement, so the bytes are on disk before the
  // copy starts.
  std::ofstream(dir.path() / "source.dat", std::ios::binary) << jpeg_bytes();
  auto copied = block_on(xfile::copy_file(dir.path() / "source.dat", new_file_stem(dir.path())));
  ASSERT_TRUE(copied.has_value());
  // The source is named .dat: the type comes from its content.
  EXPECT_EQ(copied->file_type, FileType::Jpg);
  EXPECT_EQ(read_file(copied->path), jpeg_bytes());
  // The copy of an attachment is the owner's only, whatever the source's mode and the umask.
  const mode_t mask = ::umask(022);
  auto again = block_on(xfile::copy_file(dir.path() / "source.dat", new_file_stem(dir.path())));
  ::umask(mask);
  ASSERT_TRUE(again.has_value());
  struct stat st;
  ASSERT_EQ(::stat(again->path.c_str(), &st), 0);
  // Under umask 022 a file created with the common 0666 would end as 0644, so 0600 shows that the
  // writer asks for the narrow mode itself. The mask 0777 strips the file-type bits.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  fs::remove(again->path);
  auto missing = block_on(xfile::copy_file(dir.path() / "gone.dat", new_file_stem(dir.path())));
  ASSERT_FALSE(missing.has_value());
  EXPECT_NE(missing.error().message().find("No such file or directory"), std::string::npos);
  // The source and the first copy; the second copy was removed above.
  EXPECT_EQ(entries(dir.path()), 2u);
}

// Drops and pastes hand over any path: a device, a FIFO or a file larger than an attachment is
// refused before a byte of it is held, and nothing is written.
TEST(WriteFile, CopyFileTakesOnlyARegularFileWithinTheLimit) {
  TempDir dir;
  const fs::path fifo = dir.path() / "fifo";
  // Nothing opens the other end, so a copy that did a plain blocking open would hang here.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path sparse = dir.path() / "sparse.txt";
  {
    int fd = ::open(sparse.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kMaxAttachmentBytes) + 1), 0);  // no disk taken
    ::close(fd);
  }
  struct Case {
    fs::path source;
    std::string error;
  };
  // The literal figures also pin kMaxAttachmentBytes to 67108864, since the sparse file is made
  // one byte longer than that constant.
  const Case cases[] = {
      {"/dev/zero", "/dev/zero is not a regular file"},
      {fifo, fifo.string() + " is not a regular file"},
      {dir.path(), dir.path().string() + " is not a regular file"},
      {sparse, sparse.string() + " is larger than 67108864 bytes (67108865 bytes)"},
      {dir.path() / "gone", "failed to open " + (dir.path() / "gone").string() + ": No such file or directory (os error 2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.string());
    auto copied = block_on(xfile::copy_file(c.source, new_file_stem(dir.path())));
    ASSERT_FALSE(copied.has_value());
    EXPECT_EQ(copied.error().message(), c.error);
  }
  // The two entries are the pipe and the sparse file made above.
  EXPECT_EQ(entries(dir.path()), 2u) << "nothing written";
}

TEST(ReadRegularFile, ReadsTheWholeFileAndCatchesOneThatGrewPastTheLimit) {
  TempDir dir;
  const fs::path path = dir.path() / "a.txt";
  std::ofstream(path, std::ios::binary) << "0123456789";
  // The limit is inclusive: 10 bytes pass a limit of 10 and fail a limit of 9.
  EXPECT_EQ(xfile::read_regular_file(path, 10), std::string("0123456789"));
  EXPECT_EQ(xfile::read_regular_file(path, 9).error().message(), path.string() + " is larger than 9 bytes (10 bytes)");
  std::ofstream(dir.path() / "empty.txt", std::ios::binary) << "";
  EXPECT_EQ(xfile::read_regular_file(dir.path() / "empty.txt", 10), std::string());
  // /proc files say they are empty and are not: the read still stops one byte past the limit.
  auto status = xfile::read_regular_file("/proc/self/status", 16);
  ASSERT_FALSE(status.has_value());
  // 17 is the limit plus one, the point where reading stopped, not the real length of the file.
  EXPECT_EQ(status.error().message(), "/proc/self/status is larger than 16 bytes (17 bytes)");
}

TEST(Base64, DecodingIsStrict) {
  struct Case {
    std::string_view text;
    std::optional<std::string> bytes;
  };
  // On trailing bits: "TQ==" carries 010011 010000, which is the byte 01001101 ("M") and four
  // spare zero bits. "TR==" ends in 010001, so a spare bit is set and the text is refused, though
  // its first eight bits are the same.
  const std::vector<Case> cases = {
      {"", std::string()},
      {"TWFu", std::string("Man")},
      {"TWE=", std::string("Ma")},
      {"TQ==", std::string("M")},
      {"AP8=", std::string("\0\xFF", 2)},
      {"TWE", std::nullopt},       // padding missing
      {"TQ", std::nullopt},        // padding missing
      {"TR==", std::nullopt},      // trailing bits set
      {"TWF=", std::nullopt},      // trailing bits set
      {"T===", std::nullopt},      // too much padding
      {"TQ=a", std::nullopt},      // data after padding
      {"TW=u", std::nullopt},      // padding inside
      {"TWFu\n", std::nullopt},    // whitespace
      {"TW-_", std::nullopt},      // url-safe alphabet
      {"TQ==TQ==", std::nullopt},  // padding before the end
  };
  for (const Case& c : cases) {
    auto decoded = base64_decode(c.text);
    EXPECT_EQ(decoded.has_value(), c.bytes.has_value()) << c.text;
    if (decoded && c.bytes) {
      EXPECT_EQ(*decoded, *c.bytes) << c.text;
    }
  }
  // Covers every byte value; 256 leaves a remainder of 1 when divided by 3, so the round trip also
  // goes through two padding characters.
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  EXPECT_EQ(base64_decode(base64_encode(all)).value(), all);
}

TEST(WriteFile, Base64FileDecodesOrWritesNothing) {
  TempDir dir;
  auto good = block_on(write_base64_file(base64_encode(png_bytes()), new_file_stem(dir.path())));
  ASSERT_TRUE(good.has_value());
  EXPECT_EQ(read_file(good->path), png_bytes());
  // "ab" encodes to "YWI="; without its last character it is "YWI", which lacks the required
  // padding.
  std::string unpadded = base64_encode("ab");
  unpadded.pop_back();
  auto bad = block_on(write_base64_file(unpadded, new_file_stem(dir.path())));
  EXPECT_FALSE(bad.has_value());
  EXPECT_EQ(entries(dir.path()), 1u);
}

TEST(WriteFile, BodiesAreReadWholeThenWritten) {
  TempDir dir;
  auto typed = block_on(write_async_body_file(http_client::AsyncBody::from_bytes(wav_bytes()), new_file_stem(dir.path())));
  ASSERT_TRUE(typed.has_value());
  EXPECT_EQ(typed->file_type, FileType::Wav);
  // As-is: exactly the given path, no kind check (binary audio is fine).
  fs::path raw = dir.path() / new_uuid_v4();
  // The explicit length keeps the two NUL bytes at the end, which the bare literal would lose.
  std::string audio("\xFF\xF3\x44\xC4\0\0", 6);
  auto as_is = block_on(write_async_body_file_as_is(http_client::AsyncBody::from_bytes(audio), raw));
  ASSERT_TRUE(as_is.has_value());
  EXPECT_EQ(read_file(raw), audio);
  EXPECT_FALSE(raw.has_extension());
}

TEST(WriteFile, RemoteFileWritesSuccessfulBodiesOnly) {
  network_http_client::testing::LoopbackServer server;
  server.server().Get("/image.png", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(png_bytes(), "image/png");
  });
  // HTML counts as text and would be written if only the content were checked, so the status alone
  // must stop this body.
  server.server().Get("/gone", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content("<html>missing</html>", "text/html");
  });
  server.server().Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/image.png"); });
  server.start();
  auto client = network_http_client::NetworkHttpClient::create();
  TempDir dir;
  auto ok = block_on(write_remote_file(client, server.url("/image.png"), new_file_stem(dir.path())));
  ASSERT_TRUE(ok.has_value()) << ok.error().message();
  EXPECT_EQ(ok->file_type, FileType::Png);
  EXPECT_EQ(read_file(ok->path), png_bytes());
  // A redirect is an error here and is not followed: following "/moved" would fetch the image and
  // write a second file. The query string in the first path must stay out of the error message.
  for (const char* path : {"/gone?sig=SECRET", "/moved"}) {
    auto failed = block_on(write_remote_file(client, server.url(path), new_file_stem(dir.path())));
    ASSERT_FALSE(failed.has_value()) << path;
    EXPECT_NE(failed.error().message().find("Unexpected status"), std::string::npos);
    EXPECT_EQ(failed.error().message().find("SECRET"), std::string::npos);
  }
  EXPECT_EQ(entries(dir.path()), 1u);
  client.reset();
  server.stop();
}

}  // namespace
}  // namespace xfile
