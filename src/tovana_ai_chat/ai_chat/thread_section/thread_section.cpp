#include "tovana_ai_chat/ai_chat/thread_section/thread_section.h"

#include "tovana_ai_chat/ai_chat/messages_section/messages_section.h"
#include "xlog/log.h"
#include "zazi/elements/component.h"

namespace tovana_ai_chat {

namespace {
constexpr const char* kTarget = "tovana_ai_chat::ai_chat::thread_section::thread_section";

using MessageViews = std::unordered_map<std::int64_t, zazi::Entity<tovana_ui::RichText>>;

// Row ix of the thread; handles held weakly (the list keeps the function for its life). A row reads
// the thread's message list and its message, not the thread: the thread is notified at every delta
// of a streamed reply, and a row that read it would be drawn again at each, every row in view.
zazi::AnyElement render_row(std::size_t ix, zazi::Window& window, zazi::App& app,
                            const zazi::WeakEntity<zazi::EntityList<Message>>& weak_messages,
                            const std::shared_ptr<xstd::RefCell<MessageViews>>& views,
                            const zazi::WeakEntity<AIChatWindowState>& weak_state, const zazi::WeakEntity<ai::Provider>& weak_provider) {
  auto list = weak_messages.upgrade();
  auto state = weak_state.upgrade();
  auto provider = weak_provider.upgrade();
  if (!list || !state || !provider) return zazi::into_element(zazi::div());
  // Read in place: a copy of the list would take and drop a handle of every message per row.
  const zazi::EntityList<Message>& messages = list->read(app);
  const std::size_t n = messages.size();
  if (ix >= n) return zazi::into_element(zazi::div());
  const MessageSnapshot snapshot = message_snapshot(messages[ix].read(app));
  XLOG_DEBUG(kTarget, "ix=" + std::to_string(ix) + ", message_id=" + std::to_string(snapshot.id));
  zazi::Entity<tovana_ui::RichText> view = [&] {
    {
      auto map = views->borrow();
      if (auto it = map->find(snapshot.id); it != map->end()) return it->second;
    }
    zazi::Entity<tovana_ui::RichText> made = new_message_rich_text(app, snapshot);
    views->borrow_mut()->emplace(snapshot.id, made);
    return made;
  }();
  zazi::StyleRefinement width;
  width.size.width = geometry::fraction_length(1.0f);
  MessageViewParts parts{snapshot, width, view, *state, *provider};
  zazi::AnyElement element = snapshot.role == ai::MessageRole::Assistant ? zazi::component(AssistantMessage{parts})
                                                                          : zazi::component(UserMessage{parts});
  (void)window;
  if (ix + 1 != n && ix != 0) return element;
  const bool last = ix + 1 == n;
  return zazi::into_element(zazi::div()
                                .style([last](zazi::StyleRefinement& s) {
                                  s.size.width = s.size.height = geometry::fraction_length(1.0f);
                                  (last ? s.padding.bottom : s.padding.top) = zazi::DefiniteLength(geometry::Rems(3.0f));
                                })
                                .child(std::move(element)));
}

// A reply grows at the end of its thread, after the question, which is Ready as every message
// loaded from the store is: the walk back stops there. A message changed elsewhere still shows
// its text through its row (at the cost of another frame).
void show_growing_replies(zazi::App& app, const Thread& thread, const std::shared_ptr<xstd::RefCell<MessageViews>>& views) {
  std::vector<std::pair<zazi::Entity<tovana_ui::RichText>, MessageSnapshot>> shown;
  {
    auto map = views->borrow();
    const zazi::EntityList<Message>& messages = thread.message_vec_entity.read(app);
    for (std::size_t i = messages.size(); i-- > 0;) {
      const Message& message = messages[i].read(app);
      if (message.async_status == AsyncStatus::Ready) break;
      if (auto it = map->find(message.id); it != map->end()) shown.emplace_back(it->second, message_snapshot(message));
    }
  }
  for (const auto& [view, snapshot] : shown) show_message_markdown(app, view, snapshot);
}
}  // namespace

zazi::Entity<ThreadSection> new_thread_section(zazi::App& app, const zazi::Entity<Thread>& thread,
                                               const zazi::Entity<AIChatWindowState>& state,
                                               const zazi::Entity<ai::Provider>& provider) {
  return app.new_entity<ThreadSection>([&](zazi::Context<ThreadSection>& cx) {
    const zazi::VecEntity<Message> messages = thread.read(app).message_vec_entity;
    zazi::ListState list_state = zazi::new_list_state(messages.len(app), zazi::ListAlignment::Bottom, kThreadListOverdraw);
    ThreadSection s{{},
                    {},
                    zazi::new_scrollbar_state(list_state.as_source()),
                    list_state,
                    std::make_shared<xstd::RefCell<MessageViews>>(),
                    thread,
                    state,
                    provider,
                    {}};
    s.subscription = cx.subscribe(messages.entity(), [](ThreadSection& self, zazi::Entity<zazi::EntityList<Message>>,
                                                       const zazi::VecEntityEvent<Message>& e, zazi::Context<ThreadSection>& c) {
      using Kind = zazi::VecEntityEvent<Message>::Kind;
      const auto ix = static_cast<std::size_t>(e.index);
      if (e.kind == Kind::Inserted) self.list_state.splice(ix, ix, 1);
      if (e.kind == Kind::Removed) self.list_state.splice(ix, ix + 1, 0);
      if (e.kind == Kind::Cleared) self.list_state.splice(0, self.list_state.item_count(), 0);
      c.notify();
    });
    // A reply grows outside the draw; its view takes the text here, so the row that shows it
    // changes nothing while the frame is drawn (which would cost a second frame per delta).
    s.thread_observation = cx.observe(thread, [](ThreadSection& self, zazi::Entity<Thread> observed, zazi::Context<ThreadSection>& c) {
      show_growing_replies(c, observed.read(c), self.message_views);
    });
    return s;
  });
}

zazi::AnyElement ThreadSection::render(zazi::Window&, zazi::Context<ThreadSection>& cx) {
  const Thread& t = thread.read(cx);
  auto render = [weak_messages = t.message_vec_entity.entity().downgrade(), views = message_views,
                 weak_state = ai_chat_window_state.downgrade(),
                 weak_provider = provider.downgrade()](std::size_t ix, zazi::Window& window, zazi::App& app) {
    return render_row(ix, window, app, weak_messages, views, weak_state, weak_provider);
  };
  const zazi::StyleRefinement own = style;
  zazi::Div root = zazi::div()
                       .with_id(zazi::ElementId(static_cast<std::uint64_t>(t.id)))
                       .style([own](zazi::StyleRefinement& s) {
                         s.display = zazi::Display::Flex;
                         s.flex_direction = zazi::FlexDirection::Column;
                         s.size.width = s.size.height = geometry::fraction_length(1.0f);
                         s.padding.left = s.padding.right = zazi::DefiniteLength(geometry::Rems(1.0f));
                         zazi::refine_style(s, own);
                         s.position = zazi::Position::Relative;
                       });
  // A row is drawn from the entities it reads and its index alone (the first and last rows' padding
  // follows the message list, which it reads): the list may move it instead of drawing it again.
  zazi::List items = zazi::list(list_state, render)
                         .with_style([](zazi::StyleRefinement& s) { s.flex_grow = 1.0f; })
                         .with_reused_items(zazi::list_item_reuse_enabled());
  zazi::Div bar = zazi::div()
                      .style([](zazi::StyleRefinement& s) {
                        s.position = zazi::Position::Absolute;
                        s.inset.top = s.inset.right = s.inset.bottom = geometry::Length(geometry::Pixels(0));
                      })
                      .child(zazi::new_scrollbar(scrollbar_state, zazi::Axis::Vertical));
  return zazi::into_element(std::move(root).child(std::move(items)).child(std::move(bar)));
}

}  // namespace tovana_ai_chat
