/*
 * Builds small scenes and checks what they store, log, sort, batch and replay. Most tests follow
 * one path: helper functions make primitives with known rectangles, the scene gives them draw
 * orders on insertion, finish() sorts them, and batch_list or drawn walks the result. The stronger
 * tests build the same frame along two routes, such as replayed and painted afresh, or inserted as
 * a group and one by one, and compare the outcomes. Primitives carry a number in a colour field
 * where a test must tell apart ones that sort alike. Orders read before finish() stand in
 * insertion order, those read after it in drawing order.
 */
#include "zazi/scene/scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <map>
#include <memory>

#include <string>
#include <vector>

namespace zazi {
namespace {

using geometry::px;

// The last two arguments are a width and a height, not a far corner: rect(10, 0, 10, 10) spans x
// from 10 to 20 and so only touches rect(0, 0, 10, 10).
ScaledBounds rect(float x, float y, float w, float h) { return {{px(x), px(y)}, {px(w), px(h)}}; }
ContentMask mask(float x, float y, float w, float h) { return {rect(x, y, w, h)}; }
// Spans -1000 to 3000 on both axes, far beyond the rectangles drawn here, so a primitive under it
// is dropped only for its own emptiness or for a clip that a test adds.
const ContentMask kWide = mask(-1000, -1000, 4000, 4000);

// The order is left for the scene to assign on insertion. The mask is a parameter because several
// tests need a quad that is partly or wholly masked away.
Quad quad(ScaledBounds b, ContentMask m = kWide) {
  Quad q;
  q.bounds = b;
  q.content_mask = m;
  q.fill = background_solid(color::red());
  return q;
}

// The texture defaults to 0, so sprites share one atlas texture and batches do not break between
// them unless a test asks for another. The mask is kWide here; tests that need a narrower one
// overwrite it before inserting.
MonochromeSprite mono(ScaledBounds b, std::uint32_t tile_id, std::uint32_t texture = 0) {
  MonochromeSprite s;
  s.bounds = b;
  s.content_mask = kWide;
  s.tile.tile_id = tile_id;
  s.tile.texture_id = {texture, AtlasTextureKind::Monochrome};
  return s;
}

Path path(ScaledBounds b) {
  Path p;
  p.bounds = b;
  p.content_mask = kWide;
  // Two vertices at opposite corners enclose no area, but they are enough for the replay test to
  // see that a path's vertices travel with it.
  p.vertices = {{{b.origin.x, b.origin.y}, {px(0), px(1)}}, {{b.right(), b.bottom()}, {px(1), px(1)}}};
  return p;
}

// Follows the list as it stands: insertion order before finish(), ascending draw order after it.
// The same scene can therefore give {1, 2, 1} first and {1, 1, 2} later.
std::vector<DrawOrder> quad_orders(const Scene& s) {
  std::vector<DrawOrder> out;
  for (const Quad& q : s.quads()) out.push_back(q.order);
  return out;
}

// Each batch as "<kind>:<first order>x<count>@<texture>".
std::vector<std::string> batch_list(const Scene& scene) {
  // Indexed by the numeric value of PrimitiveKind, so the names must stand in the enum's sequence;
  // a kind added in the middle would shift the ones after it.
  static const char* names[] = {"shadows", "quads", "paths", "underlines", "mono", "poly", "reserved"};
  std::vector<std::string> out;
  BatchIterator it = scene.batches();
  while (auto batch = it.next()) {
    std::string item = names[static_cast<int>(batch->kind)];
    item += "x" + std::to_string(batch->count);
    // Only sprite batches carry a meaningful texture, so only they get the suffix: two quads read
    // "quadsx2", one sprite of texture 0 reads "monox1@0".
    if (batch->kind == PrimitiveKind::MonochromeSprite || batch->kind == PrimitiveKind::PolychromeSprite) {
      item += "@" + std::to_string(batch->texture_id.index);
    }
    out.push_back(item);
  }
  // Asks once more after the end was reported. The check sits in the helper so that the tests
  // listing batches also cover a walk that must not start over.
  EXPECT_FALSE(it.next().has_value()) << "the walk stays at its end";
  return out;
}

TEST(SceneInsert, VisibilityAgainstTheContentMask) {
  struct Case {
    const char* name;
    ScaledBounds bounds;
    ContentMask mask;
    bool stored;
  };
  // The cut must have area. A quad from x 100 to 105 shares only the edge at 100 with a mask
  // ending there and is dropped; one starting at 99.5 leaves half a pixel inside and is kept.
  const Case cases[] = {
      {"inside", rect(10, 10, 5, 5), mask(0, 0, 100, 100), true},
      {"zero width", rect(10, 10, 0, 5), mask(0, 0, 100, 100), false},
      {"negative zero height", rect(10, 10, 5, -0.0f), mask(0, 0, 100, 100), false},
      {"entirely outside", rect(200, 10, 5, 5), mask(0, 0, 100, 100), false},
      {"touching the mask edge", rect(100, 10, 5, 5), mask(0, 0, 100, 100), false},
      {"a sliver inside", rect(99.5f, 10, 50, 5), mask(0, 0, 100, 100), true},
      {"empty mask", rect(10, 10, 5, 5), mask(0, 0, 0, 100), false},
  };
  for (const Case& c : cases) {
    Scene scene;
    scene.insert_primitive(quad(c.bounds, c.mask));
    EXPECT_EQ(scene.quads().size(), c.stored ? 1u : 0u) << c.name;
    // A dropped primitive must leave the log untouched as well. An entry without a stored
    // primitive would put the places that replay looks up out of step with the list.
    EXPECT_EQ(scene.paint_operation_count(), c.stored ? 1u : 0u) << c.name;
    if (c.stored) {
      EXPECT_EQ(scene.quads()[0].bounds, c.bounds) << c.name << ": bounds are kept unclipped";
    }
  }
}

// The two shadows are opposites. The first has bounds of 50 to 250 reaching into the mask while
// its element at 200 lies outside; the second has its element inside and its bounds at 500, well
// outside. Only the second is stored, so the bounds play no part in the decision.
TEST(SceneInsert, ShadowsClipByTheirElementBounds) {
  Scene scene;
  Shadow outside;
  outside.element_bounds = rect(200, 200, 10, 10);
  outside.bounds = rect(50, 50, 200, 200);  // reaches into the mask, but the element does not
  outside.content_mask = mask(0, 0, 100, 100);
  scene.insert_primitive(outside);
  Shadow inside = outside;
  inside.element_bounds = rect(10, 10, 10, 10);
  inside.bounds = rect(500, 500, 10, 10);
  scene.insert_primitive(inside);
  ASSERT_EQ(scene.shadows().size(), 1u);
  EXPECT_EQ(scene.shadows()[0].bounds, rect(500, 500, 10, 10));
}

// An order is one more than the highest order among what the rectangle overlaps, or 1 over
// nothing. The third quad spans x 5 to 15 and overlaps two quads of order 1, giving 2; the fourth
// lies apart and starts at 1 again, although it was inserted last.
TEST(SceneInsert, DrawOrdersFollowOverlap) {
  Scene scene;
  scene.insert_primitive(quad(rect(0, 0, 10, 10)));
  scene.insert_primitive(quad(rect(10, 0, 10, 10)));  // only touches the first
  scene.insert_primitive(quad(rect(5, 0, 10, 10)));   // overlaps both
  scene.insert_primitive(quad(rect(100, 100, 1, 1)));
  EXPECT_EQ(quad_orders(scene), (std::vector<DrawOrder>{1, 1, 2, 1}));
}

TEST(SceneLayers, PrimitivesInsideALayerShareItsOrder) {
  Scene scene;
  scene.insert_primitive(quad(rect(0, 0, 100, 20)));  // order 1, under the line
  scene.push_layer(rect(0, 0, 100, 20));               // order 2
  // Neighbouring sprites do not overlap, yet they would share an order even if they did: inside a
  // layer the order comes from the layer and not from what each primitive covers.
  for (int i = 0; i < 10; ++i) scene.insert_primitive(mono(rect(i * 10.0f, 0, 8, 16), 10 - i));
  scene.pop_layer();
  scene.insert_primitive(quad(rect(50, 10, 10, 10)));  // overlaps the layer
  scene.insert_primitive(quad(rect(500, 0, 10, 10)));  // overlaps nothing
  for (const MonochromeSprite& s : scene.monochrome_sprites()) EXPECT_EQ(s.order, 2u);
  EXPECT_EQ(quad_orders(scene), (std::vector<DrawOrder>{1, 3, 1}));
  // Fifteen entries: the first quad, the layer's start, ten sprites, its end and two quads. Layer
  // boundaries count as operations, which matters to callers that remember log positions for
  // replay.
  EXPECT_EQ(scene.paint_operation_count(), 1u + 1u + 10u + 1u + 2u);
}

// The stray end must neither disturb the empty layer stack nor affect what follows: the quad still
// gets its order from the bounds tree. The entry stays in the log, so the quad's operation is
// number 1, not 0.
TEST(SceneLayers, PopWithoutALayerOnlyLogs) {
  Scene scene;
  scene.pop_layer();
  scene.insert_primitive(quad(rect(0, 0, 10, 10)));
  ASSERT_EQ(scene.paint_operation_count(), 2u);
  EXPECT_TRUE(std::holds_alternative<EndLayer>(scene.paint_operations()[0]));
  EXPECT_EQ(scene.quads()[0].order, 1u);
}

// The inner layer overlaps the outer and gets order 2. Once it is closed, the second quad falls
// back to the outer layer's 1, even though it covers the first quad of order 2. A layer's order is
// fixed when it opens and is not raised by what was drawn inside it.
TEST(SceneLayers, NestedLayersUseTheInnermost) {
  Scene scene;
  scene.push_layer(rect(0, 0, 100, 100));  // 1
  scene.push_layer(rect(0, 0, 50, 50));    // 2
  scene.insert_primitive(quad(rect(0, 0, 10, 10)));
  scene.pop_layer();
  scene.insert_primitive(quad(rect(0, 0, 10, 10)));
  scene.pop_layer();
  EXPECT_EQ(quad_orders(scene), (std::vector<DrawOrder>{2, 1}));
}

// Border colours mark the two quads of order 1, since their orders alone could not show that a
// still comes before b. Both must move ahead of the quad of order 2 that was inserted between
// them.
TEST(SceneFinish, SortsStablyAndSpritesByTile) {
  Scene scene;
  Quad a = quad(rect(0, 0, 10, 10));
  a.border_color = {0.1f, 0, 0, 1};
  scene.insert_primitive(a);                             // 1
  scene.insert_primitive(quad(rect(0, 0, 10, 10)));      // 2
  Quad b = quad(rect(50, 0, 10, 10));
  b.border_color = {0.2f, 0, 0, 1};
  scene.insert_primitive(b);                             // 1, after a
  scene.push_layer(rect(200, 0, 100, 10));
  // The layer lies clear of the quads and gives its four sprites one order, so the tile id alone
  // decides: 5, 3, 9, 1 must come out as 1, 3, 5, 9.
  for (std::uint32_t tile : {5u, 3u, 9u, 1u}) scene.insert_primitive(mono(rect(200 + tile * 10.0f, 0, 5, 5), tile));
  scene.pop_layer();
  scene.finish();
  EXPECT_EQ(quad_orders(scene), (std::vector<DrawOrder>{1, 1, 2}));
  EXPECT_EQ(scene.quads()[0].border_color, a.border_color);
  EXPECT_EQ(scene.quads()[1].border_color, b.border_color);
  std::vector<std::uint32_t> tiles;
  for (const MonochromeSprite& s : scene.monochrome_sprites()) tiles.push_back(s.tile.tile_id);
  EXPECT_EQ(tiles, (std::vector<std::uint32_t>{1, 3, 5, 9}));
}

// Sprites of equal order and tile keep the order they were inserted in, whatever their number
// and however their orders interleave.
TEST(SceneFinish, SpritesComeOutAsAStableSortByOrderAndTile) {
  for (int count : {2, 7, 300}) {
    Scene scene;
    std::uint32_t seed = 17;
    for (int i = 0; i < count; ++i) {
      // A fixed seed and wrapping unsigned arithmetic give the same sequence on each run, so a
      // failure can be repeated.
      seed = seed * 1103515245u + 12345u;
      // Forty columns ten apart hold sprites twelve wide: neighbours overlap by two and repeats of
      // a column overlap fully. Orders therefore climb unevenly and interleave with the four tile
      // ids.
      const float x = static_cast<float>((seed >> 8) % 40) * 10.0f;  // repeated places overlap
      MonochromeSprite s = mono(rect(x, 0, 12, 12), (seed >> 20) % 4);
      s.color = {static_cast<float>(i) / 1000.0f, 0, 0, 1};  // tells equal keys apart
      scene.insert_primitive(s);
    }
    // Copied before finish(), while the list is still in insertion order but already carries its
    // orders. A standard stable sort of this copy is the reference for the scene's own sort.
    std::vector<MonochromeSprite> expected(scene.monochrome_sprites());
    std::stable_sort(expected.begin(), expected.end(), [](const MonochromeSprite& a, const MonochromeSprite& b) {
      return a.order != b.order ? a.order < b.order : a.tile.tile_id < b.tile.tile_id;
    });
    scene.finish();
    ASSERT_EQ(scene.monochrome_sprites().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(scene.monochrome_sprites()[i].order, expected[i].order) << count << " @" << i;
      // The colour shows which insertion stands here. Comparing orders alone would miss two
      // sprites of equal order and tile that changed places.
      EXPECT_EQ(scene.monochrome_sprites()[i].color, expected[i].color) << count << " @" << i;
    }
  }
}

TEST(SceneReplay, ReplayEqualsPaintingAfresh) {
  // Orders come to 1 for the quad and 2 for the path above it. The layer also gets 2, because its
  // lower edge at y 10 only touches the path; the sprite and path inside share that 2, and the
  // underline crossing the layer gets 3.
  auto paint = [](Scene& scene) {
    scene.insert_primitive(quad(rect(0, 0, 100, 100)));
    scene.insert_primitive(path(rect(10, 10, 20, 20)));
    scene.push_layer(rect(0, 0, 50, 10));
    scene.insert_primitive(mono(rect(0, 0, 8, 8), 4));
    scene.insert_primitive(path(rect(20, 0, 5, 5)));
    scene.pop_layer();
    Underline u;
    u.bounds = rect(0, 9, 50, 1);
    u.content_mask = kWide;
    scene.insert_primitive(u);
  };
  Scene previous;
  paint(previous);
  Scene fresh;
  paint(fresh);
  Scene replayed;
  // The whole log onto an empty scene: the case in which replay may copy the state instead of
  // inserting entry by entry. A partial replay is tested separately below.
  replayed.replay(0, previous.paint_operation_count(), previous);

  EXPECT_EQ(quad_orders(replayed), quad_orders(fresh));
  ASSERT_EQ(replayed.paths().size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    // Path ids count a scene's paths from 0 in insertion order, across layer boundaries, so the
    // path inside the layer is number 1.
    EXPECT_EQ(replayed.paths()[i].id, i);
    EXPECT_EQ(replayed.paths()[i].order, fresh.paths()[i].order);
    EXPECT_EQ(replayed.paths()[i].vertices, fresh.paths()[i].vertices);
  }
  EXPECT_EQ(replayed.monochrome_sprites()[0].order, fresh.monochrome_sprites()[0].order);
  EXPECT_EQ(replayed.underlines()[0].order, fresh.underlines()[0].order);
  EXPECT_EQ(replayed.paint_operation_count(), fresh.paint_operation_count());
}

// A frame that replays the whole previous one: the same primitives in the same orders, finished
// or not, and later primitives stack on them as they would have on the previous frame.
TEST(SceneReplay, TheWholePreviousSceneComesOutAsItWas) {
  // Covers a previous frame that was already sorted as well as one still in insertion order. Both
  // hold no groups, so they can take further insertions after finish().
  for (bool finished : {false, true}) {
    Scene previous;
    previous.insert_primitive(quad(rect(0, 0, 100, 100)));
    previous.insert_primitive(path(rect(10, 10, 20, 20)));
    previous.insert_primitive(quad(rect(5, 5, 10, 10)));
    previous.push_layer(rect(0, 0, 50, 10));
    previous.insert_primitive(mono(rect(0, 0, 8, 8), 4));
    previous.pop_layer();
    previous.insert_primitive(quad(rect(200, 0, 10, 10)));
    if (finished) previous.finish();

    Scene replayed;
    replayed.replay(0, previous.paint_operation_count(), previous);
    EXPECT_EQ(replayed.paint_operation_count(), previous.paint_operation_count());
    // Copied before anything more is inserted, so that both scenes continue from the same point.
    // If replay lost the orders' index, the later primitives would start from low orders here and
    // differ from the reference.
    Scene reference = previous;
    Quad later = quad(rect(8, 8, 4, 4));
    later.border_color = {0.3f, 0, 0, 1};
    for (Scene* s : {&replayed, &reference}) {
      s->insert_primitive(later);
      // Covers everything near the origin, so its order depends on the whole replayed stack: it
      // lands above the later quad of order 5.
      s->insert_primitive(path(rect(0, 0, 300, 300)));
      s->finish();
    }
    EXPECT_EQ(quad_orders(replayed), quad_orders(reference)) << finished;
    EXPECT_EQ(quad_orders(replayed), (std::vector<DrawOrder>{1, 1, 3, 5})) << finished;  // the later quad above the layer (4)
    EXPECT_EQ(replayed.quads().back().border_color, later.border_color);
    ASSERT_EQ(replayed.paths().size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(replayed.paths()[i].id, reference.paths()[i].id);
      EXPECT_EQ(replayed.paths()[i].order, reference.paths()[i].order);
    }
    EXPECT_EQ(replayed.monochrome_sprites()[0].order, reference.monochrome_sprites()[0].order);
    EXPECT_EQ(batch_list(replayed), batch_list(reference));
  }
}

// Part of a previous frame replays the primitives it logged even where that frame's finish() moved
// them: out-of-order quads, sprites out of tile order, and inserts between two finishes.
TEST(SceneReplay, PartOfASortedSceneReplaysWhatWasInserted) {
  // Numbered steps let the previous frame run all eight while the fresh one runs only a tail of
  // them. Returning the void call ends each case without a break.
  auto step = [](Scene& scene, int i) {
    switch (i) {
      case 0: return scene.insert_primitive(quad(rect(0, 0, 100, 100)));
      case 1: return scene.insert_primitive(path(rect(10, 10, 20, 20)));
      case 2: return scene.insert_primitive(quad(rect(5, 5, 10, 10)));  // above the path
      case 3: return scene.insert_primitive(quad(rect(300, 0, 10, 10)));
      case 4: return scene.insert_primitive(mono(rect(400, 0, 8, 8), 5));
      case 5: return scene.insert_primitive(mono(rect(420, 0, 8, 8), 2));
      case 6: return scene.insert_primitive(quad(rect(12, 12, 4, 4)));
      default: return scene.insert_primitive(mono(rect(402, 0, 8, 8), 1));
    }
  };
  constexpr int kSteps = 8;
  // Turns the stored lists into comparable text in list order, with a path's id in the place of a
  // tile. Neither scene passed to it is finished, so equal text also means equal insertion order.
  auto described = [](const Scene& s) {
    std::vector<std::string> out;
    auto add = [&](const char* kind, const ScaledBounds& b, DrawOrder order, std::uint32_t tile) {
      out.push_back(std::string(kind) + " " + std::to_string(b.origin.x.value) + "," + std::to_string(b.origin.y.value) +
                    " " + std::to_string(b.size.width.value) + " #" + std::to_string(order) + " t" + std::to_string(tile));
    };
    for (const Quad& q : s.quads()) add("quad", q.bounds, q.order, 0);
    for (const Path& p : s.paths()) add("path", p.bounds, p.order, static_cast<std::uint32_t>(p.id));
    for (const MonochromeSprite& m : s.monochrome_sprites()) add("mono", m.bounds, m.order, m.tile.tile_id);
    return out;
  };
  struct Case {
    const char* name;
    std::vector<int> finish_after;  // steps after which the previous frame sorts
  };
  // Sorting moves things in this data: the quads of steps 0, 2, 3 and 6 have orders 1, 3, 1, 4, so
  // step 3 overtakes step 2, and the sprite of tile 2 overtakes that of tile 5. The cases differ
  // in when this happens, which includes insertions appended after an earlier sort.
  const Case cases[] = {
      {"never finished", {}},
      {"finished at the end", {kSteps - 1}},
      {"finished, more inserted, finished again", {3, kSteps - 1}},
      {"finished midway only", {5}},
  };
  for (const Case& c : cases) {
    Scene previous;
    for (int i = 0; i < kSteps; ++i) {
      step(previous, i);
      if (std::find(c.finish_after.begin(), c.finish_after.end(), i) != c.finish_after.end()) previous.finish();
    }
    ASSERT_EQ(previous.paint_operation_count(), static_cast<std::size_t>(kSteps)) << c.name;
    // Starting past step 0 keeps replay off the copying of a whole log and leaves out the large
    // quad underneath. Orders therefore shift: from step 1 the path starts at 1, where the
    // previous frame gave it 2.
    for (int from : {1, 2, 4}) {
      Scene fresh;
      for (int i = from; i < kSteps; ++i) step(fresh, i);
      Scene replayed;
      replayed.replay(static_cast<std::size_t>(from), previous.paint_operation_count(), previous);
      EXPECT_EQ(described(replayed), described(fresh)) << c.name << " from " << from;
      // Log entries name a place among their own kind, so they must be renumbered for the new
      // scene. The quad of step 6 is quad 3 in the previous frame but quad 0 when the replay
      // starts at step 4.
      EXPECT_EQ(replayed.paint_operations(), fresh.paint_operations()) << c.name << " from " << from;
    }
  }
}

// The quad had order 1 in its own frame. Here it lands on a larger quad already in the scene, so
// carrying the old order over would draw the two as equals; it must become 2.
TEST(SceneReplay, OrdersAreRecomputedAgainstTheNewFrame) {
  Scene previous;
  previous.insert_primitive(quad(rect(0, 0, 10, 10)));  // order 1 there
  Scene next;
  next.insert_primitive(quad(rect(0, 0, 20, 20)));
  next.replay(0, 1, previous);
  EXPECT_EQ(quad_orders(next), (std::vector<DrawOrder>{1, 2}));
}

TEST(SceneReplayDeathTest, RangeOutsideTheLogStops) {
  Scene previous;
  previous.insert_primitive(quad(rect(0, 0, 10, 10)));
  Scene next;
  // Two ways out of a log with one entry: an end past the last one, and a start after the end. The
  // death check runs the call in a child process, so the scene is unchanged for the second check.
  EXPECT_DEATH(next.replay(0, 2, previous), "outside the previous frame");
  EXPECT_DEATH(next.replay(1, 0, previous), "outside the previous frame");
}

TEST(SceneClear, EmptiesEverythingAndRestartsPathIds) {
  Scene scene;
  for (int i = 0; i < 3; ++i) scene.insert_primitive(path(rect(i * 10.0f, 0, 5, 5)));
  EXPECT_EQ(scene.paths()[2].id, 2u);
  // Left open on purpose: clear() must drop the layer stack too, or the primitives inserted
  // afterwards would both take this layer's order and not 1 and 2.
  scene.push_layer(rect(0, 0, 10, 10));
  scene.clear();
  EXPECT_EQ(scene.paint_operation_count(), 0u);
  EXPECT_EQ(scene.paths().size(), 0u);
  scene.insert_primitive(path(rect(0, 0, 5, 5)));
  scene.insert_primitive(quad(rect(0, 0, 5, 5)));
  EXPECT_EQ(scene.paths()[0].id, 0u);
  EXPECT_EQ(scene.paths()[0].order, 1u) << "the bounds tree is empty again";
  EXPECT_EQ(scene.quads()[0].order, 2u) << "no layer stays open";
}

// ---- groups ----------------------------------------------------------------------------------

// One step of a random frame: a quad, a sprite of one of three tiles, an underline, or a layer
// opened or closed. Each primitive carries its number in its colour, which moving keeps.
struct Step {
  enum Kind { Quad, Sprite, Underline, Open, Close } kind;
  ScaledBounds bounds;
  std::uint32_t tile = 0;
  // Stays 0 for layer steps, which draw nothing. Primitives number from 1, and a float is used
  // because the number travels in a colour component.
  float id = 0;
};

// Makes a frame that can be repeated from its seed. The result can exceed n steps by up to two,
// since layers still open at the end are closed there.
std::vector<Step> random_steps(std::uint32_t seed, int n) {
  auto next = [&seed](std::uint32_t m) {
    seed = seed * 1103515245u + 12345u;
    // Yields 0 to m - 1, so m must not be 0. The low eight bits are skipped because in a generator
    // of this form they repeat after short cycles.
    return (seed >> 8) % m;
  };
  std::vector<Step> out;
  std::vector<ScaledBounds> open;  // a layer's primitives lie inside it, as a text line's glyphs do
  for (int i = 0; i < n; ++i) {
    ScaledBounds b = rect(static_cast<float>(next(120)), static_cast<float>(next(120)),
                          static_cast<float>(4 + next(50)), static_cast<float>(4 + next(40)));
    if (!open.empty()) {
      const ScaledBounds& l = open.back();
      // The size is fitted to the layer first, because the choice of origin below needs a
      // difference that is not negative.
      b.size = {px(std::min(b.size.width.value, l.size.width.value)), px(std::min(b.size.height.value, l.size.height.value))};
      // Places the rectangle anywhere it still fits: 20 wide in a layer 30 wide draws an offset
      // from 0 to 10. The + 1 allows the flush far edge and keeps the modulus at 1 when both are
      // equally wide.
      b.origin = {l.origin.x + px(static_cast<float>(next(static_cast<std::uint32_t>(l.size.width.value - b.size.width.value) + 1))),
                  l.origin.y + px(static_cast<float>(next(static_cast<std::uint32_t>(l.size.height.value - b.size.height.value) + 1)))};
    }
    const std::uint32_t pick = next(10);
    // At most two layers are open at once, and a nested one has already been fitted into its
    // parent. A 0 with two open, or a 1 with none, falls through to the last branch and becomes a
    // quad.
    if (pick == 0 && open.size() < 2) {
      out.push_back({Step::Open, b});
      open.push_back(b);
    } else if (pick == 1 && !open.empty()) {
      out.push_back({Step::Close, {}});
      open.pop_back();
    } else {
      const Step::Kind kind = pick < 5 ? Step::Quad : pick < 9 ? Step::Sprite : Step::Underline;
      // The number is the step's position plus one, so it is unique in the frame. Layer steps use
      // up positions too, which leaves gaps between the primitives' numbers.
      out.push_back({kind, b, next(3), static_cast<float>(out.size() + 1)});
    }
  }
  // A balanced list lets a search for a closed stretch rely on each opened layer being closed
  // before the end.
  for (std::size_t i = 0; i < open.size(); ++i) out.push_back({Step::Close, {}});
  return out;
}

// The step inserted as a frame inserts it, moved by `by` and under `m`.
void insert_step(Scene& scene, const Step& step, ScaledPoint by = {}, const ContentMask& m = kWide) {
  ScaledBounds b = step.bounds;
  b.origin = {b.origin.x + by.x, b.origin.y + by.y};
  // The number goes into the hue, which moving and clipping leave alone, so drawn can recognise
  // the primitive in any scene it ends up in.
  const Hsla tag{step.id, 0, 0, 1};
  switch (step.kind) {
    case Step::Quad: {
      Quad q = quad(b, m);
      q.fill = background_solid(tag);
      scene.insert_primitive(q);
      break;
    }
    case Step::Sprite: {
      MonochromeSprite sprite = mono(b, step.tile);
      sprite.content_mask = m;
      sprite.color = tag;
      scene.insert_primitive(sprite);
      break;
    }
    case Step::Underline: {
      Underline u;
      u.bounds = b;
      u.content_mask = m;
      u.color = tag;
      scene.insert_primitive(u);
      break;
    }
    case Step::Open: scene.push_layer(b); break;
    case Step::Close: scene.pop_layer(); break;
  }
}

// Every drawn primitive by its number: where the batch walk draws it, and what it covers.
struct Drawn {
  // Counts through all batches and not within one list, so positions of primitives of different
  // kinds can be compared.
  std::size_t at;
  ScaledBounds covers;
};
std::map<float, Drawn> drawn(const Scene& scene) {
  std::map<float, Drawn> out;
  std::size_t at = 0;
  auto add = [&](const auto& p, float id) {
    // A number already in the map makes emplace report failure. A primitive copied into the
    // finished lists twice is caught here instead of silently replacing its first position.
    EXPECT_TRUE(out.emplace(id, Drawn{at++, bounds_intersect(p.bounds, p.content_mask.bounds)}).second) << "drawn twice";
  };
  BatchIterator it = scene.batches();
  while (auto batch = it.next()) {
    switch (batch->kind) {
      case PrimitiveKind::Quad:
        for (const auto& q : batch->primitives<zazi::Quad>()) add(q, q.fill.color.h);
        break;
      case PrimitiveKind::MonochromeSprite:
        for (const auto& m : batch->primitives<MonochromeSprite>()) add(m, m.color.h);
        break;
      case PrimitiveKind::Underline:
        for (const auto& u : batch->primitives<zazi::Underline>()) add(u, u.color.h);
        break;
      // The random steps make only the three kinds above, so another kind in the walk means the
      // scene invented something.
      default: ADD_FAILURE();
    }
  }
  return out;
}

// Strict comparisons leave out rectangles that share only an edge, the same rule insertion uses
// when it assigns orders.
bool overlap(const ScaledBounds& a, const ScaledBounds& b) {
  return a.origin.x < b.right() && b.origin.x < a.right() && a.origin.y < b.bottom() && b.origin.y < a.bottom();
}

// The same primitives drawn, and wherever two of them overlap, in the same sequence: the same
// pixels, whatever orders each scene gave them.
void expect_same_drawing(const Scene& a, const Scene& b, const std::string& where) {
  // A failed assertion leaves only this helper, so the loops in the calling test go on to their
  // next case.
  const std::map<float, Drawn> x = drawn(a), y = drawn(b);
  ASSERT_EQ(x.size(), y.size()) << where;
  for (const auto& [id, d] : x) {
    auto it = y.find(id);
    ASSERT_NE(it, y.end()) << where << ": primitive " << id;
    EXPECT_EQ(d.covers, it->second.covers) << where << ": primitive " << id;
  }
  std::size_t pairs = 0;
  for (auto p = x.begin(); p != x.end(); ++p) {
    // Visits each pair once. Pairs that do not overlap may be drawn in either sequence, and a
    // group's shared base order can indeed change that, so only overlapping pairs are held to the
    // same one.
    for (auto q = std::next(p); q != x.end(); ++q) {
      if (!overlap(p->second.covers, q->second.covers)) continue;
      ++pairs;
      EXPECT_EQ(p->second.at < q->second.at, y.at(p->first).at < y.at(q->first).at)
          << where << ": primitives " << p->first << " and " << q->first;
    }
  }
  // Without any overlapping pair the loop above would have compared no sequence at all, and the
  // test would pass without showing anything.
  EXPECT_GT(pairs, 0u) << where;
}

// A stretch of a frame recorded once as a group and inserted whole draws what inserting its
// primitives one by one draws, moved and cut to another clip too, among primitives before and
// after it that overlap it, and with groups nested in it.
TEST(SceneGroups, AGroupDrawsWhatItsPrimitivesInsertedOneByOneDraw) {
  struct Case {
    const char* name;
    ScaledPoint by;
    ContentMask clip;
  };
  const Case cases[] = {{"in place", {}, kWide},
                        {"moved down", {px(0), px(17)}, kWide},
                        {"moved up and cut", {px(0), px(-23)}, mask(0, 20, 140, 60)}};
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    const std::vector<Step> steps = random_steps(seed, 60);
    // A stretch with its layers closed inside it, after the first third.
    std::size_t from = steps.size() / 3, to = from;
    // Finds a stretch that closes what it opens. It ends at the first balanced step once it is
    // longer than a third of the frame, or just before a step that closes a layer from outside.
    // With 60 steps, a balance at step 41 gives steps 20 to 41. If step `from` itself closes an
    // outer layer, the stretch is empty and so is the group.
    for (int depth = 0; to < steps.size(); ++to) {
      if (steps[to].kind == Step::Open) ++depth;
      if (steps[to].kind == Step::Close && --depth < 0) break;
      if (depth == 0 && to - from > steps.size() / 3) {
        ++to;
        break;
      }
    }
    std::size_t outer_depth = 0;  // layers open around the stretch
    // The -1 wraps in the unsigned sum and the next addition wraps back. The total stays right
    // because no layer is closed before it was opened.
    for (std::size_t i = 0; i < from; ++i) outer_depth += steps[i].kind == Step::Open ? 1 : steps[i].kind == Step::Close ? -1 : 0;
    for (const Case& c : cases) {
      const std::string where = std::string(c.name) + ", seed " + std::to_string(seed);
      // Recorded where it was drawn: under the wide mask, then taken out whole; the stretch's first
      // half as a group of its own inside it.
      Scene recording;
      const std::size_t half = from + (to - from) / 2;
      const std::size_t nested_at = recording.paint_operation_count();
      bool nested = false;
      for (std::size_t i = from; i < to; ++i) {
        insert_step(recording, steps[i]);
        int depth = 0;
        for (std::size_t k = from; k <= i; ++k) depth += steps[k].kind == Step::Open ? 1 : steps[k].kind == Step::Close ? -1 : 0;
        // The first balanced point in or after the middle. Layers must be closed here: taking a
        // group requires it, and inserting one into an open layer would flatten it instead of
        // nesting it.
        if (i + 1 >= half && depth == 0 && !nested) {
          std::shared_ptr<const PaintedGroup> inner = recording.take_group(nested_at);
          // Goes back in where it was, unmoved and under the wide clip, so nesting must not change
          // the picture. The rest of the stretch is then recorded on top of it.
          recording.insert_group(inner, {}, kWide.bounds);
          nested = true;
        }
      }
      const std::shared_ptr<const PaintedGroup> group = recording.take_group(0);
      // The frame: the steps before and after one by one, the stretch as a group or one by one.
      Scene one_by_one, grouped;
      for (std::size_t i = 0; i < from; ++i) {
        insert_step(one_by_one, steps[i]);
        insert_step(grouped, steps[i]);
      }
      ContentMask cut_mask = c.clip;
      for (std::size_t i = from; i < to; ++i) {
        // insert_group moves a primitive's mask along with it before cutting it to the clip, so
        // the reference needs the wide mask moved by the same amount and then intersected, not the
        // clip alone.
        ContentMask m{bounds_intersect({{kWide.bounds.origin.x + c.by.x, kWide.bounds.origin.y + c.by.y}, kWide.bounds.size},
                                       cut_mask.bounds)};
        insert_step(one_by_one, steps[i], c.by, m);
      }
      grouped.insert_group(group, c.by, c.clip.bounds);
      for (std::size_t i = to; i < steps.size(); ++i) {
        insert_step(one_by_one, steps[i]);
        insert_step(grouped, steps[i]);
      }
      one_by_one.finish();
      grouped.finish();
      expect_same_drawing(one_by_one, grouped, where);
      // When the stretch starts inside a layer, the group goes in primitive by primitive and no
      // group is left to count. The drawing is compared either way.
      if (outer_depth == 0) {
        EXPECT_EQ(grouped.groups().size(), 1u) << where;
      }
    }
  }
}

// A later frame that inserts the group again neither gives its primitives orders one by one nor
// sorts them; replayed from that frame, or taken out with what surrounds it and inserted again, it
// stays one group.
TEST(SceneGroups, AGroupInsertedAgainIsNeitherInsertedNorSortedPrimitiveByPrimitive) {
  // Two hundred primitives, half quads and half sprites, scattered so that many overlap. The group
  // therefore has several orders and real sorting to do, once, when it is taken.
  Scene recording;
  for (int i = 0; i < 200; ++i) {
    const float x = static_cast<float>((i * 13) % 300), y = static_cast<float>((i * 7) % 200);
    if (i % 2) recording.insert_primitive(quad(rect(x, y, 20, 10)));
    else recording.insert_primitive(mono(rect(x, y, 8, 8), static_cast<std::uint32_t>(i % 4)));
  }
  const std::shared_ptr<const PaintedGroup> group = recording.take_group(0);
  // Taking the group from position 0 moves the whole recording out. The scene left behind is
  // empty, with neither log entries nor primitives.
  EXPECT_EQ(recording.paint_operation_count(), 0u);
  EXPECT_TRUE(recording.quads().empty());

  Scene frame;
  frame.insert_primitive(quad(rect(0, 0, 400, 400)));  // the window's background, under the group
  frame.insert_group(group, {px(0), px(5)}, kWide.bounds);
  frame.insert_primitive(quad(rect(10, 10, 4, 4)));  // a caret over it
  frame.finish();
  // Only the background and the caret went through the bounds tree one at a time. The 200 grouped
  // primitives were copied in during finish() with orders already known, and the two own quads
  // were in order, so nothing needed a sort.
  EXPECT_EQ(frame.work().inserted, 2u);
  EXPECT_EQ(frame.work().grouped, 200u);
  EXPECT_EQ(frame.work().sorted, 0u);
  EXPECT_EQ(frame.quads().size(), 102u);
  EXPECT_EQ(frame.monochrome_sprites().size(), 100u);
  EXPECT_EQ(frame.quads().front().order, 1u) << "the background below everything";
  EXPECT_GT(frame.quads().back().order, frame.monochrome_sprites().back().order) << "the caret above the group";

  Scene replayed;
  replayed.insert_primitive(quad(rect(0, 0, 1, 1)));  // not the whole frame: replayed one entry at a time
  replayed.replay(0, frame.paint_operation_count(), frame);
  replayed.finish();
  // Three single insertions: the small quad above, the background and the caret. The group passes
  // through the replay as one log entry and adds none.
  EXPECT_EQ(replayed.work().inserted, 3u);
  EXPECT_EQ(replayed.work().grouped, 200u);
  EXPECT_EQ(replayed.groups().size(), 1u);

  Scene outer;
  outer.insert_group(group, {}, kWide.bounds);
  // Taking everything out gives one placed group, not its 200 primitives. Inserted again, it adds
  // its new offset to the old one and still counts no single insertion.
  const std::vector<RecordedOperation> taken = outer.take_from(0);
  ASSERT_EQ(taken.size(), 1u);
  Scene again;
  again.insert_recorded(taken, {px(0), px(5)}, kWide.bounds);
  again.finish();
  EXPECT_EQ(again.work().inserted, 0u);
  EXPECT_EQ(again.groups().size(), 1u);
  EXPECT_EQ(again.monochrome_sprites().size(), 100u);
}

// A group's sprites and quads moved and cut in the merge come out bit for bit as the same
// primitives moved and inserted one by one (orders aside): the same ones kept, with the same
// bounds, masks and transformations, whatever their masks share, however the clip cuts them, and
// with edges at signed zeros, infinities or NaNs.
TEST(SceneGroups, AMergedGroupsPrimitivesAreThoseMovedOneByOneBitForBit) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct Item {
    ScaledBounds bounds;
    ContentMask mask;
    bool quad = false;
    std::array<std::array<float, 2>, 2> matrix{{{1, 0}, {0, 1}}};
  };
  struct Case {
    const char* name;
    std::vector<Item> items;
    ScaledPoint by;
    ScaledBounds clip;
  };
  // Two masks with different edges on all sides but the top and left being close to the origin;
  // items that use them in turn make the merge switch masks between neighbours.
  const ContentMask a = mask(0, 0, 200, 100), b = mask(10, 5, 50, 300);
  const std::array<std::array<float, 2>, 2> turned{{{0, -1}, {1, 0}}}, scaled{{{2, 0}, {0, 0.5f}}};
  // In the first case mask a moves to y -30 to 70 and the clip leaves 0 to 40. Of the four sprites
  // only the third, moved from y 50 to 20, still shows. In the last case an origin of minus
  // infinity with an infinite width has a NaN far edge; no particular result is demanded there,
  // only the same one from both routes.
  const Case cases[] = {
      {"one mask, cut by the clip",
       {{rect(0, 0, 8, 8), a}, {rect(20, 0, 8, 8), a}, {rect(40, 50, 8, 8), a}, {rect(60, 90, 8, 8), a}},
       {px(0), px(-30)}, rect(0, 0, 300, 40)},
      {"masks alternating, one wholly cut away",
       {{rect(0, 0, 8, 8), a}, {rect(12, 8, 8, 8), b}, {rect(30, 10, 8, 8), a}, {rect(12, 200, 8, 8), b}},
       {px(3.5f), px(7.25f)}, rect(0, 0, 300, 150)},
      {"quads and sprites, each list its own run",
       {{rect(0, 0, 80, 20), a, true}, {rect(2, 2, 8, 8), a}, {rect(0, 40, 80, 20), b, true}, {rect(14, 42, 8, 8), b}},
       {px(0), px(11)}, rect(-5, 0, 300, 300)},
      {"transformations that differ",
       {{rect(0, 0, 8, 8), a, false, turned}, {rect(20, 0, 8, 8), a}, {rect(40, 0, 8, 8), a, false, scaled},
        {rect(60, 0, 8, 8), a, false, turned}},
       {px(-4), px(9)}, rect(-100, -100, 400, 400)},
      {"edges at signed zeros",
       {{rect(-0.0f, -0.0f, 8, 8), mask(-0.0f, 0.0f, 50, 50)}, {rect(-8, 0, 8, 8), mask(-0.0f, 0, 50, 50)},
        {rect(0, -8, 8, 8.0f), mask(0, -0.0f, 50, 50)}},
       {px(0), px(-0.0f)}, rect(-0.0f, -0.0f, 100, 100)},
      {"an infinite mask and a NaN edge",
       {{rect(0, 0, 8, 8), mask(-kInf, -kInf, kInf, kInf)}, {rect(kNaN, 0, 8, 8), a}, {rect(0, kNaN, 8, 8), a},
        {rect(30, 0, kNaN, 8), a}, {rect(40, 0, 8, 8), mask(0, 0, kInf, kInf)}},
       {px(1), px(2)}, rect(0, 0, 300, 300)},
  };
  for (const Case& c : cases) {
    // Each primitive carries its number in its colour; the recording is the same on both sides.
    Scene recording;
    for (std::size_t i = 0; i < c.items.size(); ++i) {
      const Item& item = c.items[i];
      // Starts at 1 and marks the item in both scenes, so survivors can be paired even when
      // sorting or clipping leaves the lists in different sequences.
      const Hsla tag{static_cast<float>(i + 1), 0, 0, 1};
      if (item.quad) {
        Quad q = quad(item.bounds, item.mask);
        q.fill = background_solid(tag);
        recording.insert_primitive(q);
      } else {
        // Three tile ids in rotation make the sort move sprites, so the merge does not simply meet
        // them in insertion order.
        MonochromeSprite sprite = mono(item.bounds, static_cast<std::uint32_t>(i % 3));
        sprite.content_mask = item.mask;
        sprite.color = tag;
        sprite.transformation.rotation_scale = item.matrix;
        sprite.transformation.translation = {1.5f, -2.0f};
        recording.insert_primitive(sprite);
      }
    }
    Scene copy;
    // The duplicate must be made before the recording is turned into a group, because take_group
    // empties it. The copy's operations then feed the route that inserts one by one.
    copy.replay(0, recording.paint_operation_count(), recording);
    const std::vector<RecordedOperation> one_by_one_ops = copy.take_from(0);
    const std::shared_ptr<const PaintedGroup> group = recording.take_group(0);
    Scene merged, one_by_one;
    merged.insert_group(group, c.by, c.clip);
    merged.finish();
    one_by_one.insert_recorded(one_by_one_ops, c.by, c.clip);
    one_by_one.finish();
    // Makes sure the group was kept whole. Had it been flattened, both scenes would have used the
    // same route and the comparison would prove nothing.
    ASSERT_EQ(merged.groups().size(), 1u) << c.name;
    // The two routes may number orders differently, a group adding one base to its own orders and
    // the tree deciding primitive by primitive. The order is zeroed so that it does not enter the
    // byte comparison.
    auto without_order = [](auto p) {
      p.order = 0;
      return p;
    };
    auto by_tag = [&](const auto& list, auto tag_of) {
      // The list's first element is named only inside decltype, which does not evaluate it, so an
      // empty list is allowed here.
      std::map<float, std::remove_cvref_t<decltype(list.front())>> out;
      for (const auto& p : list) out.emplace(tag_of(p), without_order(p));
      return out;
    };
    const auto sprite_tag = [](const MonochromeSprite& s) { return s.color.h; };
    const auto quad_tag = [](const Quad& q) { return q.fill.color.h; };
    const auto merged_sprites = by_tag(merged.monochrome_sprites(), sprite_tag);
    const auto expected_sprites = by_tag(one_by_one.monochrome_sprites(), sprite_tag);
    const auto merged_quads = by_tag(merged.quads(), quad_tag);
    const auto expected_quads = by_tag(one_by_one.quads(), quad_tag);
    EXPECT_GT(expected_sprites.size() + expected_quads.size(), 0u) << c.name;
    ASSERT_EQ(merged_sprites.size(), expected_sprites.size()) << c.name;
    ASSERT_EQ(merged_quads.size(), expected_quads.size()) << c.name;
    for (const auto& [tag, sprite] : expected_sprites) {
      ASSERT_TRUE(merged_sprites.count(tag)) << c.name << ": sprite " << tag;
      // Bytes are compared because == on floats would accept -0.0 for 0.0 and reject a NaN that
      // was carried over unchanged.
      EXPECT_EQ(std::memcmp(&merged_sprites.at(tag), &sprite, sizeof sprite), 0) << c.name << ": sprite " << tag;
    }
    for (const auto& [tag, q] : expected_quads) {
      ASSERT_TRUE(merged_quads.count(tag)) << c.name << ": quad " << tag;
      EXPECT_EQ(std::memcmp(&merged_quads.at(tag), &q, sizeof q), 0) << c.name << ": quad " << tag;
    }
  }
}

