/*
 * Turns the prompt list into table rows and keeps them current. Both triggers, a notification of
 * the list and a new search text, end in recompute, which rebuilds the rows from the list and the
 * store's search text and then notifies the store. Nothing is patched in place, so the rows agree
 * with both inputs as they stood at the last computation.
 */
#include "tovana_ai_chat/xsettings/prompts_section/prompt_store.h"

#include "xfuzzy/fuzzy.h"

namespace tovana_ai_chat {

std::vector<PromptRow> compute_prompt_rows(const zazi::App& app, const std::vector<zazi::Entity<Prompt>>& prompts,
                                           std::string_view search) {
  // Each prompt read once: a keystroke scores every name, and a read is a lookup and a record.
  std::vector<const Prompt*> read;
  read.reserve(prompts.size());
  for (const zazi::Entity<Prompt>& p : prompts) read.push_back(&p.read(app));
  std::vector<PromptRow> rows;
  const auto row_of = [](const Prompt& p) { return PromptRow{p.id, p.name, p.content}; };
  if (search.empty()) {
    rows.reserve(read.size());
    for (const Prompt* p : read) rows.push_back(row_of(*p));
    return rows;
  }
  const auto name_of = [](const Prompt* p) { return p->name.view(); };
  // The positions index `read`, which has one entry per prompt in list order, and come back in the
  // order to be shown.
  const std::vector<std::size_t> kept = xfuzzy::filter_positions(read, search, name_of);
  rows.reserve(kept.size());
  for (std::size_t i : kept) rows.push_back(row_of(*read[i]));
  return rows;
}

namespace {

void recompute(PromptStore& store, zazi::Context<PromptStore>& cx) {
  store.rows = compute_prompt_rows(cx.app(), store.prompt_vec_entity.read(cx.app()), store.search);
  cx.notify();
}

}  // namespace

zazi::Entity<PromptStore> new_prompt_store(zazi::App& app, zazi::VecEntity<Prompt> prompt_vec_entity) {
  auto store = app.new_entity<PromptStore>([&](zazi::Context<PromptStore>&) {
    PromptStore s;
    // The search text is still empty here, so the first rows are the whole list.
    s.rows = compute_prompt_rows(app, prompt_vec_entity.read(app), s.search);
    s.prompt_vec_entity = prompt_vec_entity;
    return s;
  });
  zazi::Subscription followed =
      app.observe(prompt_vec_entity.entity(), [weak = store.downgrade()](zazi::App& app) {
        auto ok = weak.update(app, [](PromptStore& s, zazi::Context<PromptStore>& cx) { recompute(s, cx); });
        return ok.has_value();
      });
  store.update(app, [&](PromptStore& s, zazi::Context<PromptStore>&) { s.subscriptions.push_back(std::move(followed)); });
  return store;
}

void set_prompt_store_search(zazi::App& app, const zazi::Entity<PromptStore>& store, std::string search) {
  store.update(app, [&](PromptStore& s, zazi::Context<PromptStore>& cx) {
    // Set before recompute, which filters by store.search and would otherwise use the previous
    // text.
    s.search = std::move(search);
    recompute(s, cx);
  });
}

}  // namespace tovana_ai_chat
