// Keyboard lookup costs: one keystroke among 1,000 bindings whose predicates are evaluated on an
// 8-deep context stack, against the same scan matching keystrokes only (the floor a lookup cannot
// go below), and predicate depth searches against the identifier search they generalise.
// Rounds alternate A, B, A, B …; the min and median of the rounds are printed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zazi/input/keymap.h"

namespace bench_input {
// Builds a keymap and a context stack, then times pairs of closures against each other. compare
// alternates the two sides for a number of rounds, time_ns gives the mean cost of one call in a
// round, and the sorted means supply the minimum and median. The closures add their results to a
// volatile sink so that the calls are not optimised away. All bindings share one empty action,
// since only matching is measured.
struct Act : zazi::ActionBase<Act> {};
}  // namespace bench_input
ZAZI_REGISTER_ACTION(bench_input::Act, "bench_input::Act");

namespace {

using namespace zazi;
using Clock = std::chrono::steady_clock;

// Volatile, so each read and write has to happen and the measured results count as used.
volatile std::size_t sink = 0;

double time_ns(const std::function<void()>& f, int iterations) {
  auto start = Clock::now();
  for (int i = 0; i < iterations; ++i) f();
  // The mean includes one std::function call per iteration, the same on both sides.
  return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / iterations;
}

void compare(const char* name_a, const std::function<void()>& a, const char* name_b, const std::function<void()>& b,
             int iterations, int rounds) {
  std::vector<double> ta, tb;
  for (int r = 0; r < rounds; ++r) {
    ta.push_back(time_ns(a, iterations));
    tb.push_back(time_ns(b, iterations));
  }
  auto report = [](const char* name, std::vector<double> t) {
    std::sort(t.begin(), t.end());
    // Sorting works on the lambda's own copy. With 15 rounds the median is t[7]; at least one
    // round is needed for front() to exist.
    std::printf("  %-58s min %10.1f ns   median %10.1f ns\n", name, t.front(), t[t.size() / 2]);
    return t[t.size() / 2];
  };
  double ma = report(name_a, ta);
  double mb = report(name_b, tb);
  // First side over second: 2.00 means that a takes twice as long as b.
  std::printf("  ratio of medians: %.2f\n", ma / mb);
}

}  // namespace

int main() {
  // 50 keystrokes, each bound 20 times under different predicates: 1,000 bindings.
  const char* keys[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
  const char* mods[] = {"", "ctrl-", "alt-", "shift-", "ctrl-shift-"};
  std::vector<KeyBinding> bindings;
  for (int m = 0; m < 5; ++m) {
    for (int k = 0; k < 10; ++k) {
      for (int v = 0; v < 20; ++v) {
        std::string context;
        // Five predicate shapes, four variants each. For v = 1 the context is "Ctx1 > Ctx5"; for v
        // = 17 it is "mode == m1 && !Missing", the only equality variant whose mode the stack
        // holds.
        switch (v % 5) {
          case 0: context = "Ctx" + std::to_string(v % 8); break;
          case 1: context = "Ctx" + std::to_string(v % 3) + " > Ctx" + std::to_string(4 + v % 4); break;
          case 2: context = "mode == m" + std::to_string(v % 4) + " && !Missing"; break;
          case 3: context = "!Ctx" + std::to_string(v % 9); break;
          default: context = "(Ctx1 || Other) > Ctx" + std::to_string(v % 8) + " && kind != x"; break;
        }
        bindings.push_back(key_binding_new(std::string(mods[m]) + keys[k], bench_input::Act{}, context));
      }
    }
  }
  Keymap keymap;
  keymap.add_bindings(bindings);
  std::vector<KeyContext> stack;
  for (int i = 0; i < 8; ++i) {
    // Entry 5 alone carries attributes, so the mode and kind predicates have just one place to
    // find a value.
    stack.push_back(key_context_parse("Ctx" + std::to_string(i) + (i == 5 ? " mode=m1 kind=y" : "")));
  }
  std::vector<Keystroke> input{*keystroke_parse("ctrl-e")};
  std::printf("bindings %zu, stack depth %zu, matches for ctrl-e %zu\n", keymap.bindings().size(), stack.size(),
              keymap.bindings_for_input(input, stack).bindings.size());

  std::puts("lookup of one keystroke among 1,000 bindings, 8-deep context stack:");
  compare(
      "keymap.bindings_for_input (predicates, ordering, copies)",
      [&] { sink = sink + keymap.bindings_for_input(input, stack).bindings.size(); },
      "scan matching keystrokes only",
      [&] {
        std::size_t n = 0;
        // Looking at the first keystroke is enough because every binding was made from a single
        // one; ctrl-e is bound 20 times.
        for (const KeyBinding& b : keymap.bindings()) n += keystroke_should_match(input[0], b.keystrokes()[0].keystroke);
        sink = sink + n;
      },
      2000, 15);

  std::puts("predicate depth on the 8-deep stack:");
  auto parse = [](const char* text) { return *key_binding_context_predicate_parse(text); };
  std::vector<KeyBindingContextPredicate> compound;
  for (const char* t : {"Ctx2 > Ctx6", "mode == m1 && !Missing", "!Ctx9", "(Ctx1 || Other) > Ctx7 && kind != x",
                        "Ctx0 > Ctx3 > Ctx7"}) {
    compound.push_back(parse(t));
  }
  std::vector<KeyBindingContextPredicate> identifiers;
  // Paired by position with the compound list: Ctx6 is the target of "Ctx2 > Ctx6", and Ctx5 is
  // the entry that holds mode=m1.
  for (const char* t : {"Ctx6", "Ctx5", "Ctx9", "Ctx7", "Ctx7"}) identifiers.push_back(parse(t));
  compare(
      "5 compound predicates (descendant, equality, negation)",
      [&] {
        // A predicate without a match adds 0. One timed call covers all five predicates, so the
        // printed time is for the set.
        for (const auto& p : compound) sink = sink + key_binding_context_predicate_depth(p, stack).value_or(0);
      },
      "5 identifier predicates",
      [&] {
        for (const auto& p : identifiers) sink = sink + key_binding_context_predicate_depth(p, stack).value_or(0);
      },
      20000, 15);
  return 0;
}