// Groups placed side by side, overlapping nothing, among sprites of the scene's own, come out in
// the sequence inserting the same sprites one by one gives: by order, by tile, then by where each
// went in, whichever group's sprites of a tile the merge reaches first.
TEST(SceneGroups, GroupsSideBySideMergeAsTheirSpritesInsertedOneByOne) {
  struct Case {
    const char* name;
    std::vector<std::uint32_t> tiles;  // the group's sprites' tiles, left to right
    std::size_t placements;
    bool own_between;  // a sprite of the scene's own, of tile 2, between placements
  };
  const Case cases[] = {
      {"two tiles, two places", {1, 2}, 2, false},
      {"tiles repeating, three places", {3, 1, 2, 1, 3}, 3, false},
      {"own sprites between", {2, 1, 2}, 3, true},
  };
  // With tiles {1, 2} in two places, no sprite overlaps another and all share an order. The
  // expected sequence by x is 0, 100, 10, 110: both sprites of tile 1, then both of tile 2, each
  // pair in placement order. Copying one whole group after the other would give 0, 10, 100, 110.
  for (const Case& c : cases) {
    Scene recording;
    for (std::size_t i = 0; i < c.tiles.size(); ++i) {
      recording.insert_primitive(mono(rect(static_cast<float>(i) * 10, 0, 8, 8), c.tiles[i]));
    }
    const std::shared_ptr<const PaintedGroup> group = recording.take_group(0);
    Scene merged, one_by_one;
    float tag = 0;
    for (std::size_t p = 0; p < c.placements; ++p) {
      const float x = static_cast<float>(p) * 100;
      merged.insert_group(group, {px(x), px(0)}, kWide.bounds);
      for (std::size_t i = 0; i < c.tiles.size(); ++i) {
        MonochromeSprite sprite = mono(rect(x + static_cast<float>(i) * 10, 0, 8, 8), c.tiles[i]);
        sprite.color.h = ++tag;
        one_by_one.insert_primitive(sprite);
      }
      if (c.own_between) {
        // Lies clear of the group at x + 60 and ties with the group's tile 2 sprites in both order
        // and tile. Only the moment of insertion is left to place it after this group and before
        // the next one.
        MonochromeSprite own = mono(rect(x + 60, 0, 8, 8), 2);
        own.color.h = 1000 + static_cast<float>(p);
        merged.insert_primitive(own);
        one_by_one.insert_primitive(own);
      }
    }
    merged.finish();
    one_by_one.finish();
    // The group's sprites carry no tag: told apart by where they lie.
    auto sequence = [](const Scene& scene) {
      // The x position differs for each sprite in the scene, so it identifies the sprite; the
      // order beside it shows that both routes also agree on the numbers.
      std::vector<std::pair<float, std::uint32_t>> out;
      for (const MonochromeSprite& s : scene.monochrome_sprites()) out.emplace_back(s.bounds.origin.x.value, s.order);
      return out;
    };
    EXPECT_EQ(sequence(merged), sequence(one_by_one)) << c.name;
  }
}

