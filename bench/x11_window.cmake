# A real window on the X11 platform in fresh processes: idle cost and memory, start to first frame
# (needs DISPLAY: run under scripts/with-services).
tovana_benchmark(x11_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/x11_window_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/bare_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/floor_window.cpp ${CMAKE_CURRENT_LIST_DIR}/x11_window_platform.cpp DEPS zazi_elements zazi_platform_linux xdirs)
