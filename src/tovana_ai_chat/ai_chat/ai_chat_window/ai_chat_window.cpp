/*
 * Opens the chat window, builds its root view with the state its parts share, and draws it.
 * Opening installs the toast presenter, then hands the window a root builder, which runs the
 * constructor of the view inside its own entity. That constructor makes the shared state first,
 * since the title bar, the sidebar and the content all take it, then starts the stored data
 * loading and wires the observers. Through these, the window's bounds, the sidebar's width and the
 * theme choices flow into the one configuration entity. The theme states are globals of the App,
 * made by the first caller and reused by later ones.
 */
#include "tovana_ai_chat/ai_chat/ai_chat_window/ai_chat_window.h"

#include "syntax/syntax_themes.h"
#include "tovana_ai_chat/model_lists/schedule_update_models.h"
#include "tovana_ai_chat/xai_chat/operations.h"
#include "tovana_ai_chat/xapp/app_start.h"
#include "tovana_ai_chat/xapp/app_state/read_prompt_vec_entity.h"
#include "tovana_ai_chat/xapp/app_state/read_provider_api_keys.h"
#include "tovana_ui/components/sidebar.h"
#include "tovana_ui/components/toast.h"
#include "tovana_ui/components/window_notices.h"
#include "tovana_ui/xtheme/theme.h"
#include "tovana_ui/xtheme/theme_observers.h"
#include "xlog/log.h"
#include "zazi/elements/window_root.h"

