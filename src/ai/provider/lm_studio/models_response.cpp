/*
 * Decodes the server's model list: the shared ModelsResponse envelope runs Model::decode_json on
 * the entries, and only the entries are handed on.
 */
#include "ai/provider/lm_studio/models_response.h"

#include "ai/provider/xresponse/response.h"

namespace ai::lm_studio {

tl::expected<Model, xjson::Error> Model::decode_json(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct Model");
  Model m;
  // An entry may also be an array of nine values, given in the order of these calls, so keep that
  // order.
  m.id = r.required<xstd::SharedString>("id");
  m.object = r.required<xstd::SharedString>("object");
  m.type = r.required<xstd::SharedString>("type");
  m.publisher = r.required<xstd::SharedString>("publisher");
  m.arch = r.required<xstd::SharedString>("arch");
  m.compatibility_type = r.required<xstd::SharedString>("compatibility_type");
  m.quantization = r.required<xstd::SharedString>("quantization");
  m.state = r.required<xstd::SharedString>("state");
  m.max_context_length = r.required<std::int64_t>("max_context_length");
  return r.finish(std::move(m));
}

tl::expected<std::vector<Model>, xjson::Error> decode_lm_studio_models(std::string_view body) {
  // Repeated keys are kept so that an entry with two "id" members is refused.
  auto response = xjson::from_json<ModelsResponse<Model>>(body, xjson::DuplicateKeys::Keep);
  if (!response) return tl::unexpected(std::move(response.error()));
  return std::move(response->data);
}

}  // namespace ai::lm_studio
