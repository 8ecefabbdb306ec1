include(TovanaTestGroups)

# tovana_build_paths(<target> <NAME> <value> [<NAME> <value>...]): NAME reads as a const char* in
# the target's code, its value held by one generated source file. Compiled objects then do not differ
# between two trees of the project, so ccache (with its base folder at the tree) shares them.
function(tovana_build_paths target)
  # A target may be given paths more than once: each call has its own pair of files.
  get_target_property(calls ${target} TOVANA_BUILD_PATH_CALLS)
  if(NOT calls)
    set(calls 0)
  endif()
  math(EXPR calls "${calls} + 1")
  set_target_properties(${target} PROPERTIES TOVANA_BUILD_PATH_CALLS ${calls})
  string(MAKE_C_IDENTIFIER "${target}_${calls}" id)
  set(header "${CMAKE_CURRENT_BINARY_DIR}/${id}_build_paths.h")
  set(source "${CMAKE_CURRENT_BINARY_DIR}/${id}_build_paths.cpp")
  set(body "#include <cstring>\nextern \"C\" const char* tovana_build_path_${id}(const char* name) {\n")
  set(args ${ARGN})
  while(args)
    list(POP_FRONT args name value)
    string(APPEND body "  if (std::strcmp(name, \"${name}\") == 0) return \"${value}\";\n")
    target_compile_definitions(${target} PRIVATE "${name}=tovana_build_path_${id}(\"${name}\")")
  endwhile()
  string(APPEND body "  return \"\";\n}\n")
  file(GENERATE OUTPUT "${source}" CONTENT "${body}")
  file(GENERATE OUTPUT "${header}" CONTENT "#pragma once\nextern \"C\" const char* tovana_build_path_${id}(const char* name);\n")
  target_sources(${target} PRIVATE "${source}")
  target_compile_options(${target} PRIVATE "SHELL:-include ${header}")
endfunction()

# Helpers shared by every library: flags for project code, and tovana_library() which builds
# src/<name>/ as one static library plus one test binary from its *_test.cpp files.

