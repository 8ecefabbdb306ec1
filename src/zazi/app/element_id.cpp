/*
 * Compares and hashes paths by their components, and renders element ids as debug text. Equality
 * and hash walk a path through the same filter, so paths that compare equal also hash equal. The
 * debug text comes from a visitor over the id's variant, which calls back into debug_string for
 * the parent of a named child.
 */
#include "zazi/app/element_id.h"

#include <cstdio>
#include <functional>

namespace zazi {

namespace {

// Calls f with each component that counts.
template <class F>
void for_each_component(const std::filesystem::path& p, F&& f) {
  // A "." counts only in first place, and the empty part left by a trailing separator is dropped:
  // "./a/./b/" yields ".", "a", "b".
  bool first = true;
  for (const std::filesystem::path& part : p) {
    const std::string& s = part.native();
    bool counts = !s.empty() && (s != "." || first);
    first = false;
    if (counts) f(s);
  }
}

}  // namespace

bool element_id_paths_equal(const std::filesystem::path& a, const std::filesystem::path& b) {
  if (a.native() == b.native()) return true;
  std::vector<std::string_view> left;
  for_each_component(a, [&](const std::string& s) { left.push_back(s); });
  std::size_t i = 0;
  bool same = true;
  for_each_component(b, [&](const std::string& s) {
    // The walk cannot be stopped from here, so components after a mismatch are skipped.
    if (!same) return;
    if (i >= left.size() || left[i] != std::string_view(s)) same = false;
    ++i;
  });
  // Catches a being longer: for "a/b" against "a", i ends at 1 while left holds 2.
  return same && i == left.size();
}

std::size_t element_id_path_hash(const std::filesystem::path& p) noexcept {
  std::size_t h = 0x51ed270b27c3f1a7ULL;
  for_each_component(p, [&](const std::string& s) {
    // Mixing in the running value makes the order of components matter. Hashing the raw text
    // instead would split "a//b" from "a/b", which compare equal.
    h ^= std::hash<std::string_view>{}(s) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  });
  return h;
}

namespace {

std::string in_quotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

std::string uuid_text(const std::array<std::uint8_t, 16>& b) {
  // 32 hex digits, 4 hyphens and the terminating null.
  char out[37];
  std::snprintf(out, sizeof out, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1],
                b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return out;
}

// Needs an overload for each alternative of ElementId::Variant, or std::visit does not compile.
struct DebugVisitor {
  std::string operator()(const ElementIdView& v) const { return "View(" + std::to_string(v.id.as_u64()) + ")"; }
  std::string operator()(const ElementIdInteger& v) const { return "Integer(" + std::to_string(v.value) + ")"; }
  std::string operator()(const ElementIdName& v) const { return "Name(" + in_quotes(v.name.view()) + ")"; }
  std::string operator()(const ElementIdFocusHandle& v) const {
    return "FocusHandle(FocusId(" + std::to_string(v.focus_id) + "))";
  }
  std::string operator()(const ElementIdUuid& v) const { return "Uuid(" + uuid_text(v.bytes) + ")"; }
  std::string operator()(const ElementIdNamedInteger& v) const {
    return "NamedInteger(" + in_quotes(v.name.view()) + ", " + std::to_string(v.value) + ")";
  }
  std::string operator()(const ElementIdPath& v) const {
    return "Path(" + in_quotes(v.path ? v.path->string() : std::string()) + ")";
  }
  std::string operator()(const ElementIdCodeLocation& v) const {
    return "CodeLocation(" + std::string(v.file.view()) + ":" + std::to_string(v.line) + ":" +
           std::to_string(v.column) + ")";
  }
  std::string operator()(const ElementIdNamedChild& v) const {
    // Recurses up the chain of parents: child "x" of integer 7 gives NamedChild(Integer(7), "x").
    return "NamedChild(" + (v.parent ? debug_string(*v.parent) : std::string("None")) + ", " + in_quotes(v.name.view()) +
           ")";
  }
};

}  // namespace

std::string debug_string(const ElementId& id) { return std::visit(DebugVisitor{}, id.variant()); }

std::string debug_string_path(std::span<const ElementId> ids) {
  std::string out = "UniqueElementId([";
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i) out += ", ";
    out += debug_string(ids[i]);
  }
  return out + "])";
}

}  // namespace zazi