// A group's primitives that share a content mask in a run have it cut to the group's clip once
// for the run, in each place the group is inserted; another run's mask is cut anew.
TEST(SceneGroups, AGroupCutsEachRunOfASharedContentMaskOnce) {
  struct Case {
    const char* name;
    std::vector<int> masks;  // each sprite's mask, by number
    std::size_t placements;
    std::size_t cuts;
  };
  // A cut is counted per run and per placement. 120 sprites under one mask need one cut, and two
  // when placed twice, while six sprites whose masks alternate form six runs and need six.
  const Case cases[] = {
      {"one mask", std::vector<int>(120, 0), 1, 1},
      {"one mask, inserted in two places", std::vector<int>(120, 0), 2, 2},
      {"two runs", {0, 0, 0, 0, 1, 1, 1, 1}, 1, 2},
      {"masks alternating", {0, 1, 0, 1, 0, 1}, 1, 6},
  };
  for (const Case& c : cases) {
    Scene recording;
    for (std::size_t i = 0; i < c.masks.size(); ++i) {
      MonochromeSprite sprite = mono(rect(static_cast<float>(i % 20) * 10, static_cast<float>(i / 20) * 10, 8, 8), 1);
      // Both masks are large enough to show each sprite in full and differ only in position, so a
      // change of mask is the only thing that can start a new run.
      sprite.content_mask = c.masks[i] == 0 ? mask(0, 0, 400, 400) : mask(-5, -5, 400, 400);
      recording.insert_primitive(sprite);
    }
    const std::shared_ptr<const PaintedGroup> group = recording.take_group(0);
    Scene frame;
    for (std::size_t p = 0; p < c.placements; ++p) {
      // Placements are 500 apart and the grid is at most 58 high, so both fit within the clip and
      // no sprite is dropped from the grouped count.
      frame.insert_group(group, {px(0), px(static_cast<float>(p) * 500)}, rect(0, 0, 1000, 1000));
    }
    frame.finish();
    EXPECT_EQ(frame.work().grouped, c.masks.size() * c.placements) << c.name;
    EXPECT_EQ(frame.work().masks_cut, c.cuts) << c.name;
  }
}

