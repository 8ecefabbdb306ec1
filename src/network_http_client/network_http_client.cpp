#include "network_http_client/network_http_client.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <curl/curl.h>

#include "http_client/io_wait.h"
#include "http_client/request_method.h"
#include "xlog/log.h"
#include "xstd/fatal.h"
#include "xstd/mapped_allocator.h"
#include "xstd/str.h"
#include "xstd/text.h"
#include "xstd/thread_heaps.h"

namespace network_http_client {

using http_client::AsyncBody;
using http_client::Error;
using http_client::Headers;
using http_client::ReadPoll;
using http_client::RedirectRule;
using http_client::Request;
using http_client::Response;
using http_client::ResponseFuture;
using http_client::ResponseResult;
using http_client::Version;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::size_t kUploadChunk = 4096;
// A response body that its reader does not keep up with is paused above this many buffered bytes.
constexpr std::size_t kPauseAbove = 4 << 20;
constexpr std::size_t kResumeBelow = 1 << 20;
// While a reader's poll waits on its transfer (or the head's poll, whose thread reads the body
// next), the transfer pauses above this many buffered bytes instead: curl reads on as long as the
// socket has bytes (megabytes at once from a fast server), and the reader is better served by
// small inboxes handed over at once, which stay in cache.
constexpr std::size_t kHandOverAbove = 128 << 10;
// Curl hands the body over in pieces of at most CURL_MAX_WRITE_SIZE, so an inbox never needs more
// than this; growing it no further keeps a full one fit for reuse.
constexpr std::size_t kInboxLimit = kPauseAbove + CURL_MAX_WRITE_SIZE;
// Inboxes kept for reuse: how many, and the least capacity worth keeping.
constexpr std::size_t kSpareInboxes = 4;
constexpr std::size_t kSmallInbox = 64 << 10;
// and the most: a reader that keeps pace is handed inboxes of about kHandOverAbove; what a reader
// that fell behind, or a long reply read as fast as it came, grew one to would stay mapped,
// unused, once the stream ends. Kept in all: one small one, which the next transfer's first
// buffer takes.
constexpr std::size_t kLargestSpareInbox = 2 * kHandOverAbove;
constexpr std::size_t kSpareInboxBytes = kLargestSpareInbox;
// A receive buffer: bytes appended at its end, a read prefix dropped from its front. The megabytes
// of one that fell behind go back to the system when it goes, not to the free top of the heap of
// whichever thread grew it, where they would stay.
class Inbox {
 public:
  Inbox() = default;
  Inbox(Inbox&& o) noexcept
      : data_(std::exchange(o.data_, nullptr)), size_(std::exchange(o.size_, 0)), capacity_(std::exchange(o.capacity_, 0)) {}
  Inbox& operator=(Inbox&& o) noexcept {
    if (this != &o) {
      release();
      data_ = std::exchange(o.data_, nullptr);
      size_ = std::exchange(o.size_, 0);
      capacity_ = std::exchange(o.capacity_, 0);
    }
    return *this;
  }
  ~Inbox() { release(); }

  char* data() noexcept { return data_; }
  const char* data() const noexcept { return data_; }
  std::size_t size() const noexcept { return size_; }
  std::size_t capacity() const noexcept { return capacity_; }
  void clear() noexcept { size_ = 0; }
  void reserve(std::size_t n) {
    if (n <= capacity_) return;
    char* fresh = xstd::MappedAllocator<char>().allocate(n);
    if (size_ > 0) std::memcpy(fresh, data_, size_);
    release();
    data_ = fresh;
    capacity_ = n;
  }
  void append(const char* bytes, std::size_t n) {
    reserve(size_ + n);
    if (n > 0) std::memcpy(data_ + size_, bytes, n);
    size_ += n;
  }
  void drop_front(std::size_t n) noexcept {
    n = std::min(n, size_);
    if (n < size_) std::memmove(data_, data_ + n, size_ - n);
    size_ -= n;
  }

 private:
  void release() noexcept {
    if (data_ != nullptr) xstd::MappedAllocator<char>().deallocate(data_, capacity_);
    data_ = nullptr;
    capacity_ = 0;
  }

  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};
// Easy handles of ended transfers kept, reset, for the next ones.
constexpr std::size_t kSpareHandles = 8;
// Parsed URLs kept for the next transfers to the same URL.
constexpr std::size_t kParsedUrls = 16;
constexpr int kStallsOfASlowTransfer = 3;
constexpr long kDefaultRedirects = 10;
constexpr long kAlwaysRedirects = 100;

// curl's reading of an environment variable: an empty value counts as none.
std::optional<std::string> environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] == '\0') return std::nullopt;
  return std::string(value);
}

// The proxy curl would take from the environment for a URL of `scheme` ("http" or "https"): the
// scheme's own variable ("http_proxy"; the upper-case form only for other schemes, as curl
// reads it), else "all_proxy" or "ALL_PROXY"; "" for none.
std::string environment_proxy(std::string_view scheme) {
  const std::string lower = std::string(scheme) + "_proxy";
  std::optional<std::string> proxy = environment(lower.c_str());
  if (!proxy && scheme != "http") {
    std::string upper = lower;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    proxy = environment(upper.c_str());
  }
  if (!proxy) proxy = environment("all_proxy");
  if (!proxy) proxy = environment("ALL_PROXY");
  return proxy.value_or("");
}

void global_init() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) xstd::fatal("HTTP client should be initialized");
  });
}

}  // namespace

// One exchange: shared by the send future / body reader (any thread) and the transfer thread.
class Engine;

// A URL parsed once and handed to curl as a URL handle: curl parses a URL text anew at every
// transfer (about as much work as the rest of a small exchange), and only copies a parsed one.
using ParsedUrl = std::shared_ptr<CURLU>;

struct Transfer;

// What curl's header and body callbacks and its error texts reach through a handle: one per handle
// for its life, so a handle's next plain transfer points curl at nothing new (each option set costs
// a walk through curl's option code, which an exchange of a few microseconds feels).
struct HandleState {
  Transfer* transfer = nullptr;  // the one the handle runs, while it runs one
  char error[CURL_ERROR_SIZE];
};

// What a handle holds of its last plain transfer's own options: the parsed URL it was given (kept
// alive as long as the handle may read it; none when it was given the text), and the time limit
// and redirect options, which the next plain transfer sets only where they differ; and its state,
// which outlives resets (`set` false: curl holds none of these options, the state's address neither).
struct HeldOptions {
  std::unique_ptr<HandleState> state;
  ParsedUrl parsed;
  bool set = false;
  bool streamed = false;
  bool follow = false;
  long max_redirects = 0;
};

struct Transfer {
  ~Transfer();
  // Fixed before the start.
  std::string url;
  std::string method;
  Headers headers;
  std::shared_ptr<const std::string> bytes;  // whole request body, kept alive for curl
  std::unique_ptr<http_client::AsyncRead> upload;
  bool follow = false;
  long max_redirects = kDefaultRedirects;
  bool streamed = false;
  std::function<bool(const std::string&)> allow_peer_address;
  std::string refused_peer;  // transfer thread: the address the filter turned down
  // For the upload waker.
  std::weak_ptr<Engine> engine_ref;
  std::weak_ptr<Transfer> self_ref;

  // Transfer thread only.
  CURL* easy = nullptr;
  curl_slist* header_list = nullptr;
  std::uint16_t parsing_status = 0;
  Version parsing_version = Version::Http11;
  Headers parsing_headers;
  long redirects_seen = 0;
  Clock::time_point started;
  Clock::time_point last_byte;
  bool upload_paused = false;
  bool plain = false;  // a plain GET (Engine::is_plain)
  HeldOptions held_options;  // what the handle holds of its last transfer (set_transfer_options)
  // Without a lock per piece of the body: the head went out, and bytes came since the time limits
  // were last looked at (last_byte is then set once per round).
  bool head_published = false;
  bool bytes_came = false;
  Engine* owner = nullptr;  // set once the transfer thread took the transfer
  std::size_t slot = 0;     // its place in the engine's list of transfers, while there

