#include "ai_ui/provider_model_select.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "ai_icons/ai_icon_element.h"
#include "ai_ui/provider_model_filter.h"
#include "headless/components/tooltip/tooltip.h"
#include "radix_themes/components/xstyle.h"
#include "tovana_ui/components/popper_content.h"
#include "xfuzzy/fuzzy.h"
#include "zazi/app/weak_app.h"
#include "zazi/elements/tooltip.h"

namespace ai_ui {
namespace {

using geometry::Rems;
using zazi::StyleRefinement;

zazi::DefiniteLength rems(float r) { return zazi::DefiniteLength(Rems(r)); }

ai_icons::AiIcon icon_of(const ai::Provider& provider) {
  return ai_icons::ai_icon_from_name(ai::provider_icon(provider)).value_or(ai_icons::AiIcon::Ai);
}

ai_icons::AiIcon modality_icon(ai::Modality m) {
  return m == ai::Modality::Text ? ai_icons::AiIcon::Text : ai_icons::AiIcon::Image;
}

// What one row draws, captured by its content builder.
struct RowData {
  SharedString name;
  std::vector<ai::Modality> input;
  std::vector<ai::Modality> output;
  bool reasoning = false;
  ai_icons::AiIcon icon = ai_icons::AiIcon::Ai;
};

headless::ContentBuilder row_content(RowData row) {
  return std::make_shared<const std::function<zazi::Children(zazi::Window&, zazi::App&)>>(
      [row = std::move(row)](zazi::Window&, zazi::App&) {
        zazi::Children c;
        zazi::Svg icon = ai_icons::ai_icon(row.icon);
        icon.interactivity.base_style.margin.right = geometry::Length(Rems(0.5f));
        c.push_back(zazi::into_element(std::move(icon)));
        c.push_back(zazi::into_element(zazi::div()
                                           .style([](StyleRefinement& s) {
                                             s.flex_grow = 1.0f;
                                             s.margin.right = geometry::Length(Rems(0.75f));
                                           })
                                           .child(row.name)));
        zazi::Div modalities = xrender_modalities(row.input, row.output);
        modalities.interactivity.base_style.margin.left = geometry::Length(Rems(0.5f));
        c.push_back(zazi::into_element(std::move(modalities)));
        c.push_back(xrender_features(row.reasoning));
        return c;
      });
}

// What a row's width depends on: rows alike in all of it are measured once.
void append_row_width_key(std::string& key, const RowData& row) {
  key += row.name.view();
  key.push_back('\x1f');
  for (ai::Modality m : row.input) key.push_back(static_cast<char>('0' + static_cast<int>(m)));
  key.push_back('>');
  for (ai::Modality m : row.output) key.push_back(static_cast<char>('0' + static_cast<int>(m)));
  key.push_back(row.reasoning ? 'r' : '-');
  key += std::to_string(static_cast<int>(row.icon));
}

RowData row_data(const ai::ProviderModelItem& item) {
  const ai::ProviderModel& model = item.model();
  return RowData{ai::model_name(model), ai::model_input_modalities(model), ai::model_output_modalities(model),
                 ai::model_is_reasoning_supported(model), icon_of(item.provider())};
}

// One row as the popup draws it: the name as its id, disabled unless the model is enabled, the
// description as its tooltip, its content, and the choice of both ids.
tovana_ui::SelectItem provider_model_row(const ai::ProviderModelItem& item, const ProviderModelChoice& on_choose) {
  const ai::ProviderModel& model = item.model();
  tovana_ui::SelectItem row = tovana_ui::select_item_with_id(zazi::ElementId(ai::model_name(model)));
  row.disabled = !ai::model_is_enabled(model);
  if (const auto description = provider_model_row_tooltip(model)) {
    zazi::set_tooltip(row.interactivity, [text = *description](zazi::Window&, zazi::App& a) {
      return headless::text_tooltip(a, text);
    });
  }
  RowData data = row_data(item);
  std::string key;
  append_row_width_key(key, data);
  row.width_key = SharedString(std::move(key));
  row.content = row_content(std::move(data));
  row.on_choose = [provider_id = ai::provider_id(item.provider()), model_id = ai::model_id(model),
                   on_choose](zazi::Window& w, zazi::App& a) {
    if (on_choose) on_choose(provider_id, model_id, w, a);
  };
  return row;
}

using RowSource = headless::SelectRowSource<tovana_ui::SelectItem>;

// What one open popup keeps between its refilters. Each row's look and width are taken once per
// list of item entities: a row changes by a new entity in the list (as the app's lists do), not by
// an update of its entity in place. A row's width key is its model's name as the list holds it,
// and what else its width depends on (icon, modalities, reasoning mark) is a small number shared
// by the rows alike. The filter scores a query over several turns of the main thread when the list
// is long; the rows of the query before stay until the new query's are complete.
class PopupRows : public std::enable_shared_from_this<PopupRows> {
 public:
  PopupRows(ProviderModelSelectInputs inputs, zazi::WeakEntity<tovana_ui::KitSelectContent> popup,
            zazi::WeakEntity<headless::TextField> field)
      : inputs_(std::move(inputs)), popup_(std::move(popup)), field_(std::move(field)) {}

