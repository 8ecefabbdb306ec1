# Tables of the icon sets, generated at build time from the pinned icon packages (never committed).
# icon_set_tables(<target> <set> <source> [ARGS <args...>] [DEPENDS <files...>]) runs the generator
# for one set and puts its values.inc / data.inc under <binary dir>/generated/<target>/.
if(NOT TARGET PkgConfig::ICU_UC)
  pkg_check_modules(ICU_UC REQUIRED IMPORTED_TARGET GLOBAL icu-uc)
endif()

function(icon_set_tables target set source)
  cmake_parse_arguments(ARG "" "" "ARGS;DEPENDS" ${ARGN})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/generated/${target})
  set(outputs ${out}/data.inc)
  if(NOT set STREQUAL "ai")
    list(APPEND outputs ${out}/values.inc)
  endif()
  if(NOT EXISTS ${source})
    message(FATAL_ERROR "icon source ${source} missing: run scripts/setup")
  endif()
  add_custom_command(OUTPUT ${outputs}
    COMMAND icon_table_gen ${set} ${source} ${out} ${ARG_ARGS}
    DEPENDS icon_table_gen ${ARG_DEPENDS}
    COMMENT "Generating the ${set} icon table"
    VERBATIM)
  target_sources(${target} PRIVATE ${outputs})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_BINARY_DIR}/generated)
endfunction()