  // Shared, under `mutex` (head_ready and paused are written only by whoever drives the
  // transfers, who may read them without it).
  std::mutex mutex;
  bool head_ready = false;
  std::uint16_t status = 0;
  Version version = Version::Http11;
  Headers response_headers;
  std::optional<std::string> failure;  // the description
  bool finished = false;
  bool cancelled = false;
  bool paused = false;  // response side paused for back-pressure
  bool resume_queued = false;  // a resume of the paused response side waits for the next round
  // Received body bytes not yet read: [inbox_read, inbox.size()). One buffer, reused (emptied
  // whenever the reader caught up), so a chunk costs one copy in, one copy out, no allocation, and
  // the buffer stays small and warm in cache while the reader keeps pace.
  Inbox inbox;
  std::size_t inbox_read = 0;
  // While a reader's poll waits for bytes: its buffer, which received bytes fill before any go to
  // the inbox (one copy instead of two), and how much of it they filled.
  std::span<char> landing;
  std::size_t landed = 0;
  // While a reader's poll waits for bytes, or the poll of the head (see kHandOverAbove).
  bool reader_waits = false;
  // Polls in a row on a thread that may wait which found nothing within their wait: past a few, the
  // transfer is slow (an event stream) and left to the transfer thread to its end, as is one polled
  // on a thread that may not wait.
  std::atomic<int> stalls{0};
  zazi::Waker head_waker;
  zazi::Waker body_waker;
};

