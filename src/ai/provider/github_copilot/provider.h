#pragma once
// A vendor the provider type knows but the catalogue never builds; its key is never read.
#include <vector>

#include "ai/provider/provider_record.h"

namespace ai {

struct GitHubCopilotProvider : HttpProviderRecord {
  std::vector<ProviderModel> models;
};

}  // namespace ai
