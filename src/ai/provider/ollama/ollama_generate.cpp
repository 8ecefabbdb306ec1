/*
 * Sends the generation and model-list requests and turns the generation reply into stream items.
 * ollama_generate_stream checks the status and then hands the unread body to a GenerateStream.
 * From there each poll borrows a piece of the body, cuts it into lines, parses them into a batch
 * and joins the batch into one text item. poll_objects does this work, while poll_next wraps it
 * and adds an error if the body ends before an object marked done. The model list is instead read
 * whole, up to a limit, before it is decoded.
 */
#include "ai/provider/ollama/ollama_generate.h"

#include <cstring>

#include "ai/provider/xresponse/async_body_source.h"
#include "ai/provider/xresponse/response_error.h"
#include "http_client/http_client.h"
#include "xlog/log.h"

namespace ai::ollama {

namespace {
// As the other vendors say it when their record holds no client.
constexpr const char* kNoTransport = "http client is not provided";
}  // namespace

std::string ollama_url(std::string_view base_url, std::string_view path) {
  std::string url(base_url);
  std::size_t scheme = url.find("://");
  std::size_t authority = scheme == std::string::npos ? 0 : scheme + 3;
  if (url.find_first_of("/?#", authority) == std::string::npos) url += '/';
  url += path;
  return url;
}

tl::expected<GenerateResponse, xjson::Error> GenerateResponse::decode_json(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct GenerateResponse", xjson::ObjectReader::Form::ObjectOnly);
  GenerateResponse g;
  g.response = r.optional<std::string>("response");
  g.done = r.optional<bool>("done");
  return r.finish(std::move(g));
}

StreamElement ollama_stream_item(GenerateBatch batch) {
  if (!batch) return tl::unexpected(std::move(batch.error()));
  std::string text;
  for (GenerateResponse& g : *batch) {
    if (g.response) text += *g.response;
  }
  return ResponseStreamItem::text(std::move(text));
}

namespace {

// Trims trailing carriage returns and spaces, so a line ended by CRLF parses like one ended by a
// bare newline. Blank or unparsable lines leave the batch as it was.
void parse_line(std::string_view line, std::vector<GenerateResponse>& out) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
  if (line.empty()) return;
  if (auto g = xjson::from_json<GenerateResponse>(line, xjson::DuplicateKeys::Keep)) out.push_back(std::move(*g));
}

}  // namespace

namespace {

bool has_done(const std::vector<GenerateResponse>& batch) {
  for (const GenerateResponse& g : batch) {
    if (g.done.value_or(false)) return true;
  }
  return false;
}

}  // namespace

StreamPoll GenerateStream::poll_next(const zazi::Waker& waker) {
  StreamPoll p = poll_objects(waker);
  // Items and pauses pass through unchanged; only an end without a done object is replaced by the
  // error. finished_ is set before the error is returned, so the next poll gives the plain end and
  // the error appears once.
  if (p.state != StreamPoll::State::End || finished_) return p;
  finished_ = true;
  XLOG_WARN("ai::provider::ollama::ollama_generate", "Reply ended without its end mark");
  return StreamPoll::of(tl::unexpected(AppError(std::string(kReplyCutShort))));
}

StreamPoll GenerateStream::poll_objects(const zazi::Waker& waker) {
  for (;;) {
    // This must come before the ended_ check: an over-long line sets both flags, and the error
    // would be lost if the end were reported first. The ended_ check in turn keeps body_ from
    // being polled after it was dropped.
    if (overlong_) {
      overlong_ = false;
      return StreamPoll::of(ollama_stream_item(tl::unexpected(AppError(line_too_long_error(max_line_bytes_)))));
    }
    if (ended_) return StreamPoll::end();
    BorrowPoll r = body_->poll_borrow(waker);
    if (r.state == BorrowPoll::State::Pending) return StreamPoll::pending();
    // A read error leaves ended_ unset, so a later poll asks the body again, and pending_ keeps
    // its partial line.
    if (r.state == BorrowPoll::State::Error) {
      return StreamPoll::of(ollama_stream_item(tl::unexpected(AppError("Failed to read response: " + r.error))));
    }
    std::string_view got(r.bytes.data(), r.bytes.size());
    std::vector<GenerateResponse> batch;
    // An empty piece marks the end of the body. Whatever is still held is then treated as a last
    // line that lacks its newline.
    if (got.empty()) {
      ended_ = true;
      if (pending_.empty()) return StreamPoll::end();
      parse_line(pending_, batch);
      pending_.clear();
      if (has_done(batch)) finished_ = true;
      return StreamPoll::of(ollama_stream_item(std::move(batch)));
    }
    // Lines are parsed where they are; only the start of an unfinished one is kept. Only the new
    // bytes are searched for a line's end.
    bool whole_line = false;
    std::size_t start = 0;
    while (start < got.size()) {
      const void* nl = std::memchr(got.data() + start, '\n', got.size() - start);
      // The length leaves out the newline. For "ab\ncd" the first round takes 2 bytes and moves
      // start to 3; the second finds no newline and keeps "cd".
      std::size_t take = nl == nullptr ? got.size() - start : static_cast<std::size_t>(static_cast<const char*>(nl) - got.data()) - start;
      // Checked before anything is appended, so pending_ never holds more than max_line_bytes_. A
      // line of exactly that length is still accepted.
      if (pending_.size() + take > max_line_bytes_) {
        // Dropping the body closes the connection; the lines before this one are still given.
        body_.reset();
        pending_.clear();
        pending_.shrink_to_fit();
        ended_ = true;
        overlong_ = true;
        break;
      }
      if (nl == nullptr) {
        pending_.append(got.substr(start));
        break;
      }
      if (pending_.empty()) {
        parse_line(got.substr(start, take), batch);
      } else {
        pending_.append(got.substr(start, take));
        parse_line(pending_, batch);
        pending_.clear();
      }
      // Set even if the line gave no object, so a piece holding only an unparsable line still
      // yields an item, with empty text.
      whole_line = true;
      start += take + 1;
    }
    // The borrowed bytes are given back only now, because the lines above were parsed in place
    // from them. After an over-long line there is no body left to consume from.
    if (body_) body_->consume(got.size());
    if (has_done(batch)) finished_ = true;
    // A piece that completes no line yields nothing yet.
    if (whole_line) return StreamPoll::of(ollama_stream_item(std::move(batch)));
  }
}

