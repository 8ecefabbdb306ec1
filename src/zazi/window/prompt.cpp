// The window's prompt: the platform's own when it has one, else the framework's in-window prompt,
// a dimmed backdrop over the whole window with a box of the message, the detail and one button per
// answer. The box takes the keyboard focus; the first answer reaches the caller, removes the prompt
// and gives the focus back; later clicks find nothing to answer.
#include <cmath>

#include "xlog/log.h"
#include "zazi/text/line_box.h"
#include "zazi/window/window_focus.h"
#include "zazi/window/window_internal.h"

namespace zazi {

namespace {

// A one-shot slot shared by whoever answers the prompt and the future that waits for it. The outer
// optional of `result` tells whether an answer has come; the inner one is the answer itself, so an
// empty inner value still counts as answered.
struct AnswerChannel {
  std::optional<std::optional<std::size_t>> result;
  std::optional<Waker> waker;

  // The first answer wins. The result is stored before the wake so that the poll which follows
  // finds it. With no waker yet, nothing is lost: the first poll of `receive` reads the result
  // directly.
  void send(std::optional<std::size_t> value) {
    if (result) return;
    result.emplace(value);
    if (waker) waker->wake();
  }
};

// Waits on the channel and holds shared ownership of it, so the slot outlives the view and the
// listeners that also point to it.
Future<std::optional<std::size_t>> receive(std::shared_ptr<AnswerChannel> channel) {
  // Here the outer optional means ready or pending. Returning `*channel->result` wraps the answer
  // once more, so even an empty answer ends the wait.
  auto ready = poll_fn([channel](const Waker& waker) -> std::optional<std::optional<std::size_t>> {
    if (channel->result) return *channel->result;
    // Replaced on every pending poll, so `send` wakes the latest waiter.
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

// SpaceAround splits the spare width evenly on both sides, which centres a single child: a 100 px
// child in a 300 px row gets 100 px left and right. Each row built from this below has exactly one
// child.
Style full_width_row() {
  Style style = style_default();
  style.size.width = geometry::Length(geometry::DefiniteLength::fraction(1.0f));
  style.display = Display::Flex;
  style.justify_content = AlignContent::SpaceAround;
  return style;
}

// Affects layout style only; the painted text is cut off by the content masks in
// `FallbackPromptElement::paint`.
Style clipped(Style style) {
  style.overflow = {Overflow::Hidden, Overflow::Hidden};
  return style;
}

// The text in the window's style at a font size in rems, black.
TextStyle prompt_text_style(const Window& window, float font_size_rems) {
  TextStyle style = window.text_style();
  style.font_size = FixedLength(geometry::Rems(font_size_rems));
  style.color = Hsla{0.0f, 0.0f, 0.0f, 1.0f};
  return style;
}

// Used for both measuring and painting, so that the same width gives the same line breaks in both.
// A single run covers the whole text, and an empty line keeps the height of a normal one.
std::vector<LineBox> shape_prompt_text(Window& window, std::string_view text, const TextStyle& style, Pixels rem_size,
                                       std::optional<Pixels> wrap_width) {
  LineRun run = line_run_from_text_style(*window.text_system(), style, text.size(), rem_size);
  ShapeTextOptions options;
  options.wrap_width = wrap_width;
  options.empty_line_height = run.line_height;
  return shape_text_lines(window.line_box_cache(), text, std::span<const LineRun>(&run, 1), options);
}

// A text leaf: as wide as its longest line, wrapped at a definite width.
class PromptTextMeasure final : public MeasureContext {
 public:
  PromptTextMeasure(std::string text, TextStyle style, Pixels rem_size)
      : text_(std::move(text)), style_(std::move(style)), rem_size_(rem_size) {}

  // A width already fixed by layout wins over the available one. For example, with 300 px
  // available and lines of 280.4 and 120 px, the result is 281 px wide and as high as both lines
  // together.
  Size<Pixels> measure(Size<std::optional<Pixels>> known, Size<AvailableSpace> available, Window* window,
                       App*) override {
    std::optional<Pixels> wrap = known.width;
    // For the other kinds of available space no wrap width is set, so the text is measured at its
    // unwrapped width.
    if (!wrap && available.width.kind == AvailableSpace::Kind::Definite) wrap = available.width.value;
    Pixels width, height;
    for (const LineBox& line : shape_prompt_text(*window, text_, style_, rem_size_, wrap)) {
      width = geometry::max(width, line.state->width);
      height += line.state->height;
    }
    // Whole pixels up, so the rounded layout never gives the text less room than it needs.
    return {known.width.value_or(Pixels(std::ceil(width.value))), known.height.value_or(height)};
  }

 private:
  std::string text_;
  TextStyle style_;
  Pixels rem_size_;
};

// One piece of text across the phases of a frame: `request_layout` stores the leaf and the style,
// and `paint` reads them back, so layout has to come first.
struct PromptText {
  PromptText(std::string text, float font_size_rems) : text(std::move(text)), font_size_rems(font_size_rems) {}

  std::string text;
  float font_size_rems = 1.0f;
  LayoutId leaf{};
  TextStyle style;

  LayoutId request_layout(Window& w) {
    style = prompt_text_style(w, font_size_rems);
    // The measure object gets its own copies of text and style, as layout calls it later, on its
    // own.
    leaf = w.request_measured_layout(style_default(), std::make_unique<PromptTextMeasure>(text, style, w.rem_size()));
    return leaf;
  }

  void paint(Window& w) {
    geometry::Bounds<Pixels> bounds = w.layout_bounds(leaf);
    TextPainter painter = w.text_painter();
    geometry::Point<Pixels> origin = bounds.origin;
    LineBoxPaint options;
    options.available_width = bounds.size.width;
    // Shaped again at the width layout finally gave the leaf, which may differ from the widths
    // tried while measuring.
    for (const LineBox& line : shape_prompt_text(w, text, style, w.rem_size(), bounds.size.width)) {
      // The first line that fails to paint is logged and the rest of this text is skipped.
      if (auto painted = line_box_paint(painter, line, origin, options); !painted) {
        XLOG_ERROR("zazi::prompt::prompt_builder", painted.error().debug_text());
        return;
      }
      origin.y += line.state->height;
    }
  }
};

// The prompt's tree: backdrop, centred box with the message, the detail and one button per answer.
// The box holds the keyboard focus while it is shown; the buttons answer with their index.
struct FallbackPromptElement final : ElementObject {
  std::shared_ptr<AnswerChannel> channel;
  std::optional<FocusHandle> focus;
  std::optional<FocusId> focus_before;
  PromptText message{std::string(), 1.0f};
  std::optional<PromptText> detail;
  std::vector<PromptText> labels;

  LayoutId root{}, backdrop{}, box{}, message_clip{};
  // Runs parallel to `labels` and `hitboxes`: the same index names a button's label, its hit area
  // and the answer it sends.
  std::vector<LayoutId> buttons;

  // Builds the tree from the leaves up, since a parent's request needs its children's ids. The
  // root holds the backdrop and a centring column; that column holds one row, and the row holds
  // the box.
  LayoutId request_layout(Window& w, App&) override {
    Style back = full_size();
    // Backdrop and centring column are both absolute at the top left and full size, so they
    // overlap instead of sharing the space.
    back.position = Position::Absolute;
    back.inset.top = geometry::Length(Pixels(0));
    back.inset.left = geometry::Length(Pixels(0));
    backdrop = w.request_layout(back, {});

    std::vector<LayoutId> children;
    LayoutId message_leaf = message.request_layout(w);
    message_clip = w.request_layout(clipped(style_default()), std::span<const LayoutId>(&message_leaf, 1));
    children.push_back(w.request_layout(full_width_row(), std::span<const LayoutId>(&message_clip, 1)));
    if (detail) {
      LayoutId detail_leaf = detail->request_layout(w);
      LayoutId holder = w.request_layout(style_default(), std::span<const LayoutId>(&detail_leaf, 1));
      Style row = full_width_row();
      row.margin.bottom = rems(0.5f);
      children.push_back(w.request_layout(row, std::span<const LayoutId>(&holder, 1)));
    }
    buttons.clear();
    for (PromptText& label : labels) {
      LayoutId label_leaf = label.request_layout(w);
      Style button = full_width_row();
      button.margin.top = rems(0.25f);
      button.border_widths = geometry::Edges<FixedLength>::all(FixedLength(Pixels(1)));
      buttons.push_back(w.request_layout(button, std::span<const LayoutId>(&label_leaf, 1)));
      children.push_back(buttons.back());
    }
    Style box_style = clipped(style_default());
    // The box scales with the rem size: at 16 px per rem it is 288 px wide with 12 px of padding.
    box_style.size.width = rems(18.0f);
    box_style.padding = geometry::Edges<DefiniteLength>::all(geometry::DefiniteLength(geometry::Rems(0.75f)));
    box = w.request_layout(box_style, children);

    LayoutId row_id = w.request_layout(full_width_row(), std::span<const LayoutId>(&box, 1));
    Style centring = full_size();
    centring.position = Position::Absolute;
    centring.inset.top = geometry::Length(Pixels(0));
    centring.inset.left = geometry::Length(Pixels(0));
    centring.display = Display::Flex;
    // The column turns SpaceAround into vertical centring; the row inside it centres the box
    // horizontally.
    centring.flex_direction = FlexDirection::Column;
    centring.justify_content = AlignContent::SpaceAround;
    LayoutId centre = w.request_layout(centring, std::span<const LayoutId>(&row_id, 1));
    LayoutId both[2] = {backdrop, centre};
    root = w.request_layout(full_size(), both);
    return root;
  }

  std::vector<Hitbox> hitboxes;
  Hitbox box_hitbox;
  DispatchNodeId node = 0;

  void prepaint(Window& w, App&) override {
    // The prompt blocks what lies under it.
    box_hitbox = w.insert_hitbox(w.layout_bounds(backdrop), HitboxBehavior::BlockMouse);
    hitboxes.clear();
    for (LayoutId id : buttons) hitboxes.push_back(w.insert_hitbox(w.layout_bounds(id)));
    // The focus handle is registered between push and pop so that it belongs to this node; `paint`
    // makes the same node active again.
    node = w.next_frame_.input.dispatch_tree.push_node();
    if (focus) window_make_focusable(w, focus->id());
    w.next_frame_.input.dispatch_tree.pop_node();
  }

  void paint(Window& w, App&) override {
    w.next_frame_.input.dispatch_tree.set_active_node(node);
    w.paint_quad(fill(w.layout_bounds(backdrop), Hsla{0.0f, 0.0f, 0.5f, 0.6f}));
    geometry::Bounds<Pixels> box_bounds = w.layout_bounds(box);
    PaintQuad box_quad = fill(box_bounds, Hsla{0.0f, 0.0f, 1.0f, 1.0f});
    box_quad.corner_radii = geometry::Corners<Pixels>::all(w.rem_size() * 0.5f);
    w.paint_quad(box_quad);
    // Despite its name, `box_hitbox` spans the whole backdrop, so the arrow cursor applies outside
    // the box too.
    w.set_cursor_style(CursorStyle::Arrow, box_hitbox);
    w.with_content_mask(ContentMask{box_bounds}, [&](Window& w) {
      w.with_content_mask(ContentMask{w.layout_bounds(message_clip)}, [&](Window& w) { message.paint(w); });
      if (detail) detail->paint(w);
      for (std::size_t i = 0; i < buttons.size(); ++i) paint_button(w, i);
    });
  }

  void paint_button(Window& w, std::size_t i) {
    PaintQuad button = outline(w.layout_bounds(buttons[i]), Hsla{0.0f, 0.0f, 0.2f, 0.5f}, Pixels(1));
    button.corner_radii = geometry::Corners<Pixels>::all(w.rem_size() * 0.125f);
    w.paint_quad(button);
    labels[i].paint(w);
    w.set_cursor_style(CursorStyle::PointingHand, hitboxes[i]);
    // Everything the listener needs is captured by value, because it runs on a later event and
    // must not depend on this element still existing.
    w.on_mouse_event<MouseUpEvent>([channel = channel, hitbox = hitboxes[i], i, before = focus_before](
                                       const MouseUpEvent& event, DispatchPhase phase, Window& w, App&) {
      if (phase != DispatchPhase::Bubble || event.button != MouseButton::Left) return;
      // The check for a result guards more than `send` does: without it, a leftover listener
      // clicked again would go on to reset `prompt_`, which might by then hold a newer prompt.
      if (!w.is_hitbox_hovered(hitbox.id) || channel->result) return;
      channel->send(i);
      w.stop_propagation();
      w.prompt_.reset();
      // If nothing was focused when the prompt opened, there is no focus to restore.
      if (before) window_focus(w, *before);
      w.refresh();
    });
  }
};

// The state that lasts from frame to frame. `render` copies from it rather than moving, because
// each frame builds a new element from the same fields.
struct FallbackPromptView {
  std::shared_ptr<AnswerChannel> channel;
  PromptLevel level = PromptLevel::Info;  // kept; not drawn
  std::string message;
  std::optional<std::string> detail;
  std::vector<PromptButton> answers;
  // Keeps the focus id alive while the prompt is shown; a window blurs once the last handle of its
  // focused element is gone.
  FocusHandle focus;
  std::optional<FocusId> focus_before;

  AnyElement render(Window&, Context<FallbackPromptView>&) {
    FallbackPromptElement element;
    element.channel = channel;
    element.focus = focus;
    element.focus_before = focus_before;
    element.message.text = message;
    if (detail) element.detail = PromptText(*detail, 0.875f);
    for (const PromptButton& answer : answers) element.labels.push_back(PromptText(answer.label, 0.875f));
    return AnyElement::make(std::move(element));
  }
};

}  // namespace
}  // namespace zazi

XSTD_TYPE_NAME(zazi::FallbackPromptView, "zazi::prompt::prompt_builder::FallbackPromptRenderer");

namespace zazi {

// Tries an installed builder first, then the platform, then the in-window prompt. A native prompt
// returns its own answer future, and neither a channel nor a view is created.
PromptAnswer Window::prompt(PromptLevel level, std::string message, std::optional<std::string> detail,
                            std::vector<PromptButton> answers, App& app) {
  WindowLayerImpl& layer = WindowLayerImpl::of(app);
  // The flag belongs to the app's window layer, not to one window, so a builder that opens a
  // prompt on another window of the same app ends here too.
  if (layer.prompting_) xstd::fatal("internal error: entered unreachable code: Re-entrant window prompting is not supported by ZADI");
  layer.prompting_ = true;
  // The builder is moved out for the duration of the call, so code it runs can assign the slot
  // without destroying the builder that is executing.
  PromptBuilder custom = std::move(layer.prompt_builder_);
  layer.prompt_builder_ = nullptr;
  // Restores the builder and clears the flag on every return, including the early one for a native
  // prompt. It refers to `custom`, which must therefore be declared before it and be destroyed
  // after it.
  struct PutBack {
    WindowLayerImpl& layer;
    PromptBuilder& builder;
    ~PutBack() {
      layer.prompt_builder_ = std::move(builder);  // one installed meanwhile gives way
      layer.prompting_ = false;
    }
  } put_back{layer, custom};

  if (!custom) {
    // The arguments are passed without moving, since the in-window prompt still needs them when
    // the platform offers none.
    if (auto native = platform_window_->prompt(level, message, detail, answers)) return std::move(*native);
  }
  auto channel = std::make_shared<AnswerChannel>();
  AnyView view;
  if (custom) {
    view = custom(level, std::move(message), std::move(detail), std::move(answers),
                  [channel](std::size_t index) { channel->send(index); }, *this, app);
  } else {
    FocusHandle focus = new_focus_handle(app);
    // Has to be read before `window_focus` replaces it with the prompt's own focus.
    std::optional<FocusId> focus_before = input_.focus;
    window_focus(*this, focus.id());
    Entity<FallbackPromptView> entity = app.new_entity<FallbackPromptView>([&](Context<FallbackPromptView>&) {
      return FallbackPromptView{channel,         level, std::move(message), std::move(detail), std::move(answers),
                                std::move(focus), focus_before};
    });
    view = AnyView::from(std::move(entity));
  }
  prompt_ = WindowPrompt{std::move(view)};  // an earlier prompt is dropped
  refresh();
  return app.foreground_executor().spawn(receive(channel));
}

// Setting an empty builder makes later prompts go to the platform first, with the in-window prompt
// as the fallback.
void set_prompt_builder(App& app, PromptBuilder builder) { WindowLayerImpl::of(app).prompt_builder_ = std::move(builder); }

}  // namespace zazi
