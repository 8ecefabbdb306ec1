# Event round trip on the X11 platform (needs DISPLAY: run under scripts/with-services).
tovana_benchmark(platform_x11 SOURCES ${CMAKE_CURRENT_LIST_DIR}/platform_x11_event_bench.cpp
  DEPS zazi_platform_linux Xtst)
