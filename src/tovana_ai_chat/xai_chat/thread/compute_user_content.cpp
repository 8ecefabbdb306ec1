/*
 * Builds the content of a user message: its text, then a link part for each page that could be
 * fetched, then a file part for each copied attachment. user_content_job drives the work: typed
 * links and, if asked for, search results become targets, compute_user_content fetches them side
 * by side, and the finished content is written to the message's row. A page that fails is left
 * out, while a failed copy or store write ends the job with an error. fetch_page follows redirects
 * itself, so that a new host can be checked before it is requested.
 */
#include "tovana_ai_chat/xai_chat/thread/compute_user_content.h"

#include <gumbo.h>

#include <chrono>
#include <memory>

#include "ai/xmessage_content/normalize_web_search_url.h"
#include "tovana_ai_chat/xai_chat/thread/content_writes.h"
#include "tovana_ai_chat/xmodels/content/content_md.h"
#include "xfile/file_kind.h"
#include "xfile/write_file.h"
#include "xlinkify/linkify.h"
#include "xlog/log.h"
#include "xruntime/io_runtime.h"
#include "xstd/utf8.h"

namespace tovana_ai_chat {

namespace {

constexpr const char* kTarget = "tovana_ai_chat::xai_chat::thread::compute_user_content";
constexpr const char* kSearchTarget = "ai::xmessage_content::compute_content_web_search_urls";

using Clock = std::chrono::steady_clock;

// Polls `future` until it completes or the time is up (then the future is dropped).
template <class T>
class TimeLimited {
 public:
  TimeLimited(zazi::Future<T> future, std::chrono::nanoseconds limit)
      : future_(std::move(future)), timer_(xruntime::sleep(limit)) {}
  // The future is polled before the timer, so a result that becomes ready together with the
  // timeout still counts. After a timeout out_ stays empty and take() gives nullopt.
  bool poll(const zazi::Waker& waker) {
    if (future_.poll(waker)) {
      out_.emplace(future_.take());
      return true;
    }
    if (timer_.poll(waker)) return true;
    return false;
  }
  std::optional<T> take() { return std::move(out_); }
  zazi::LeafAwaiter<TimeLimited&> operator co_await() & { return zazi::LeafAwaiter<TimeLimited&>(*this); }

