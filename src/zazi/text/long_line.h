#pragma once
// A paragraph line too long to keep laid out glyph by glyph (a code block of megabytes on one
// line). It is shaped once in pieces, to wrap and measure it, and keeps of each piece only where
// it lies; the glyphs of a visual line are shaped again, piece by piece, when it is drawn or hit,
// and only those of the pieces that reach into what is asked for. Its memory grows with its visual
// lines, not its glyphs.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "xstd/shared_string.h"
#include "zazi/text/line_box_state.h"
#include "zazi/text/platform_text_system.h"

namespace zazi {

// Lines longer than this are laid out in pieces of about the second length (cut after a space
// where one lies in the piece's second half, else between two clusters).
inline constexpr std::size_t kLongLineBytes = 64 * 1024;
inline constexpr std::size_t kLongLinePieceBytes = 8 * 1024;

struct LongLinePiece {
  std::size_t start = 0, end = 0;  // bytes of the line
  double x = 0;                    // where it starts on the unwrapped line
  double width = 0;
  // The piece before ended at a cluster's bound with marks still to come: the marks this one
  // starts with are past that bound (laid out, not drawn), as in the line laid out whole.
  bool past_bound = false;
};

class LongLine {
 public:
  LongLine(std::shared_ptr<PlatformTextSystem> platform, xstd::SharedString text, std::span<const LineLayoutRun> runs);

  // The glyphs of the visual line [start, end) of the line whose pieces reach into [from, to) from
  // its start (`segment_x` on the unwrapped line): x from the visual line's start, byte indices of
  // the line.
  LineLayout visual_line(std::size_t start, std::size_t end, double segment_x, double from, double to) const;
  // The x on the unwrapped line of the glyph that starts at byte `utf8_ix`; none when no glyph does.
  std::optional<double> x_of(std::size_t utf8_ix) const;
  // The first glyph whose right edge lies beyond `x` on the unwrapped line (the line's length past
  // its end).
  std::size_t utf8_ix_at(double x) const;
  double width() const noexcept { return width_; }
  std::size_t len() const noexcept { return text_.size(); }
  const std::vector<LongLinePiece>& pieces() const noexcept { return pieces_; }
  const std::vector<LineLayoutRun>& runs() const noexcept { return runs_; }
  // Pieces shaped since the line was made (for tests).
  std::size_t shaped() const;

  // Each visual line's start on the unwrapped line (one for an unwrapped line).
  std::vector<double> segment_x;

  // Laying out: the pieces cut, each shaped in turn.
  std::size_t piece_count() const noexcept { return pieces_.size(); }
  std::shared_ptr<const LineLayout> piece(std::size_t i) const;
  void set_measured(std::size_t i, double width);

 private:
  std::shared_ptr<PlatformTextSystem> platform_;
  xstd::SharedString text_;
  std::vector<LineLayoutRun> runs_;
  std::vector<LongLinePiece> pieces_;
  double width_ = 0;
  // The pieces shaped last, for the next lookups (a frame asks for the same few again and again).
  struct Shaped {
    std::size_t piece;
    std::shared_ptr<const LineLayout> layout;
    std::uint64_t used;
  };
  mutable std::mutex mutex_;
  mutable std::vector<Shaped> shaped_;
  mutable std::uint64_t clock_ = 0;
  mutable std::size_t shaped_count_ = 0;
};

// The state of a line longer than kLongLineBytes, wrapped when `wrap_width` is given; its layout
// holds no runs, and its segments' x are 0 (their glyphs come from segment_glyphs).
LineBoxState long_line_box_state(std::shared_ptr<PlatformTextSystem> platform, xstd::SharedString text,
                                 std::span<const LineLayoutRun> runs, std::optional<Pixels> wrap_width,
                                 std::optional<std::size_t> line_clamp, std::optional<OverflowWrap> overflow_wrap);

}  // namespace zazi