// A group covers the union of what its primitives show (each cut to its mask) and tops out at its
// highest order: its own primitives, those inside a layer, and those of a group inserted into it,
// moved and cut to that group's clip.
TEST(SceneGroups, AGroupsExtentAndTopOrderCoverWhatItShows) {
  // Two overlapping quads give this group orders 1 and 2 and an extent of 15 by 15. It outlives
  // the scene that recorded it, since the shared pointer owns the group's own scene.
  std::shared_ptr<const PaintedGroup> inner;
  {
    Scene r;
    r.insert_primitive(quad(rect(0, 0, 10, 10)));
    r.insert_primitive(quad(rect(5, 5, 10, 10)));
    inner = r.take_group(0);
  }
  struct Case {
    const char* name;
    std::function<void(Scene&)> record;
    ScaledBounds bounds;
    DrawOrder top;
  };
  const Case cases[] = {
      {"overlapping, one cut by its mask",
       [](Scene& s) {
         s.insert_primitive(quad(rect(0, 0, 10, 10)));
         s.insert_primitive(quad(rect(5, 5, 10, 10)));
         // Reaches to 60 but is masked at 50, and the expected extent ends at 50: what counts is
         // the visible part.
         s.insert_primitive(quad(rect(40, 40, 20, 20), mask(0, 0, 50, 50)));
       },
       rect(0, 0, 50, 50), 2},
      {"a sprite and a path beside a quad",
       [](Scene& s) {
         s.insert_primitive(mono(rect(30, 2, 8, 8), 1));
         s.insert_primitive(quad(rect(0, 0, 10, 10)));
         s.insert_primitive(path(rect(2, 20, 6, 6)));
       },
       rect(0, 0, 38, 26), 1},
      {"inside a layer, then over it",
       [](Scene& s) {
         // The layer's own rectangle adds nothing to the extent. It starts at y 0, yet the
         // expected bounds start at y 10 with the first quad inside it. The quad drawn over the
         // layer afterwards gets order 2 and stretches the extent to y 110.
         s.push_layer(rect(0, 0, 100, 100));
         s.insert_primitive(quad(rect(10, 10, 5, 5)));
         s.insert_primitive(mono(rect(30, 30, 8, 8), 2));
         s.pop_layer();
         s.insert_primitive(quad(rect(0, 90, 200, 20)));
       },
       rect(0, 10, 200, 100), 2},
      {"a shadow shows only where its element is",
       [](Scene& s) {
         Shadow shade;
         shade.element_bounds = rect(10, 10, 20, 20);
         shade.bounds = rect(0, 0, 40, 40);
         shade.content_mask = kWide;
         s.insert_primitive(shade);
       },
       rect(10, 10, 20, 20), 1},
      {"a group inserted into it, moved and cut",
       [&](Scene& s) {
         s.insert_primitive(quad(rect(50, 50, 10, 10)));
         // Moved to y 100 to 115 and cut at 112. With the quad at 50 to 60 the union spans x 0 to
         // 60 and y 50 to 112, hence a height of 62.
         s.insert_group(inner, {px(0), px(100)}, rect(0, 0, 200, 112));
         // Overlaps only the inner quad of order 1, yet gets 3 and not 2. The inserted group
         // occupies one rectangle at its top order, so whatever touches that rectangle goes above
         // the whole group.
         s.insert_primitive(quad(rect(0, 105, 4, 4)));
       },
       rect(0, 50, 60, 62), 3},
  };
  for (const Case& c : cases) {
    Scene recording;
    c.record(recording);
    const std::shared_ptr<const PaintedGroup> group = recording.take_group(0);
    EXPECT_EQ(group->bounds, c.bounds) << c.name;
    EXPECT_EQ(group->top, c.top) << c.name;
    EXPECT_EQ(recording.paint_operation_count(), 0u) << c.name;
  }
}

