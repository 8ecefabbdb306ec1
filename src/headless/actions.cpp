/*
 * Registers the table and rich text actions during static initialisation and builds the key
 * bindings for the two copies.
 */
#include "headless/actions.h"

#include "headless/action_registration.h"

namespace headless {
namespace {

zazi::ActionRegistrationNode kNodes[] = {
    {&action_registration<table::Cancel>},
    {&action_registration<table::SelectPreviousRow>},
    {&action_registration<table::SelectNextRow>},
    {&action_registration<table::SelectPreviousColumn>},
    {&action_registration<table::SelectNextColumn>},
    {&action_registration<rich_text::Copy>},
    {&action_registration<rich_text::CopyRichText>},
};

// Must stay below kNodes: initialisation within a file runs top to bottom, and this constructor
// hands out the address of each node.
const ActionRegistrar kRegistrar(kNodes);

}  // namespace

std::vector<zazi::KeyBinding> rich_text_key_bindings() {
  std::vector<zazi::KeyBinding> b;
  b.push_back(zazi::key_binding_new("ctrl-c", rich_text::Copy{}, "RichText"));
  b.push_back(zazi::key_binding_new("ctrl-shift-c", rich_text::CopyRichText{}, "RichText"));
  return b;
}

}  // namespace headless
