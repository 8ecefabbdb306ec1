/*
 * Reads a whole file into a string under a size limit. The descriptor is opened first and the type
 * and size are then checked on that descriptor, so the file examined is the file read. A loop
 * fills a buffer that is sized from the reported length and grows only if the file did.
 */
#include "xfile/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "xstd/os_error.h"
#include "xstd/str.h"

namespace xfile {

namespace {

zazi::Error io_error(std::string_view what, const std::filesystem::path& path, int err) {
  return zazi::Error(xstd::str(what, " ", path.string(), ": ", xstd::os_error_text(err)));
}

}  // namespace

tl::expected<std::string, zazi::Error> read_regular_file(const std::filesystem::path& path, std::uint64_t limit) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return tl::unexpected(io_error("failed to open", path, errno));
  // Closes the descriptor on every return below. The error text is built from errno before this
  // destructor runs, so close cannot change it.
  struct CloseFd {
    int fd;
    ~CloseFd() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0) return tl::unexpected(io_error("failed to read", path, errno));
  if (!S_ISREG(info.st_mode)) return tl::unexpected(zazi::Error(xstd::str(path.string(), " is not a regular file")));
  auto too_large = [&](std::uint64_t size) {
    return tl::unexpected(zazi::Error(xstd::str(path.string(), " is larger than ", limit, " bytes (", size, " bytes)")));
  };
  if (static_cast<std::uint64_t>(info.st_size) > limit) return too_large(static_cast<std::uint64_t>(info.st_size));
  // Room for what fstat saw and one byte more: a file that grew since is caught, not read on.
  const auto room = static_cast<std::size_t>(std::min<std::uint64_t>(limit, static_cast<std::uint64_t>(info.st_size)) + 1);
  std::string bytes(room, '\0');
  std::size_t got = 0;
  for (;;) {
    // Here got <= limit after the check, so the new size is larger than the old one. That matters:
    // a read into zero remaining bytes would return 0 and look like the end of the file. With
    // limit 10, a growing file takes the buffer from 5 to 10 to 11 bytes, and an 11th byte is the
    // proof that it is too large.
    if (got == bytes.size()) {
      if (got > limit) return too_large(got);
      bytes.resize(std::min<std::size_t>(bytes.size() * 2, static_cast<std::size_t>(limit) + 1));
    }
    ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return tl::unexpected(io_error("failed to read", path, errno));
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got > limit) return too_large(got);
  bytes.resize(got);
  return bytes;
}

}  // namespace xfile