// Cut to a clip, what it leaves out is not drawn; inside a layer, whose order all take, the group
// goes in primitive by primitive.
TEST(SceneGroups, AGroupCutToAClipOrInsideALayer) {
  Scene recording;
  for (int i = 0; i < 10; ++i) recording.insert_primitive(quad(rect(0, static_cast<float>(i * 20), 50, 10)));
  const std::shared_ptr<const PaintedGroup> group = recording.take_group(0);
  Scene cut;
  cut.insert_group(group, {px(0), px(-40)}, rect(0, 0, 100, 50));
  cut.finish();
  ASSERT_EQ(cut.quads().size(), 3u) << "rows at 0, 20 and 40 after the move";
  // The quads were recorded under the wide mask. After the move and the cut exactly the clip
  // remains, so the renderer needs no separate clip for the group.
  EXPECT_EQ(cut.quads()[2].content_mask.bounds, rect(0, 0, 100, 50));
  Scene layered;
  // An open layer overrides the group's own orders. The ten quads count as single insertions, no
  // group is kept, and each takes the layer's order 1.
  layered.push_layer(rect(0, 0, 100, 300));
  layered.insert_group(group, {}, kWide.bounds);
  layered.pop_layer();
  layered.finish();
  EXPECT_TRUE(layered.groups().empty());
  EXPECT_EQ(layered.work().inserted, 10u);
  for (const Quad& q : layered.quads()) EXPECT_EQ(q.order, 1u);
}

