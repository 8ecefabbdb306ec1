/*
 * Builds the request in nested steps: request_from_message picks the window and copies the
 * settings, build_message_with_attachments converts one message, and request_part converts one
 * part, going through file_part for files. A step that has nothing to send returns nullopt and its
 * caller leaves that item out, so an unreadable attachment shortens the message instead of failing
 * the request. PDF text comes from a separate reader library, whose path and handle are
 * function-local statics shared by later calls.
 */
#include "tovana_ai_chat/xai/language_model/request_from_message.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "ai/debug_text.h"
#include "tovana_ai_chat/pdf_text/pdf_text_module.h"
#include "xfile/base64.h"
#include "xfile/file_kind.h"
#include "xhtml_markdown/markdown.h"
#include "xlog/log.h"
#include "xstd/lazy_library.h"

namespace tovana_ai_chat {

namespace {

// Two log targets, so that the tracing of attachments and converted parts can be switched on apart
// from that of the finished request.
constexpr const char* kMessageTarget = "tovana_ai_chat::xai::message";
constexpr const char* kRequestTarget = "tovana_ai_chat::xai::language_model::request_from_message";

// An empty file gives an empty string, not nullopt: inserting zero characters sets the fail state
// on the buffer stream, which is not checked here.
std::optional<std::string> read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(buffer).str();
}

// The kind is decided from the bytes alone; the stored file type and the name's extension are not
// consulted. The name goes into the text sent for PDF and text files, while an image is sent
// without it.
std::optional<ai::Part> file_part(const ai::File& file) {
  std::string_view name = file.name ? file.name->view() : std::string_view();
  auto bytes = read_whole(file.path.str());
  if (!bytes) {
    XLOG_WARN(kMessageTarget, "Check file name=" + std::string(name) + " in files data, it should be available");
    return std::nullopt;
  }
  if (xfile::is_image_file(*bytes)) return ai::Part::base64_file(xstd::SharedString(xfile::base64_encode(*bytes)));
  // Tested before plain text, so a PDF is sent as its extracted text even if its raw bytes would
  // also pass as text.
  if (xfile::is_pdf_file(*bytes)) {
    auto text = pdf_text(*bytes);
    if (xlog::enabled(xlog::Level::Trace, kMessageTarget)) {
      XLOG_TRACE(kMessageTarget, "File, pdf content=" + (text ? "Ok(" + ai::cut_text(*text) + ")" : "Err(" + text.error() + ")"));
    }
    // The reason for the failure appears just in the trace line above; the caller sees a dropped
    // part.
    if (!text) return std::nullopt;
    return ai::Part::text(xstd::SharedString("File name: " + std::string(name) + ":\n\nFile content: " + *text));
  }
  if (xfile::is_text_file(*bytes)) {
    if (xlog::enabled(xlog::Level::Trace, kMessageTarget)) {
      std::string quoted;
      ai::append_debug_quoted(quoted, ai::cut_text(*bytes));
      XLOG_TRACE(kMessageTarget, "File, plain text content=" + quoted);
    }
    return ai::Part::text(xstd::SharedString("File name: " + std::string(name) + ":\n\nFile content: " + *bytes));
  }
  return std::nullopt;
}

std::optional<ai::Part> request_part(const ai::Part& part) {
  switch (part.kind()) {
    case ai::PartKind::Text:
      return part;
    case ai::PartKind::File:
      return file_part(*part.as_file());
    case ai::PartKind::Link: {
      const ai::Link& link = *part.as_link();
      // A page that can't be converted still sends its address, with nothing after "Link content:
      // ".
      auto md = xhtml_markdown::convert(link.content.view());
      return ai::Part::text(xstd::SharedString("Link url: " + link.url.str() + "\n\nLink content: " + md.value_or("")));
    }
    default:
      return std::nullopt;  // in-memory kinds are never stored
  }
}

// The reader module beside the program, else the build's (tests run from elsewhere); never one
// found by name on the library path.
std::string pdf_module_path() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  // For a program at /opt/app/bin/chat this gives /opt/app/bin/tovana-pdf-text.so. The error-code
  // overload above keeps a failed link read from throwing.
  const std::string beside = error ? std::string() : (self.parent_path() / "tovana-pdf-text.so").string();
  if (!beside.empty() && ::access(beside.c_str(), R_OK) == 0) return beside;
#ifdef TOVANA_PDF_TEXT_BUILD_PATH
  if (::access(TOVANA_PDF_TEXT_BUILD_PATH, R_OK) == 0) return TOVANA_PDF_TEXT_BUILD_PATH;
#endif
  return beside;
}

