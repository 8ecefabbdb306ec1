// The engine tests' main: the test run, or the kill test's child when started with its flag.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string_view>

#include "engine_fixture.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == tovana_ai_chat::testing::kKillChildFlag) {
    return tovana_ai_chat::testing::stream_until_killed();
  }
  testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