// Finished with a group, the lists hold its primitives: the scene takes nothing more until it is
// cleared, and a later frame replays it entry by entry.
TEST(SceneGroupsDeathTest, AFinishedSceneHoldingAGroupTakesNoMoreInsertions) {
  Scene recording;
  recording.insert_primitive(quad(rect(0, 0, 10, 10)));
  const std::shared_ptr<const PaintedGroup> group = recording.take_group(0);
  Scene frame;
  frame.insert_group(group, {}, kWide.bounds);
  frame.finish();
  // finish() has mixed the group's primitives into the scene's lists, so a place in the list no
  // longer matches a place among the scene's own insertions. Both ways of adding something must
  // stop the program.
  EXPECT_DEATH(frame.insert_primitive(quad(rect(0, 0, 5, 5))), "takes no more insertions");
  EXPECT_DEATH(frame.insert_group(group, {}, kWide.bounds), "takes no more insertions");
  Scene next;
  // The finished frame is closed to insertions, but the scene it is replayed into must not be: it
  // receives the group as a log entry and can still take the quad below.
  next.replay(0, frame.paint_operation_count(), frame);
  next.insert_primitive(quad(rect(0, 0, 5, 5)));
  next.finish();
  EXPECT_EQ(next.quads().size(), 2u);
  // clear() lifts the ban, so the same scene object can serve the next frame.
  frame.clear();
  frame.insert_primitive(quad(rect(0, 0, 5, 5)));
  EXPECT_EQ(frame.quads().size(), 1u);
}

