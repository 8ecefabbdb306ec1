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
#define TOVANA_SOURCE_DIR "."
#endif

namespace vendor_server {

std::string Reply::body() const {
  std::string out;
  for (const std::string& p : pieces) out += p;
  return out;
}

namespace {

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
    std::size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) throw std::runtime_error("transcript without \"====\"");
    std::string_view line = text.substr(pos, nl - pos);
    pos = nl + 1;
    if (line == "====") break;
    if (line.empty() || line.front() == '#') continue;
    std::size_t sp = line.find(' ');
    std::string_view key = line.substr(0, sp);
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
      throw std::runtime_error("unknown transcript setting: " + std::string(line));
    }
  }
  std::string body(text.substr(pos));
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
    if (split == 0) {
      if (!piece.empty()) reply.pieces.push_back(std::move(piece));
      continue;
    }
    for (std::size_t i = 0; i < piece.size(); i += split) reply.pieces.push_back(piece.substr(i, split));
  }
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
  std::ifstream in(fixture_path(name), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read transcript " + fixture_path(name));
  std::stringstream ss;
  ss << in.rdbuf();
  return parse_transcript(ss.str());
}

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

  void handle(const httplib::Request& req, httplib::Response& res) {
    RecordedRequest r;
    r.method = req.method;
    r.target = req.target;
    for (const auto& [k, v] : req.headers) r.headers.emplace_back(k, v);
    r.body = req.body;
    Reply reply;
    bool found = false;
    {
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
    auto pieces = std::make_shared<std::vector<std::string>>(std::move(reply.pieces));
    auto pause = reply.pause;
    res.set_chunked_content_provider(reply.content_type, [pieces, pause](std::size_t, httplib::DataSink& sink) {
      for (const std::string& p : *pieces) {
        if (!sink.write(p.data(), p.size())) return false;
        std::this_thread::sleep_for(pause);
      }
      sink.done();
      return true;
    });
  }
};

VendorServer::VendorServer() : impl_(std::make_unique<Impl>()) {
  auto handler = [this](const httplib::Request& req, httplib::Response& res) { impl_->handle(req, res); };
  impl_->server.Get(".*", handler);
  impl_->server.Post(".*", handler);
  impl_->server.Put(".*", handler);
  impl_->server.Delete(".*", handler);
  impl_->port = impl_->server.bind_to_any_port("127.0.0.1");
  if (impl_->port <= 0) throw std::runtime_error("vendor server could not bind");
  impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
  while (!impl_->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

VendorServer::~VendorServer() {
  impl_->server.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

std::string VendorServer::base_url() const { return "http://127.0.0.1:" + std::to_string(impl_->port); }
int VendorServer::port() const { return impl_->port; }

void VendorServer::route(std::string method, std::string path, Reply reply) {
  std::lock_guard lock(impl_->mutex);
  impl_->routes[{std::move(method), std::move(path)}] = std::move(reply);
}

void VendorServer::route_when(std::string method, std::string path, BodyTest test, Reply reply) {
  std::lock_guard lock(impl_->mutex);
  impl_->body_routes[{std::move(method), std::move(path)}].push_back({std::move(test), std::move(reply)});
}

VendorServer::BodyTest body_model_is(std::string model) {
  return [model = std::move(model)](std::string_view body) {
    auto parsed = xjson::parse(body);
    if (!parsed || !parsed->is_object()) return false;
    const xjson::Value* value = parsed->find("model");
    return value != nullptr && value->is_string() && value->as_string() == model;
  };
}

VendorServer::BodyTest body_contains(std::string text) {
  return [text = std::move(text)](std::string_view body) { return body.find(text) != std::string_view::npos; };
}

std::vector<RecordedRequest> VendorServer::requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests;
}

void VendorServer::clear_requests() {
  std::lock_guard lock(impl_->mutex);
  impl_->requests.clear();
}

}  // namespace vendor_server
