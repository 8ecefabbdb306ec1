/*
 * Replays recorded HTTP replies over a loopback server and keeps the requests it receives.
 * Transcript text is parsed into a Reply cut into pieces, a route stores that Reply, and the
 * handler copies it out under the server's mutex before writing the pieces with pauses. Streams
 * sharing a StreamGroup take turns through one slot counter, which handler threads wait on and
 * advance under the group's own mutex. At the end the groups are abandoned before the server is
 * stopped, since a waiting stream would otherwise keep its thread busy.
 */
#include "vendor_server.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "xjson/json.h"

#ifndef TOVANA_SOURCE_DIR
// Without a build definition, fixtures are looked up relative to the working directory.
#define TOVANA_SOURCE_DIR "."
#endif

namespace vendor_server {

std::string Reply::body() const {
  std::string out;
  for (const std::string& p : pieces) out += p;
  return out;
}

namespace {

// std::tolower is undefined for negative values, hence the casts to unsigned char before bytes
// above 127 reach it.
bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::string RecordedRequest::header(std::string_view name) const {
  for (const auto& [k, v] : headers) {
    if (same_name(k, name)) return v;
  }
  return {};
}

bool RecordedRequest::has_header(std::string_view name) const {
  return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return same_name(h.first, name); });
}

Reply parse_transcript(std::string_view text) {
  Reply reply;
  std::size_t split = 0;
  bool crlf = false;
  std::size_t pos = 0;
  for (;;) {
    // The "====" line needs its own newline even when the body is empty: text ending in a bare
    // "====" throws here.
    std::size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) throw std::runtime_error("transcript without \"====\"");
    std::string_view line = text.substr(pos, nl - pos);
    pos = nl + 1;
    if (line == "====") break;
    if (line.empty() || line.front() == '#') continue;
    std::size_t sp = line.find(' ');
    std::string_view key = line.substr(0, sp);
    // Adding 1 to npos would wrap to 0 and make the whole line its own value, so a key without a
    // space gets an empty value. For "status" alone, std::stoi then throws.
    std::string_view value = sp == std::string_view::npos ? std::string_view() : line.substr(sp + 1);
    if (key == "status") {
      reply.status = std::stoi(std::string(value));
    } else if (key == "content-type") {
      reply.content_type = std::string(value);
    } else if (key == "line-end" && value == "crlf") {
      crlf = true;
    } else if (key == "split") {
      split = std::stoul(std::string(value));
    } else if (key == "whole") {
      reply.chunked = false;
    } else if (key == "pause") {
      reply.pause = std::chrono::milliseconds(std::stoi(std::string(value)));
    } else {
      // "line-end" with a value other than "crlf" ends up here too, because the value is part of
      // that condition.
      throw std::runtime_error("unknown transcript setting: " + std::string(line));
    }
  }
  std::string body(text.substr(pos));
  // Line ends are converted before the body is cut, so split counts the added "\r" and may
  // separate it from its "\n": "ab\n" with split 3 gives "ab\r" and "\n".
  if (crlf) {
    std::string converted;
    for (char c : body) {
      if (c == '\n') converted += '\r';
      converted += c;
    }
    body = std::move(converted);
  }
  std::vector<std::string> marked;
  constexpr std::string_view kMarker = "<<piece>>";
  std::size_t at = 0;
  for (;;) {
    std::size_t m = body.find(kMarker, at);
    marked.push_back(body.substr(at, m == std::string::npos ? std::string::npos : m - at));
    if (m == std::string::npos) break;
    at = m + kMarker.size();
  }
  for (std::string& piece : marked) {
    // Neither branch keeps an empty piece, so a marker at the start or end of the body, or two in
    // a row, adds no write. Splitting starts afresh after each marker.
    if (split == 0) {
      if (!piece.empty()) reply.pieces.push_back(std::move(piece));
      continue;
    }
    for (std::size_t i = 0; i < piece.size(); i += split) reply.pieces.push_back(piece.substr(i, split));
  }
  // Joining happens last, so "whole" overrides split and markers and leaves exactly one piece,
  // which may be empty.
  if (!reply.chunked) {
    std::string whole = reply.body();
    reply.pieces = {whole};
  }
  return reply;
}

