#pragma once
// A count of the steps that routines fed outside text take, kept in Debug builds (the test build)
// so that a test can hold their work to a multiple of the input's size without timing it. Release
// builds keep nothing. The count is per thread.
//
//   xstd::work_count_reset();
//   parse(text);
//   EXPECT_LE(xstd::work_count(), 8 * text.size());
#include <cstdint>

namespace xstd {

#ifndef NDEBUG
inline thread_local std::uint64_t work_steps = 0;
inline void count_work(std::uint64_t steps = 1) noexcept { work_steps += steps; }
inline void work_count_reset() noexcept { work_steps = 0; }
inline std::uint64_t work_count() noexcept { return work_steps; }
inline constexpr bool kWorkCounted = true;
#else
inline void count_work(std::uint64_t = 1) noexcept {}
inline void work_count_reset() noexcept {}
inline std::uint64_t work_count() noexcept { return 0; }
inline constexpr bool kWorkCounted = false;
#endif

}  // namespace xstd