// A drawn copy, made into a scene that held another frame, walks the same batches over the same
// primitives as the finished scene it copies, holding none of its log or groups; an unfinished
// scene is copied whole, and finishes as the original does.
TEST(SceneAssignDrawnDeathTest, ACopyDrawsWhatTheSceneDrawsAndTakesNoInsertions) {
  Scene recording;
  // Tile ids run from 5 down to 0 while x increases, so finishing the group reverses its sprites.
  // A copy taken from the wrong stage would show a different sequence.
  for (int i = 0; i < 6; ++i) recording.insert_primitive(mono(rect(static_cast<float>(i * 9), 2, 8, 8), static_cast<std::uint32_t>(5 - i)));
  const std::shared_ptr<const PaintedGroup> group = recording.take_group(0);
  auto frame = [&](Scene& s) {
    s.insert_primitive(quad(rect(0, 0, 100, 40)));
    s.insert_group(group, {px(0), px(12)}, kWide.bounds);
    // Shares the group's order and sorts at tile 2 among its tiles 0 to 5, but uses another
    // texture. It splits the group's sprites into batches of three, one and three, which gives the
    // batch comparison something to get wrong.
    s.insert_primitive(mono(rect(3, 3, 8, 8), 2, 1));
    s.insert_primitive(path(rect(1, 1, 20, 20)));
  };
  Scene finished;
  frame(finished);
  finished.finish();
  Scene copy;
  // Nine quads of an older frame must vanish. The finished frame holds a single quad, so leftovers
  // would show in the batches and in the orders.
  for (int i = 0; i < 9; ++i) copy.insert_primitive(quad(rect(static_cast<float>(i), 0, 3, 3)));  // an older frame
  copy.assign_drawn(finished);
  EXPECT_EQ(batch_list(copy), batch_list(finished));
  ASSERT_EQ(copy.monochrome_sprites().size(), finished.monochrome_sprites().size());
  for (std::size_t i = 0; i < copy.monochrome_sprites().size(); ++i) {
    EXPECT_EQ(std::memcmp(&copy.monochrome_sprites()[i], &finished.monochrome_sprites()[i], sizeof(MonochromeSprite)), 0) << i;
  }
  EXPECT_EQ(quad_orders(copy), quad_orders(finished));
  EXPECT_EQ(copy.paths().size(), 1u);
  EXPECT_EQ(copy.paint_operation_count(), 0u);
  EXPECT_TRUE(copy.groups().empty());
  // The copy has neither the log nor the orders' index that an insertion would need, so it refuses
  // one just as a finished scene with a group does.
  EXPECT_DEATH(copy.insert_primitive(quad(rect(0, 0, 5, 5))), "takes no more insertions");

  Scene open;
  frame(open);
  Scene whole;
  // Copied before `open` is finished. The log and the pending group must come along, because each
  // scene later runs its own finish() and has to reach the same batches.
  whole.assign_drawn(open);
  EXPECT_EQ(whole.paint_operation_count(), open.paint_operation_count());
  open.finish();
  whole.finish();
  EXPECT_EQ(batch_list(whole), batch_list(open));
  copy.clear();
  copy.insert_primitive(quad(rect(0, 0, 5, 5)));
  EXPECT_EQ(copy.quads().size(), 1u);
}

TEST(SceneBackground, OpacityScalesTheFiveColours) {
  LinearGradientFill linear;
  linear.angle = 45;
  linear.color_stops = {ColorStop{0.0f, {0.1f, 0.2f, 0.3f, 0.8f}}, ColorStop{1.0f, {0.4f, 0.5f, 0.6f, 1.0f}}};
  // The type is a linear gradient, but the solid, radial and slash colours are filled in as well.
  // Opacity must reach each of them, whichever one the type selects.
  Background fill = background_linear(linear);
  fill.color = {0, 0, 0, 1};
  fill.radial_gradient.color_stops = linear.color_stops;
  fill.radial_gradient.shape = RadialShape::Circle;
  fill.slash_pattern = {{0.5f, 0.5f, 0.5f, 0.5f}, 3.0f};

  // Alphas are multiplied, not replaced: 0.8 becomes 0.4 and 0.5 becomes 0.25. Angle, shape,
  // height, stop positions and type must pass through unchanged.
  Background half = background_with_opacity(fill, 0.5f);
  EXPECT_FLOAT_EQ(half.color.a, 0.5f);
  EXPECT_FLOAT_EQ(half.linear_gradient.color_stops[0].color.a, 0.4f);
  EXPECT_FLOAT_EQ(half.linear_gradient.color_stops[1].color.a, 0.5f);
  EXPECT_FLOAT_EQ(half.radial_gradient.color_stops[0].color.a, 0.4f);
  EXPECT_FLOAT_EQ(half.slash_pattern.color.a, 0.25f);
  EXPECT_EQ(half.fill_type, FillType::LinearGradient);
  EXPECT_EQ(half.linear_gradient.angle, 45.0f);
  EXPECT_EQ(half.radial_gradient.shape, RadialShape::Circle);
  EXPECT_EQ(half.slash_pattern.height, 3.0f);
  EXPECT_EQ(half.linear_gradient.color_stops[1].position, 1.0f);

  EXPECT_EQ(background_with_opacity(fill, 1.5f), fill) << "above 1 acts as 1";
  // Below zero acts as zero, so the alpha cannot turn negative.
  EXPECT_EQ(background_with_opacity(fill, -1.0f).color.a, 0.0f);
}

TEST(SceneBackground, ConstructorsZeroWhatTheyDoNotSet) {
  Background slash = background_slash_pattern({0.3f, 0.4f, 0.5f, 1.0f}, 4.0f);
  EXPECT_EQ(slash.fill_type, FillType::SlashPattern);
  // The slash constructor also stores its colour as the fill's main colour, so both fields must
  // agree.
  EXPECT_EQ(slash.color, slash.slash_pattern.color);
  EXPECT_EQ(slash.linear_gradient.angle, 0.0f);
  EXPECT_EQ(slash.pad, 0u);
  Background solid = background_solid(color::white());
  EXPECT_EQ(solid.slash_pattern.color, Hsla{});
}

// --- Batches ------------------------------------------------------------------------------------------

Shadow shadow(ScaledBounds b) {
  Shadow s;
  s.element_bounds = b;
  s.bounds = b;
  s.content_mask = kWide;
  return s;
}

