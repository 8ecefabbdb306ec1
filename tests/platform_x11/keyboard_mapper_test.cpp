// The platform's keyboard mapper follows the server's layout when it is asked for, and a mapper
// handed out earlier keeps the layout it was built for.
#include <gtest/gtest.h>

#include <cstdlib>

#include "x11_fixture.h"
#include "zazi/input/keymap.h"

namespace x11test {
namespace {

class KeyboardMapperTest : public X11Test {
 protected:
  void TearDown() override {
    if (platform_ && layout_changed_) {
      EXPECT_EQ(std::system("setxkbmap us"), 0);
    }
    X11Test::TearDown();
  }
  std::string shown_as(const zazi::KeyboardMapper& mapper, std::string key) {
    zazi::Keystroke k;
    k.modifiers.control = true;
    k.key = std::move(key);
    auto out = mapper.map_keystroke(std::move(k), false);
    return (out.display_modifiers.shift ? "shift-" : "") + out.display_key;
  }
  bool layout_changed_ = false;
};

TEST_F(KeyboardMapperTest, AMapperDescribesTheLayoutOfItsMoment) {
  ASSERT_EQ(std::system("setxkbmap us"), 0);
  ASSERT_TRUE(pump_until([&] { return platform_->keyboard_layout().id == "us"; }));
  int changes = 0;
  platform_->on_keyboard_layout_change([&] { ++changes; });
  auto us = platform_->keyboard_mapper();
  ASSERT_NE(us, nullptr);
  EXPECT_EQ(shown_as(*us, "/"), "/");
  EXPECT_EQ(shown_as(*us, "@"), "shift-2");

  changes = 0;
  layout_changed_ = true;
  ASSERT_EQ(std::system("setxkbmap de"), 0);
  ASSERT_TRUE(pump_until([&] { return changes > 0; }));
  auto de = platform_->keyboard_mapper();
  ASSERT_NE(de, nullptr);
  EXPECT_EQ(shown_as(*de, "/"), "shift-7");
  EXPECT_EQ(shown_as(*de, "@"), "@");
  // The earlier mapper still answers for the US layout.
  EXPECT_EQ(shown_as(*us, "/"), "/");
  EXPECT_EQ(shown_as(*us, "@"), "shift-2");
}

}  // namespace
}  // namespace x11test
