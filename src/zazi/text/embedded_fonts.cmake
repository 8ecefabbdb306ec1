# The program's fonts, embedded at build time from the pinned npm packages (scripts/setup unpacks them):
# zazi-font-unpack turns each WOFF2 file into the plain font FreeType rebuilds from it (a start then
# decompresses nothing), and writes a source that pulls each one in with the assembler's .incbin
# and lists it in a table sorted by path, under the path with the extension of what it holds
# (fonts/ibm-plex-sans/IBMPlexSans-Bold.ttf). Nothing generated is committed.
set(font_deps ${TOVANA_DEPS_DIR})
set(font_files)
foreach(style Bold BoldItalic ExtraLight ExtraLightItalic Italic Light LightItalic Medium MediumItalic Regular
        SemiBold SemiBoldItalic Thin ThinItalic)
  list(APPEND font_files "fonts/ibm-plex-sans/IBMPlexSans-${style}.woff2|${font_deps}/ibm-plex-sans/fonts/complete/woff2/IBMPlexSans-${style}.woff2")
endforeach()
foreach(style Light Regular)
  list(APPEND font_files "fonts/ibm-plex-serif/IBMPlexSerif-${style}.woff2|${font_deps}/ibm-plex-serif/fonts/complete/woff2/IBMPlexSerif-${style}.woff2")
endforeach()
foreach(style Bold BoldItalic Italic Light LightItalic Medium MediumItalic Regular SemiBold SemiBoldItalic)
  list(APPEND font_files "fonts/ibm-plex-mono/IBMPlexMono-${style}.woff2|${font_deps}/ibm-plex-mono/fonts/complete/woff2/IBMPlexMono-${style}.woff2")
endforeach()
# Lora is published split by script; the Latin and Latin Extended parts of each weight are loaded.
foreach(weight 400 600 700)
  foreach(subset latin latin-ext)
    list(APPEND font_files "fonts/lora/lora-${subset}-${weight}-normal.woff2|${font_deps}/fontsource-lora/files/lora-${subset}-${weight}-normal.woff2")
  endforeach()
endforeach()
list(SORT font_files)

set(unpack_args)
set(inputs)
foreach(entry ${font_files})
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 asset_path)
  list(GET parts 1 file)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "Font ${file} missing: run scripts/setup")
  endif()
  list(APPEND inputs ${file})
  list(APPEND unpack_args "${asset_path}=${file}")
endforeach()
# The packages' integrity lines go into the source, so a new package version is never served from a
# compiler cache that cannot see the files .incbin reads (the unpacked files' hashes go in too).
foreach(pkg ibm-plex-sans ibm-plex-serif ibm-plex-mono fontsource-lora)
  file(READ ${font_deps}/${pkg}/.integrity line)
  string(STRIP "${line}" line)
  list(APPEND unpack_args "#${pkg} ${line}")
endforeach()

# The unpacking tool runs at build time on the build machine; it links FreeType only.
add_executable(zazi-font-unpack ${CMAKE_CURRENT_LIST_DIR}/../font_unpack/font_unpack_main.cpp)
target_link_libraries(zazi-font-unpack PRIVATE PkgConfig::ZAZI_TEXT_LIBS)
target_compile_options(zazi-font-unpack PRIVATE -Wall -Wextra -Werror)

set(unpacked_dir ${CMAKE_CURRENT_BINARY_DIR}/generated/zazi/text/fonts)
set(generated ${CMAKE_CURRENT_BINARY_DIR}/generated/zazi/text/embedded_fonts_data.cpp)
add_custom_command(OUTPUT ${generated}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${unpacked_dir}
  COMMAND zazi-font-unpack ${generated} ${unpacked_dir} ${unpack_args}
  DEPENDS zazi-font-unpack ${inputs}
  COMMENT "Unpacking the embedded fonts" VERBATIM)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${inputs})
target_sources(zazi_text PRIVATE ${generated})
