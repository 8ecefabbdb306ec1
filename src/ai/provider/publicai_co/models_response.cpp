/*
 * Turns the body of a PublicAI model list reply into Model records, with decode_publicai_models
 * unwrapping the reply and Model::decode_json reading one entry.
 */
#include "ai/provider/publicai_co/models_response.h"

#include "ai/provider/xresponse/response.h"

namespace ai::publicai_co {

tl::expected<Model, xjson::Error> Model::decode_json(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct Model");
  Model m;
  m.id = r.required<xstd::SharedString>("id");
  m.object = r.required<xstd::SharedString>("object");
  m.created = r.required<std::int64_t>("created");
  m.owned_by = r.required<xstd::SharedString>("owned_by");
  // The reads above yield plain values, so a bad field surfaces only here, as an error in place of
  // the record.
  return r.finish(std::move(m));
}

tl::expected<std::vector<Model>, xjson::Error> decode_publicai_models(std::string_view body) {
  auto response = xjson::from_json<ModelsResponse<Model>>(body, xjson::DuplicateKeys::Keep);
  if (!response) return tl::unexpected(std::move(response.error()));
  return std::move(response->data);
}

}  // namespace ai::publicai_co
