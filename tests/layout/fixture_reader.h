#pragma once

// Reads a layout fixture (tests/fixtures/layout/README.md) into solver nodes, and its expected
// boxes. The reader is strict: an unknown property or value is an error, so a fixture never
// silently tests less than the browser saw.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xlayout/layout.h"

namespace layout_fixture {

struct Json {
  enum class Type { Null, Bool, Number, String, Array, Object };
  Type type = Type::Null;
  bool boolean = false;
  double number = 0;
  std::string string;
  std::vector<Json> array;
  std::vector<std::pair<std::string, Json>> object;

  const Json* find(std::string_view key) const;
};

// Throws std::runtime_error with the offset of the fault.
Json parse_json(std::string_view text);

// Throws std::runtime_error naming the property.
xlayout::Style parse_style(const Json& style);

// Leaf measure of `words` boxes of word_width x word_height laid out in lines, like inline boxes
// in a block: as many per line as fit the width, at least one.
xlayout::MeasureFunction word_measure(int words, float word_width, float word_height);

struct Box {
  float x = 0, y = 0, width = 0, height = 0;
  bool rendered = true;  // false: the browser gave the box no geometry (display: none)
};

struct Fixture {
  float viewport_width = 400;
  float viewport_height = 300;
  std::unique_ptr<xlayout::Tree> tree;
  xlayout::NodeId root;
  std::vector<xlayout::NodeId> nodes;  // pre-order, the order of the expected boxes
};

Fixture build_fixture(const Json& fixture);
// Into a tree that is cleared first (its earlier nodes' results stay for the new ones to keep), with
// each node's style given to `edit` with the node's pre-order index before the node is made.
Fixture build_fixture(const Json& fixture, std::unique_ptr<xlayout::Tree> tree,
                      const std::function<void(std::size_t, xlayout::Style&)>& edit);
std::vector<Box> parse_boxes(const Json& boxes);

// Absolute boxes (relative to the containing block) of the fixture's nodes in pre-order.
std::vector<Box> absolute_boxes(const Fixture& f, bool rounded);

std::string read_file(const std::string& path);

}  // namespace layout_fixture