namespace tovana_ai_chat {

namespace {
constexpr const char* kWindowTarget = "tovana_ai_chat::ai_chat::ai_chat_window::ai_chat_window";

// Makes the state and finishes what needs a window or the configuration: the toaster, the
// composer's text area, the sidebar's starting width and the clearing on a page switch. Callbacks
// registered here hold the state weakly, because the state owns the entities they are attached to;
// a strong handle would close a ring and keep them all alive.
zazi::Entity<AIChatWindowState> new_window_state(zazi::App& app, zazi::Window& window, const zazi::Entity<AppState>& app_state) {
  zazi::Entity<AIChatWindowState> state = new_ai_chat_window_state(app);
  // The themed components' notices (a code block's failed Copy) are toasts of this window.
  tovana_ui::kit_set_window_toaster(app, window.handle(), state.read(app).toaster.read(app).kit);
  // The toaster learns the bar's height so that its stack starts below the title bar and leaves
  // the buttons there in reach.
  tovana_ui::kit_toaster_set_title_bar_height(app, state.read(app).toaster.read(app).kit,
                                              geometry::Pixels(state.read(app).title_bar_height));
  zazi::Entity<tovana_ui::TextArea> area = tovana_ui::new_kit_text_area(window, app);
  state.update(app, [&](AIChatWindowState& s, auto&) { s.message_text_area = area; });
  // Every edit of the composer's text reaches the message being composed.
  zazi::Subscription mirrored = app.subscribe(
      area, [weak = state.downgrade()](zazi::Entity<tovana_ui::TextArea>, const headless::TextInputEvent& event, zazi::App& a) {
        // The area sends other kinds of event too; get_if gives null for those and they are passed
        // over, as is an edit that arrives after the state has gone.
        const auto* change = std::get_if<headless::TextInputEvent::Change>(&event.kind);
        auto s = weak.upgrade();
        if (!change || !s) return;
        XLOG_DEBUG("tovana_ai_chat::ai_chat::ai_chat_window::ai_chat_window_state",
                   "text_len=" + std::to_string(change->text.view().size()));  // no chat text in logs
        s->read(a).transient_conversation.update(a, [&](TransientConversation& t, zazi::Context<TransientConversation>& cx) {
          t.message_content = change->text;
          cx.notify();
        });
      });
  std::move(mirrored).detach();  // ends with the area, which the state owns
  // A width from an earlier run wins; without one the sidebar starts at 300 px. It is set before
  // ai_chat_window_new observes the width and without a notify, so the default isn't written back
  // as if the user had dragged to it.
  const std::optional<geometry::Pixels> stored = app_state.read(app).app_config_state.read(app).ai_chat_sidebar_width;
  state.read(app).sidebar_width.update(app, [&](tovana_ui::SidebarWidth& w, auto&) {
    w.width = stored.value_or(geometry::Pixels(300.0f));
  });
  // The page switch clears the composer's text; the new-conversation page empties the open
  // conversation.
  const AIChatWindowState& w = state.read(app);
  // Runs on a notification of the tab entity, whichever page it then names: the text area and the
  // message being composed are emptied together, so a draft doesn't follow the user to another
  // page.
  zazi::Subscription cleared = app.observe(w.content_tab, [weak = state.downgrade()](zazi::Entity<AIChatContentTab> tab, zazi::App& a) {
    auto s = weak.upgrade();
    if (!s) return false;
    if (const auto& area = s->read(a).message_text_area) {
      area->update(a, [](tovana_ui::TextArea& t, zazi::Context<tovana_ui::TextArea>& cx) {
        tovana_ui::kit_text_area_set_text(t, xstd::SharedString(""), cx);
      });
    }
    s->read(a).transient_conversation.update(a, [](TransientConversation& t, zazi::Context<TransientConversation>& cx) {
      // Reset leaves no content at all, whereas an edit that deletes the last character stores an
      // empty string.
      t.message_content.reset();
      cx.notify();
    });
    // Tab 1 is the new-conversation page. The open conversation is emptied in place and not
    // replaced, so views holding its entity stay valid; id 0 stands for no stored conversation.
    // Tab 2, a stored conversation, must keep these fields.
    if (tab.read(a).tab == 1) {
      s->read(a).conversation.update(a, [](Conversation& c, zazi::Context<Conversation>& cx) {
        c.id = 0;
        c.name.reset();
        c.provider_id.reset();
        c.is_temporary = false;
        c.thread_vec_entity.clear(cx);
        cx.notify();
      });
    }
    return true;
  });
  state.update(app, [&](AIChatWindowState&, auto&) {});
  std::move(cleared).detach();  // lives as long as the tab entity, which the state owns
  return state;
}

// A kit toast for every toast of the App.
void install_kit_toasts(zazi::App& app) { set_toast_presenter(app, kit_toast_presenter); }
}  // namespace

// The first call builds both states from the stored settings and puts them in a global; later
// calls return that global and don't read the configuration again. The reference points into the
// App's global, so a caller that goes on changing the App does better to copy the two handles, as
// ai_chat_window_new does.
const ChatThemeStates& chat_theme_states(zazi::App& app, const zazi::Entity<AppState>& app_state) {
  if (!app.has_global<ChatThemeStates>()) {
    const AppConfigState& config = app_state.read(app).app_config_state.read(app);
    zazi::Entity<tovana_ui::ThemeState> theme = tovana_ui::new_theme_state(app);
    tovana_ui::theme_state_start(theme, config.app_theme_mode, app);
    const std::vector<syntax::SyntaxTheme>& themes = syntax::syntax_themes();
    // Looks a stored name up among the known themes by exact match. No stored name, or one that no
    // theme bears, gives the fallback, so a stale setting still yields a usable theme.
    auto pick = [&](const std::optional<xstd::SharedString>& name, syntax::SyntaxTheme fallback) {
      if (name) {
        for (const syntax::SyntaxTheme& t : themes) {
          if (t.name == name->view()) return t;
        }
      }
      return fallback;
    };
    // The syntax state starts with the mode the theme state has after its start, so the light or
    // dark code theme agrees with the interface from the outset.
    zazi::Entity<tovana_ui::SyntaxThemeState> syntax_state = tovana_ui::new_syntax_theme_state(
        app, pick(config.light_syntax_theme_name, syntax::github_light_theme()),
        pick(config.dark_syntax_theme_name, syntax::github_dark_theme()), themes, theme.read(app).theme_mode);
    app.set_global(ChatThemeStates{theme, syntax_state});
    // The user's choices (the appearance select, the light/dark toggle, the code-theme selects)
    // reach the configuration file through its one writer; the code theme in effect reaches the
    // highlighter.
    tovana_ui::ThemeSettingsWriter writer;
    writer.app_theme_mode = [weak = app_state.read(app).app_config_state.downgrade()](tovana_ui::AppThemeMode mode,
                                                                                     zazi::App& a) {
      if (auto config = weak.upgrade()) {
        config->update(a, [mode](AppConfigState& c, zazi::Context<AppConfigState>& cx) {
          // Choosing the mode already stored ends here, without a notify, so the configuration's
          // writer isn't woken for nothing.
          if (c.app_theme_mode == mode) return;
          c.app_theme_mode = mode;
          cx.notify();
        });
      }
    };
    writer.syntax_theme_names = [weak = app_state.read(app).app_config_state.downgrade()](
                                    const xstd::SharedString& light, const xstd::SharedString& dark, zazi::App& a) {
      if (auto config = weak.upgrade()) {
        config->update(a, [&](AppConfigState& c, zazi::Context<AppConfigState>& cx) {
          // The windows' first appearance report hands the names in effect over once at start:
          // the defaults are not a choice worth a file.
          const auto in_effect = [](const std::optional<xstd::SharedString>& stored, const syntax::SyntaxTheme& fallback) {
            return stored ? *stored : fallback.name;
          };
          // Compares both names in effect with the ones handed in. With nothing stored, the two
          // GitHub defaults match and the fields stay unset. If the user then picks another dark
          // theme, the test fails and both names are stored, the light default among them. Going
          // back to the defaults later differs from what is stored, so it is written as well.
          if (in_effect(c.light_syntax_theme_name, syntax::github_light_theme()) == light &&
              in_effect(c.dark_syntax_theme_name, syntax::github_dark_theme()) == dark) {
            return;
          }
          c.light_syntax_theme_name = light;
          c.dark_syntax_theme_name = dark;
          cx.notify();
        });
      }
    };
    // The writer is moved in here, so both of its callbacks must be filled before this call. The
    // subscriptions go into a global because no window owns them: they have to outlast the one
    // that happened to be opened first.
    app.set_global(ChatThemeSettingsObservers{tovana_ui::observe_theme_settings(app, theme, syntax_state, std::move(writer))});
  }
  return app.global<ChatThemeStates>();
}

// Runs while the view's entity is being created: cx.entity() already names it, but its value
// exists only once this function returns. The observers below therefore receive the view as an
// argument instead of capturing the local one.
AIChatWindow ai_chat_window_new(const zazi::Entity<AppState>& app_state, zazi::Window& window, zazi::Context<AIChatWindow>& cx) {
  zazi::App& app = cx;
  // Done before the AppState reference below is taken, so no reference into the entity is held
  // across its update.
  app_state.update(app, [&](AppState& s, auto&) { s.ai_chat_window = window.handle(); });
  // A copy of the two handles, not the reference, as the App is changed many times from here on.
  const ChatThemeStates themes = chat_theme_states(app, app_state);
  const AppState& a = app_state.read(app);
  const zazi::Entity<AppConfigState> config = a.app_config_state;
  const zazi::Entity<xupdate::UpdateState> update_state = a.update_state;

  AIChatWindow w;
  w.app_state = app_state;
  w.state = new_window_state(app, window, app_state);
  w.title_bar = app.new_entity<AIChatTitleBar>([&](auto&) { return AIChatTitleBar{w.state, app_state, themes.theme_state}; });
  w.sidebar = new_ai_chat_sidebar(app, w.state, app_state, window);
  w.content = new_ai_chat_content(app, w.state, app_state, themes.syntax_theme_state);

  // Both reads are detached: they finish after this function has returned, so the window can open
  // with an empty sidebar that fills when the rows arrive.
  std::move(read_conversation_preview_vec_entity(app, w.state)).detach();
  std::move(read_bookmarked_message_vec_entity(app, w.state)).detach();
  load_prompts(app, app_state);
  read_provider_api_keys(app, app_state);
  delete_temporary_conversations(app, w.state);
  {
    const AppState& st = app_state.read(app);
    schedule_update_models({st.open_router_provider, st.ollama_provider, st.public_ai_provider, st.lm_studio_provider}, app);
  }

  const AIChatWindowState& s = w.state.read(app);
  // Bounds: into the configuration, whose one writer writes the file after a burst.
  w.subscriptions.push_back(window.observe_bounds([config](zazi::Window& win, zazi::App& a2) -> bool {
    const zazi::WindowBounds bounds = win.bounds();
    // A window with no display id stores none, which replaces the id of an earlier display instead
    // of pairing it with the new bounds.
    const std::optional<zazi::DisplayId> display = win.display_id();
    XLOG_DEBUG(kWindowTarget, "window_bounds=" + zazi::debug_string(bounds) + ", window_display_id=" +
                                  (display ? "Some(" + std::to_string(display->value) + ")" : std::string("None")));
    config.update(a2, [&](AppConfigState& c, zazi::Context<AppConfigState>& ccx) {
      c.ai_chat_window_bounds = bounds;
      c.ai_chat_window_display_id = display;
      ccx.notify();
    });
    return true;
  }));
  // The helper keeps the theme state in step with the window's appearance; the callback passes the
  // same mode on to the syntax state, so that code blocks change between light and dark along with
  // the rest.
  w.subscriptions.push_back(tovana_ui::observe_window_appearance(
      window, themes.theme_state, [syntax = themes.syntax_theme_state.downgrade()](tovana_ui::ThemeMode mode, zazi::App& a2) {
        if (auto st = syntax.upgrade()) {
          st->update(a2, [mode](tovana_ui::SyntaxThemeState& t, zazi::Context<tovana_ui::SyntaxThemeState>& scx) {
            t.theme_mode = mode;
            scx.notify();
          });
        }
      }));
  // First link of the width's path: the resizable group reports to sidebar_width, and the observer
  // below copies that into the configuration. A drag that ends at 340 px sets both to 340, and
  // new_window_state starts the next window from it in place of 300.
  w.subscriptions.push_back(tovana_ui::subscribe_sidebar_width(app, s.app_window_resizable_group, s.sidebar_width));
  // The width reaches the file through the configuration's writer, once per finished drag.
  w.subscriptions.push_back(cx.observe(s.sidebar_width, [config](AIChatWindow&, zazi::Entity<tovana_ui::SidebarWidth> width,
                                                                 zazi::Context<AIChatWindow>& c) {
    const geometry::Pixels px = width.read(c).width;
    config.update(c, [px](AppConfigState& cfg, zazi::Context<AppConfigState>& ccx) {
      cfg.ai_chat_sidebar_width = px;
      ccx.notify();
    });
  }));
  w.subscriptions.push_back(cx.observe(update_state, [](AIChatWindow& self, zazi::Entity<xupdate::UpdateState> u,
                                                        zazi::Context<AIChatWindow>& c) {
    // The notice is shown for the Updated status alone, as it carries the version the toast names;
    // other statuses give null here.
    const auto* updated = std::get_if<xupdate::UpdateStatus::Updated>(&u.read(c).status.value);
    if (!updated) return;
    const zazi::Entity<tovana_ui::KitToaster> kit = self.state.read(c).toaster.read(c).kit;
    tovana_ui::toast_app_update(c, kit, xupdate::to_string(updated->version));
  }));
  // Clears the recorded handle when the view is released, but only if it is still this window's.
  // If a second window has recorded its own handle meanwhile, the first one's release leaves that
  // in place.
  w.subscriptions.push_back(app.observe_release(cx.entity(), [weak = app_state.downgrade(), handle = window.handle()](
                                                                  AIChatWindow&, zazi::App& a2) {
    if (auto st = weak.upgrade()) {
      st->update(a2, [&](AppState& as, auto&) {
        if (as.ai_chat_window && *as.ai_chat_window == handle) as.ai_chat_window.reset();
      });
    }
  }));
  return w;
}

// Stacks the title bar above the panels in a column, with the toaster as the last child so that it
// is painted over both. The sidebar and the content become the two children of one resizable,
// which the sidebar's animator then wraps to fold and unfold it.
zazi::AnyElement AIChatWindow::render(zazi::Window& window, zazi::Context<AIChatWindow>& cx) {
  const AIChatWindowState& s = state.read(cx);
  headless::Resizable content_panel = headless::resizable_panel_default();
  headless::push_resizable_child(content_panel, zazi::into_element(zazi::div()
                                                                       .style([](zazi::StyleRefinement& st) {
                                                                         st.position = zazi::Position::Relative;
                                                                         st.size.width = st.size.height = geometry::fraction_length(1.0f);
                                                                       })
                                                                       .child(content)));
  // The sidebar and the title bar draw again only when what they show changed: a scrolled thread,
  // a typed key or a folded sidebar (laid out 0 px wide) replays them.
  zazi::StyleRefinement full;
  full.size.width = full.size.height = geometry::fraction_length(1.0f);
  tovana_ui::SidebarResizable resizable = tovana_ui::sidebar_resizable_push_panel(
      tovana_ui::sidebar_resizable_new(s.app_window_resizable_group, zazi::AnyView::cached(sidebar, full).into_element()),
      std::move(content_panel));
  zazi::AnyElement panels = tovana_ui::sidebar_animator_render(s.sidebar_animator, std::move(resizable), window, cx);
  zazi::StyleRefinement title_bar_slot;
  title_bar_slot.size.width = geometry::fraction_length(1.0f);
  title_bar_slot.size.height = geometry::Length(geometry::Pixels(s.title_bar_height));
  // The bar keeps its full height however short the window is; the panels give way instead.
  title_bar_slot.flex_shrink = 0.0f;
  return zazi::into_element(zazi::div()
                                .with_id(zazi::ElementId("AIChatWindow"))
                                .style([](zazi::StyleRefinement& st) {
                                  st.position = zazi::Position::Relative;
                                  st.size.width = st.size.height = geometry::fraction_length(1.0f);
                                  st.display = zazi::Display::Flex;
                                  st.flex_direction = zazi::FlexDirection::Column;
                                })
                                .child(zazi::AnyView::cached(title_bar, title_bar_slot).into_element())
                                .child(zazi::div()
                                           .style([](zazi::StyleRefinement& st) {
                                             st.flex_grow = 1.0f;
                                             // A flex item doesn't by default shrink below its
                                             // content's height. With a minimum of 0 the panels
                                             // take just what the bar leaves, say 440 px of 480
                                             // under a 40 px bar, and a long thread has to scroll
                                             // inside them instead of stretching the column.
                                             st.min_size.height = geometry::Length(geometry::Pixels(0));
                                           })
                                           .child(std::move(panels)))
                                .child(s.toaster.read(cx).kit));
}

// The presenter is installed before the window exists, so a toast raised while the view is being
// built already has it. The root builder captures the AppState handle by value, since it runs
// later, inside open_window. A failure to open is handed to the caller unchanged.
tl::expected<zazi::AnyWindowHandle, zazi::Error> open_ai_chat_window(zazi::App& app, const zazi::Entity<AppState>& app_state) {
  install_kit_toasts(app);
  const AppConfigState& config = app_state.read(app).app_config_state.read(app);
  zazi::WindowBuilder builder =
      first_window_builder(config, app.platform()->primary_display(), [app_state](zazi::Window& window, zazi::App& a) {
        zazi::Entity<AIChatWindow> view =
            a.new_entity<AIChatWindow>([&](zazi::Context<AIChatWindow>& cx) { return ai_chat_window_new(app_state, window, cx); });
        return zazi::AnyView::from(view);
      });
  return zazi::open_window(app, std::move(builder));
}

// Two things can fail and both come back as none: update_window gives an error when it can't reach
// the window, and the downcast gives an empty optional when the root's view is of another type.
std::optional<zazi::Entity<AIChatWindow>> ai_chat_window_view(zazi::App& app, zazi::AnyWindowHandle handle) {
  auto found = zazi::update_window(app, handle, [](zazi::Window& window, zazi::App& a) {
    // The window's root wraps the view, so the lookup goes from the root to the view it holds and
    // then to that view's entity.
    return zazi::AnyEntity(a.read_entity(zazi::window_root(window)).view.entity()).downcast<AIChatWindow>();
  });
  if (!found) return std::nullopt;
  return *found;
}

}  // namespace tovana_ai_chat
