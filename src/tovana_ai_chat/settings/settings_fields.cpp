/*
 * Wraps the kit's inputs as SettingsField values: one strong view, and functions that reach the
 * input weakly. Both one-line builders go through text_field, where a secret differs only in that
 * its mask is worked out again whenever the text or the read-only state changes. Text is read and
 * set through the accessors, while typed edits reach callers as Change events through on_change.
 * Once the view and every other owner are gone, reads give an empty string.
 */
#include "tovana_ai_chat/settings/settings_fields.h"

#include <variant>

#include "headless/events.h"
#include "tovana_ui/components/text_field.h"

namespace tovana_ai_chat::settings {

namespace {

// Works for the field and the area alike, as both emit TextInputEvent. Nothing is subscribed until
// the returned function is called, and each call makes a subscription of its own.
template <class E>
std::function<zazi::Subscription(zazi::App&, std::function<void(zazi::App&, std::string)>)> changes_of(zazi::Entity<E> e) {
  return [weak = e.downgrade()](zazi::App& app, std::function<void(zazi::App&, std::string)> callback) {
    auto entity = weak.upgrade();
    // With the input gone the caller gets an empty subscription, and its callback is never run.
    if (!entity) return zazi::Subscription();
    return app.subscribe_to<headless::TextInputEvent>(
        *entity, [callback = std::move(callback)](const headless::TextInputEvent& event, zazi::App& a) {
          // Other kinds of input event are passed over, so the callback runs for changes of the
          // text alone.
          if (const auto* change = std::get_if<headless::TextInputEvent::Change>(&event.kind)) callback(a, change->text.str());
        });
  };
}

// A secret field masks what was typed into it; its placeholder and the program's read-only
// sentence are no secrets and show as they are (a masked input shows no placeholder).
void refresh_mask(const tovana_ui::TextField& f) {
  const bool read_only = tovana_ui::kit_text_field_read_only(f);
  auto s = tovana_ui::kit_text_field_state_mut(f);
  // Typed text "abc" in an editable field gives true; the same text in a read-only field, or an
  // empty editable field, gives false.
  s->masked = !read_only && !s->text.empty();
}

// The returned optional always holds a value here; callers test it because the public builders
// return that type.
std::optional<SettingsField> text_field(zazi::Window& window, zazi::App& app, std::string_view placeholder, bool secret) {
  zazi::Entity<tovana_ui::TextField> field = tovana_ui::new_kit_text_field(window, app);
  tovana_ui::kit_text_field_state_mut(field.read(app))->placeholder = xstd::SharedString(std::string(placeholder));
  // The section owns its fields; the accessors hold them weakly so that nothing else keeps them.
  const zazi::WeakEntity<tovana_ui::TextField> weak = field.downgrade();
  SettingsField out;
  out.view = zazi::AnyView::from(field);
  out.access.text = [weak](const zazi::App& app) {
    auto f = weak.upgrade();
    return f ? tovana_ui::kit_text_field_state(f->read(app))->text.str() : std::string();
  };
  out.access.set_text = [weak, secret](zazi::App& app, std::string text) {
    (void)weak.update(app, [&](tovana_ui::TextField& f, zazi::Context<tovana_ui::TextField>& cx) {
      tovana_ui::kit_text_field_set_text(f, xstd::SharedString(std::move(text)), cx);
      // set_text does not reach the change subscribers, so the subscription below would miss this
      // new text and the mask has to follow here.
      if (secret) refresh_mask(f);
    });
  };
  out.set_read_only = [weak, secret](zazi::App& app, bool read_only) {
    (void)weak.update(app, [&](tovana_ui::TextField& f, zazi::Context<tovana_ui::TextField>& cx) {
      // Nothing changes when the state is already the wanted one, so the mask is still right as
      // well.
      if (tovana_ui::kit_text_field_read_only(f) == read_only) return;
      tovana_ui::kit_text_field_set_read_only(f, read_only, cx);
      // The mask depends on the read-only state too: "abc" goes from masked to plain here without
      // any edit.
      if (secret) refresh_mask(f);
    });
  };
  out.on_change = changes_of(field);
  if (secret) {
    // An edit reaches its subscribers before the next frame is drawn, so the typed text never shows.
    app.subscribe_to<headless::TextInputEvent>(field, [weak](const headless::TextInputEvent& event, zazi::App& a) {
         // Only a change of the text can alter the mask, so other events cause no update.
         if (!std::holds_alternative<headless::TextInputEvent::Change>(event.kind)) return;
         (void)weak.update(a, [](tovana_ui::TextField& f, zazi::Context<tovana_ui::TextField>& cx) {
           // The first character typed turns the mask on, and removing the last one turns it off,
           // which brings the placeholder back.
           refresh_mask(f);
           cx.notify();
         });
       }).detach();
  }
  return out;
}

}  // namespace

std::optional<SettingsField> new_settings_text_field(zazi::Window& window, zazi::App& app, std::string_view placeholder) {
  return text_field(window, app, placeholder, false);
}

std::optional<SettingsField> new_settings_secret_field(zazi::Window& window, zazi::App& app, std::string_view placeholder) {
  return text_field(window, app, placeholder, true);
}

// Built apart from text_field because the area is a type with its own kit functions. It has no
// secret form, so no step here deals with a mask.
std::optional<SettingsField> new_settings_text_area(zazi::Window& window, zazi::App& app, std::string_view placeholder) {
  zazi::Entity<tovana_ui::TextArea> area = tovana_ui::new_kit_text_area(window, app);
  {
    // The inner block ends this access to the state before the area is used further.
    auto s = tovana_ui::kit_text_area_state_mut(area.read(app));
    s->placeholder = xstd::SharedString(std::string(placeholder));
    s->rows = 5;
  }
  const zazi::WeakEntity<tovana_ui::TextArea> weak = area.downgrade();
  SettingsField out;
  out.view = zazi::AnyView::from(area);
  out.access.text = [weak](const zazi::App& app) {
    auto a = weak.upgrade();
    return a ? tovana_ui::kit_text_area_state(a->read(app))->text.str() : std::string();
  };
  out.access.set_text = [weak](zazi::App& app, std::string text) {
    (void)weak.update(app, [&](tovana_ui::TextArea& a, zazi::Context<tovana_ui::TextArea>& cx) {
      tovana_ui::kit_text_area_set_text(a, xstd::SharedString(std::move(text)), cx);
    });
  };
  out.set_read_only = [weak](zazi::App& app, bool read_only) {
    (void)weak.update(app, [&](tovana_ui::TextArea& a, zazi::Context<tovana_ui::TextArea>& cx) {
      if (tovana_ui::kit_text_area_read_only(a) != read_only) tovana_ui::kit_text_area_set_read_only(a, read_only, cx);
    });
  };
  out.on_change = changes_of(area);
  return out;
}

}  // namespace tovana_ai_chat::settings
