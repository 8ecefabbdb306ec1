#pragma once
// One choice of the provider and model select: a model row with a copy of its provider and the
// score of the select's fuzzy filter.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "ai/provider/provider.h"

namespace ai {

class ProviderModelItem {
 public:
  ProviderModelItem(ProviderModel model, Provider provider)
      : ProviderModelItem(std::move(model), std::make_shared<const Provider>(std::move(provider))) {}
  // Rows of one provider share one copy of it: a provider holds its whole model list, so a copy in
  // every row (and in every filtered copy of the rows) grew with the square of the list.
  ProviderModelItem(ProviderModel model, std::shared_ptr<const Provider> provider)
      : model_(std::move(model)), provider_(std::move(provider)) {}

  const ProviderModel& model() const noexcept { return model_; }
  const Provider& provider() const noexcept { return *provider_; }
  std::int64_t score() const noexcept { return score_; }
  ProviderModelItem with_score(std::int64_t score) const& {
    ProviderModelItem copy = *this;
    copy.score_ = score;
    return copy;
  }
  ProviderModelItem with_score(std::int64_t score) && {
    score_ = score;
    return std::move(*this);
  }

 private:
  ProviderModel model_;
  std::shared_ptr<const Provider> provider_;  // never changed: shared by copies
  std::int64_t score_ = 0;
};

// The first item, in list order, whose provider id and model id equal the given ids byte for byte;
// nullptr when either id is absent or nothing matches.
const ProviderModelItem* find_provider_model_by_ids(std::span<const ProviderModelItem> items,
                                                    std::optional<std::string_view> provider_id,
                                                    std::optional<std::string_view> model_id);

}  // namespace ai

XSTD_TYPE_NAME(ai::ProviderModelItem, "ai::provider::provider_model::ProviderModelItem");