zazi::Future<tl::expected<ResponseStream, AppError>> ollama_generate_stream(const OllamaClient& client,
                                                                             GenerateRequest request) {
  using Result = tl::expected<ResponseStream, AppError>;
  HttpClientHandle transport = client.transport();
  if (!transport) co_return Result(tl::unexpected(AppError(std::string(kTransportFailure) + ": " + kNoTransport)));
  // Overrides the caller's value, since the reply is read as a stream of lines.
  request.stream = true;
  auto http = http_client::Request::build("POST", ollama_url(client.base_url().view(), "api/generate"));
  if (!http) co_return Result(tl::unexpected(std::move(http.error())));
  http->headers.emplace_back("Content-Type", "application/json");
  http->extensions.streamed_response = true;
  http->body = http_client::AsyncBody::from_bytes(serialize_generate_request(request));
  auto response = co_await transport->send(std::move(*http));
  if (!response) {
    co_return Result(tl::unexpected(AppError(std::string(kTransportFailure) + ": " + response.error().message())));
  }
  if (!is_success_status(response->status)) {
    AsyncBodySource body(std::move(response->body));
    // The error body is read only up to a limit. If that read fails, its error is reported in
    // place of the status text.
    BodyText text = co_await read_body(body, kErrorBodyLimit);
    if (text.error) co_return Result(tl::unexpected(AppError(std::move(*text.error))));
    co_return Result(tl::unexpected(AppError(status_failure_text(response->status, text.bytes))));
  }
  co_return Result(ResponseStream(std::make_unique<GenerateStream>(body_source(std::move(response->body)))));
}

tl::expected<LocalModel, xjson::Error> LocalModel::decode_json(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct LocalModel");
  LocalModel m;
  m.name = r.required<std::string>("name");
  m.model = r.optional<std::string>("model");
  m.size = r.optional<std::uint64_t>("size");
  m.digest = r.optional<std::string>("digest");
  m.modified_at = r.optional<std::string>("modified_at");
  return r.finish(std::move(m));
}

tl::expected<LocalModels, xjson::Error> LocalModels::decode_json(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct LocalModels");
  LocalModels m;
  m.models = r.required<std::vector<LocalModel>>("models");
  return r.finish(std::move(m));
}

zazi::Future<tl::expected<std::vector<LocalModel>, AppError>> ollama_list_local_models(const OllamaClient& client) {
  using Result = tl::expected<std::vector<LocalModel>, AppError>;
  HttpClientHandle transport = client.transport();
  if (!transport) co_return Result(tl::unexpected(AppError(std::string(kTransportFailure) + ": " + kNoTransport)));
  auto http = http_client::Request::build("GET", ollama_url(client.base_url().view(), "api/tags"));
  if (!http) co_return Result(tl::unexpected(std::move(http.error())));
  http->headers.emplace_back("Accept", "application/json");
  auto response = co_await transport->send(std::move(*http));
  if (!response) {
    co_return Result(tl::unexpected(AppError(std::string(kTransportFailure) + ": " + response.error().message())));
  }
  const bool success = is_success_status(response->status);
  AsyncBodySource body(std::move(response->body));
  BodyText text = co_await read_body(body, success ? kModelListLimit : kErrorBodyLimit);
  if (text.error) co_return Result(tl::unexpected(AppError(std::move(*text.error))));
  if (!success) co_return Result(tl::unexpected(AppError(status_failure_text(response->status, text.bytes))));
  // The status is tested first, so a cut-off error answer is still shown, while a cut-off model
  // list is refused before it reaches the parser.
  if (text.truncated) co_return Result(tl::unexpected(AppError(model_list_too_large_error())));
  auto models = xjson::from_json<LocalModels>(text.bytes, xjson::DuplicateKeys::Keep);
  if (!models) co_return Result(tl::unexpected(AppError(models.error().to_string())));
  co_return Result(std::move(models->models));
}

}  // namespace ai::ollama