std::string fixture_path(std::string_view name) {
  return std::string(TOVANA_SOURCE_DIR) + "/tests/fixtures/vendors/" + std::string(name);
}

Reply load_transcript(std::string_view name) {
  // Binary mode keeps the line ends as they are in the file on platforms whose text mode would
  // translate them.
  std::ifstream in(fixture_path(name), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read transcript " + fixture_path(name));
  std::stringstream ss;
  ss << in.rdbuf();
  return parse_transcript(ss.str());
}

StreamGroup::StreamGroup(std::size_t size, bool paced) : size_(size), paced_(paced), ended_(size, false) {}

std::size_t StreamGroup::joined() const {
  std::lock_guard lock(mutex_);
  return joined_;
}

std::size_t StreamGroup::rounds_written() const {
  std::lock_guard lock(mutex_);
  // Slots count turns across all rounds, so with three streams slots 3 to 5 all mean that one
  // round is complete.
  return size_ == 0 ? 0 : slot_ / size_;
}

void StreamGroup::release_round() {
  std::lock_guard lock(mutex_);
  // SIZE_MAX stands for no limit; one more increment would wrap it to 0 and stop the streams
  // again. Releases add up, so they may come before any stream has joined.
  if (allowed_rounds_ != SIZE_MAX) ++allowed_rounds_;
  changed_.notify_all();
}

void StreamGroup::release_all() {
  std::lock_guard lock(mutex_);
  allowed_rounds_ = SIZE_MAX;
  changed_.notify_all();
}

void StreamGroup::abandon() {
  std::lock_guard lock(mutex_);
  abandoned_ = true;
  changed_.notify_all();
}

// Places are handed out in arrival order, and a stream beyond the group's size is turned away
// without waiting. The notification wakes earlier arrivals, whose condition may have just become
// true.
std::optional<std::size_t> StreamGroup::join(std::chrono::milliseconds patience) {
  std::unique_lock lock(mutex_);
  if (joined_ >= size_) return std::nullopt;
  const std::size_t index = joined_++;
  changed_.notify_all();
  const bool full = changed_.wait_for(lock, patience, [&] { return joined_ >= size_ || abandoned_; });
  // The wait also succeeds when the group is abandoned, so a true result alone does not mean that
  // every stream came.
  if (!full || abandoned_) return std::nullopt;
  return index;
}

// Call with mutex_ held. In a group of three, piece 2 of stream 1 has slot 2 * 3 + 1 = 7. A paced
// group also needs more than two released rounds before that piece may go.
bool StreamGroup::my_turn(std::size_t index, std::size_t piece) const {
  return slot_ == piece * size_ + index && (!paced_ || piece < allowed_rounds_);
}

bool StreamGroup::wait_turn(std::size_t index, std::size_t piece) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return abandoned_ || my_turn(index, piece); });
  return !abandoned_;
}

// Call with mutex_ held. Moves to the next slot whose stream is still sending: with three streams
// and stream 2 ended, slot 4 is followed by 6. The early return matters because the loop would
// never finish once all have ended.
void StreamGroup::advance() {
  ++slot_;
  if (std::all_of(ended_.begin(), ended_.end(), [](bool e) { return e; })) return;
  while (ended_[slot_ % size_]) ++slot_;
}

// The index is not needed, as the caller holds the current turn and slot_ already identifies it.
void StreamGroup::written(std::size_t) {
  std::lock_guard lock(mutex_);
  advance();
  changed_.notify_all();
}

