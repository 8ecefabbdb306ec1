#pragma once
// Where the gallery page (760 × 560 at scale 1) draws the controls its tests press, and where its
// popups show their rows: logical points inside each one.
#include "tovana_ui/gallery/gallery_test_support.h"

namespace tovana_ui::gallery::places {

inline constexpr test::Point kAppearanceTrigger{158, 32};
inline constexpr test::Point kLightCodeThemeTrigger{390, 32};
inline constexpr test::Point kReasoningTrigger{87, 80};
inline constexpr test::Point kMessageContextTrigger{275, 80};
inline constexpr test::Point kModelSelectTrigger{480, 80};
inline constexpr test::Point kQuickPromptTrigger{80, 128};
inline constexpr test::Point kConversationMenuTrigger{217, 128};
inline constexpr test::Point kDialogTrigger{50, 176};
inline constexpr test::Point kDrawerTrigger{135, 176};
inline constexpr test::Point kSliderThumb{264, 224};
inline constexpr test::Point kSendButton{46, 272};
inline constexpr test::Point kCopyButton{231, 272};
inline constexpr test::Point kBackdrop{700, 520};
inline constexpr test::Point kPageCorner{740, 540};
inline constexpr test::Point kCopyTooltip{250, 300};
inline constexpr test::Point kDialogCancel{232, 318};

// The first row of each open popup, and the distance between rows.
inline constexpr test::Point kAppearanceFirstRow{170, 32};
inline constexpr test::Point kLightCodeThemeFirstRow{440, 32};
inline constexpr test::Point kReasoningFirstRow{110, 32};
inline constexpr test::Point kQuickPromptFirstRow{100, 75};
inline constexpr test::Point kModelSelectFirstRow{400, 75};
inline constexpr test::Point kConversationFirstRow{200, 32};
inline constexpr float kSelectRowPitch = 32;
inline constexpr float kMenuRowPitch = 32;

}  // namespace tovana_ui::gallery::places