class Engine : public std::enable_shared_from_this<Engine> {
 public:
  explicit Engine(Options options) : options_(std::move(options)) {
    // Curl looks the proxy variables up again for every transfer (five or more scans of the
    // environment for a request without a proxy). When http and https URLs, and so every
    // redirect, would take the same proxy, the client reads them once, here, and hands curl the
    // answer; otherwise curl reads them per transfer as before.
    std::string http = environment_proxy("http");
    if (http == environment_proxy("https")) {
      fixed_proxy_ = std::move(http);
      fixed_no_proxy_ = environment("no_proxy").value_or(environment("NO_PROXY").value_or(""));
    }
  }
  ~Engine() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    summon_.notify_all();
    if (multi_ != nullptr) curl_multi_wakeup(multi_);
    if (thread_.joinable()) {
      if (thread_.get_id() == std::this_thread::get_id()) {
        thread_.detach();
      } else {
        thread_.join();
      }
    }
    for (auto& transfer : transfers_) {
      finish(*transfer, "the HTTP client was dropped");
      curl_multi_remove_handle(multi_, transfer->easy);
      release_handle(*transfer);
    }
    transfers_.clear();
    release_ended();
    for (SpareHandle& spare : spare_handles_) curl_easy_cleanup(spare.easy);
    if (multi_ != nullptr) curl_multi_cleanup(multi_);
    // After every handle that used it is gone.
    if (dns_ != nullptr) curl_share_cleanup(dns_);
    // Without a transfer, libcurl was never opened, and is not opened to free nothing.
    if (resolve_list_ != nullptr) curl_slist_free_all(resolve_list_);
    if (agent_line_ != nullptr) curl_slist_free_all(agent_line_);
  }

  // Curl's global state and the client's handles, made at its first work (any thread) rather than
  // with the client: clients are made on the main thread early in the start, and opening libcurl
  // there (two dozen libraries) came before the first frame.
  void open_curl() {
    std::call_once(curl_opened_, [this] {
      global_init();
      multi_ = curl_multi_init();
      if (multi_ == nullptr) xstd::fatal("HTTP client should be initialized");
      // The multi handle's own name cache is a large table that curl walks whole at every transfer
      // to drop stale names; a share's cache is a smaller one. Only the driver uses the handles, one
      // thread at a time, so the share needs no locks.
      dns_ = curl_share_init();
      if (dns_ != nullptr && curl_share_setopt(dns_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS) != CURLSHE_OK) {
        curl_share_cleanup(std::exchange(dns_, nullptr));
      }
      for (const std::string& entry : options_.resolve) resolve_list_ = curl_slist_append(resolve_list_, entry.c_str());
      // Curl formats the user agent option into a header line at every transfer and copies that
      // through its formatter once more into the request (a few thousand instructions for this
      // agent, a tenth of a small exchange's work in curl); a line of the request's headers is
      // copied once. Not with a proxy: curl sends only the option, not the request's headers, to a
      // proxy in a tunnel's request.
      if (!options_.user_agent.empty() && fixed_proxy_ && fixed_proxy_->empty()) {
        agent_line_ = curl_slist_append(nullptr, ("User-Agent: " + options_.user_agent).c_str());
      }
    });
  }

  void start_thread() {
    try {
      thread_ = std::thread([this, weak = weak_from_this()] { loop(weak); });
    } catch (const std::system_error& e) {
      xstd::fatal(xstd::str("HTTP client should be initialized: ", e.what()));
    }
  }

  // Runs `command` on whichever thread drives the transfers next; with none driving, the transfer
  // thread is summoned.
  void post(std::function<void()> command) { queue(std::move(command), true); }

  // Queues the transfer's start for its first poll, which either drives it here or summons a driver.
  void start(std::shared_ptr<Transfer> transfer) { enqueue(starts_, std::move(transfer), false); }

  // For a poll that found nothing for it: when this thread may wait on sockets and nobody else drives
  // the transfers, runs them here until `settled()` holds or the thread's wait has passed (one round
  // at least). The caller has taken the transfer's waker out first (in the lock of its own look):
  // this poll answers for itself, and another driver's wake would find it pending anyway. The
  // caller then looks again; if it is still pending it stores its waker and calls ensure_driver.
  template <class Settled>
  void drive_here(Transfer& t, Settled settled) {
    open_curl();
    std::chrono::microseconds wait = http_client::thread_io_wait();
    if (wait.count() <= 0) {
      // Read by a thread that may not wait: the transfer thread runs this one to its end.
      t.stalls.store(kStallsOfASlowTransfer);
      return;
    }
    if (t.stalls.load() >= kStallsOfASlowTransfer || !claim()) return;
    Clock::time_point until{};  // from the first round's look at the clock
    for (;;) {
      Clock::time_point now;
      long wait_ms = round(now);
      if (until == Clock::time_point{}) until = now + wait;
      if (settled()) {
        t.stalls.store(0);
        break;
      }
      if (now >= until) {
        t.stalls.fetch_add(1);
        break;
      }
      long left_ms = static_cast<long>(std::chrono::ceil<std::chrono::milliseconds>(until - now).count());
      wait_ms = std::min(wait_ms, left_ms);
      if (wait_ms > 0) curl_multi_poll(multi_, nullptr, 0, static_cast<int>(wait_ms), nullptr);
    }
    release();
  }

  // After a poll stored its waker: makes sure some thread will drive the transfers.
  void ensure_driver() {
    std::lock_guard lock(mutex_);
    switch (driver_) {
      case Driver::None:
        thread_wanted_ = true;
        summon_.notify_one();
        break;
      case Driver::Caller:
      case Driver::Thread:
        waiter_came_ = true;
        break;
    }
  }
  void cancel(std::shared_ptr<Transfer> transfer) {
    {
      std::lock_guard lock(transfer->mutex);
      transfer->cancelled = true;
    }
    post([this, transfer = std::move(transfer)] { remove(*transfer); });
  }
  // For a reader that found its transfer paused (the caller marked it resume_queued). A reader that
  // drives its transfer itself runs the resume in its next round; any other reader needs a driver
  // now.
  void resume_body(std::shared_ptr<Transfer> transfer, bool reader_drives) {
    enqueue(resumes_, std::move(transfer), !reader_drives);
  }
  void resume_upload(std::shared_ptr<Transfer> transfer) {
    post([transfer = std::move(transfer)] {
      if (transfer->easy == nullptr || !transfer->upload_paused) return;
      transfer->upload_paused = false;
      bool recv_paused;
      {
        std::lock_guard lock(transfer->mutex);
        recv_paused = transfer->paused;
      }
      curl_easy_pause(transfer->easy, recv_paused ? CURLPAUSE_RECV : CURLPAUSE_CONT);
    });
  }

  std::size_t active() const { return active_.load(); }

  // Inboxes of ended transfers are kept for the next ones: a large body then lands in memory that
  // is already mapped, not in fresh pages that fault one by one.
  Inbox reuse_inbox() {
    std::lock_guard lock(spare_mutex_);
    if (spare_inboxes_.empty()) return {};
    Inbox inbox = std::move(spare_inboxes_.back());
    spare_inboxes_.pop_back();
    return inbox;
  }
  void recycle_inbox(Inbox inbox) {
    if (inbox.capacity() < kSmallInbox || inbox.capacity() > kLargestSpareInbox) return;
    inbox.clear();
    std::lock_guard lock(spare_mutex_);
    std::size_t kept = inbox.capacity();
    for (const Inbox& spare : spare_inboxes_) kept += spare.capacity();
    if (spare_inboxes_.size() < kSpareInboxes && kept <= kSpareInboxBytes) spare_inboxes_.push_back(std::move(inbox));
  }
  std::size_t spare_inbox_bytes() {
    std::lock_guard lock(spare_mutex_);
    std::size_t bytes = 0;
    for (const Inbox& inbox : spare_inboxes_) bytes += inbox.capacity();
    return bytes;
  }
  std::size_t thread_turns() const { return thread_turns_.load(); }
  // No turn running or wanted, and the last one's heap noted.
  bool thread_at_rest() {
    std::lock_guard lock(mutex_);
    return driver_ != Driver::Thread && !thread_wanted_ && thread_turns_ended_ == thread_turns_.load();
  }
  std::size_t handles_made() const { return handles_made_.load(); }
  std::size_t paused() const { return paused_.load(); }
  bool driven_by_caller() {
    std::lock_guard lock(mutex_);
    return driver_ == Driver::Caller;
  }
  const Options& options() const { return options_; }

 private:
  // Who runs the multi handle: nobody, the transfer thread, or a polling thread for its own answer
  // (a runtime worker: request out and answer in on one thread, no hand-off). A polling thread
  // drives only while nobody else does, for at most its wait, and summons the transfer thread when
  // it leaves work or a waiter behind. The transfer thread, once summoned, drives while a transfer
  // needs it (thread_needed) or work is queued, then gives the handle back.
  enum class Driver : std::uint8_t { None, Thread, Caller };
  // An ended transfer's handle kept for the next one. `plain`: still configured for a plain GET
  // (is_plain), not reset.
  struct SpareHandle {
    CURL* easy;
    bool plain;
    HeldOptions held;
  };

  void queue(std::function<void()> command, bool summon) { enqueue(commands_, std::move(command), summon); }

  // Queues work for the next round: wakes the driver's wait, or, with `summon`, summons the thread
  // when nobody drives.
  template <class Work>
  void enqueue(std::vector<Work>& list, Work work, bool summon) {
    open_curl();
    bool wakeup = false;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      list.push_back(std::move(work));
      work_queued_.store(true, std::memory_order_release);
      if (driver_ != Driver::None) {
        wakeup = true;
      } else if (summon) {
        thread_wanted_ = true;
        summon_.notify_one();
      }
    }
    if (wakeup) curl_multi_wakeup(multi_);
  }
  bool work_waits() const { return !starts_.empty() || !resumes_.empty() || !commands_.empty(); }

  bool claim() {
    std::lock_guard lock(mutex_);
    if (stopping_ || driver_ != Driver::None) return false;
    driver_ = Driver::Caller;
    return true;
  }

  // A summons the transfer thread woke to while this caller drove is still owed: the thread went
  // back to sleep on seeing a driver, and its waiter may not have been served by this caller's rounds.
  void release() {
    std::lock_guard lock(mutex_);
    driver_ = Driver::None;
    if (thread_wanted_ || waiter_came_ || work_waits()) {
      waiter_came_ = false;
      thread_wanted_ = true;
      summon_.notify_one();
    }
  }

  // One pass over everything: queued commands, curl's work, finished transfers, the wakes this
  // round produced, the time limits. Returns how long the driver may wait for sockets now (ms) as
  // far as the time limits go; curl_multi_poll shortens it to curl's next timer itself.
  // `now`: when the round looked at the time limits.
  long round(Clock::time_point& now) {
    // Most rounds find nothing queued: the flag spares them the lock. Work queued after the look
    // wakes the driver's wait, and the next round takes it.
    if (work_queued_.load(std::memory_order_acquire)) {
      std::lock_guard lock(mutex_);
      work_queued_.store(false, std::memory_order_relaxed);
      running_starts_.swap(starts_);
      running_resumes_.swap(resumes_);
      running_commands_.swap(commands_);
    }
    // Starts first: whatever was queued for a transfer came after its start.
    for (auto& transfer : running_starts_) add(std::move(transfer));
    running_starts_.clear();
    for (auto& transfer : running_resumes_) resume(*transfer);
    running_resumes_.clear();
    for (auto& command : running_commands_) command();
    running_commands_.clear();
    int running = 0;
    curl_multi_perform(multi_, &running);
    // The handles of transfers that ended in an earlier round leave the multi handle only now,
    // after this round's perform sent the requests queued since: curl's removal (a walk over its
    // connection cache) then runs while the server works on them, not between an answer and the
    // next request.
    release_ended();
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      Transfer* t = listed(message->easy_handle);
      if (t == nullptr) continue;
      std::shared_ptr<Transfer> transfer = transfers_[t->slot];
      completed(*transfer, message->data.result);
      end_later(std::move(transfer));
    }
    wake_round();
    now = Clock::now();
    // Curl's own timers need no asking: its poll waits no longer than they allow.
    return check_deadlines(now);
  }

  void resume(Transfer& t) {
    {
      std::lock_guard lock(t.mutex);
      t.resume_queued = false;
      if (t.easy == nullptr) return;  // ended meanwhile
      set_paused(t, false);
    }
    t.last_byte = Clock::now();
    curl_easy_pause(t.easy, t.upload_paused ? CURLPAUSE_SEND : CURLPAUSE_CONT);
  }

  // The transfer thread: whether a transfer still needs it: its request is under way (the head not
  // there yet), someone waits on its body, or it is slow.
  bool thread_needed() {
    for (const auto& transfer : transfers_) {
      if (transfer->stalls.load() >= kStallsOfASlowTransfer) return true;
      std::lock_guard lock(transfer->mutex);
      if (!transfer->head_ready || transfer->body_waker) return true;
    }
    return false;
  }

  // A round lets go of transfers, and a transfer's last release may take the client's last
  // reference with it: the thread keeps the engine alive through each round, and when its own
  // release was the last one (the destructor ran here and detached this thread) it touches nothing.
  void loop(const std::weak_ptr<Engine>& weak) {
    std::unique_lock lock(mutex_);
    for (;;) {
      summon_.wait(lock, [&] { return stopping_ || (thread_wanted_ && driver_ == Driver::None); });
      if (stopping_) return;
      // Summoned by work, which opened curl before (open_curl).
      driver_ = Driver::Thread;
      thread_turns_.fetch_add(1);
      thread_wanted_ = false;
      waiter_came_ = false;
      for (;;) {
        lock.unlock();
        long wait_ms = 0;
        bool needed = false;
        {
          std::shared_ptr<Engine> keep = weak.lock();
          if (!keep) return;  // being destroyed on another thread, which joins this one
          Clock::time_point now;
          wait_ms = round(now);
          needed = thread_needed();
        }
        if (weak.expired()) return;
        lock.lock();
        if (stopping_) return;
        // Once nobody waits, a woken poller drives again itself.
        if (!work_waits() && !waiter_came_ && !needed) {
          driver_ = Driver::None;
          // What the transfers freed here (curl's buffers) stays in this thread's heap until the
          // windows rest and give it back.
          lock.unlock();
          xstd::note_thread_heap();
          lock.lock();
          ++thread_turns_ended_;
          break;
        }
        waiter_came_ = false;
        lock.unlock();
        if (wait_ms > 0) curl_multi_poll(multi_, nullptr, 0, static_cast<int>(wait_ms), nullptr);
        lock.lock();
      }
    }
  }


  // Without the transfer's lock: only a driver writes head_ready and paused, and this is one.
  Clock::time_point deadline_of(const Transfer& transfer) const {
    if (!transfer.head_ready || !transfer.streamed) return transfer.started + options_.time_limit;
    if (transfer.paused) return Clock::time_point::max();
    return transfer.last_byte + options_.time_limit;
  }

  // Ends the transfers past their time limit; returns how long until the next limit (ms, at most
  // 1000).
  long check_deadlines(Clock::time_point now) {
    long next_ms = 1000;
    std::vector<std::shared_ptr<Transfer>> expired;
    for (const auto& transfer : transfers_) {
      if (std::exchange(transfer->bytes_came, false)) transfer->last_byte = now;
      Clock::time_point deadline = deadline_of(*transfer);
      if (deadline <= now) {
        expired.push_back(transfer);
        continue;
      }
      long ms = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count()) + 1;
      next_ms = std::min(next_ms, ms);
    }
    for (auto& transfer : expired) {
      bool head_ready;
      {
        std::lock_guard lock(transfer->mutex);
        head_ready = transfer->head_ready;
      }
      std::string what = head_ready && transfer->streamed
                             ? xstd::str("no data received for ", options_.time_limit.count(), " ms")
                             : xstd::str("operation timed out after ", options_.time_limit.count(), " ms");
      finish(*transfer, what);
      remove(*transfer);
    }
    return next_ms;
  }

  void add(std::shared_ptr<Transfer> transfer) {
    {
      std::lock_guard lock(transfer->mutex);
      if (transfer->cancelled) return;
    }
    SpareHandle handle = take_handle();
    CURL* easy = handle.easy;
    if (easy == nullptr) {
      finish(*transfer, "could not create a transfer");
      return;
    }
    transfer->easy = easy;
    transfer->owner = this;
    transfer->plain = is_plain(*transfer);
    if (handle.plain && transfer->plain) {
      transfer->held_options = std::move(handle.held);
      set_transfer_options(*transfer);
    } else {
      if (handle.plain) curl_easy_reset(easy);  // which drops the URL handle it held
      transfer->held_options.state = std::move(handle.held.state);
      configure(*transfer);
    }
    transfer->started = Clock::now();
    transfer->last_byte = transfer->started;
    transfer->slot = transfers_.size();
    transfers_.push_back(transfer);
    active_.fetch_add(1);
    CURLMcode code = curl_multi_add_handle(multi_, easy);
    if (code != CURLM_OK) {
      finish(*transfer, curl_multi_strerror(code));
      remove(*transfer);
    }
  }

  // The URL as a parsed handle when curl would take the text (parsed as curl parses it), the same
  // handle for the same text; the text itself otherwise, for curl to refuse as it would.
  void set_url(Transfer& t) {
    // The usual case, the URL of the handle's last transfer, the latest parsed: no copy of it.
    if (t.held_options.parsed && !parsed_urls_.empty() && parsed_urls_.front().second == t.held_options.parsed &&
        parsed_urls_.front().first == t.url) {
      return;
    }
    ParsedUrl parsed = parsed_url(t.url);
    if (parsed && parsed == t.held_options.parsed) return;
    if (parsed) {
      // Without its last URL text the handle reads the URL from the new parsed one.
      curl_easy_setopt(t.easy, CURLOPT_URL, nullptr);
      curl_easy_setopt(t.easy, CURLOPT_CURLU, parsed.get());
    } else {
      if (t.held_options.parsed) curl_easy_setopt(t.easy, CURLOPT_CURLU, nullptr);
      curl_easy_setopt(t.easy, CURLOPT_URL, t.url.c_str());
    }
    t.held_options.parsed = std::move(parsed);
  }

  ParsedUrl parsed_url(const std::string& url) {
    for (std::size_t i = 0; i < parsed_urls_.size(); ++i) {
      if (parsed_urls_[i].first != url) continue;
      if (i > 0) std::rotate(parsed_urls_.begin(), parsed_urls_.begin() + static_cast<std::ptrdiff_t>(i),
                             parsed_urls_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      return parsed_urls_.front().second;
    }
    ParsedUrl parsed(curl_url(), [](CURLU* u) { curl_url_cleanup(u); });
    // The flags curl parses a URL text of a transfer with.
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME) !=
                       CURLUE_OK) {
      return nullptr;
    }
    if (parsed_urls_.size() == kParsedUrls) parsed_urls_.pop_back();
    parsed_urls_.emplace(parsed_urls_.begin(), url, parsed);
    return parsed;
  }

  // A GET without a body, headers of its own or a peer filter: its options differ from another
  // plain GET's only in the ones set_transfer_options sets.
  static bool is_plain(const Transfer& t) {
    return !t.upload && !(t.bytes && !t.bytes->empty()) && t.headers.empty() && !t.allow_peer_address &&
           (t.method == "GET" || xstd::equals_ignore_ascii_case(t.method, "GET"));
  }

  // The options of this one transfer: all that two plain GETs differ in. `configure` sets them
  // with the rest; a plain GET's handle, configured for an earlier plain GET, needs only these.
  void set_transfer_options(Transfer& t) {
    CURL* easy = t.easy;
    HeldOptions& held = t.held_options;
    if (!held.state) held.state = std::make_unique<HandleState>();
    held.state->transfer = &t;
    held.state->error[0] = '\0';
    if (!held.set) {
      curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, held.state->error);
      curl_easy_setopt(easy, CURLOPT_HEADERDATA, held.state.get());
      curl_easy_setopt(easy, CURLOPT_WRITEDATA, held.state.get());
    }
    set_url(t);
    if (!held.set || held.streamed != t.streamed) {
      curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, t.streamed ? 0L : static_cast<long>(options_.time_limit.count()));
    }
    if (!held.set || held.follow != t.follow) curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, t.follow ? 1L : 0L);
    if (!held.set || held.max_redirects != t.max_redirects) curl_easy_setopt(easy, CURLOPT_MAXREDIRS, t.max_redirects);
    held.set = true;
    held.streamed = t.streamed;
    held.follow = t.follow;
    held.max_redirects = t.max_redirects;
  }

  void configure(Transfer& t) {
    CURL* easy = t.easy;
    set_transfer_options(t);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.time_limit.count()));
    if (options_.ca_file) curl_easy_setopt(easy, CURLOPT_CAINFO, options_.ca_file->c_str());
    if (t.allow_peer_address) {
      curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &Engine::on_open_socket);
      curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, &t);
      curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
      curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    }
    if (resolve_list_ != nullptr) curl_easy_setopt(easy, CURLOPT_RESOLVE, resolve_list_);
    if (dns_ != nullptr) curl_easy_setopt(easy, CURLOPT_SHARE, dns_);
    if (fixed_proxy_) {
      curl_easy_setopt(easy, CURLOPT_PROXY, fixed_proxy_->c_str());
      curl_easy_setopt(easy, CURLOPT_NOPROXY, fixed_no_proxy_.c_str());
    }
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Engine::on_header);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Engine::on_write);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBuffer);

    bool has_body = t.upload != nullptr || (t.bytes && !t.bytes->empty());
    bool sends_body = true;  // an upload or post fields, even empty ones
    if (t.upload) {
      curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
      curl_easy_setopt(easy, CURLOPT_READFUNCTION, &Engine::on_read);
      curl_easy_setopt(easy, CURLOPT_READDATA, &t);
      curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, t.method.c_str());
    } else if (xstd::equals_ignore_ascii_case(t.method, "HEAD")) {
      curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
      sends_body = false;
    } else if (xstd::equals_ignore_ascii_case(t.method, "GET") && !has_body) {
      curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
      sends_body = false;
    } else {
      // The buffer is handed over as it is: curl reads it in place.
      const std::string* bytes = t.bytes.get();
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(bytes ? bytes->size() : 0));
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, bytes ? bytes->data() : "");
      if (!xstd::equals_ignore_ascii_case(t.method, "POST")) curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, t.method.c_str());
    }

    bool has_agent = false, has_expect = false, has_type = false;
    for (const auto& [name, value] : t.headers) {
      has_agent = has_agent || xstd::equals_ignore_ascii_case(name, "User-Agent");
      has_expect = has_expect || xstd::equals_ignore_ascii_case(name, "Expect");
      has_type = has_type || xstd::equals_ignore_ascii_case(name, "Content-Type");
      std::string line = value.empty() ? name + ";" : name + ": " + value;
      t.header_list = curl_slist_append(t.header_list, line.c_str());
    }
    // No waiting for "100 Continue", and no form content type the request did not ask for (curl
    // adds either only to a request with a body).
    if (sends_body && !has_expect) t.header_list = curl_slist_append(t.header_list, "Expect:");
    if (sends_body && !has_type) t.header_list = curl_slist_append(t.header_list, "Content-Type:");
    if (!has_agent && agent_line_ != nullptr) {
      // A plain GET has no list of its own: its handle, kept for the next ones, reads the engine's.
      if (t.header_list == nullptr) {
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, agent_line_);
        return;
      }
      t.header_list = curl_slist_append(t.header_list, agent_line_->data);
    } else if (!has_agent) {
      curl_easy_setopt(easy, CURLOPT_USERAGENT, options_.user_agent.c_str());
    }
    if (t.header_list != nullptr) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t.header_list);
  }

  static bool is_followed_redirect(std::uint16_t status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
  }

  static Transfer& running(void* user) { return *static_cast<HandleState*>(user)->transfer; }

  static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    Transfer& t = running(user);
    std::size_t n = size * count;
    std::string_view line(data, n);
    if (line.rfind("HTTP/", 0) == 0) {
      t.parsing_headers.clear();
      t.parsing_headers.reserve(16);  // one allocation for a usual head, not one per doubling
      std::string_view rest = line.substr(5);
      std::size_t space = rest.find(' ');
      std::string_view version = rest.substr(0, space);
      t.parsing_version = version == "1.0"   ? Version::Http10
                          : version == "2"   ? Version::Http2
                          : version == "3"   ? Version::Http3
                                             : Version::Http11;
      t.parsing_status = 0;
      if (space != std::string_view::npos) {
        std::string_view code = rest.substr(space + 1, 3);
        std::uint16_t status = 0;
        for (char c : code) {
          if (c < '0' || c > '9') break;
          status = static_cast<std::uint16_t>(status * 10 + (c - '0'));
        }
        t.parsing_status = status;
      }
      return n;
    }
    std::string_view trimmed = xstd::trim_ascii(line);
    if (trimmed.empty()) {
      std::uint16_t status = t.parsing_status;
      if (status >= 100 && status < 200) return n;
      if (t.follow && is_followed_redirect(status) && http_client::header_value(t.parsing_headers, "Location")) {
        // Followed by curl (or refused over the limit, which then fails the transfer).
        ++t.redirects_seen;
        return n;
      }
      publish_head(t);
      return n;
    }
    std::size_t colon = trimmed.find(':');
    if (colon == std::string_view::npos) return n;
    // The line is trimmed at both ends already: the name only at its end, the value at its start.
    std::string_view name = trimmed.substr(0, colon);
    while (!name.empty() && xstd::is_ascii_space(static_cast<unsigned char>(name.back()))) name.remove_suffix(1);
    std::string_view value = trimmed.substr(colon + 1);
    while (!value.empty() && xstd::is_ascii_space(static_cast<unsigned char>(value.front()))) value.remove_prefix(1);
    t.parsing_headers.emplace_back(std::piecewise_construct, std::forward_as_tuple(name), std::forward_as_tuple(value));
    return n;
  }

  static void publish_head(Transfer& t) {
    if (t.head_published) return;
    t.head_published = true;
    zazi::Waker waker;
    {
      std::lock_guard lock(t.mutex);
      if (t.head_ready) return;
      t.head_ready = true;
      t.status = t.parsing_status;
      t.version = t.parsing_version;
      t.response_headers = std::move(t.parsing_headers);
      waker = std::move(t.head_waker);
    }
    t.parsing_headers.clear();
    wake_after_round(t, std::move(waker));
  }

  // Wakes from curl's callbacks wait for the end of the perform round: the awaiting side then finds
  // everything that round received (a small reply's head, body and end in one wake-up) instead of
  // being woken per chunk while curl still holds more.
  static void wake_after_round(Transfer& t, zazi::Waker waker) {
    if (!waker) return;
    if (t.owner != nullptr) {
      t.owner->round_wakers_.push_back(std::move(waker));
    } else {
      waker.wake();
    }
  }
  void wake_round() {
    for (zazi::Waker& waker : round_wakers_) waker.wake();
    round_wakers_.clear();
  }

  static curl_socket_t on_open_socket(void* user, curlsocktype, curl_sockaddr* address) {
    auto& t = *static_cast<Transfer*>(user);
    char text[INET6_ADDRSTRLEN] = {0};
    const void* raw = nullptr;
    if (address->family == AF_INET) raw = &reinterpret_cast<const sockaddr_in*>(&address->addr)->sin_addr;
    if (address->family == AF_INET6) raw = &reinterpret_cast<const sockaddr_in6*>(&address->addr)->sin6_addr;
    if (raw == nullptr || inet_ntop(address->family, raw, text, sizeof text) == nullptr ||
        !t.allow_peer_address(text)) {
      t.refused_peer = raw ? text : "an address of another family";
      return CURL_SOCKET_BAD;
    }
    return ::socket(address->family, address->socktype, address->protocol);
  }

  static std::size_t on_write(char* data, std::size_t size, std::size_t count, void* user) {
    Transfer& t = running(user);
    const std::size_t total = size * count;
    std::size_t n = total;
    publish_head(t);
    zazi::Waker waker;
    bool pause_now = false;
    {
      std::lock_guard lock(t.mutex);
      if (t.cancelled) return 0;
      const std::size_t pause_above = t.reader_waits ? kHandOverAbove : kPauseAbove;
      if (t.inbox.size() - t.inbox_read >= pause_above) {
        set_paused(t, true);
        return CURL_WRITEFUNC_PAUSE;
      }
      if (t.inbox_read == t.inbox.size() && t.landed < t.landing.size()) {
        std::size_t direct = std::min(n, t.landing.size() - t.landed);
        std::memcpy(t.landing.data() + t.landed, data, direct);
        t.landed += direct;
        data += direct;
        n -= direct;
      }
      if (n > 0) {
        if (t.inbox_read == t.inbox.size()) {
          t.inbox.clear();
          t.inbox_read = 0;
        } else if (t.inbox_read > 0 && t.inbox.size() + n > t.inbox.capacity()) {
          t.inbox.drop_front(t.inbox_read);
          t.inbox_read = 0;
        }
        if (t.inbox.size() + n > t.inbox.capacity()) {
          t.inbox.reserve(std::max(t.inbox.size() + n, std::min(2 * t.inbox.capacity(), kInboxLimit)));
        }
        t.inbox.append(data, n);
      }
      // A refused piece is copied aside by curl until the resume. Where it can, the transfer takes
      // the piece that fills the inbox and pauses from here instead: both ways, since pausing only
      // the receiving side makes this curl read one piece more (and copy it aside). Not with an
      // upload under way, nor over HTTP/2 or 3, where the refusal also tells the stream to wait.
      // Where it can, it pauses too once a waiting reader's buffer is full: what curl read on would
      // only be copied once more, from the inbox into the reader's next buffer.
      const bool landing_full = !t.landing.empty() && t.landed == t.landing.size();
      pause_now = (t.inbox.size() - t.inbox_read >= pause_above || landing_full) && !t.upload &&
                  t.version != Version::Http2 && t.version != Version::Http3;
      if (pause_now) set_paused(t, true);
      waker = std::move(t.body_waker);
    }
    if (pause_now) curl_easy_pause(t.easy, CURLPAUSE_ALL);
    t.bytes_came = true;
    wake_after_round(t, std::move(waker));
    return total;
  }

  static std::size_t on_read(char* buffer, std::size_t size, std::size_t count, void* user);

  // Under the transfer's lock; counts paused transfers for the tests.
  static void set_paused(Transfer& t, bool paused) {
    if (t.paused == paused) return;
    t.paused = paused;
    if (t.owner != nullptr) paused ? t.owner->paused_.fetch_add(1) : t.owner->paused_.fetch_sub(1);
  }

  void completed(Transfer& t, CURLcode code) {
    if (code == CURLE_OK) {
      publish_head(t);
      zazi::Waker body, head;
      {
        std::lock_guard lock(t.mutex);
        t.finished = true;
        body = std::move(t.body_waker);
        head = std::move(t.head_waker);
      }
      body.wake();
      head.wake();
      return;
    }
    if (!t.refused_peer.empty()) return finish(t, "connection to " + t.refused_peer + " refused: not a public address");
    std::string text = curl_easy_strerror(code);
    if (const char* error = t.held_options.state ? t.held_options.state->error : ""; error[0] != '\0') {
      // The library's detail often ends with the reason already given: say it once.
      std::string_view detail(error);
      const std::string tail = ": " + text;
      if (detail.size() > tail.size() && detail.ends_with(tail)) detail.remove_suffix(tail.size());
      if (detail != text) text = xstd::str(text, ": ", detail);
    }
    finish(t, text);
  }

  // Records a failure (first one wins) and wakes both sides.
  void finish(Transfer& t, std::string description) {
    // A URL with its query may appear in library texts; show it without.
    std::size_t at = description.find(t.url);
    if (!t.url.empty() && at != std::string::npos) description.replace(at, t.url.size(), http_client::redact_url(t.url));
    zazi::Waker body, head;
    {
      std::lock_guard lock(t.mutex);
      if (!t.finished && !t.failure) t.failure = std::move(description);
      t.finished = true;
      body = std::move(t.body_waker);
      head = std::move(t.head_waker);
    }
    body.wake();
    head.wake();
  }

  // A reused handle skips the set-up of a fresh one and keeps its receive buffer; connections
  // belong to the multi handle either way.
  SpareHandle take_handle() {
    if (spare_handles_.empty()) {
      handles_made_.fetch_add(1);
      return {curl_easy_init(), false, {}};
    }
    SpareHandle spare = std::move(spare_handles_.back());
    spare_handles_.pop_back();
    return spare;
  }

  // A plain GET's handle keeps its options for the next plain GET (reset and set again they cost as
  // much as a small exchange's own work in curl); any other is reset to curl's defaults.
  void release_handle(Transfer& t) {
    if (CURL* easy = std::exchange(t.easy, nullptr)) {
      if (t.held_options.state) t.held_options.state->transfer = nullptr;
      keep_handle(easy, t.plain, std::move(t.held_options));
    }
    if (t.header_list != nullptr) curl_slist_free_all(std::exchange(t.header_list, nullptr));
  }

  // A handle out of the multi handle, its error buffer unset: kept for the next transfer (a plain
  // GET's with its options) or cleaned up.
  void keep_handle(CURL* easy, bool plain, HeldOptions held) {
    if (spare_handles_.size() >= kSpareHandles) {
      curl_easy_cleanup(easy);
      return;
    }
    if (!plain) {
      curl_easy_reset(easy);
      std::unique_ptr<HandleState> state = std::move(held.state);
      held = {};
      held.state = std::move(state);
    }
    spare_handles_.push_back({easy, plain, std::move(held)});
  }

  bool is_listed(const Transfer& t) const { return t.slot < transfers_.size() && transfers_[t.slot].get() == &t; }
  // The listed transfer that `easy` runs, or null (a few transfers at a time: a look through them
  // is cheaper than asking curl).
  Transfer* listed(CURL* easy) const {
    for (const auto& transfer : transfers_) {
      if (transfer->easy == easy) return transfer.get();
    }
    return nullptr;
  }

  // Takes the transfer off the list of running ones; returns the list's reference.
  std::shared_ptr<Transfer> unlist(Transfer& t) {
    std::shared_ptr<Transfer> keep;
    if (is_listed(t)) {
      keep = std::move(transfers_[t.slot]);
      if (t.slot + 1 < transfers_.size()) {
        transfers_[t.slot] = std::move(transfers_.back());
        transfers_[t.slot]->slot = t.slot;
      }
      transfers_.pop_back();
      active_.fetch_sub(1);
    }
    return keep;
  }

  // A transfer curl reported done: it ends now for everyone (its connection went back to the
  // pool as curl finished it), and its handle leaves the multi handle after the next round's
  // perform (release_ended). Meanwhile the handle, the URL and header list it reads and what it
  // holds of its options are kept here, and the transfer may go as it would have: curl calls
  // nothing of a finished transfer's (and the handle's state no longer points at it).
  void end_later(std::shared_ptr<Transfer> transfer) {
    Transfer& t = *transfer;
    unlist(t);
    {
      std::lock_guard lock(t.mutex);
      set_paused(t, false);
    }
    std::unique_ptr<http_client::AsyncRead> upload = std::move(t.upload);
    CURL* easy = std::exchange(t.easy, nullptr);
    if (t.held_options.state) t.held_options.state->transfer = nullptr;
    ended_.push_back({easy, t.plain, std::move(t.held_options), std::exchange(t.header_list, nullptr)});
  }

  void release_ended() {
    for (Ended& ended : ended_) {
      curl_multi_remove_handle(multi_, ended.easy);
      keep_handle(ended.easy, ended.plain, std::move(ended.held));
      if (ended.header_list != nullptr) curl_slist_free_all(ended.header_list);
    }
    ended_.clear();
  }

  void remove(Transfer& t) {
    if (t.easy == nullptr) return;
    std::shared_ptr<Transfer> keep = unlist(t);
    curl_multi_remove_handle(multi_, t.easy);
    release_handle(t);
    bool ended;
    {
      std::lock_guard lock(t.mutex);
      set_paused(t, false);
      ended = t.finished;
    }
    if (!ended) finish(t, "the transfer was aborted");
    std::unique_ptr<http_client::AsyncRead> upload = std::move(t.upload);
  }

  Options options_;
  curl_slist* resolve_list_ = nullptr;
  curl_slist* agent_line_ = nullptr;  // "User-Agent: ..." for transfers without a proxy (the constructor)
  CURLSH* dns_ = nullptr;  // the name cache of every handle (configure)
  // The environment's proxy for every URL ("" for none) and its exceptions, when one holds for all.
  std::optional<std::string> fixed_proxy_;
  std::string fixed_no_proxy_;
  CURLM* multi_ = nullptr;
  std::once_flag curl_opened_;  // multi_, dns_ and the two lists above (open_curl)
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable summon_;
  std::vector<std::shared_ptr<Transfer>> starts_;
  std::vector<std::shared_ptr<Transfer>> resumes_;
  std::vector<std::function<void()>> commands_;
  std::atomic<bool> work_queued_{false};  // set with any of the three lists, cleared as a round takes them
  std::vector<std::shared_ptr<Transfer>> running_starts_;  // the driver's
  std::vector<std::shared_ptr<Transfer>> running_resumes_;  // the driver's
  std::vector<std::function<void()>> running_commands_;   // the driver's
  bool stopping_ = false;
  Driver driver_ = Driver::None;
  bool thread_wanted_ = false;      // the transfer thread is to take over once nobody drives
  bool waiter_came_ = false;  // a poll stored its waker while someone drove
  std::vector<std::shared_ptr<Transfer>> transfers_;  // added to curl; each knows its slot
  std::atomic<std::size_t> active_{0};
  std::atomic<std::size_t> thread_turns_{0};
  std::size_t thread_turns_ended_ = 0;  // under mutex_
  std::atomic<std::size_t> handles_made_{0};
  std::atomic<std::size_t> paused_{0};
  std::mutex spare_mutex_;
  std::vector<Inbox> spare_inboxes_;
  std::vector<zazi::Waker> round_wakers_;
  std::vector<SpareHandle> spare_handles_;  // the driver's
  // Ended transfers whose handles are still in the multi handle (end_later; the driver's).
  struct Ended {
    CURL* easy;
    bool plain;
    HeldOptions held;
    curl_slist* header_list;
  };
  std::vector<Ended> ended_;
  // URLs parsed for curl, the latest used first (the driver's). A handle given one holds it too
  // until it is reset or cleaned up, which the destructor does to every handle first.
  std::vector<std::pair<std::string, ParsedUrl>> parsed_urls_;

};