  // At a change of the search text (`text_changed`) the rows are made again once the query's
  // result is complete; a later turn that goes on with the filtering makes them only if they are
  // not the query's already (a focus moved meanwhile stays).
  void fill(tovana_ui::KitSelectContent& popup, const zazi::Entity<headless::TextField>& search_field, zazi::App& app,
            bool text_changed = true, std::size_t budget = ProviderModelFilter::kBudgetBytes) {
    const SharedString query = headless::text_field_state(search_field.read(app))->text;
    if (take_list(app)) shown_.reset();
    if (!filter_.advance(query.view(), budget)) {
      continue_later(app);
      return;
    }
    if (!text_changed && shown_ == query.view()) return;
    shown_ = query.str();
    const std::vector<ScoredPosition>& kept = filter_.result();

    std::optional<std::size_t> selected_ix;
    for (std::size_t i = 0; i < kept.size() && !current_.empty(); ++i) {
      if (std::binary_search(current_.begin(), current_.end(), kept[i].position)) {
        selected_ix = i;
        break;
      }
    }
    {
      auto s = popup.state->borrow_mut();
      if (kept.empty()) {
        headless::select_content_clear_items(*s);
        s->entries.push_back({[](const headless::SelectContentState<tovana_ui::SelectItem>&, zazi::Window&, zazi::App&) {
          return zazi::into_element(tovana_ui::xrender_empty_popper_content());
        }});
      } else {
        // The rows are made only when drawn, from their entities.
        std::vector<RowSource::Row> rows;
        rows.reserve(kept.size());
        auto positions = std::make_shared<std::vector<std::size_t>>();
        positions->reserve(kept.size());
        for (const ScoredPosition& k : kept) {
          const std::uint32_t look = looks_[k.position];
          rows.push_back({(look & kDisabled) != 0, filter_.model_name(k.position), look & ~kDisabled});
          positions->push_back(k.position);
        }
        headless::select_content_set_rows(
            *s, std::move(rows),
            [items = items_, positions = std::shared_ptr<const std::vector<std::size_t>>(std::move(positions)),
             on_choose = inputs_.on_choose](std::size_t ix, zazi::App& a) {
              return provider_model_row((*items)[(*positions)[ix]].read(a), on_choose);
            });
      }
    }
    tovana_ui::select_content_set_kit_look(popup, selected_ix);
    tovana_ui::select_content_refine_style(popup, [](StyleRefinement& s) { s.min_size.width = geometry::Length(Rems(12.0f)); });
    tovana_ui::select_content_set_top_section(popup, [search_field](zazi::Window&, zazi::App& a) {
      return tovana_ui::xrender_top_section(a).child(search_field);
    });
  }

 private:
  // The rest of a query's filtering, at the next turn of the main thread (a frame may come first).
  void continue_later(zazi::App& app) {
    if (continuing_) return;
    continuing_ = true;
    app.spawn([weak = weak_from_this()](zazi::WeakApp& a) { return resume(a, weak); }).detach();
  }
  static zazi::Future<void> resume(zazi::WeakApp app, std::weak_ptr<PopupRows> weak) {
    if (auto self = weak.lock()) {
      (void)app.update([&](zazi::App& a) {
        self->continuing_ = false;
        auto popup = self->popup_.upgrade();
        auto field = self->field_.upgrade();
        if (!popup || !field) return;
        a.update_entity(*popup, [&](tovana_ui::KitSelectContent& content, zazi::Context<tovana_ui::KitSelectContent>& cx) {
          self->fill(content, *field, a, false);
          cx.notify();
        });
      });
    }
    co_return;
  }

