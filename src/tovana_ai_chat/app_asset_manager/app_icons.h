#pragma once
// The application's own icon, as plain SVG: a speech bubble with three dots on a rounded square.
#include <string_view>

namespace tovana_ai_chat {

// For dark surroundings: a light square, a dark bubble.
inline constexpr std::string_view kAppIconDarkSvg =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">)svg"
    R"svg(<rect x="2" y="2" width="60" height="60" rx="14" fill="#e9edf2"/>)svg"
    R"svg(<path d="M14 18a6 6 0 0 1 6-6h24a6 6 0 0 1 6 6v16a6 6 0 0 1-6 6H28l-9 8v-8h1a6 6 0 0 1-6-6z" fill="#1c2430"/>)svg"
    R"svg(<circle cx="23" cy="26" r="3" fill="#e9edf2"/><circle cx="32" cy="26" r="3" fill="#e9edf2"/>)svg"
    R"svg(<circle cx="41" cy="26" r="3" fill="#e9edf2"/></svg>)svg";

// For light surroundings: a dark square, a light bubble.
inline constexpr std::string_view kAppIconLightSvg =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">)svg"
    R"svg(<rect x="2" y="2" width="60" height="60" rx="14" fill="#1c2430"/>)svg"
    R"svg(<path d="M14 18a6 6 0 0 1 6-6h24a6 6 0 0 1 6 6v16a6 6 0 0 1-6 6H28l-9 8v-8h1a6 6 0 0 1-6-6z" fill="#e9edf2"/>)svg"
    R"svg(<circle cx="23" cy="26" r="3" fill="#1c2430"/><circle cx="32" cy="26" r="3" fill="#1c2430"/>)svg"
    R"svg(<circle cx="41" cy="26" r="3" fill="#1c2430"/></svg>)svg";

}  // namespace tovana_ai_chat