Transfer::~Transfer() {
  if (std::shared_ptr<Engine> engine = engine_ref.lock()) engine->recycle_inbox(std::move(inbox));
}

namespace {

// Wakes a paused upload once its reader has data.
class UploadWaker final : public zazi::WakeTarget {
 public:
  UploadWaker(std::weak_ptr<Engine> engine, std::weak_ptr<Transfer> transfer)
      : engine_(std::move(engine)), transfer_(std::move(transfer)) {}
  void wake() override {
    auto engine = engine_.lock();
    auto transfer = transfer_.lock();
    if (engine && transfer) engine->resume_upload(std::move(transfer));
  }
  void retain() override { refs_.fetch_add(1); }
  void release() override {
    if (refs_.fetch_sub(1) == 1) delete this;
  }

 private:
  std::weak_ptr<Engine> engine_;
  std::weak_ptr<Transfer> transfer_;
  std::atomic<int> refs_{1};
};

}  // namespace

std::size_t Engine::on_read(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  if (!t.upload) return 0;
  std::size_t room = std::min(size * count, kUploadChunk);
  zazi::Waker waker = zazi::Waker::adopt(new UploadWaker(t.engine_ref, t.self_ref));
  ReadPoll poll = t.upload->poll_read(waker, std::span<char>(buffer, room));
  if (!poll.has_value()) {
    t.upload_paused = true;
    return CURL_READFUNC_PAUSE;
  }
  if (!poll->has_value()) {
    std::lock_guard lock(t.mutex);
    if (!t.failure) t.failure = xstd::str("reading the request body failed: ", poll->error().message());
    return CURL_READFUNC_ABORT;
  }
  return **poll;
}

