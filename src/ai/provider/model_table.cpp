/*
 * Turns rows of the static model tables into the model records that language_models_of and
 * image_models_of collect.
 */
#include "ai/provider/model_table.h"

namespace ai {

LanguageModel language_model_from_row(const ModelRow& row) {
  LanguageModel model;
  // The row's text must be static storage, as the tables' is.
  model.id = SharedString::from_static(row.text);
  model.name = SharedString::from_static(row.name);
  model.max_token_count = row.max_token_count;
  model.max_output_token_count = row.max_output_token_count;
  // Only the first `count` slots are copied, so kTextOnly gives one modality, not two.
  model.input_modalities = row.input.to_vector();
  model.output_modalities = row.output.to_vector();
  model.is_reasoning_supported = row.is_reasoning_supported;
  return model;
}

ImageModel image_model_from_row(const ModelRow& row) {
  ImageModel model;
  model.id = SharedString::from_static(row.text);
  model.name = SharedString::from_static(row.name);
  model.input_modalities = row.input.to_vector();
  model.output_modalities = row.output.to_vector();
  return model;
}

}  // namespace ai
