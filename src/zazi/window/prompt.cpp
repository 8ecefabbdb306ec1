// The window's prompt: the platform's own when it has one, else the framework's in-window prompt,
// a dimmed backdrop over the whole window with a box of one button per answer. The first answer
// reaches the caller and removes the prompt; later clicks find nothing to answer.
#include "zazi/window/window_internal.h"

namespace zazi {

namespace {

struct AnswerChannel {
  std::optional<std::optional<std::size_t>> result;
  std::optional<Waker> waker;

  void send(std::optional<std::size_t> value) {
    if (result) return;
    result.emplace(value);
    if (waker) waker->wake();
  }
};

Future<std::optional<std::size_t>> receive(std::shared_ptr<AnswerChannel> channel) {
  auto ready = poll_fn([channel](const Waker& waker) -> std::optional<std::optional<std::size_t>> {
    if (channel->result) return *channel->result;
    channel->waker = waker;
    return std::nullopt;
  });
  auto value = co_await ready;
  co_return value;
}

geometry::Length rems(float v) { return geometry::Length(geometry::Rems(v)); }

Style full_size() {
  Style style = style_default();
  style.size = {geometry::Length(geometry::DefiniteLength::fraction(1.0f)), geometry::Length(geometry::DefiniteLength::fraction(1.0f))};
  return style;
}

// The prompt's tree: backdrop, centred box, buttons. Texts take their rows' place; the buttons
// answer with their index.
struct FallbackPromptElement final : ElementObject {
  std::shared_ptr<AnswerChannel> channel;
  std::size_t answer_count = 0;
  bool has_detail = false;

  LayoutId root{}, backdrop{}, box{};
  std::vector<LayoutId> buttons;

  LayoutId request_layout(Window& w, App&) override {
    Style back = full_size();
    back.position = Position::Absolute;
    back.inset.top = geometry::Length(Pixels(0));
    back.inset.left = geometry::Length(Pixels(0));
    backdrop = w.request_layout(back, {});

    Style line = style_default();
    line.size.width = geometry::Length(geometry::DefiniteLength::fraction(1.0f));
    line.size.height = rems(1.25f);
    std::vector<LayoutId> children;
    children.push_back(w.request_layout(line, {}));  // the message row
    if (has_detail) {
      Style detail = line;
      detail.size.height = rems(1.1f);
      detail.margin.bottom = rems(0.5f);
      children.push_back(w.request_layout(detail, {}));
    }
    buttons.clear();
    for (std::size_t i = 0; i < answer_count; ++i) {
      Style button = line;
      button.margin.top = rems(0.25f);
      button.border_widths = geometry::Edges<FixedLength>::all(FixedLength(Pixels(1)));
      buttons.push_back(w.request_layout(button, {}));
      children.push_back(buttons.back());
    }
    Style box_style = style_default();
    box_style.size.width = rems(18.0f);
    box_style.padding = geometry::Edges<DefiniteLength>::all(geometry::DefiniteLength(geometry::Rems(0.75f)));
    box = w.request_layout(box_style, children);

    Style row = style_default();
    row.size.width = geometry::Length(geometry::DefiniteLength::fraction(1.0f));
    row.display = Display::Flex;
    row.justify_content = AlignContent::SpaceAround;
    LayoutId row_id = w.request_layout(row, std::span<const LayoutId>(&box, 1));
    Style centring = full_size();
    centring.position = Position::Absolute;
    centring.inset.top = geometry::Length(Pixels(0));
    centring.inset.left = geometry::Length(Pixels(0));
    centring.display = Display::Flex;
    centring.flex_direction = FlexDirection::Column;
    centring.justify_content = AlignContent::SpaceAround;
    LayoutId centre = w.request_layout(centring, std::span<const LayoutId>(&row_id, 1));
    LayoutId both[2] = {backdrop, centre};
    root = w.request_layout(full_size(), both);
    return root;
  }

  std::vector<Hitbox> hitboxes;
  Hitbox box_hitbox;

  void prepaint(Window& w, App&) override {
    // The prompt blocks what lies under it.
    box_hitbox = w.insert_hitbox(w.layout_bounds(backdrop), HitboxBehavior::BlockMouse);
    hitboxes.clear();
    for (LayoutId id : buttons) hitboxes.push_back(w.insert_hitbox(w.layout_bounds(id)));
  }

  void paint(Window& w, App&) override {
    w.paint_quad(fill(w.layout_bounds(backdrop), Hsla{0.0f, 0.0f, 0.5f, 0.6f}));
    PaintQuad box_quad = fill(w.layout_bounds(box), Hsla{0.0f, 0.0f, 1.0f, 1.0f});
    box_quad.corner_radii = geometry::Corners<Pixels>::all(w.rem_size() * 0.5f);
    w.paint_quad(box_quad);
    w.set_cursor_style(CursorStyle::Arrow, box_hitbox);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      PaintQuad button = outline(w.layout_bounds(buttons[i]), Hsla{0.0f, 0.0f, 0.2f, 0.5f}, Pixels(1));
      button.corner_radii = geometry::Corners<Pixels>::all(w.rem_size() * 0.125f);
      w.paint_quad(button);
      w.set_cursor_style(CursorStyle::PointingHand, hitboxes[i]);
      w.on_mouse_event<MouseUpEvent>([channel = channel, hitbox = hitboxes[i], i](const MouseUpEvent& event,
                                                                                   DispatchPhase phase, Window& w,
                                                                                   App&) {
        if (phase != DispatchPhase::Bubble || event.button != MouseButton::Left) return;
        if (!w.is_hitbox_hovered(hitbox.id) || channel->result) return;
        channel->send(i);
        w.stop_propagation();
        w.prompt_.reset();
        w.refresh();
      });
    }
  }
};

struct FallbackPromptView {
  std::shared_ptr<AnswerChannel> channel;
  PromptLevel level = PromptLevel::Info;
  std::string message;
  std::optional<std::string> detail;
  std::vector<PromptButton> answers;

  AnyElement render(Window&, Context<FallbackPromptView>&) {
    FallbackPromptElement element;
    element.channel = channel;
    element.answer_count = answers.size();
    element.has_detail = detail.has_value();
    return AnyElement::make(std::move(element));
  }
};

}  // namespace
}  // namespace zazi

XSTD_TYPE_NAME(zazi::FallbackPromptView, "zazi::prompt::prompt_builder::FallbackPromptRenderer");

namespace zazi {

PromptAnswer Window::prompt(PromptLevel level, std::string message, std::optional<std::string> detail,
                            std::vector<PromptButton> answers, App& app) {
  if (auto native = platform_window_->prompt(level, message, detail, answers)) return std::move(*native);
  auto channel = std::make_shared<AnswerChannel>();
  PromptBuilder& custom = WindowLayerImpl::of(app).prompt_builder_;
  AnyView view;
  if (custom) {
    view = custom(level, std::move(message), std::move(detail), std::move(answers),
                  [channel](std::size_t index) { channel->send(index); }, *this, app);
  } else {
    Entity<FallbackPromptView> entity = app.new_entity<FallbackPromptView>([&](Context<FallbackPromptView>&) {
      return FallbackPromptView{channel, level, std::move(message), std::move(detail), std::move(answers)};
    });
    view = AnyView::from(std::move(entity));
  }
  prompt_ = WindowPrompt{std::move(view)};  // an earlier prompt is dropped
  refresh();
  return app.foreground_executor().spawn(receive(channel));
}

}  // namespace zazi
