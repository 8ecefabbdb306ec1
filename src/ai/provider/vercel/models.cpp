/*
 * Hands the whole Vercel table to the shared list builder.
 */
#include "ai/provider/vercel/models.h"

namespace ai {

std::vector<ProviderModel> vercel_language_models() {
  return language_models_of<VercelModel>(0, ModelTable<VercelModel>::rows.size());
}

}  // namespace ai
