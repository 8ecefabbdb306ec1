# The tree-sitter runtime and the 21 grammars of the code highlighter, from the npm packages unpacked by
# scripts/setup. The generated parsers are large (about 165 MB of C), so they form one static library of
# their own, always built optimised and never instrumented: Debug and sanitizer builds of the project
# stay fast, and the parsers are machine-generated tables that sanitizers have nothing to find in.
set(ts_runtime_dir ${TOVANA_DEPS_DIR}/tree-sitter/vendor/tree-sitter/lib)
if(NOT EXISTS ${ts_runtime_dir}/src/lib.c)
  message(FATAL_ERROR "tree-sitter sources missing under ${ts_runtime_dir}: run scripts/setup")
endif()

add_library(tree_sitter_runtime STATIC ${ts_runtime_dir}/src/lib.c)
target_include_directories(tree_sitter_runtime SYSTEM PUBLIC ${ts_runtime_dir}/include)
target_include_directories(tree_sitter_runtime PRIVATE ${ts_runtime_dir}/src)
target_compile_definitions(tree_sitter_runtime PRIVATE _POSIX_C_SOURCE=200112L _DEFAULT_SOURCE)
set_target_properties(tree_sitter_runtime PROPERTIES C_STANDARD 11)
target_compile_options(tree_sitter_runtime PRIVATE -w -O2)
add_library(third_party::tree_sitter ALIAS tree_sitter_runtime)

# name;package folder;source folder inside the package. The entry point is tree_sitter_<name>.
set(TOVANA_TREE_SITTER_GRAMMARS
  "bash|tree-sitter-bash|src"
  "c|tree-sitter-c|src"
  "cpp|tree-sitter-cpp|src"
  "css|tree-sitter-css|src"
  "elixir|tree-sitter-elixir|src"
  "go|tree-sitter-go|src"
  "html|tree-sitter-html|src"
  "java|tree-sitter-java|src"
  "javascript|tree-sitter-javascript|src"
  "typescript|tree-sitter-typescript|typescript/src"
  "json|tree-sitter-json|src"
  "lua|tree-sitter-grammars-tree-sitter-lua|src"
  "markdown|tree-sitter-grammars-tree-sitter-markdown|tree-sitter-markdown/src"
  "php|tree-sitter-php|php/src"
  "python|tree-sitter-python|src"
  "ruby|tree-sitter-ruby|src"
  "rust|tree-sitter-rust|src"
  "scala|tree-sitter-scala|src"
  "sql|derekstride-tree-sitter-sql|src"
  "yaml|tree-sitter-grammars-tree-sitter-yaml|src"
  "zig|tree-sitter-grammars-tree-sitter-zig|src"
  CACHE INTERNAL "")

set(grammar_sources)
foreach(entry ${TOVANA_TREE_SITTER_GRAMMARS})
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 1 package)
  list(GET fields 2 sub)
  set(src ${TOVANA_DEPS_DIR}/${package}/${sub})
  if(NOT EXISTS ${src}/parser.c)
    message(FATAL_ERROR "grammar sources missing under ${src}: run scripts/setup")
  endif()
  # Each grammar compiles against the parser header it was generated with.
  foreach(file parser.c scanner.c)
    if(EXISTS ${src}/${file})
      list(APPEND grammar_sources ${src}/${file})
      set_source_files_properties(${src}/${file} PROPERTIES INCLUDE_DIRECTORIES ${src})
    endif()
  endforeach()
endforeach()

add_library(tree_sitter_grammars STATIC ${grammar_sources})
set_target_properties(tree_sitter_grammars PROPERTIES C_STANDARD 11)
target_compile_options(tree_sitter_grammars PRIVATE -w -O2 -g0)
target_link_libraries(tree_sitter_grammars PUBLIC tree_sitter_runtime)
add_library(third_party::tree_sitter_grammars ALIAS tree_sitter_grammars)

# Package folders of the highlight queries, for the generated query table.
set(TOVANA_TREE_SITTER_DEPS_DIR ${TOVANA_DEPS_DIR} CACHE INTERNAL "")
