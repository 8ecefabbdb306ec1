# tovana_discover_tests(<target> [GROUP_SIZE <n>] [TIMEOUT <seconds>] [PROPERTIES <name value...>])
#
# Registers a GoogleTest binary with CTest as groups of tests instead of one CTest test per case: a
# sanitizer build of a large binary spends seconds loading before its first case runs, so one process
# per case made the suite's time mostly start-up. Suites are kept together where they fit a group;
# a larger suite is split. The list is read when ctest starts (as gtest_discover_tests' PRE_TEST mode
# does), so new cases need no re-configure. A group's name is "<target>/<n>:<first suite>..", and its
# output names every case that failed.
set(TOVANA_TEST_GROUPS_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/tovana_test_groups_script.cmake")

function(tovana_discover_tests target)
  cmake_parse_arguments(ARG "" "GROUP_SIZE;TIMEOUT" "PROPERTIES" ${ARGN})
  if(NOT ARG_GROUP_SIZE)
    set(ARG_GROUP_SIZE 40)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 900)
  endif()
  get_property(emulator TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR)
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  set(tests_file "${base}_groups.cmake")
  string(CONCAT content
    "if(EXISTS \"$<TARGET_FILE:${target}>\")\n"
    "  if(NOT EXISTS \"${tests_file}\" OR\n"
    "     NOT \"${tests_file}\" IS_NEWER_THAN \"$<TARGET_FILE:${target}>\" OR\n"
    "     NOT \"${tests_file}\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\" OR\n"
    "     NOT \"${tests_file}\" IS_NEWER_THAN \"${TOVANA_TEST_GROUPS_SCRIPT}\")\n"
    "    set(TOVANA_GROUPS_TARGET [==[${target}]==])\n"
    "    set(TOVANA_GROUPS_EXECUTABLE [==[$<TARGET_FILE:${target}>]==])\n"
    "    set(TOVANA_GROUPS_EMULATOR [==[${emulator}]==])\n"
    "    set(TOVANA_GROUPS_SIZE [==[${ARG_GROUP_SIZE}]==])\n"
    "    set(TOVANA_GROUPS_TIMEOUT [==[${ARG_TIMEOUT}]==])\n"
    "    set(TOVANA_GROUPS_PROPERTIES [==[${ARG_PROPERTIES}]==])\n"
    "    set(TOVANA_GROUPS_WORKING_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])\n"
    "    set(TOVANA_GROUPS_OUTPUT [==[${tests_file}]==])\n"
    "    include([==[${TOVANA_TEST_GROUPS_SCRIPT}]==])\n"
    "  endif()\n"
    "  include(\"${tests_file}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  file(GENERATE OUTPUT "${base}_include.cmake" CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()