namespace {

// The reason first, then where: a text shown cut (a toast) still says what went wrong.
std::string request_error(const Transfer& t, const std::string& description) {
  return xstd::str("Request error, ", description, " (", http_client::redact_url(t.url), ")");
}

// The response body: reads the bytes the transfer buffers. A copying read takes them from the inbox
// (or has them land in its buffer); a borrowing read swaps the whole inbox out for a spare buffer
// and lends it, so the transfer fills one buffer while the reader goes through the other and a byte
// is copied once, from curl's buffer into the inbox.
class BodyReader final : public http_client::AsyncRead {
 public:
  BodyReader(std::shared_ptr<Engine> engine, std::shared_ptr<Transfer> transfer)
      : engine_(std::move(engine)), transfer_(std::move(transfer)) {}
  ~BodyReader() override {
    bool running;
    {
      std::lock_guard lock(transfer_->mutex);
      running = !transfer_->finished;
    }
    if (running) engine_->cancel(transfer_);
    engine_->recycle_inbox(std::move(lent_));
  }

  ReadPoll poll_read(const zazi::Waker& waker, std::span<char> buffer) override {
    Transfer& t = *transfer_;
    if (lent_read_ < lent_.size()) {
      // What a borrowing read left unconsumed comes first.
      std::size_t n = std::min(buffer.size(), lent_.size() - lent_read_);
      std::memcpy(buffer.data(), lent_.data() + lent_read_, n);
      lent_read_ += n;
      return n;
    }
    // Whoever drives the transfer meanwhile writes into `buffer`; it is handed back before this
    // poll returns.
    zazi::Waker own;
    if (ReadPoll now = take(buffer, nullptr, &own)) return now;
    engine_->drive_here(t, [&t] {
      std::lock_guard lock(t.mutex);
      return t.landed > 0 || t.inbox.size() > t.inbox_read || t.failure || t.finished;
    });
    std::size_t landed;
    {
      std::lock_guard lock(t.mutex);
      landed = std::exchange(t.landed, 0);
      t.landing = {};
      t.reader_waits = false;
    }
    if (landed > 0) return landed;
    if (ReadPoll now = take(buffer, &waker)) return now;
    engine_->ensure_driver();
    return std::nullopt;
  }

