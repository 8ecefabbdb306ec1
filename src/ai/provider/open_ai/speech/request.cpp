/*
 * Builds the text-to-speech body from a text and writes it as JSON or as a debug line. The model
 * and voice are fixed; only the input varies, and it is not checked, so an empty text gives an
 * empty "input".
 */
#include "ai/provider/open_ai/speech/request.h"

#include "ai/provider/debug_form.h"
#include "xjson/json.h"

namespace ai::open_ai {

SpeechRequest speech_request_for_text(xstd::SharedString text) {
  // Both constants are literals that last for the whole program.
  return SpeechRequest{xstd::SharedString::from_static(kSpeechModel), std::move(text),
                       xstd::SharedString::from_static(kSpeechVoice)};
}

std::string serialize_speech_request(const SpeechRequest& request) {
  xjson::Writer w;
  w.begin_object();
  w.key("model").string(request.model.view());
  w.key("input").string(request.input.view());
  w.key("voice").string(request.voice.view());
  w.end_object();
  // The writer is finished with at this point, so its text is taken from it as an rvalue.
  return std::move(w).str();
}

std::string speech_request_debug_form(const SpeechRequest& request) {
  using namespace debug_form;
  return record("Request", {
                               {"model", quoted(request.model.view())},
                               {"input", quoted(request.input.view())},
                               {"voice", quoted(request.voice.view())},
                           });
}

}  // namespace ai::open_ai