  // The list's rows, read again when its entities are not the ones read before (true then).
  bool take_list(zazi::App& app) {
    const ai::ProviderModelItemList& list = inputs_.list.read(app);
    if (items_ && std::equal(list.items.begin(), list.items.end(), items_->begin(), items_->end(),
                             [](const auto& a, const auto& b) { return a.entity_id() == b.entity_id(); })) {
      return false;
    }
    items_ = std::make_shared<const std::vector<zazi::Entity<ai::ProviderModelItem>>>(list.items);
    filter_.clear();
    looks_.clear();
    looks_.reserve(list.items.size());
    current_.clear();
    for (std::size_t i = 0; i < list.items.size(); ++i) {
      const ai::ProviderModelItem& item = list.items[i].read(app);
      filter_.add(item);
      looks_.push_back(width_variant(item) | (ai::model_is_enabled(item.model()) ? 0 : kDisabled));
      if (inputs_.provider_id && inputs_.model_id && ai::provider_id(item.provider()) == inputs_.provider_id->view() &&
          ai::model_id(item.model()) == inputs_.model_id->view()) {
        current_.push_back(i);
      }
    }
    return true;
  }

  // What a row's width depends on besides its name, as a number: rows alike in name and number are
  // measured once.
  std::uint32_t width_variant(const ai::ProviderModelItem& item) {
    RowData data = row_data(item);
    data.name = SharedString();
    scratch_.clear();
    append_row_width_key(scratch_, data);
    auto it = variants_.find(scratch_);
    if (it == variants_.end()) it = variants_.emplace(scratch_, static_cast<std::uint32_t>(variants_.size() + 1)).first;
    return it->second;
  }

  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };

  ProviderModelSelectInputs inputs_;
  zazi::WeakEntity<tovana_ui::KitSelectContent> popup_;
  zazi::WeakEntity<headless::TextField> field_;
  std::shared_ptr<const std::vector<zazi::Entity<ai::ProviderModelItem>>> items_;
  ProviderModelFilter filter_;  // also holds each row's name, its width key
  // Each row's width variant, with kDisabled set for a model that is not enabled.
  static constexpr std::uint32_t kDisabled = 1u << 31;
  std::vector<std::uint32_t> looks_;
  std::vector<std::size_t> current_;  // the rows of the current pair, ascending
  std::unordered_map<std::string, std::uint32_t, Hash, std::equal_to<>> variants_;
  std::string scratch_;
  std::optional<std::string> shown_;  // the query whose rows the popup holds
  bool continuing_ = false;
};

}  // namespace

void trigger_label_style(StyleRefinement& s, float gap) {
  s.display = zazi::Display::Flex;
  s.flex_direction = zazi::FlexDirection::Row;
  s.align_items = zazi::AlignItems::Center;
  s.gap.width = s.gap.height = zazi::DefiniteLength(geometry::Pixels(gap));
  radix_themes::truncate_text_style(s);
  s.min_size.width = geometry::Length(geometry::Pixels(0));
}

std::optional<SharedString> provider_model_row_tooltip(const ai::ProviderModel& model) {
  return ai::model_description(model);
}

std::vector<ai_icons::AiIcon> modality_icons(std::span<const ai::Modality> input, std::span<const ai::Modality> output) {
  std::vector<ai_icons::AiIcon> out;
  if (input.empty() && output.empty()) return out;
  for (ai::Modality m : input) out.push_back(modality_icon(m));
  out.push_back(ai_icons::AiIcon::Arrow);
  for (ai::Modality m : output) out.push_back(modality_icon(m));
  return out;
}

tovana_ui::SelectTrigger provider_model_select_trigger(const ai::ProviderModelItem* current, float gap) {
  radix_themes::Button button = radix_themes::button_new("ProviderModelSelectTrigger");
  zazi::set_tooltip(button.base.interactivity, [](zazi::Window&, zazi::App& app) {
    return headless::text_tooltip(app, SharedString::from_static(kSelectModelTooltip));
  });
  if (current) {
    button.base.children.push_back(zazi::into_element(
        zazi::div()
            .style([gap](StyleRefinement& s) { trigger_label_style(s, gap); })
            .child(ai_icons::ai_icon(icon_of(current->provider())))
            // The name is a box of its own that may shrink: only a box narrower than its text ends
            // the line with "…".
            .child(zazi::div()
                       .style([](StyleRefinement& s) {
                         radix_themes::truncate_text_style(s);
                         s.min_size.width = geometry::Length(geometry::Pixels(0));
                         s.flex_shrink = 1.0f;
                       })
                       .child(ai::model_name(current->model())))));
  }
  button.radius = {radix_themes::RadiusKind::Full, 0.0f};
  button.role = radix_themes::ColorRole::Accent;
  button.variant = radix_themes::ButtonVariant::Soft;
  const zazi::DefiniteLength g{geometry::Pixels(gap)};
  button.base.style_fn = std::make_shared<std::function<void(StyleRefinement&)>>([g](StyleRefinement& s) {
    s.min_size.width = geometry::Length(Rems(12.0f));
    s.gap.width = s.gap.height = g;
  });
  return tovana_ui::SelectTrigger{xstd::DefaultOption(radix_themes::SelectTrigger{std::move(button), std::nullopt})};
}

