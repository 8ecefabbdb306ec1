#pragma once
// Test helpers: a reply body that hands out scripted pieces, pendings and failures (copied out, or
// lent when asked); a poller that
// drains a stream into readable lines; a capture of log records.
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "ai/provider/xresponse/response_stream.h"
#include "xlog/log.h"
#include "xlog/test_capture.h"

namespace ai::testing {

class ScriptedSource final : public ByteSource {
 public:
  struct Step {
    enum class Kind { Bytes, Pending, Error } kind;
    std::string text;
  };
  static Step bytes(std::string text) { return {Step::Kind::Bytes, std::move(text)}; }
  static Step pending() { return {Step::Kind::Pending, {}}; }
  static Step error(std::string text) { return {Step::Kind::Error, std::move(text)}; }

  explicit ScriptedSource(std::vector<Step> steps, bool lend = false) : steps_(steps.begin(), steps.end()), lend_(lend) {}

  ReadPoll poll_read(const zazi::Waker&, std::span<char> buffer) override {
    if (steps_.empty()) return ReadPoll::bytes(0);
    Step& s = steps_.front();
    switch (s.kind) {
      case Step::Kind::Pending: steps_.pop_front(); return ReadPoll::pending();
      case Step::Kind::Error: {
        std::string e = std::move(s.text);
        steps_.pop_front();
        return ReadPoll::failed(std::move(e));
      }
      case Step::Kind::Bytes: break;
    }
    std::size_t n = std::min(buffer.size(), s.text.size());
    std::copy_n(s.text.data(), n, buffer.data());
    s.text.erase(0, n);
    if (s.text.empty()) steps_.pop_front();
    return ReadPoll::bytes(n);
  }

  // Without `lend`, borrowing goes through the default buffer filled by poll_read.
  BorrowPoll poll_borrow(const zazi::Waker& waker) override {
    if (!lend_) return ByteSource::poll_borrow(waker);
    if (steps_.empty()) return BorrowPoll::of({});
    Step& s = steps_.front();
    switch (s.kind) {
      case Step::Kind::Pending: steps_.pop_front(); return BorrowPoll::pending();
      case Step::Kind::Error: {
        std::string e = std::move(s.text);
        steps_.pop_front();
        return BorrowPoll::failed(std::move(e));
      }
      case Step::Kind::Bytes: break;
    }
    return BorrowPoll::of(std::span<const char>(s.text.data(), s.text.size()));
  }
  void consume(std::size_t n) override {
    if (!lend_) return ByteSource::consume(n);
    if (steps_.empty() || steps_.front().kind != Step::Kind::Bytes) return;
    std::string& text = steps_.front().text;
    text.erase(0, std::min(n, text.size()));
    if (text.empty()) steps_.pop_front();
  }

 private:
  std::deque<Step> steps_;
  bool lend_;
};

// Every piece of `body` of at most `size` bytes, as separate reads.
inline std::vector<ScriptedSource::Step> pieces(std::string_view body, std::size_t size) {
  std::vector<ScriptedSource::Step> steps;
  for (std::size_t i = 0; i < body.size(); i += size) steps.push_back(ScriptedSource::bytes(std::string(body.substr(i, size))));
  return steps;
}

// "text:<t>" or "error:<e>" per element, until the end; "pending" for each pending poll.
inline std::vector<std::string> drain(ResponseStream& stream, bool show_pending = false) {
  std::vector<std::string> out;
  zazi::Waker waker;
  for (int guard = 0; guard < 100000; ++guard) {
    StreamPoll p = stream.poll_next(waker);
    if (p.state == StreamPoll::State::End) break;
    if (p.state == StreamPoll::State::Pending) {
      if (show_pending) out.push_back("pending");
      continue;
    }
    if (*p.element) {
      out.push_back("text:" + (*p.element)->text());
    } else {
      out.push_back("error:" + p.element->error().message());
    }
  }
  return out;
}

using LogCapture = xlog::testing::LogCapture;

}  // namespace ai::testing