// The path is chosen once, at the first call, and kept until the program ends. It must be declared
// before the module, which is constructed from its character pointer.
xstd::LazyLibrary& pdf_module() {
  static const std::string path = pdf_module_path();
  static xstd::LazyLibrary module(path.c_str());
  return module;
}

}  // namespace

tl::expected<std::string, std::string> pdf_text(std::string_view bytes) {
  if (!pdf_module().available()) return tl::unexpected(std::string("pdf should be readable: no reader at ") + pdf_module().soname());
  std::string out;
  // The reader hands its text back in pieces through the callback, which appends them to out by
  // way of the context pointer. The lambda must stay free of captures, or it could not convert to
  // a plain function pointer.
  const int read = XSTD_LAZY_CALL(pdf_module(), tovana_pdf_text)(
      bytes.data(), bytes.size(),
      [](void* context, const char* text, std::size_t size) { static_cast<std::string*>(context)->append(text, size); }, &out);
  if (read == 1) return tl::unexpected(std::string("pdf should be readable"));
  if (read == 2) return tl::unexpected(std::string("pdf is encrypted"));
  return out;
}

// A message whose parts were all dropped is still returned, with an empty part list; nullopt is
// kept for missing content.
std::optional<ai::RequestMessage> build_message_with_attachments(const Message& message) {
  if (!message.content) return std::nullopt;
  ai::RequestMessage out;
  out.role = message.role;
  if (const auto* text = message.content->as_text()) {
    out.content = ai::Content::text(*text);
    return out;
  }
  std::vector<ai::Part> parts;
  for (const ai::Part& part : *message.content->as_parts()) {
    if (auto converted = request_part(part)) parts.push_back(std::move(*converted));
  }
  if (xlog::enabled(xlog::Level::Trace, kMessageTarget)) {
    std::string text = "new_parts=[";
    for (std::size_t i = 0; i < parts.size(); ++i) text += (i ? ", " : "") + ai::to_log_string(parts[i]);
    XLOG_TRACE(kMessageTarget, text + "]");
  }
  out.content = ai::Content::parts(std::move(parts));
  return out;
}

ai::LanguageModelRequest request_from_message(const std::vector<Message>& messages, const ai::LanguageModel& model,
                                              const ThreadSettings& s) {
  // One more than the list holds, so without a limit the cut below starts at index 0.
  std::size_t window = messages.size() + 1;
  if (s.message_context_limit) {
    // A limit of 0 would send no message at all, which every vendor refuses: the new user message
    // (the slot before the still empty reply) always goes.
    std::int64_t limit = std::max<std::int64_t>(*s.message_context_limit, 1);
    // The extra slot is for the reply that is still empty. With 12 messages and a limit of 3 the
    // window is 4, so indices 8 to 11 are taken and index 11, the reply, is then skipped.
    window = static_cast<std::size_t>(limit) + 1;
  }
  // The comparison guards the unsigned subtraction, which would wrap around when the window is
  // larger than the list.
  std::size_t first = messages.size() > window ? messages.size() - window : 0;
  ai::LanguageModelRequest request;
  request.model_id = model.id;
  for (std::size_t i = first; i < messages.size(); ++i) {
    if (auto m = build_message_with_attachments(messages[i])) request.messages.push_back(std::move(*m));
  }
  if (xlog::enabled(xlog::Level::Trace, kRequestTarget)) {
    std::string text = "messages=[";
    for (std::size_t i = 0; i < request.messages.size(); ++i) {
      text += (i ? ", " : "");
      text += std::string(ai::message_role_as_str(request.messages[i].role)) + "(" +
              ai::to_log_string(request.messages[i].content) + ")";
    }
    XLOG_TRACE(kRequestTarget, text + "]");
  }
  // For a model without support the field keeps its default, even when the thread has a value set.
  if (model.is_reasoning_supported) request.reasoning_effort = s.reasoning_effort;
  if (model.is_top_k_supported) request.top_k = s.top_k;
  request.system_prompt = s.system_prompt;
  request.temperature = s.temperature;
  request.output_token_limit = s.output_token_limit;
  request.presence_penalty = s.presence_penalty;
  request.frequency_penalty = s.frequency_penalty;
  request.top_p = s.top_p;
  return request;
}

ai::LanguageModelRequest request_from_text(xstd::SharedString text, xstd::SharedString model_id) {
  ai::LanguageModelRequest request;
  request.model_id = std::move(model_id);
  request.messages.push_back(ai::RequestMessage{ai::MessageRole::User, ai::Content::text(std::move(text))});
  return request;
}

}  // namespace tovana_ai_chat