void filter_select_entries(tovana_ui::KitSelectContent& popup, const ProviderModelSelectInputs& inputs,
                           const zazi::Entity<headless::TextField>& search_field, zazi::App& app) {
  // All at once: this popup has no turn of its own to go on in.
  std::make_shared<PopupRows>(inputs, zazi::WeakEntity<tovana_ui::KitSelectContent>(), search_field.downgrade())
      ->fill(popup, search_field, app, true, SIZE_MAX);
}

zazi::Entity<tovana_ui::KitSelectContent> provider_model_select_popup(ProviderModelSelectInputs inputs,
                                                                      zazi::Window& window, zazi::App& app) {
  zazi::Entity<headless::TextField> field = headless::new_text_field_entity(window, app);
  {
    auto s = headless::text_field_state_mut(field.read(app));
    s->placeholder = SharedString::from_static("Search models…");
    s->size = 1;
  }
  const zazi::FocusHandle focus = headless::text_field_focus_handle(field.read(app));
  zazi::Entity<tovana_ui::KitSelectContent> popup = tovana_ui::kit_select_content_new<tovana_ui::SelectItem>(app);
  app.update_entity(popup, [&](tovana_ui::KitSelectContent& p, zazi::Context<tovana_ui::KitSelectContent>&) {
    tovana_ui::select_content_set_focus_handle(p, focus);
  });
  auto shared = std::make_shared<PopupRows>(std::move(inputs), popup.downgrade(), field.downgrade());
  // The field is the emitter: a strong handle of it here would keep it, and the popup, for good.
  app.subscribe(field, [weak_popup = popup.downgrade(), weak_field = field.downgrade(), shared](
                           const headless::TextInputEvent& e, zazi::App& a) {
       if (!std::holds_alternative<headless::TextInputEvent::Change>(e.kind)) return;
       auto p = weak_popup.upgrade();
       auto f = weak_field.upgrade();
       if (!p || !f) return;
       a.update_entity(*p, [&](tovana_ui::KitSelectContent& content, zazi::Context<tovana_ui::KitSelectContent>& cx) {
         shared->fill(content, *f, a);
         cx.notify();
       });
     }).detach();
  app.update_entity(popup, [&](tovana_ui::KitSelectContent& p, zazi::Context<tovana_ui::KitSelectContent>&) {
    shared->fill(p, field, app);
  });
  return popup;
}

zazi::Div xrender_modalities(std::span<const ai::Modality> input, std::span<const ai::Modality> output) {
  const std::vector<ai_icons::AiIcon> icons = modality_icons(input, output);
  if (icons.empty()) return zazi::div();
  zazi::Div d = zazi::div().style([](StyleRefinement& s) {
    s.display = zazi::Display::Flex;
    s.flex_direction = zazi::FlexDirection::Row;
    s.gap.width = s.gap.height = rems(0.25f);
  });
  for (ai_icons::AiIcon icon : icons) d = std::move(d).child(ai_icons::ai_icon(icon));
  return d;
}

zazi::AnyElement xrender_features(bool reasoning_supported) {
  if (!reasoning_supported) return zazi::into_element(zazi::Empty{});
  return zazi::into_element(zazi::div()
                                .style([](StyleRefinement& s) {
                                  s.margin.left = geometry::Length(Rems(0.5f));
                                  s.display = zazi::Display::Flex;
                                  s.flex_direction = zazi::FlexDirection::Row;
                                  s.gap.width = s.gap.height = rems(0.25f);
                                  s.align_items = zazi::AlignItems::Center;
                                })
                                .child(ai_icons::ai_icon(ai_icons::AiIcon::Reasoning)));
}

}  // namespace ai_ui