function(tovana_project_flags target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    return()
  endif()
  # g++ 12's optimiser reports maybe-uninitialized on std::variant and std::optional members that
  # are always initialised, and restrict/bounds/overflow/free warnings inside inlined std::string and
  # coroutine-frame code that cannot happen; keep those checks where they are reliable (Debug).
  # Source paths in log records read "src/..." whether the compiler sees them absolute or, under
  # ccache with a base folder, relative to the build folder.
  file(RELATIVE_PATH source_from_build ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
  string(REGEX REPLACE "/+$" "" source_from_build "${source_from_build}")
  if(CCACHE)
    set(prefix_maps -fmacro-prefix-map=${source_from_build}/=)
  else()
    set(prefix_maps -fmacro-prefix-map=${CMAKE_SOURCE_DIR}/= -fmacro-prefix-map=${source_from_build}/=)
  endif()
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror ${prefix_maps}
    "$<$<NOT:$<CONFIG:Debug>>:-Wno-maybe-uninitialized;-Wno-restrict;-Wno-array-bounds;-Wno-stringop-overflow;-Wno-stringop-overread;-Wno-free-nonheap-object>")
  # GCC's generic x86-64 tuning fills and copies blocks of a few hundred bytes (a value-initialised
  # node, a default style) with rep stos / rep movs, whose start-up on current AMD cores costs more
  # than the block: 144 bytes take ~14 ns against ~3 ns with vector stores, and a frame of boxes runs
  # several such fills per element. Vector loops up to 512 bytes, memset/memcpy beyond.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
    target_compile_options(${target} PRIVATE -mmemset-strategy=vector_loop:512:noalign,libcall:-1:noalign
      -mmemcpy-strategy=vector_loop:512:noalign,libcall:-1:noalign)
  endif()
  if(TOVANA_SANITIZE STREQUAL "address")
    # Without the null and alignment checks: each of their check sites keeps a record that the
    # address sanitizer then pads and registers as a global, which made every test program about
    # 1 GB with 8 million start-up relocations (a second to start) and the tree 17 GB. A null
    # dereference still stops the program with the address sanitizer's report and stack.
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-sanitize=null,alignment
      -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  elseif(TOVANA_SANITIZE STREQUAL "thread")
    target_compile_options(${target} PRIVATE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(${target} PUBLIC -fsanitize=thread)
  endif()
endfunction()

# The environment of tests that draw with the offscreen renderer (why each: see the file).
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/software_gl.env" TOVANA_SOFTWARE_GL_ENV REGEX "^[A-Z_]+=")
set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/software_gl.env")

# tovana_library(<name> [DEPS <targets...>] [TEST_DEPS <targets...>] [TEST_ENV <VAR=value...>]
#                [DIRS <subfolders...>] [FILES <globs...>] [EXCLUDE <regex>])
# Sources: every .cpp below the folder (or below each of DIRS, plus the files matching the
# non-recursive FILES globs, so that one folder can hold several link targets by layer) except
# *_test.cpp; tests: the *_test.cpp files, in one binary <name>_tests labelled <name>.
function(tovana_library name)
  cmake_parse_arguments(ARG "" "EXCLUDE" "DEPS;TEST_DEPS;TEST_ENV;DIRS;FILES" ${ARGN})
  if(ARG_DIRS OR ARG_FILES)
    set(all_sources)
    foreach(dir ${ARG_DIRS})
      file(GLOB_RECURSE dir_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
      list(APPEND all_sources ${dir_sources})
    endforeach()
    foreach(pattern ${ARG_FILES})
      file(GLOB file_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${pattern})
      list(APPEND all_sources ${file_sources})
    endforeach()
  else()
    file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(ARG_EXCLUDE)
    list(FILTER all_sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  set(sources ${all_sources})
  list(FILTER sources EXCLUDE REGEX "_test\\.cpp$")
  set(tests ${all_sources})
  list(FILTER tests INCLUDE REGEX "_test\\.cpp$")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} Threads::Threads)
    tovana_project_flags(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} Threads::Threads)
  endif()
  if(tests)
    add_executable(${name}_tests ${tests})
    target_link_libraries(${name}_tests PRIVATE ${name} ${ARG_TEST_DEPS} GTest::gmock GTest::gtest tovana_test_main)
    tovana_project_flags(${name}_tests)
    tovana_build_paths(${name}_tests TOVANA_SOURCE_DIR "${CMAKE_SOURCE_DIR}")
    # The environment goes through `cmake -E env` as the tests' launcher: the discovered tests'
    # ENVIRONMENT property keeps only the first of several variables, and the listing of the tests
    # then runs with the same variables as the tests themselves.
    if(ARG_TEST_ENV)
      set_target_properties(${name}_tests PROPERTIES CROSSCOMPILING_EMULATOR "${CMAKE_COMMAND};-E;env;${ARG_TEST_ENV}")
    endif()
    tovana_discover_tests(${name}_tests PROPERTIES LABELS ${name})
  endif()
endfunction()

# tovana_executable(<name> SOURCES <files...> DEPS <targets...>)
function(tovana_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  tovana_project_flags(${name})
endfunction()

# tovana_benchmark(<name> SOURCES <files...> DEPS <targets...>): bench/bench_<name>
function(tovana_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(bench_${name} ${ARG_SOURCES})
  target_link_libraries(bench_${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  tovana_build_paths(bench_${name} TOVANA_BENCH_DIR "${CMAKE_SOURCE_DIR}/bench")
  tovana_project_flags(bench_${name})
endfunction()

# tovana_integration_test(<name> SOURCES <files...> DEPS <targets...> [LABEL <label>]): a test binary
# under tests/, its cases registered with CTest.
function(tovana_integration_test name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;DEPS;ENV" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL integration)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest tovana_test_main)
  tovana_project_flags(${name})
  tovana_build_paths(${name} TOVANA_SOURCE_DIR "${CMAKE_SOURCE_DIR}")
  if(ARG_ENV)
    tovana_discover_tests(${name} PROPERTIES LABELS ${ARG_LABEL} ENVIRONMENT "${ARG_ENV}")
  else()
    tovana_discover_tests(${name} PROPERTIES LABELS ${ARG_LABEL})
  endif()
endfunction()
