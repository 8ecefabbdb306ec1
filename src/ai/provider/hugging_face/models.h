#pragma once
// The Hugging Face list: chat models reached through the vendor's inference router ("repo:provider"
// ids, sent unchanged), then two text-to-image models.
#include <vector>

#include "ai/provider/provider_model.h"

namespace ai {

std::vector<ProviderModel> hugging_face_router_models();

}  // namespace ai