// With no primitives of any kind the first call for a batch must already report the end, and
// finish() must accept empty lists.
TEST(SceneBatches, EmptySceneEndsAtOnce) {
  Scene scene;
  scene.finish();
  EXPECT_TRUE(batch_list(scene).empty());
}

TEST(SceneBatches, WalkInDrawOrder) {
  struct Case {
    const char* name;
    std::function<void(Scene&)> paint;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"quads 1, 1, 3 around a sprite of order 2",
       [](Scene& s) {
         s.insert_primitive(quad(rect(0, 0, 10, 10)));
         s.insert_primitive(quad(rect(20, 0, 10, 10)));
         s.insert_primitive(mono(rect(0, 0, 30, 10), 1));    // 2
         s.insert_primitive(quad(rect(0, 0, 30, 10)));        // 3
       },
       {"quadsx2", "monox1@0", "quadsx1"}},
      {"a quad and a sprite of equal order: the quad first",
       [](Scene& s) {
         s.insert_primitive(mono(rect(0, 0, 10, 10), 1));
         s.insert_primitive(quad(rect(20, 0, 10, 10)));
       },
       {"quadsx1", "monox1@0"}},
      {"five sprites of one order in textures A, A, B, B, A",
       [](Scene& s) {
         // Tile ids rise with the index, so sorting keeps the textures as listed. The last sprite
         // uses the first texture again but cannot join the first batch, because a batch is one
         // consecutive slice of the list.
         const std::uint32_t textures[] = {0, 0, 1, 1, 0};
         for (std::uint32_t i = 0; i < 5; ++i) s.insert_primitive(mono(rect(i * 10.0f, 0, 5, 5), i, textures[i]));
       },
       {"monox2@0", "monox2@1", "monox1@0"}},
      {"a shadow of order 2 between quads of orders 1 and 2",
       [](Scene& s) {
         s.insert_primitive(quad(rect(0, 0, 10, 10)));       // 1
         // Shares order 2 with the last quad. Shadows come before quads at equal order, so it ends
         // the run of the two quads of order 1 and is drawn before the quad of order 2.
         s.insert_primitive(shadow(rect(0, 0, 10, 10)));     // 2
         s.insert_primitive(quad(rect(50, 0, 10, 10)));      // 1
         s.insert_primitive(quad(rect(55, 0, 10, 10)));      // 2
       },
       {"quadsx2", "shadowsx1", "quadsx1"}},
      {"one list left: the rest in one batch",
       [](Scene& s) {
         s.insert_primitive(quad(rect(0, 0, 10, 10)));
         for (int i = 0; i < 4; ++i) s.insert_primitive(quad(rect(0, 0, 10, 10)));
       },
       {"quadsx5"}},
      {"all kinds at one order: the fixed kind sequence",
       [](Scene& s) {
         // The layer gives everything inside one order, leaving only the kind to decide. The kinds
         // go in mostly backwards, so insertion order cannot produce the expected sequence by
         // chance.
         s.push_layer(rect(0, 0, 100, 100));
         PolychromeSprite poly;
         poly.bounds = rect(0, 0, 5, 5);
         poly.content_mask = kWide;
         poly.tile.texture_id = {2, AtlasTextureKind::Polychrome};
         s.insert_primitive(poly);
         s.insert_primitive(mono(rect(0, 0, 5, 5), 1));
         Underline u;
         u.bounds = rect(0, 0, 5, 1);
         u.content_mask = kWide;
         s.insert_primitive(u);
         s.insert_primitive(path(rect(0, 0, 5, 5)));
         s.insert_primitive(quad(rect(0, 0, 5, 5)));
         s.insert_primitive(shadow(rect(0, 0, 5, 5)));
         s.insert_primitive(ReservedPrimitive{rect(0, 0, 5, 5), kWide, 0});
         s.pop_layer();
       },
       {"shadowsx1", "quadsx1", "pathsx1", "underlinesx1", "monox1@0", "polyx1@2", "reservedx1"}},
  };
  for (const Case& c : cases) {
    Scene scene;
    c.paint(scene);
    scene.finish();
    EXPECT_EQ(batch_list(scene), c.expected) << c.name;
  }
}

TEST(SceneBatches, EveryPrimitiveLiesInExactlyOneBatchInAscendingOrder) {
  Scene scene;
  for (int i = 0; i < 40; ++i) {
    // Steps of 37 modulo 90 scatter rectangles that are 15 wide, so they overlap irregularly and
    // the orders of the three kinds interleave.
    float x = static_cast<float>((i * 37) % 90);
    if (i % 3 == 0) scene.insert_primitive(quad(rect(x, 0, 15, 10)));
    if (i % 3 == 1) scene.insert_primitive(mono(rect(x, 0, 15, 10), static_cast<std::uint32_t>(i % 5), i % 2));
    if (i % 3 == 2) scene.insert_primitive(shadow(rect(x, 0, 15, 10)));
  }
  scene.finish();
  std::size_t total = 0;
  // Orders start at 1, so this is below any real batch key and the first comparison passes.
  std::pair<DrawOrder, int> last{0, -1};
  BatchIterator it = scene.batches();
  while (auto batch = it.next()) {
    DrawOrder first_order = 0;
    switch (batch->kind) {
      case PrimitiveKind::Quad:
        first_order = batch->primitives<Quad>()[0].order;
        break;
      case PrimitiveKind::Shadow:
        first_order = batch->primitives<Shadow>()[0].order;
        break;
      case PrimitiveKind::MonochromeSprite:
        first_order = batch->primitives<MonochromeSprite>()[0].order;
        // Sprites in one batch are drawn with one texture bound; a single sprite of another
        // texture would be drawn from the wrong atlas.
        for (const auto& s : batch->primitives<MonochromeSprite>()) EXPECT_EQ(s.tile.texture_id, batch->texture_id);
        break;
      default:
        ADD_FAILURE();
    }
    std::pair<DrawOrder, int> key{first_order, static_cast<int>(batch->kind)};
    EXPECT_LE(last, key) << "texture breaks may repeat a key, never go back";
    last = key;
    total += batch->count;
  }
  // Together with the ascending keys, the total shows that the slices leave out nothing and repeat
  // nothing. The plain 40 below confirms that no primitive was dropped on insertion.
  EXPECT_EQ(total, scene.quads().size() + scene.shadows().size() + scene.monochrome_sprites().size());
  EXPECT_EQ(total, 40u);
}

TEST(SceneBatchesDeathTest, ReadingAnotherKindStops) {
  Scene scene;
  scene.insert_primitive(quad(rect(0, 0, 5, 5)));
  scene.finish();
  // The iterator is a temporary, but the batch refers to the scene and not to the iterator, so it
  // stays usable as long as the scene does.
  auto batch = scene.batches().next();
  ASSERT_TRUE(batch.has_value());
  EXPECT_EQ(batch->primitives<Quad>().size(), 1u);
  EXPECT_DEATH((void)batch->primitives<Shadow>(), "another kind");
}

TEST(AtlasKey, KindsAndHashing) {
  GlyphRasterParams glyph{FontId{3}, 42, 14.0f, 2.0f, {1, 0}, false};
  GlyphRasterParams emoji = glyph;
  // The flag alone changes the texture kind: an ordinary glyph needs a monochrome atlas, an emoji
  // of the same font and size a polychrome one.
  emoji.is_emoji = true;
  EXPECT_EQ(atlas_key_texture_kind(AtlasKey(AtlasGlyphKey{glyph})), AtlasTextureKind::Monochrome);
  EXPECT_EQ(atlas_key_texture_kind(AtlasKey(AtlasGlyphKey{emoji})), AtlasTextureKind::Polychrome);
  EXPECT_EQ(atlas_key_texture_kind(AtlasKey(AtlasSvgKey{xstd::SharedString("icons/x.svg"), {}})),
            AtlasTextureKind::Monochrome);
  EXPECT_EQ(atlas_key_texture_kind(AtlasKey(AtlasImageKey{7, 0})), AtlasTextureKind::Polychrome);

  GlyphRasterParams negative_zero = glyph;
  negative_zero.font_size = 0.0f;
  GlyphRasterParams positive_zero = negative_zero;
  negative_zero.font_size = -0.0f;
  EXPECT_EQ(negative_zero, positive_zero);
  // The two zeros compare equal though their bits differ. Equal keys must hash alike, so hashing
  // the raw bits would make a lookup in a hash table miss an entry that is there.
  EXPECT_EQ(std::hash<GlyphRasterParams>{}(negative_zero), std::hash<GlyphRasterParams>{}(positive_zero));

  // The two paths are separate string objects, so keys must compare and hash by content. The size
  // is part of the key: the same image at 32 by 48 is a different entry.
  AtlasKey a = AtlasSvgKey{xstd::SharedString("a.svg"), {DevicePixels(32), DevicePixels(32)}};
  AtlasKey b = AtlasSvgKey{xstd::SharedString("a.svg"), {DevicePixels(32), DevicePixels(32)}};
  AtlasKey c = AtlasSvgKey{xstd::SharedString("a.svg"), {DevicePixels(32), DevicePixels(48)}};
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_EQ(std::hash<AtlasKey>{}(a), std::hash<AtlasKey>{}(b));
}

}  // namespace
}  // namespace zazi
