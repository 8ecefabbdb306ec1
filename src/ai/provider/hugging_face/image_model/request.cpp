/*
 * Renders the same prompt in two ways: as the JSON body to send and as a quoted debug form for the
 * trace log.
 */
#include "ai/provider/hugging_face/image_model/request.h"

#include "ai/provider/debug_form.h"
#include "xjson/json.h"

namespace ai::hugging_face {

std::string serialize_hugging_face_image_request(const ImageRequest& request) {
  xjson::Writer w;
  w.begin_object();
  w.key("inputs").string(request.inputs.view());
  w.end_object();
  // The writer is given up here and must not be used afterwards.
  return std::move(w).str();
}

std::string image_request_debug_form(const ImageRequest& request) {
  return debug_form::record("Request", {{"inputs", debug_form::quoted(request.inputs.view())}});
}

}  // namespace ai::hugging_face
