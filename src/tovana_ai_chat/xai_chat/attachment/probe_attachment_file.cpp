/*
 * Reads the start of a regular file and lets xfile::attachment_kind judge the bytes. Failing to
 * open, inspect or read the file gives no kind, while an empty file is still judged, on zero
 * bytes.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "tovana_ai_chat/xai_chat/attachment/attachments.h"

namespace tovana_ai_chat {

std::optional<xfile::AttachmentKind> probe_attachment_file(const std::filesystem::path& path) {
  // Without blocking: a named pipe or a device must not hold the thread.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  // Asking the open descriptor instead of the path ties the answer to the very file that is read
  // below.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string bytes(xfile::kAttachmentProbeBytes, '\0');
  std::size_t got = 0;
  // One read may return less than asked for, so the loop goes on until the buffer is full or the
  // file ends.
  while (got < bytes.size()) {
    ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.resize(got);
  // True only when the file goes on past the probe: with a 1,024-byte probe, a 5,000-byte file is
  // cut, one of exactly 1,024 bytes is not.
  bool cut = got == xfile::kAttachmentProbeBytes && static_cast<std::uintmax_t>(st.st_size) > got;
  return xfile::attachment_kind(bytes, cut);
}

}  // namespace tovana_ai_chat