 private:
  zazi::Future<T> future_;
  zazi::Future<void> timer_;
  std::optional<T> out_;
};

// host is the authority without user info and port. path is all that follows the authority, a
// query or fragment included.
struct Url {
  std::string scheme, authority, host, path;
};

std::optional<Url> parse_url(std::string_view url) {
  std::size_t colon = url.find("://");
  if (colon == std::string_view::npos) return std::nullopt;
  Url u;
  u.scheme = std::string(url.substr(0, colon));
  for (char& c : u.scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (u.scheme != "http" && u.scheme != "https") return std::nullopt;
  std::string_view rest = url.substr(colon + 3);
  std::size_t end = rest.find_first_of("/?#");
  u.authority = std::string(rest.substr(0, end));
  u.path = end == std::string_view::npos ? "/" : std::string(rest.substr(end));
  std::string_view host = u.authority;
  // User info goes first, up to the last '@', because it may hold a colon that would be taken for
  // the start of the port.
  if (auto at = host.rfind('@'); at != std::string_view::npos) host = host.substr(at + 1);
  if (!host.empty() && host.front() == '[') {
    // A bracketed host keeps its brackets, and the colons inside do not start a port. Without a
    // closing bracket, npos + 1 wraps to 0, the host comes out empty and the address is refused
    // below.
    host = host.substr(0, host.find(']') + 1);
  } else if (auto p = host.find(':'); p != std::string_view::npos) {
    host = host.substr(0, p);
  }
  u.host = std::string(host);
  if (u.host.empty()) return std::nullopt;
  return u;
}

// Handles a full address, one that lacks only the scheme, one that starts at the root, and one
// relative to the folder of the current page: with a base path of "/a/b", "c" leads to "/a/c" on
// the same authority.
std::string resolve_location(const Url& base, std::string_view location) {
  if (location.rfind("http://", 0) == 0 || location.rfind("https://", 0) == 0) return std::string(location);
  if (location.rfind("//", 0) == 0) return base.scheme + ":" + std::string(location);
  if (!location.empty() && location.front() == '/') return base.scheme + "://" + base.authority + std::string(location);
  std::string dir = base.path.substr(0, base.path.rfind('/') + 1);
  return base.scheme + "://" + base.authority + dir + std::string(location);
}

// A reply without a content type passes as text here; fetch_page still tests the body itself
// afterwards.
bool text_reply(const http_client::Headers& headers) {
  auto type = http_client::header_value(headers, "content-type");
  if (!type) return true;
  std::string t(*type);
  for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return t.rfind("text/", 0) == 0 || t.find("html") != std::string::npos || t.find("xml") != std::string::npos ||
         t.find("json") != std::string::npos;
}

// Reads until the end, the cap or a failure. A failure before the first byte gives nullopt, while
// an empty body that ends normally gives an empty string.
zazi::Future<std::optional<std::string>> read_capped(http_client::AsyncBody body, std::size_t cap) {
  std::string out;
  std::vector<char> buffer(16384);
  for (;;) {
    std::span<char> span(buffer.data(), buffer.size());
    auto read = http_client::read_some(body, span);
    auto n = co_await read;
    if (!n) {
      if (out.empty()) co_return std::nullopt;
      break;  // what arrived before the failure
    }
    if (*n == 0) break;
    // The subtraction cannot wrap, because the loop ends as soon as out reaches the cap. With a
    // cap of 20000 and a first read of 16384 bytes, the second read adds at most 3616.
    std::size_t take = std::min(*n, cap - out.size());
    out.append(buffer.data(), take);
    if (out.size() >= cap) break;
  }
  // The cap or a broken read can fall inside a multi-byte character, so an incomplete tail is cut
  // off.
  out.resize(xstd::utf8_whole_length(out));
  co_return out;
}

zazi::Future<bool> host_allowed(std::string host, ChatEngine engine) {
  // The check blocks, so it runs on a blocking thread while this task waits. The job holds its own
  // copies of the check and the host.
  auto job = xruntime::blocking([check = engine.web.is_public_host, host] { return check(host); });
  bool ok = co_await job;
  co_return ok;
}

// Visits a node before its children, which gives the hrefs in document order. An element qualifies
// by its class and href alone; its tag is not looked at.
void collect_anchors(const GumboNode* node, std::vector<std::string>& out) {
  if (node->type != GUMBO_NODE_ELEMENT) return;
  const GumboElement& el = node->v.element;
  if (const GumboAttribute* cls = gumbo_get_attribute(&el.attributes, "class")) {
    std::string_view classes(cls->value);
    std::size_t i = 0;
    while (i < classes.size()) {
      // Compares whole class tokens, so "result__ab" does not match. The first match ends the
      // scan, and a class named twice still adds the href once.
      std::size_t j = classes.find_first_of(" \t\n\r\f", i);
      if (j == std::string_view::npos) j = classes.size();
      if (classes.substr(i, j - i) == "result__a") {
        if (const GumboAttribute* href = gumbo_get_attribute(&el.attributes, "href")) out.emplace_back(href->value);
        break;
      }
      i = j + 1;
    }
  }
  for (unsigned k = 0; k < el.children.length; ++k) collect_anchors(static_cast<const GumboNode*>(el.children.data[k]), out);
}

// Polls every fetch until all are done.
struct JoinAll {
  // The three vectors run in parallel by index; results and done must have the size of futures
  // before the first poll.
  std::vector<zazi::Future<std::optional<std::string>>> futures;
  std::vector<std::optional<std::string>> results;
  std::vector<bool> done;
  bool poll(const zazi::Waker& waker) {
    bool all = true;
    for (std::size_t i = 0; i < futures.size(); ++i) {
      // A finished future has had its result taken and must not be polled again.
      if (done[i]) continue;
      if (futures[i].poll(waker)) {
        results[i] = futures[i].take();
        done[i] = true;
      } else {
        all = false;
      }
    }
    return all;
  }
  // There is nothing to hand over: the caller reads results from the object after the await.
  void take() {}
  zazi::LeafAwaiter<JoinAll&> operator co_await() & { return zazi::LeafAwaiter<JoinAll&>(*this); }
};

}  // namespace

std::vector<std::string> typed_link_urls(std::string_view text, std::size_t max) {
  xlinkify::Options options;
  options.emails = false;
  // The finder may thus also report bare names such as example.com. parse_url refuses them for
  // want of "://", so they are logged and skipped.
  options.url_must_have_scheme = false;
  std::vector<std::string> out;
  for (const auto& link : xlinkify::find_links(text, options)) {
    std::string url(link.in(text));
    if (!parse_url(url)) {
      XLOG_DEBUG(kTarget, "url=" + url + " is not fetched: only http and https addresses are");
      continue;
    }
    // Tested after the scheme, so that skipped links do not use up the limit.
    if (out.size() >= max) break;
    out.push_back(std::move(url));
  }
  return out;
}

std::string percent_encode(std::string_view text) { return percent_encode_bytes(text); }

std::vector<std::string> result_anchor_hrefs(std::string_view html) {
  std::vector<std::string> out;
  GumboOutput* doc = gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size());
  if (!doc) return out;
  // The hrefs are copied into strings, since the attribute values belong to the tree destroyed on
  // the next line.
  collect_anchors(doc->root, out);
  gumbo_destroy_output(&kGumboDefaultOptions, doc);
  return out;
}

// An empty string differs from nullopt: it stands for a 2xx reply whose body is not text, and
// compute_user_content still adds a link part for it.
zazi::Future<std::optional<std::string>> fetch_page(std::string url, bool check_first_host, ChatEngine engine) {
  // One deadline covers the whole chain: time used by host checks and earlier hops is taken from
  // what the later requests and the body get.
  auto deadline = Clock::now() + engine.web.page_time_limit;
  bool check = check_first_host;
  // With max_redirects at 3 the loop makes up to 4 requests, the first and three redirects. If the
  // last reply redirects again, the result is nullopt.
  for (std::size_t hop = 0; hop <= engine.web.max_redirects; ++hop) {
    auto parsed = parse_url(url);
    if (!parsed) {
      XLOG_DEBUG(kTarget, "url=" + http_client::redact_url(url) + " cannot be requested");
      co_return std::nullopt;
    }
    if (check) {
      auto allowed = host_allowed(parsed->host, engine);
      bool ok = co_await allowed;
      if (!ok) {
        XLOG_WARN(kTarget, "url=" + http_client::redact_url(url) + " is not fetched: its host is not public");
        co_return std::nullopt;
      }
    }
    auto remaining = deadline - Clock::now();
    if (remaining <= Clock::duration::zero()) co_return std::nullopt;
    auto get = http_client::Request::build("GET", url);
    if (!get) co_return std::nullopt;
    // The client must not follow redirects on its own, or the next host would skip the check at
    // the top of the loop.
    get->extensions.redirect_rule = http_client::RedirectRule::never();
    // Adds a test of the peer address to the check of the host name; a typed link has neither
    // until it redirects.
    if (check) get->extensions.allow_peer_address = engine.web.is_public_peer;
    TimeLimited<http_client::ResponseResult> request(engine.http_client->send(std::move(*get)), remaining);
    std::optional<http_client::ResponseResult> response = co_await request;
    // An empty optional means the time ran out; a filled one may still hold a failed request,
    // handled next.
    if (!response) {
      XLOG_ERROR(kTarget, "url=" + http_client::redact_url(url) + " took too long");
      co_return std::nullopt;
    }
    if (!*response) {
      zazi::log_task_error(std::source_location::current(), response->error().debug_text());
      co_return std::nullopt;
    }
    http_client::Response& r = **response;
    if (r.status >= 300 && r.status < 400) {
      auto location = http_client::header_value(r.headers, "location");
      if (!location) co_return std::nullopt;
      // Resolved against the address of this hop, not the first one, since a relative location
      // belongs to the page that sent it.
      url = resolve_location(*parsed, *location);
      check = true;  // every redirect goes only to public addresses
      continue;
    }
    if (r.status < 200 || r.status > 299 || !text_reply(r.headers)) co_return std::nullopt;
    remaining = deadline - Clock::now();
    TimeLimited<std::optional<std::string>> body(read_capped(std::move(r.body), engine.web.max_body_bytes), remaining);
    std::optional<std::optional<std::string>> text = co_await body;
    // The outer optional is empty when the time ran out, the inner one when reading failed before
    // any byte arrived.
    if (!text || !*text) co_return std::nullopt;
    if (!xfile::is_text_file(**text)) co_return std::string();
    co_return std::move(**text);
  }
  co_return std::nullopt;
}

zazi::Future<std::vector<std::string>> compute_content_web_search_urls(std::string text, ChatEngine engine) {
  std::string link = engine.web.search_base + "/html?q=" + percent_encode(text);
  XLOG_DEBUG(kSearchTarget, "web search, link=" + http_client::redact_url(link));
  // The first host is not checked, because it comes from the engine's settings and not from the
  // message. Redirects from it are checked like others.
  auto page = fetch_page(link, false, engine);
  std::optional<std::string> html = co_await page;
  std::vector<std::string> out;
  // A failed search gives an empty list, so the message goes on without results.
  if (!html) co_return out;
  for (const std::string& href : result_anchor_hrefs(*html)) {
    if (out.size() >= engine.web.max_search_results) break;
    std::string url = ai::normalize_web_search_url(href);
    // Results that still name the search engine's own domain after normalizing are passed over.
    if (url.find(engine.web.engine_domain) != std::string::npos) continue;
    auto parsed = parse_url(url);
    if (!parsed) continue;
    // Checked before the result is counted, so a refused host does not use up one of the places.
    // fetch_page checks it again when the page is requested.
    auto allowed = host_allowed(parsed->host, engine);
    bool ok = co_await allowed;
    if (!ok) continue;
    XLOG_DEBUG(kSearchTarget, "web search, url=" + http_client::redact_url(url));
    out.push_back(std::move(url));
  }
  co_return out;
}

zazi::Future<EngineResult<ai::Content>> compute_user_content(std::string text, std::vector<std::filesystem::path> attachments,
                                                           std::vector<FetchTarget> targets, ChatEngine engine) {
  XLOG_DEBUG(kTarget, "compute_user_content");
  // With nothing to add the content is plain text, not a list with a single part.
  if (targets.empty() && attachments.empty()) co_return ai::Content::text(xstd::SharedString(std::move(text)));
  std::vector<ai::Part> parts;
  parts.push_back(ai::Part::text(xstd::SharedString(text)));
  // The pages are fetched side by side; their parts keep the order of the addresses.
  JoinAll join;
  for (const auto& t : targets) {
    XLOG_DEBUG(kTarget, "url=" + http_client::redact_url(t.url));
    join.futures.push_back(fetch_page(t.url, t.check_first_host, engine));
  }
  join.results.resize(join.futures.size());
  join.done.assign(join.futures.size(), false);
  // Resumes when the slowest page is done or has reached its own time limit.
  co_await join;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    // Index i ties a result to its target, so a page without a result leaves a gap that is skipped
    // without shifting the others.
    if (!join.results[i]) continue;
    parts.push_back(ai::Part::link(ai::Link{xstd::SharedString(targets[i].url), xstd::SharedString(std::move(*join.results[i]))}));
  }
  for (const auto& source : attachments) {
    std::filesystem::path target = xfile::new_file_stem(engine.files_dir);
    auto copy = xfile::copy_file(source, target);
    xfile::WriteResult written = co_await copy;
    if (!written) co_return tl::unexpected(written.error());
    std::optional<xstd::SharedString> name;
    // The copy gets a new name on disk, so the original one is kept for the part. A path that ends
    // in a separator has none.
    if (source.has_filename()) name = xstd::SharedString(source.filename().string());
    // The cast carries the number over unchanged, so the file types of xfile and ai must keep
    // matching values.
    parts.push_back(ai::Part::file(ai::File{xstd::SharedString(written->path.string()), std::move(name),
                                            static_cast<ai::FileType>(written->file_type)}));
  }
  co_return ai::Content::parts(std::move(parts));
}

