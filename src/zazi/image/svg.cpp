/*
 * Turns SVG bytes into pixels along two paths. A document from outside passes the bomb check, is
 * copied into a sealed memory file and goes to a helper process as its standard input; the answer
 * comes back through a pipe and is parsed before it becomes a Pixmap. An asset of the program
 * itself is rasterised in this process, and `render` keeps just its alpha channel. On the helper
 * path one deadline covers both reading the answer and waiting for the exit, and a child that was
 * started is reaped on every return.
 */
#include "zazi/image/svg.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>

#include "xstd/str.h"
#include "xstd/utf8.h"

extern char** environ;

namespace zazi {

namespace {

// Sole owner of a descriptor, with -1 for none. Copying is deleted because two owners would close
// the same number twice, the second time perhaps after it was reused. `reset` may be called early;
// the destructor then does nothing.
struct Fd {
  int fd = -1;
  Fd() = default;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }
  void reset() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

Error svg_error(std::string_view what) { return Error(xstd::str("SVG: ", what)); }

// The document in a memory file that neither side can change once sealed, read from its start.
tl::expected<int, Error> sealed_document(std::span<const std::uint8_t> bytes) {
  // Without MFD_ALLOW_SEALING the F_ADD_SEALS below would fail.
  int fd = ::memfd_create("zazi-svg-document", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return tl::unexpected(svg_error(xstd::str("cannot hand the document over: ", std::strerror(errno))));
  Fd owned(fd);
  std::size_t done = 0;
  while (done < bytes.size()) {
    // A write may take fewer bytes than asked, so the loop goes on from `done`. An empty document
    // skips the loop and is still sealed.
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return tl::unexpected(svg_error("cannot hand the document over"));
    done += static_cast<std::size_t>(n);
  }
  // Sealing has to follow the writes, which it forbids. The rewind matters because a duplicated
  // descriptor shares its offset: left at the end, the helper's first read would find no data.
  if (::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0 ||
      ::lseek(fd, 0, SEEK_SET) != 0) {
    return tl::unexpected(svg_error("cannot hand the document over"));
  }
  // Ownership passes to the caller here; the error returns above leave it with `owned`, which
  // closes the file.
  owned.fd = -1;
  return fd;
}

// Reads the helper's answer until it closes its end, never more than the largest answer there can
// be, and never past the deadline. False with `late` set when the deadline passed.
bool read_answer(int fd, std::chrono::steady_clock::time_point deadline, std::vector<std::uint8_t>& out, bool& late) {
  constexpr std::size_t kLargest = 16 + kSvgMaxBytes;
  std::vector<std::uint8_t> buffer(1 << 16);
  for (;;) {
    // Worked out afresh each round, so interruptions and small reads cannot stretch the deadline.
    // The cast drops fractions: 0.9 ms left becomes 0 and counts as late.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      late = true;
      return false;
    }
    pollfd p{fd, POLLIN, 0};
    int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return false;
    if (ready == 0) continue;
    ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    // Tested before the insert, so `out` never exceeds the limit.
    if (out.size() + static_cast<std::size_t>(n) > kLargest) return false;
    out.insert(out.end(), buffer.begin(), buffer.begin() + n);
  }
}

// Whether the child has ended by the deadline (it is not reaped here).
bool ends_by(pid_t pid, std::chrono::steady_clock::time_point deadline) {
  // A process descriptor becomes readable when its process ends, which lets poll wait for the exit
  // with a timeout, as waitpid cannot.
  Fd process(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  if (process.fd < 0) return true;  // no process descriptors: the caller waits as before
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{process.fd, POLLIN, 0};
    int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return true;
  }
}

tl::expected<Pixmap, Error> render_in_helper(const std::filesystem::path& helper, std::chrono::milliseconds deadline,
                                             std::span<const std::uint8_t> bytes, SvgSize size) {
  if (helper.empty()) return tl::unexpected(svg_error("the renderer zazi-svg-render was not found"));
  auto document = sealed_document(bytes);
  if (!document) return tl::unexpected(std::move(document.error()));
  Fd doc(*document);
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return tl::unexpected(svg_error("cannot start the renderer"));
  Fd answer_read(pipe_fds[0]);
  Fd answer_write(pipe_fds[1]);

  // Just one number is sent: a size of 24 by 24 gives the arguments "width" "24", and a factor of
  // 1.5 gives "scale" "1.5".
  std::string mode = std::holds_alternative<float>(size) ? "scale" : "width";
  std::string value;
  if (std::holds_alternative<float>(size)) {
    char text[64];
    // to_chars ignores the locale, so the decimal sign is always a point, and it writes no
    // terminator, hence the explicit end.
    auto written = std::to_chars(text, text + sizeof text, std::get<float>(size));
    value.assign(text, written.ptr);
  } else {
    value = std::to_string(std::get<SvgDeviceSize>(size).width);
  }
  std::string program = helper.string();
  // These pointers lead into the three strings, which must stay alive and unchanged until the
  // spawn returns.
  std::vector<char*> argv{program.data(), mode.data(), value.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The actions run in the child in this order. The duplicates on 0 and 1 lose the close-on-exec
  // flag, and the closing from 3 upwards comes last because it would otherwise close their
  // sources.
  posix_spawn_file_actions_adddup2(&actions, doc.fd, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, answer_write.fd, STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  // The program's blocked and ignored signals are not the helper's: its CPU limit and a closed pipe
  // must end it.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXCPU);
  sigaddset(&defaults, SIGXFSZ);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  // The error is the return value, not errno.
  int spawned = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) return tl::unexpected(svg_error(xstd::str("cannot start the renderer: ", std::strerror(spawned))));
  // The pipe reports its end only when every write end is closed; with this copy open, read_answer
  // would wait until the deadline.
  answer_write.reset();
  doc.reset();

  const auto until = std::chrono::steady_clock::now() + deadline;
  std::vector<std::uint8_t> answer;
  bool late = false;
  bool whole = read_answer(answer_read.fd, until, answer, late);
  answer_read.reset();
  // An incomplete answer kills the child at once; a complete one leaves it the remaining time to
  // exit. The child is not yet reaped, so its pid cannot belong to another process.
  if (!whole || !ends_by(pid, until)) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Comes before the status checks, since the kill above would otherwise be reported as the cause.
  if (late) {
    return tl::unexpected(svg_error(xstd::str("the renderer took longer than ", deadline.count(), " ms")));
  }
  if (WIFSIGNALED(status)) {
    int signal = WTERMSIG(status);
    if (signal == SIGXCPU || signal == SIGKILL) return tl::unexpected(svg_error("the renderer ran out of time"));
    return tl::unexpected(svg_error(xstd::str("the renderer failed (", strsignal(signal), ")")));
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !whole) {
    return tl::unexpected(svg_error(xstd::str("the renderer failed (exit status ", WEXITSTATUS(status), ")")));
  }
  // Two layers: the outer result says whether the answer could be parsed, the inner one holds
  // either the image or the helper's own error text, whose bytes may not be valid UTF-8.
  auto checked = read_svg_answer(std::move(answer));
  if (!checked) return tl::unexpected(svg_error("the renderer gave a malformed answer"));
  if (!*checked) return tl::unexpected(Error(xstd::utf8_lossy(checked->error())));
  return Pixmap{(*checked)->width, (*checked)->height, std::move((*checked)->rgba)};
}

tl::expected<Pixmap, Error> rasterized(std::span<const std::uint8_t> bytes, SvgSize size) {
  // The unused measure is passed as zero: a factor of 2 gives (2.0, 0), a width of 24 gives (0.0,
  // 24).
  auto pixels = std::holds_alternative<float>(size)
                    ? rasterize_svg(bytes, static_cast<double>(std::get<float>(size)), 0)
                    : rasterize_svg(bytes, 0.0, std::get<SvgDeviceSize>(size).width);
  if (!pixels) return tl::unexpected(Error(std::move(pixels.error())));
  return Pixmap{pixels->width, pixels->height, std::move(pixels->rgba)};
}

}  // namespace

std::filesystem::path default_svg_helper() {
  std::error_code ec;
  // The error_code overload keeps a failed lookup from throwing; the search then moves on. An
  // empty result surfaces as an error at the first helper render, not here.
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    std::filesystem::path beside = self.parent_path() / "zazi-svg-render";
    if (::access(beside.c_str(), X_OK) == 0) return beside;
  }
#ifdef ZAZI_SVG_RENDER_BUILD_PATH
  if (::access(ZAZI_SVG_RENDER_BUILD_PATH, X_OK) == 0) return ZAZI_SVG_RENDER_BUILD_PATH;
#endif
  return {};
}

SvgRenderer::SvgRenderer(std::shared_ptr<const AssetSource> assets, std::filesystem::path helper)
    : assets_(std::move(assets)), helper_(std::move(helper)) {}

// The constructor's default argument looks for the helper now, once per renderer.
SvgRenderer new_svg_renderer(std::shared_ptr<const AssetSource> assets) { return SvgRenderer(std::move(assets)); }

tl::expected<Pixmap, Error> SvgRenderer::render_pixmap(std::span<const std::uint8_t> bytes, SvgSize size) const {
  if (auto refused = svg_bomb_refusal(bytes)) return tl::unexpected(Error(std::move(*refused)));
  return render_in_helper(helper_, deadline_, bytes, size);
}

// Neither the bomb check nor the deadline applies here, and a crash in the parser would end this
// process.
tl::expected<Pixmap, Error> SvgRenderer::render_own_pixmap(std::span<const std::uint8_t> bytes, SvgSize size) const {
  return rasterized(bytes, size);
}

tl::expected<std::optional<SvgMask>, Error> SvgRenderer::render(std::string_view path, SvgDeviceSize size) const {
  if (size.width == 0 || size.height == 0) return tl::unexpected(Error("can't render at a zero size"));
  auto bytes = assets_->load(path);
  if (!bytes) return tl::unexpected(bytes.error());
  if (!*bytes) return std::nullopt;
  auto pixmap = render_own_pixmap(**bytes, size);
  if (!pixmap) return tl::unexpected(pixmap.error());
  SvgMask mask;
  // Taken from the pixmap, not the request, because the height follows the document's proportions.
  mask.size = {pixmap->width, pixmap->height};
  // Widened before multiplying: 70000 by 70000 is 4.9 billion, too large for 32 bits.
  mask.alpha.resize(std::size_t{pixmap->width} * pixmap->height);
  // Alpha is the last of four bytes, so pixel 2 reads byte 11.
  for (std::size_t i = 0; i < mask.alpha.size(); ++i) mask.alpha[i] = pixmap->pixels[i * 4 + 3];
  return mask;
}

}  // namespace zazi
