#include "ai/provider/open_router/models_response.h"

#include "ai/provider/xresponse/response.h"

namespace ai::open_router {

tl::expected<ModelArchitecture, xjson::Error> ModelArchitecture::decode_json(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct ModelArchitecture");
  ModelArchitecture a;
  a.input_modalities = r.defaulted<std::vector<xstd::SharedString>>("input_modalities", {});
  return r.finish(std::move(a));
}

tl::expected<Model, xjson::Error> Model::decode_json(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct Model");
  Model m;
  m.id = r.required<xstd::SharedString>("id");
  m.name = r.required<xstd::SharedString>("name");
  m.created = r.required<std::int64_t>("created");
  m.description = r.required<xstd::SharedString>("description");
  m.context_length = r.optional<std::uint64_t>("context_length");
  m.supported_parameters = r.defaulted<std::vector<xstd::SharedString>>("supported_parameters", {});
  m.architecture = r.optional<ModelArchitecture>("architecture");
  return r.finish(std::move(m));
}

tl::expected<std::vector<Model>, xjson::Error> decode_open_router_models(std::string_view body) {
  auto response = xjson::from_json<ModelsResponse<Model>>(body, xjson::DuplicateKeys::Keep);
  if (!response) return tl::unexpected(std::move(response.error()));
  return std::move(response->data);
}

}  // namespace ai::open_router