zazi::Future<EngineResult<std::pair<MessageIds, ai::Content>>> user_content_job(
    EngineResult<MessageIds> ids, std::string text, std::vector<std::filesystem::path> attachments, bool web_search,
    ChatEngine engine, xdb::MainDb store) {
  // The ids come from an earlier step; if that failed, its error is passed on before anything is
  // fetched or copied.
  if (!ids) co_return tl::unexpected(ids.error());
  std::vector<FetchTarget> targets;
  // Typed links go in first, so their parts come before those of the search results.
  for (auto& url : typed_link_urls(text, engine.web.max_typed_links)) targets.push_back(FetchTarget{std::move(url), false});
  if (web_search) {
    auto search = compute_content_web_search_urls(text, engine);
    std::vector<std::string> found = co_await search;
    for (auto& url : found) targets.push_back(FetchTarget{std::move(url), true});
  }
  auto compute = compute_user_content(text, std::move(attachments), std::move(targets), engine);
  EngineResult<ai::Content> content = co_await compute;
  if (!content) co_return tl::unexpected(content.error());
  XLOG_DEBUG("tovana_ai_chat::xai_chat::thread::update_user_message", "update_user_message");
  std::int64_t id = ids->user_message_id;
  // The job writes a copy, because the content itself is returned with the ids once the write has
  // succeeded.
  auto job = store.run([id, copy = *content](::xdb::Pool& pool) { return write_message_content(pool, id, copy); });
  EngineResult<void> stored = co_await job;
  if (!stored) co_return tl::unexpected(stored.error());
  co_return std::pair<MessageIds, ai::Content>(*ids, std::move(*content));
}

}  // namespace tovana_ai_chat
