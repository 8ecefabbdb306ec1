#pragma once
// The status of work that runs apart from the UI (a reply streaming in, a key being checked),
// shown by the views that wait for it. One byte; the numbers are stored and compared as they are.
#include <cstdint>
#include <string_view>

#include "xstd/type_name.h"
#include "zazi/app/context.h"

namespace headless {

enum class AsyncStatus : std::uint8_t { Ready = 0, Awaiting = 1, Completed = 2 };

// "Ready", "Awaiting", "Completed".
constexpr std::string_view async_status_name(AsyncStatus status) noexcept {
  switch (status) {
    case AsyncStatus::Ready: return "Ready";
    case AsyncStatus::Awaiting: return "Awaiting";
    case AsyncStatus::Completed: return "Completed";
  }
  return "Ready";
}

}  // namespace headless

XSTD_TYPE_NAME(headless::AsyncStatus, "headless::components::async_::async_status::AsyncStatus");

namespace headless {

inline zazi::Entity<AsyncStatus> new_async_status_entity(zazi::App& app) {
  return app.new_entity<AsyncStatus>([](zazi::Context<AsyncStatus>&) { return AsyncStatus::Ready; });
}

}  // namespace headless
