# The program's fonts, embedded at build time from the pinned npm packages (scripts/setup unpacks them):
# a generated source pulls each file in with the assembler's .incbin and lists it in a table sorted by
# path. Nothing generated is committed.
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

set(asm "")
set(entries "")
set(table "")
set(inputs)
set(n 0)
foreach(entry ${font_files})
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 asset_path)
  list(GET parts 1 file)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "Font ${file} missing: run scripts/setup")
  endif()
  list(APPEND inputs ${file})
  string(APPEND asm "__asm__(\".section .rodata\\n.balign 16\\n.global tovana_font_${n}\\ntovana_font_${n}:\\n.incbin \\\"${file}\\\"\\n.global tovana_font_${n}_end\\ntovana_font_${n}_end:\\n.previous\\n\");\n")
  string(APPEND table "extern \"C\" const unsigned char tovana_font_${n}[];\nextern \"C\" const unsigned char tovana_font_${n}_end[];\n")
  string(APPEND entries "  {\"${asset_path}\", {tovana_font_${n}, tovana_font_${n}_end}},\n")
  math(EXPR n "${n} + 1")
endforeach()
# The packages' integrity lines are part of the source, so a new package version is never served
# from a compiler cache that cannot see the files .incbin reads.
set(integrity "")
foreach(pkg ibm-plex-sans ibm-plex-serif ibm-plex-mono fontsource-lora)
  file(READ ${font_deps}/${pkg}/.integrity line)
  string(STRIP "${line}" line)
  string(APPEND integrity "// ${pkg} ${line}\n")
endforeach()
set(generated ${CMAKE_CURRENT_BINARY_DIR}/generated/zazi/text/embedded_fonts_data.cpp)
file(CONFIGURE OUTPUT ${generated} CONTENT "// Generated from the font packages; do not edit.
${integrity}#include \"zazi/text/embedded_fonts.h\"

${asm}
${table}
namespace zazi {
namespace {
const EmbeddedFont kFonts[] = {
${entries}};
}  // namespace

std::span<const EmbeddedFont> embedded_fonts() { return kFonts; }

}  // namespace zazi
" @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${inputs})
target_sources(zazi_text PRIVATE ${generated})
set_source_files_properties(${generated} PROPERTIES OBJECT_DEPENDS "${inputs}")
