#include "xdb/sha384.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string hex(const xdb::Sha384& d) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (auto b : d) {
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

TEST(Sha384, KnownAnswers) {
  struct Case {
    std::string input;
    const char* digest;
  } cases[] = {
      {"", "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b"},
      {"abc", "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
  };
  for (const auto& c : cases) EXPECT_EQ(hex(xdb::sha384(c.input)), c.digest) << c.input;
  // The digest covers bytes, not characters: an embedded NUL counts.
  EXPECT_NE(xdb::sha384(std::string("a\0b", 3)), xdb::sha384("a"));
}

}  // namespace
