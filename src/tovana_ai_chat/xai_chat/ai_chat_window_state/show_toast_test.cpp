/*
 * Runs show_toast twice with the same text under two log filters and looks at what reaches the
 * presenter and the log. The presenter stands in for the real display: it copies each request into
 * a vector that the checks then read.
 */
#include <gtest/gtest.h>

#include "tovana_ai_chat/xai_chat/ai_chat_window_state/ai_chat_window_state.h"
#include "xlog/test_capture.h"
#include "zazi/app/test_app.h"

namespace tovana_ai_chat {
namespace {

TEST(ShowToast, EachCallAsksForOneToastWithoutTimeOutAndWithTheCloseIcon) {
  zazi::TestApp t;
  std::vector<ToastRequest> asked;
  auto toaster = t.update([&](zazi::App& app) {
    set_toast_presenter(app, [&](zazi::App&, const zazi::Entity<Toaster>&, const ToastRequest& r) { asked.push_back(r); });
    return app.new_entity<Toaster>([](auto&) { return Toaster{}; });
  });
  struct Case {
    const char* filter;
    std::size_t records;
  };
  // The filter changes only the log: two calls leave two debug records in the first case and none
  // in the second, while two toasts are asked for in both.
  for (Case c : {Case{"tovana_ai_chat::xtoaster=debug", 2}, Case{"error", 0}}) {
    SCOPED_TRACE(c.filter);
    // The presenter stays installed across the cases; without this the second case would count 4
    // requests instead of 2.
    asked.clear();
    xlog::testing::LogCapture logs(c.filter);
    t.update([&](zazi::App& app) {
      show_toast(app, toaster, "Please select a model");
      show_toast(app, toaster, "Please select a model");
    });
    ASSERT_EQ(asked.size(), 2u);
    for (const ToastRequest& r : asked) {
      EXPECT_EQ(r.text, "Please select a model");
      EXPECT_FALSE(r.timeout.has_value());
      EXPECT_EQ(r.icon, tabler_icons::TablerIcon::X);
    }
    EXPECT_EQ(logs.count("DEBUG - toast: Please select a model"), c.records);
  }
}

}  // namespace
}  // namespace tovana_ai_chat