  bool lends() const noexcept override { return true; }

  http_client::BorrowPoll poll_borrow(const zazi::Waker& waker) override {
    if (lent_read_ < lent_.size()) return lent_view();
    Transfer& t = *transfer_;
    zazi::Waker own;
    if (http_client::BorrowPoll now = swap_in(nullptr, &own)) return now;
    engine_->drive_here(t, [&t] {
      std::lock_guard lock(t.mutex);
      return t.inbox.size() > t.inbox_read || t.failure || t.finished;
    });
    if (http_client::BorrowPoll now = swap_in(&waker)) return now;
    engine_->ensure_driver();
    return std::nullopt;
  }

  void consume(std::size_t n) override { lent_read_ += std::min(n, lent_.size() - lent_read_); }

 private:
  http_client::BorrowPoll lent_view() const {
    return tl::expected<std::span<const char>, Error>(std::span<const char>(lent_.data() + lent_read_, lent_.size() - lent_read_));
  }

  // Takes the inbox over when it holds bytes (the transfer goes on into the spent lent buffer), or
  // answers the end or the failure, or stores `waker` (when given) and answers nullopt. Without a
  // waker the reader is about to wait on the transfer: it is marked so until the next look, and the
  // transfer's waker is moved to `own` (see drive_here).
  http_client::BorrowPoll swap_in(const zazi::Waker* waker, zazi::Waker* own = nullptr) {
    Transfer& t = *transfer_;
    if (lent_.capacity() == 0 && !asked_spare_) {
      // The first swap gives the transfer a buffer that is already mapped, when one is spare.
      asked_spare_ = true;
      lent_ = engine_->reuse_inbox();
    }
    bool resume = false;
    bool pending = false;
    {
      std::lock_guard lock(t.mutex);
      t.reader_waits = false;
      if (t.inbox.size() > t.inbox_read) {
        lent_.clear();
        std::swap(lent_, t.inbox);
        lent_read_ = std::exchange(t.inbox_read, 0);
        resume = ask_resume(t);
      } else if (t.failure) {
        return tl::expected<std::span<const char>, Error>(tl::unexpect, Error(xstd::str("error reading a body from connection: ", *t.failure)));
      } else if (t.finished) {
        return tl::expected<std::span<const char>, Error>(std::span<const char>());
      } else {
        if (t.inbox.size() == t.inbox_read && lent_read_ >= lent_.size() && lent_.capacity() >= t.inbox.capacity()) {
          // Both buffers spent: the transfer goes on in the one just read, still in cache.
          std::swap(lent_, t.inbox);
          t.inbox.clear();
          t.inbox_read = 0;
          lent_.clear();
          lent_read_ = 0;
        }
        t.reader_waits = waker == nullptr;
        if (waker == nullptr) {
          *own = std::move(t.body_waker);
        } else if (!t.body_waker.will_wake(*waker)) {
          t.body_waker = *waker;
        }
        // Paused as a waiting reader's buffer filled, nothing left over: this read wants more.
        resume = ask_resume(t);
        pending = true;
      }
    }
    if (resume) resume_transfer();
    if (pending) return std::nullopt;
    return lent_view();
  }

