// zazi-svg-render: rasterises one SVG document from outside the program, in a process of its own.
// The system's SVG library can abort its process on some documents and spend unbounded time and
// memory on others; here that costs a short-lived helper, never the program.
//
//   zazi-svg-render scale <factor> | width <device pixels>
//
// The document is read from standard input (a sealed memory file), the answer (svg_raster.h) is
// written to standard output. The helper limits itself before it reads anything: address space,
// CPU time, size of any file it writes, no core file; its parent adds a deadline and checks the
// answer.
#include <malloc.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "zazi/image/svg_raster.h"

namespace {

constexpr rlim_t kAddressSpace = rlim_t{2} << 30;
constexpr rlim_t kCpuSeconds = 5;
constexpr rlim_t kFileBytes = 64 * 1024;
constexpr std::size_t kMaxDocument = 64 * 1024 * 1024;

bool limit(int resource, rlim_t soft, rlim_t hard) {
  rlimit r{soft, hard};
  return ::setrlimit(resource, &r) == 0;
}

bool write_all(const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

int fail(std::string text) {
  return write_all(zazi::svg_answer(tl::unexpected(std::move(text)))) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Gone with the program, whatever happens to it.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
  if (!limit(RLIMIT_AS, kAddressSpace, kAddressSpace) || !limit(RLIMIT_CPU, kCpuSeconds, kCpuSeconds + 1) ||
      !limit(RLIMIT_FSIZE, kFileBytes, kFileBytes) || !limit(RLIMIT_CORE, 0, 0)) {
    return 2;
  }
  // Each malloc arena and pool thread reserves address space: keep their number small.
  ::mallopt(M_ARENA_MAX, 2);
  ::setenv("RAYON_NUM_THREADS", "2", 1);

  if (argc != 3) return fail("usage: zazi-svg-render scale <factor> | width <device pixels>");
  const std::string_view mode = argv[1];
  char* end = nullptr;
  double scale = 0;
  std::uint32_t width = 0;
  if (mode == "scale") {
    scale = std::strtod(argv[2], &end);
    if (end == argv[2] || *end != '\0' || !(scale > 0.0)) return fail("the scale is not a positive number");
  } else if (mode == "width") {
    unsigned long w = std::strtoul(argv[2], &end, 10);
    if (end == argv[2] || *end != '\0' || w == 0 || w > zazi::kSvgMaxSide) return fail("the width is out of range");
    width = static_cast<std::uint32_t>(w);
  } else {
    return fail("usage: zazi-svg-render scale <factor> | width <device pixels>");
  }

  std::vector<std::uint8_t> document;
  std::uint8_t buffer[65536];
  for (;;) {
    ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail("the document could not be read");
    if (n == 0) break;
    if (document.size() + static_cast<std::size_t>(n) > kMaxDocument) return fail("the document is too large");
    document.insert(document.end(), buffer, buffer + n);
  }
  return write_all(zazi::svg_answer(zazi::rasterize_svg(document, scale, width))) ? 0 : 1;
}
