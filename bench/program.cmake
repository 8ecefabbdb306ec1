# The chat program itself (Release) in fresh processes under Xvfb, against the bare zazi window
# program, interleaved: start to first frame with 1,000 stored conversations, idle memory, and the
# frame durations of three streamed replies at once (needs DISPLAY and a session bus: run under
# dbus-run-session and scripts/with-services).
tovana_benchmark(program SOURCES ${CMAKE_CURRENT_LIST_DIR}/program_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/program_bench_x11.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bare_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11_window_platform.cpp ${CMAKE_SOURCE_DIR}/tests/e2e/x11_user.cpp
  DEPS zazi_elements zazi_platform_linux xdirs vendor_server xjson PkgConfig::ZAZI_X11 Xtst)
target_include_directories(bench_program PRIVATE ${CMAKE_SOURCE_DIR}/tests/e2e)
add_dependencies(bench_program tovana-ai-chat)
tovana_build_paths(bench_program TOVANA_PROGRAM "$<TARGET_FILE:tovana-ai-chat>")