  // Under the transfer's lock: whether this reader is to queue the resume of its paused transfer
  // (one that is queued already runs before curl can read on).
  static bool ask_resume(Transfer& t) {
    if (!t.paused || t.resume_queued) return false;
    t.resume_queued = true;
    return true;
  }

  void resume_transfer() {
    engine_->resume_body(transfer_, http_client::thread_io_wait().count() > 0 &&
                                        transfer_->stalls.load() < kStallsOfASlowTransfer);
  }

  // What the transfer has for this read, or nullopt: with `waker`, which is stored; without, the
  // reader is about to wait on the transfer: `buffer` becomes its landing and the transfer's waker
  // is moved to `own` (see drive_here).
  ReadPoll take(std::span<char> buffer, const zazi::Waker* waker, zazi::Waker* own = nullptr) {
    Transfer& t = *transfer_;
    bool resume = false;
    bool pending = false;
    std::size_t n = 0;
    {
      std::lock_guard lock(t.mutex);
      std::size_t waiting = t.inbox.size() - t.inbox_read;
      if (waiting > 0) {
        n = std::min(buffer.size(), waiting);
        std::memcpy(buffer.data(), t.inbox.data() + t.inbox_read, n);
        t.inbox_read += n;
        resume = waiting - n < kResumeBelow && ask_resume(t);
      } else if (t.failure) {
        return tl::expected<std::size_t, Error>(tl::unexpect, Error(xstd::str("error reading a body from connection: ", *t.failure)));
      } else if (t.finished) {
        return std::size_t{0};
      } else if (buffer.empty()) {
        return std::size_t{0};
      } else {
        if (waker != nullptr) {
          if (!t.body_waker.will_wake(*waker)) t.body_waker = *waker;
        } else {
          t.landing = buffer;
          t.landed = 0;
          t.reader_waits = true;
          *own = std::move(t.body_waker);
        }
        // Paused as a waiting reader's buffer filled, nothing left over: this read wants more.
        resume = ask_resume(t);
        pending = true;
      }
    }
    if (resume) resume_transfer();
    if (pending) return std::nullopt;
    return n;
  }