void StreamGroup::ended(std::size_t index) {
  std::lock_guard lock(mutex_);
  ended_.at(index) = true;
  // If the turn belongs to the stream that just ended, it must be passed on here, or the others
  // would wait for a write that never comes. Otherwise advance skips the stream when its turn
  // comes up.
  if (slot_ % size_ == index) advance();
  changed_.notify_all();
}

namespace {

// How long a stream of a group waits for the others; the server's end abandons the group sooner.
constexpr std::chrono::minutes kGroupPatience{10};

}  // namespace

// The mutex guards both route maps, requests and groups. The port is set before the listening
// thread starts and does not change afterwards.
struct VendorServer::Impl {
  httplib::Server server;
  std::thread thread;
  int port = 0;
  mutable std::mutex mutex;
  std::map<std::pair<std::string, std::string>, Reply> routes;
  struct BodyRoute {
    VendorServer::BodyTest test;
    Reply reply;
  };
  std::map<std::pair<std::string, std::string>, std::vector<BodyRoute>> body_routes;
  std::vector<RecordedRequest> requests;
  std::vector<std::shared_ptr<StreamGroup>> groups;  // abandoned at the end, so no stream holds the server

  // Call with the mutex held. A group shared by several routes is stored once per route, which is
  // harmless because abandoning it again only sets the same flag.
  void keep_group(const Reply& reply) {
    if (reply.group) groups.push_back(reply.group);
  }

  void handle(const httplib::Request& req, httplib::Response& res) {
    RecordedRequest r;
    r.method = req.method;
    r.target = req.target;
    for (const auto& [k, v] : req.headers) r.headers.emplace_back(k, v);
    r.body = req.body;
    Reply reply;
    bool found = false;
    {
      // The lock covers recording and choosing but not sending, so a long stream does not block
      // calls from the test. Body tests run under it and must not call back into the server, as
      // the mutex is not recursive.
      std::lock_guard lock(mutex);
      requests.push_back(std::move(r));
      if (auto rules = body_routes.find({req.method, req.path}); rules != body_routes.end()) {
        for (const BodyRoute& rule : rules->second) {
          if (!rule.test(req.body)) continue;
          reply = rule.reply;
          found = true;
          break;
        }
      }
      auto it = routes.find({req.method, req.path});
      if (!found && it != routes.end()) {
        reply = it->second;
        found = true;
      }
    }
    if (!found) {
      res.status = 404;
      res.set_content("404 Not Found", "text/plain");
      return;
    }
    res.status = reply.status;
    if (!reply.chunked) {
      res.set_content(reply.body(), reply.content_type);
      return;
    }
    // The providers run after this function has returned, so they share ownership of the pieces
    // instead of referring to a local.
    auto pieces = std::make_shared<std::vector<std::string>>(std::move(reply.pieces));
    auto pause = reply.pause;
    const bool keep_rate = reply.keep_rate;
    if (auto group = reply.group) {
      res.set_chunked_content_provider(reply.content_type, [pieces, pause, keep_rate, group](std::size_t, httplib::DataSink& sink) {
        std::optional<std::size_t> index = group->join(kGroupPatience);
        if (!index) return false;
        bool complete = true;
        // Taken after the join, so time spent waiting for the group to fill does not count towards
        // the kept rate.
        const auto start = std::chrono::steady_clock::now();
        for (std::size_t k = 0; k < pieces->size() && complete; ++k) {
          complete = group->wait_turn(*index, k);
          if (!complete) break;
          complete = sink.write((*pieces)[k].data(), (*pieces)[k].size());
          // The turn is passed on even when the write failed, otherwise the remaining streams
          // would be stuck behind a client that left.
          group->written(*index);
          if (keep_rate) {
            // Deadlines count from the start: with a 10 ms pause, the sleep after piece 2 lasts
            // until 30 ms. A late stream finds its deadline past and catches up without sleeping.
            std::this_thread::sleep_until(start + pause * static_cast<long>(k + 1));
          } else {
            std::this_thread::sleep_for(pause);
          }
        }
        group->ended(*index);
        // Only a complete stream gets the regular end of a chunked body; an abandoned one is cut
        // off instead.
        if (complete) sink.done();
        return complete;
      });
      return;
    }
    res.set_chunked_content_provider(reply.content_type, [pieces, pause, keep_rate](std::size_t, httplib::DataSink& sink) {
      const auto start = std::chrono::steady_clock::now();
      long k = 0;
      for (const std::string& p : *pieces) {
        if (!sink.write(p.data(), p.size())) return false;
        if (keep_rate) {
          // The first sleep ends one pause after the start. The last piece is followed by a pause
          // as well, so the end of the body comes after it.
          std::this_thread::sleep_until(start + pause * ++k);
        } else {
          std::this_thread::sleep_for(pause);
        }
      }
      sink.done();
      return true;
    });
  }
};