  std::shared_ptr<Engine> engine_;
  std::shared_ptr<Transfer> transfer_;
  // The inbox a borrowing read took over: [lent_read_, size) not yet consumed. Only this reader
  // touches it; the transfer never sees it again until a later swap hands it back emptied.
  Inbox lent_;
  std::size_t lent_read_ = 0;
  bool asked_spare_ = false;
};

// Cancels a started transfer unless the response took it over (the send's own references).
struct StartGuard {
  const std::shared_ptr<Engine>& engine;
  const std::shared_ptr<Transfer>& transfer;
  bool armed = true;
  ~StartGuard() {
    if (!armed) return;
    engine->cancel(transfer);
  }
};

ResponseFuture send_transfer(std::shared_ptr<Engine> engine, std::shared_ptr<Transfer> transfer) {
  transfer->engine_ref = engine;
  if (transfer->upload) transfer->self_ref = transfer;  // for its waker (on_read)
  transfer->inbox = engine->reuse_inbox();
  StartGuard guard{engine, transfer};
  engine->start(transfer);
  Transfer* t = transfer.get();
  Engine* e = engine.get();
  auto head = zazi::poll_fn([t, e](const zazi::Waker& waker) -> bool {
    auto settled = [t] { return t->head_ready || t->failure || t->finished; };
    zazi::Waker own;  // see drive_here
    {
      std::lock_guard lock(t->mutex);
      if (settled()) return true;
      // The body's start comes in the round that brings the head, and this thread reads it next:
      // it is handed over small too, not read on into an inbox of megabytes that is cold by then.
      t->reader_waits = true;
      own = std::move(t->head_waker);
    }
    e->drive_here(*t, [t, settled] {
      std::lock_guard lock(t->mutex);
      return settled();
    });
    {
      std::lock_guard lock(t->mutex);
      t->reader_waits = false;
      if (settled()) return true;
      if (!t->head_waker.will_wake(waker)) t->head_waker = waker;
    }
    e->ensure_driver();
    return false;
  });
  co_await head;
  std::unique_lock lock(t->mutex);
  if (!t->head_ready) {
    std::string description = t->failure.value_or("the transfer ended without a response");
    lock.unlock();
    co_return tl::unexpected(Error(request_error(*t, description)));
  }
  Response response;
  response.status = t->status;
  response.version = t->version;
  response.headers = std::move(t->response_headers);
  lock.unlock();
  guard.armed = false;
  response.body = AsyncBody::from_reader(std::make_unique<BodyReader>(engine, transfer));
  co_return response;
}

}  // namespace

std::shared_ptr<NetworkHttpClient> NetworkHttpClient::create(Options options) {
  auto engine = std::make_shared<Engine>(std::move(options));
  engine->start_thread();
  return std::shared_ptr<NetworkHttpClient>(new NetworkHttpClient(std::move(engine)));
}

NetworkHttpClient::~NetworkHttpClient() = default;

std::size_t NetworkHttpClient::active_transfers() const { return engine_->active(); }
std::size_t NetworkHttpClient::transfer_thread_turns() const { return engine_->thread_turns(); }
bool NetworkHttpClient::transfer_thread_at_rest() const { return engine_->thread_at_rest(); }
bool NetworkHttpClient::driven_by_polling_thread() const { return engine_->driven_by_caller(); }
std::size_t NetworkHttpClient::paused_transfers() const { return engine_->paused(); }
std::size_t NetworkHttpClient::spare_inbox_bytes() const { return engine_->spare_inbox_bytes(); }
std::size_t NetworkHttpClient::handles_made() const { return engine_->handles_made(); }

ResponseFuture NetworkHttpClient::send(Request request) const {
  // The usual requests skip the checks' calls: no headers, a method known to be a token.
  if (!request.headers.empty()) {
    if (auto checked = http_client::check_headers(request.headers); !checked) {
      return http_client::failed_response(std::move(checked.error()));
    }
  }
  if (!request.method.empty() && request.method != "GET" && request.method != "POST") {
    if (auto checked = http_client::check_method(request.method); !checked) {
      return http_client::failed_response(std::move(checked.error()));
    }
  }
  auto transfer = std::make_shared<Transfer>();
  transfer->url = std::move(request.uri);
  transfer->method = request.method.empty() ? "GET" : request.method;
  transfer->headers = std::move(request.headers);
  transfer->streamed = request.extensions.streamed_response;
  transfer->allow_peer_address = std::move(request.extensions.allow_peer_address);
  if (const auto& rule = request.extensions.redirect_rule) {
    switch (rule->tag) {
      case RedirectRule::Tag::Never:
        transfer->follow = false;
        transfer->max_redirects = 0;
        break;
      case RedirectRule::Tag::Count:
        transfer->follow = true;
        transfer->max_redirects = rule->count;
        break;
      case RedirectRule::Tag::Always:
        transfer->follow = true;
        transfer->max_redirects = kAlwaysRedirects;
        break;
    }
  } else {
    transfer->follow = true;
    transfer->max_redirects = kDefaultRedirects;
  }
  switch (request.body.kind()) {
    case AsyncBody::Kind::Empty:
      break;
    case AsyncBody::Kind::Bytes:
      transfer->bytes = request.body.bytes();  // the whole buffer, whatever was read of it
      break;
    case AsyncBody::Kind::Reader:
      transfer->upload = request.body.take_reader();
      break;
  }
  return send_transfer(engine_, std::move(transfer));
}

std::shared_ptr<NetworkHttpClient> network_http_client_new() { return NetworkHttpClient::create(); }

}  // namespace network_http_client