VendorServer::VendorServer() : impl_(std::make_unique<Impl>()) {
  // One handler takes every path and looks the route up per request, which lets tests add routes
  // while the server is running.
  auto handler = [this](const httplib::Request& req, httplib::Response& res) { impl_->handle(req, res); };
  impl_->server.Get(".*", handler);
  impl_->server.Post(".*", handler);
  impl_->server.Put(".*", handler);
  impl_->server.Delete(".*", handler);
  // Binding comes before the thread starts, so the port is known and a failure can be thrown from
  // the constructor.
  impl_->port = impl_->server.bind_to_any_port("127.0.0.1");
  if (impl_->port <= 0) throw std::runtime_error("vendor server could not bind");
  impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
  while (!impl_->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

VendorServer::~VendorServer() {
  {
    std::lock_guard lock(impl_->mutex);
    for (const auto& group : impl_->groups) group->abandon();
  }
  impl_->server.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

std::string VendorServer::base_url() const { return "http://127.0.0.1:" + std::to_string(impl_->port); }
int VendorServer::port() const { return impl_->port; }

void VendorServer::route(std::string method, std::string path, Reply reply) {
  std::lock_guard lock(impl_->mutex);
  // The group has to be noted before the reply is moved from. A second route for the same method
  // and path replaces the first.
  impl_->keep_group(reply);
  impl_->routes[{std::move(method), std::move(path)}] = std::move(reply);
}

void VendorServer::route_when(std::string method, std::string path, BodyTest test, Reply reply) {
  std::lock_guard lock(impl_->mutex);
  impl_->keep_group(reply);
  impl_->body_routes[{std::move(method), std::move(path)}].push_back({std::move(test), std::move(reply)});
}

void VendorServer::route_first_when(std::string method, std::string path, BodyTest test, Reply reply) {
  std::lock_guard lock(impl_->mutex);
  impl_->keep_group(reply);
  auto& rules = impl_->body_routes[{std::move(method), std::move(path)}];
  rules.insert(rules.begin(), {std::move(test), std::move(reply)});
}

VendorServer::BodyTest body_model_is(std::string model) {
  return [model = std::move(model)](std::string_view body) {
    auto parsed = xjson::parse(body);
    // A body that is not a JSON object simply fails the test, so the next rule or the plain route
    // gets its chance.
    if (!parsed || !parsed->is_object()) return false;
    const xjson::Value* value = parsed->find("model");
    return value != nullptr && value->is_string() && value->as_string() == model;
  };
}

VendorServer::BodyTest body_contains(std::string text) {
  // An empty text is found in every body.
  return [text = std::move(text)](std::string_view body) { return body.find(text) != std::string_view::npos; };
}

std::vector<RecordedRequest> VendorServer::requests() const {
  // The caller gets a copy made under the lock, so it stays valid while further requests arrive.
  std::lock_guard lock(impl_->mutex);
  return impl_->requests;
}

void VendorServer::clear_requests() {
  std::lock_guard lock(impl_->mutex);
  impl_->requests.clear();
}

}  // namespace vendor_server
