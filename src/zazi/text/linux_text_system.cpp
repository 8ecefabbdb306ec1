// The platform text system on FreeType (faces, metrics, rasterisation), HarfBuzz (shaping) and
// fontconfig (system fonts and fallback). One mutex guards everything: FreeType faces keep their
// current size and glyph slot as state, so even reads change them.
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_COLOR_H
#include FT_OUTLINE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H
#include <hb-ft.h>
#include <hb.h>
#include <unicode/ubidi.h>

#include "xlog/log.h"
#include "xstd/fatal.h"
#include "zazi/text/linux_text_system.h"
#include "zazi/text/unicode.h"

namespace zazi {
namespace {

constexpr std::string_view kTarget = "zazi::text::linux_text_system";

// How a face supplies colour, which decides the drawing path: Bitmap faces go through fixed
// strikes scaled down by colour_bitmap, Layers faces through stacked outlines tinted from a
// palette by colour_layers, None through plain coverage.
enum class ColorKind : std::uint8_t { None, Bitmap, Layers };

// One font face, from memory or from a system file. Names, metrics and the coverage table outlive
// the decoded FreeType face, so questions about them need no decoding; whatever needs glyphs goes
// through open_face first. Faces are referred to by their index in the FaceTable, which FontEntry,
// Item and the fallback caches store.
struct Face {
  // Null while a font added from memory is not used yet: its file (often WOFF2, which FreeType
  // decompresses whole) is decoded on first use, not for every font a program bundles.
  FT_Face ft = nullptr;
  // Set and cleared together with ft by attach and close_face. It holds a reference of its own on
  // the FreeType face, so both have to be released for the face to go away.
  hb_font_t* hb = nullptr;
  // A view, not a copy: open_face decodes from these bytes at any later time, so the storage
  // behind them has to stay where it is as long as the face exists.
  std::span<const std::uint8_t> bytes;  // fonts added from memory
  std::string family;
  std::string family_key;  // lower case, for matching
  std::string postscript_name;
  std::uint16_t weight = 400;
  FontStyle style = FontStyle::Normal;
  // Set for faces opened through fontconfig. They get their FreeType face when they are created
  // and keep it, so open_face returns at once for them and their empty `bytes` is not read.
  bool is_system = false;
  std::string path;  // system faces
  int index = 0;
  ColorKind color = ColorKind::None;
  FontMetrics metrics;
  // Line metrics in design units: ascent above and descent (with the line gap) below the baseline.
  float line_ascent = 0;
  float line_descent = 0;
  FT_F26Dot6 current_size = -1;  // the char size last set on the FreeType face
  // Coverage of the characters below kCoverageCached, learnt on first use: 0 unknown, 1 yes, 2 no.
  std::vector<std::uint8_t> coverage;
  // Tells how to read current_size: when true it holds the index of a fixed strike, when false a
  // char size in 1/64 pixel. Both setters compare the two fields together, otherwise strike 20
  // could pass for the char size 20.
  bool current_strike = false;
  // The glyph the slot holds as the raster bounds loaded it (an outline at this char size and
  // subpixel offset, not rendered yet): a glyph is rasterised right after its bounds are asked
  // for, and loading it again was a third of the work. Any other load or render forgets it.
  struct LoadedOutline {
    GlyphId glyph = 0;
    FT_F26Dot6 size = -1;
    std::uint8_t subpixel_x = 0;
  };
  // Empty whenever the slot's content is unknown. load_glyph, advance, coverage and close_face
  // empty it; glyph_raster_bounds fills it after its load.
  std::optional<LoadedOutline> loaded_outline;
};

// Faces by index whose addresses stay put as faces are added (references are held across fallback
// lookups); indexing them is cheaper than a deque's block arithmetic, which showed in profiles.
class FaceTable {
 public:
  Face& operator[](std::size_t i) { return *faces_[i]; }
  const Face& operator[](std::size_t i) const { return *faces_[i]; }
  std::size_t size() const { return faces_.size(); }
  void push_back(Face face) { faces_.push_back(std::make_unique<Face>(std::move(face))); }
  void resize(std::size_t n) { faces_.resize(n); }  // shrinks only: added faces are dropped

 private:
  std::vector<std::unique_ptr<Face>> faces_;
};

// Line layout: an item is a byte range of one input run, one face, one script and one direction;
// a level is a directional run in visual order.
struct Item {
  std::size_t start;
  std::size_t end;
  std::size_t run;   // index of the LineLayoutRun
  // Index into the FaceTable. It may differ from the face of the run's own font when a fallback
  // shows the text.
  std::size_t face;  // face that shows it
  hb_script_t script;
  bool rtl;
  // A hidden item is not extended by later clusters, and its glyphs are copied to the layout with
  // their hidden flag set while still advancing the pen.
  bool hidden = false;  // marks past their cluster's bound (laid out, not drawn)
};

// A byte range of the text with one direction. Levels are stored from left to right as seen on the
// line, so their byte ranges need not ascend.
struct Level {
  std::size_t start, end;
  bool rtl;
};

// What a FontId stands for: the id's value is the index of its entry. Entries are appended and not
// removed, so an id stays valid for the life of the text system, while a reference to an entry can
// be invalidated by add_entry growing the vector.
struct FontEntry {
  std::size_t face = 0;
  std::string family;  // as asked for, after alias resolution
  std::vector<hb_feature_t> features;
  std::vector<std::size_t> fallbacks;  // faces of the font's own fallback families
};

// Used on both sides of each family comparison, so names match regardless of ASCII case. The cast
// to unsigned char is needed because std::tolower is undefined for negative char values, which
// UTF-8 bytes can be.
std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A name record decoded to UTF-8: UTF-16BE for Unicode and Windows platforms, bytes otherwise.
std::string decode_name(const FT_SfntName& name) {
  std::string out;
  if (name.platform_id == TT_PLATFORM_MICROSOFT || name.platform_id == TT_PLATFORM_APPLE_UNICODE) {
    // Steps over two-byte units; a lone last byte is dropped by the `i + 1` bound.
    for (FT_UInt i = 0; i + 1 < name.string_len; i += 2) {
      char32_t c = (static_cast<char32_t>(name.string[i]) << 8) | name.string[i + 1];
      // A high surrogate needs its low half. The units D83D DE00 give 0x10000 + (0x3D << 10) +
      // 0x200 = 0x1F600, and the extra step of 2 skips the second unit. Without a matching low
      // half the character becomes U+FFFD and the following unit is decoded in its own turn.
      if (c >= 0xD800 && c <= 0xDBFF && i + 3 < name.string_len) {
        char32_t lo = (static_cast<char32_t>(name.string[i + 2]) << 8) | name.string[i + 3];
        if (lo >= 0xDC00 && lo <= 0xDFFF) {
          c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
          i += 2;
        } else {
          c = 0xFFFD;
        }
      } else if (c >= 0xD800 && c <= 0xDFFF) {
        c = 0xFFFD;
      }
      if (c < 0x80) {
        out += static_cast<char>(c);
      } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
      } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
      } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
      }
    }
  } else {
    out.assign(reinterpret_cast<const char*>(name.string), name.string_len);
  }
  return out;
}

// The typographic family (name 16) when the font has one, else the family (name 1); English
// Windows names first.
std::string face_family(FT_Face face) {
  std::string best;
  int best_rank = -1;
  FT_UInt count = FT_Get_Sfnt_Name_Count(face);
  for (FT_UInt i = 0; i < count; ++i) {
    FT_SfntName name;
    if (FT_Get_Sfnt_Name(face, i, &name) != 0) continue;
    if (name.name_id != TT_NAME_ID_TYPOGRAPHIC_FAMILY && name.name_id != TT_NAME_ID_FONT_FAMILY) continue;
    // The rank adds 4 for the typographic family, 2 for a Windows record and 1 for US English. A
    // typographic name from another platform (4) therefore still beats an English Windows name 1
    // (3), so faces of one typographic family group under one name.
    int rank = (name.name_id == TT_NAME_ID_TYPOGRAPHIC_FAMILY ? 4 : 0) +
               (name.platform_id == TT_PLATFORM_MICROSOFT ? 2 : 0) +
               (name.platform_id == TT_PLATFORM_MICROSOFT && name.language_id == TT_MS_LANGID_ENGLISH_UNITED_STATES ? 1 : 0);
    // Strictly greater, so the first record of equal rank stays. best_rank starts at -1 so that a
    // record of rank 0 is accepted too.
    if (rank > best_rank) {
      best = decode_name(name);
      best_rank = rank;
    }
  }
  if (best.empty() && face->family_name) best = face->family_name;
  return best;
}

float to_units(FT_Short v) { return static_cast<float>(v); }

// Reads the metrics in design units and derives the two line values from them. Descent is negative
// below the baseline in FontMetrics, but line_descent is a positive distance with the line gap
// added: ascent 1025, descent -275 and gap 0 give line_ascent 1025 and line_descent 275, which at
// 10 px with 1000 units per em are 10.25 and 2.75 px.
FontMetrics read_metrics(FT_Face face, float& line_ascent, float& line_descent) {
  FontMetrics m;
  // A bitmap-only face can report 0 units per em. 1000 takes its place because layout divides by
  // this value; attach uses the same number for the HarfBuzz scale, and the two have to agree.
  m.units_per_em = face->units_per_EM ? face->units_per_EM : 1000;
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
  // Bit 7 of fsSelection is OpenType's USE_TYPO_METRICS. FreeType marks a missing OS/2 table with
  // version 0xFFFF, hence that test beside each read of the table.
  bool use_typo = os2 && os2->version != 0xFFFF && (os2->fsSelection & (1 << 7));
  if (use_typo) {
    m.ascent = to_units(os2->sTypoAscender);
    m.descent = to_units(os2->sTypoDescender);
    m.line_gap = to_units(os2->sTypoLineGap);
  } else if (os2 && os2->version != 0xFFFF && (os2->usWinAscent || os2->usWinDescent)) {
    m.ascent = static_cast<float>(os2->usWinAscent);
    // usWinDescent counts downwards as a positive number, so it is negated to match the sign of
    // the other branches.
    m.descent = -static_cast<float>(os2->usWinDescent);
    float hhea_height = hhea ? static_cast<float>(hhea->Ascender - hhea->Descender + hhea->Line_Gap) : 0;
    // The gap is whatever hhea's line height has beyond the Windows box. With hhea 1000, -300 and
    // 0 the height is 1300; a Windows box of 950 + 250 = 1200 leaves a gap of 100. A taller
    // Windows box gives 0, not a negative gap.
    m.line_gap = std::max(0.0f, hhea_height - (m.ascent - m.descent));
  } else {
    m.ascent = static_cast<float>(face->ascender);
    m.descent = static_cast<float>(face->descender);
    // FreeType's height is the baseline distance, so subtracting the ascender and adding the
    // negative descender leaves the gap: 1200 - 900 + (-200) = 100.
    m.line_gap = std::max(0.0f, static_cast<float>(face->height - face->ascender + face->descender));
  }
  if (post) {
    m.underline_position = static_cast<float>(post->underlinePosition);
    m.underline_thickness = static_cast<float>(post->underlineThickness);
  }
  // The cap height and x-height fields exist from version 2 of the table on; older tables leave
  // the defaults of FontMetrics.
  if (os2 && os2->version != 0xFFFF && os2->version >= 2) {
    m.cap_height = to_units(os2->sCapHeight);
    m.x_height = to_units(os2->sxHeight);
  }
  m.bounding_box = {{static_cast<float>(face->bbox.xMin), static_cast<float>(face->bbox.yMin)},
                    {static_cast<float>(static_cast<std::int16_t>(face->bbox.xMax - face->bbox.xMin)),
                     static_cast<float>(static_cast<std::int16_t>(face->bbox.yMax - face->bbox.yMin))}};
  line_ascent = m.ascent;
  line_descent = -m.descent + m.line_gap;
  return m;
}

FontStyle face_style(FT_Face face) {
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // Asked before the italic flag, because FreeType raises that flag for oblique faces as well. Bit
  // 9 has its oblique meaning from version 4 of the table on.
  if (os2 && os2->version != 0xFFFF && os2->version >= 4 && (os2->fsSelection & (1 << 9))) return FontStyle::Oblique;
  if (face->style_flags & FT_STYLE_FLAG_ITALIC) return FontStyle::Italic;
  return FontStyle::Normal;
}

std::uint16_t face_weight(FT_Face face) {
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // A weight outside 1 to 1000 is ignored, and the face's bold flag then decides between 700 and
  // 400.
  if (os2 && os2->version != 0xFFFF && os2->usWeightClass >= 1 && os2->usWeightClass <= 1000) return os2->usWeightClass;
  return (face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400;
}

// Lower is better: the style first (exact, then italic for oblique and back, normal last), then the
// weight distance, lighter weights preferred for requests up to 500 and heavier ones above.
int match_score(const Face& face, std::int32_t weight, FontStyle style) {
  int style_penalty = 0;
  if (face.style != style) {
    bool slanted = style != FontStyle::Normal;
    bool face_slanted = face.style != FontStyle::Normal;
    style_penalty = slanted == face_slanted ? 1 : 2;
  }
  int w = face.weight;
  int distance = std::abs(w - weight);
  bool wrong_side = weight <= 500 ? w > weight : w < weight;
  // The factor 100000 puts style ahead of weight: between weights of 1 to 1000 the weight part is
  // at most 999 * 2 + 1 = 1999. Doubling the distance leaves the last unit as a tie-breaker: for a
  // request of 500, weight 400 scores 200 and weight 600 scores 201, so the lighter wins; for a
  // request of 600, weight 700 scores 200 and weight 500 scores 201.
  return style_penalty * 100000 + distance * 2 + (wrong_side ? 1 : 0);
}

std::string ft_error(std::string_view what, FT_Error error) {
  const char* text = FT_Error_String(error);
  // FT_Error_String returns null when FreeType is built without its error strings, so the number
  // is printed in either case.
  return std::string(what) + ": FreeType error " + std::to_string(error) + (text ? std::string(" (") + text + ")" : "");
}

// One OpenType tag from the first four bytes, spaces for missing ones.
hb_tag_t feature_tag(const std::string& tag) {
  char t[4] = {' ', ' ', ' ', ' '};
  for (std::size_t i = 0; i < 4 && i < tag.size(); ++i) t[i] = tag[i];
  return HB_TAG(t[0], t[1], t[2], t[3]);
}

// Turns a font's feature list into HarfBuzz's, each feature applying to the whole buffer. An empty
// list stays empty and leaves HarfBuzz its defaults. Otherwise the switches for liga, clig and
// calt are collected and written once at the end: {liga 0} gives liga=0, clig=1, calt=1.
std::vector<hb_feature_t> shaping_features(const std::vector<FontFeature>& features) {
  std::vector<hb_feature_t> out;
  if (features.empty()) return out;
  bool liga = true, clig = true, calt = true;
  auto add = [&](hb_tag_t tag, std::uint32_t value) {
    out.push_back(hb_feature_t{tag, value, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END});
  };
  for (const auto& f : features) {
    // A tag shorter than four bytes ends the program; a longer one is cut to its first four bytes
    // by feature_tag.
    if (f.tag.size() < 4) xstd::fatal("font feature tag \"" + f.tag.str() + "\" is shorter than four bytes");
    if (f.tag.size() == 4 && f.value == 0 && (f.tag == "liga" || f.tag == "clig" || f.tag == "calt")) {
      (f.tag == "liga" ? liga : f.tag == "clig" ? clig : calt) = false;
      continue;
    }
    add(feature_tag(f.tag.str()), f.value);
  }
  add(HB_TAG('l', 'i', 'g', 'a'), liga ? 1 : 0);
  add(HB_TAG('c', 'l', 'i', 'g'), clig ? 1 : 0);
  add(HB_TAG('c', 'a', 'l', 't'), calt ? 1 : 0);
  return out;
}

// Public methods called after init take the mutex and private helpers expect it to be held:
// std::mutex is not recursive, so a helper must not call back into a locking method. Fonts are
// resolved to entries by font_id, laid out by layout_line, then drawn glyph by glyph by asking
// glyph_raster_bounds for a box and handing that box to rasterize_glyph.
class LinuxTextSystem final : public PlatformTextSystem {
 public:
  LinuxTextSystem() = default;
  ~LinuxTextSystem() override {
    if (buffer_) hb_buffer_destroy(buffer_);
    if (bidi_) ubidi_close(bidi_);
    // Faces go before the library, because FT_Done_FreeType destroys the faces still open in it
    // and their pointers would dangle. The null checks let an object whose init failed half way be
    // destroyed too.
    for (std::size_t i = 0; i < faces_.size(); ++i) close_face(faces_[i]);
    if (fallback_set_) FcFontSetDestroy(fallback_set_);
    if (library_) FT_Done_FreeType(library_);
  }

  // Runs once from linux_text_system_new, before the object is shared, and so takes no lock. The
  // UI family is looked up after FcInit because it asks fontconfig, and aliases and the last
  // fallback of font resolution use it later.
  tl::expected<void, Error> init() {
    if (FT_Error error = FT_Init_FreeType(&library_)) return tl::unexpected(Error(ft_error("FT_Init_FreeType", error)));
    if (!FcInit()) return tl::unexpected(Error("fontconfig could not be initialised"));
    buffer_ = hb_buffer_create();
    ui_family_ = system_ui_family();
    XLOG_INFO(kTarget, "Use " + ui_family_ + " as UI font.");
    return {};
  }

  // Adds all the fonts or none. Bytes handed over as a vector are moved into owned_bytes_; other
  // bytes are only viewed and have to outlive the text system, because faces are decoded from them
  // again on first use.
  tl::expected<void, Error> add_fonts(std::vector<FontData> fonts) override {
    std::lock_guard lock(mutex_);
    std::vector<std::span<const std::uint8_t>> files;
    files.reserve(fonts.size());
    std::size_t first_store = owned_bytes_.size();
    for (FontData& font : fonts) {
      if (auto* owned = std::get_if<std::vector<std::uint8_t>>(&font.bytes)) {
        owned_bytes_.push_back(std::move(*owned));
        // Moving a vector keeps its heap block, and a deque does not relocate its elements on
        // push_back, so this view stays valid as more fonts are stored.
        files.push_back(owned_bytes_.back());
      } else {
        files.push_back(font.view());
      }
    }
    auto read = read_memory_fonts(files);
    if (!read) {
      // Drops just the buffers stored by this call. No face refers to them yet, since faces_ is
      // extended only after all files were read.
      owned_bytes_.resize(first_store);
      return tl::unexpected(std::move(read.error()));
    }
    // A new face can belong to the same family as an entry's own face, which choose_fallback
    // prefers to the system's fonts, so remembered choices may be outdated. fallback_cache_ stays,
    // as it depends on fontconfig's fonts alone.
    fallback_memo_.clear();
    // Copied, not moved: names allocated on a helper thread would keep pages of its malloc arena,
    // which once the helpers' decoding is freed go back to the system.
    for (const auto& faces : *read) {
      for (const Face& face : faces) faces_.push_back(Face(face));
    }
    // Frees the helpers' originals before the trim; in the other order their pages would still be
    // in use and could not be given back.
    read = {};
    malloc_trim(0);
    return {};
  }

  // The system's families come first, sorted and without duplicates, followed by the families
  // added from memory in the order they were added, each listed once however many faces it has.
  std::vector<std::string> all_font_names() override {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    std::vector<std::string> system;
    if (set) {
      for (int i = 0; i < set->nfont; ++i) {
        FcChar8* family = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch) {
          system.emplace_back(reinterpret_cast<const char*>(family));
        }
      }
      FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    std::sort(system.begin(), system.end());
    system.erase(std::unique(system.begin(), system.end()), system.end());
    names = std::move(system);
    std::vector<std::string> custom;
    for (std::size_t i = 0; i < faces_.size(); ++i) {
      const Face& face = faces_[i];
      if (!face.is_system && std::find(custom.begin(), custom.end(), face.family) == custom.end()) {
        custom.push_back(face.family);
      }
    }
    names.insert(names.end(), custom.begin(), custom.end());
    return names;
  }

  tl::expected<FontId, Error> font_id(const Font& font) override {
    std::lock_guard lock(mutex_);
    // A Font that was resolved once keeps its id. Failures are not stored, so a later request
    // searches again and can find a font installed in the meantime.
    if (auto it = selections_.find(font); it != selections_.end()) return it->second;
    auto id = resolve_family_alias(font);
    if (!id) return tl::unexpected(id.error());
    selections_.emplace(font, *id);
    return *id;
  }

  FontMetrics font_metrics(FontId id) override {
    std::lock_guard lock(mutex_);
    // Uses face_info, not face_of, so that asking for metrics does not decode a font added from
    // memory.
    return face_info(id).metrics;
  }

  tl::expected<geometry::Bounds<float>, Error> typographic_bounds(FontId id, GlyphId glyph) override {
    std::lock_guard lock(mutex_);
    Face& face = face_of(id);
    if (FT_Error error = load_glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING)) {
      return tl::unexpected(Error(ft_error("glyph metrics", error)));
    }
    const auto& gm = face.ft->glyph->metrics;
    // The origin is the lower left corner with y pointing up, in design units: a glyph whose top
    // bearing is 700 and height 710 starts at y = -10.
    return geometry::Bounds<float>{{static_cast<float>(gm.horiBearingX), static_cast<float>(gm.horiBearingY - gm.height)},
                                   {static_cast<float>(gm.width), static_cast<float>(gm.height)}};
  }

  tl::expected<geometry::Size<float>, Error> advance(FontId id, GlyphId glyph) override {
    std::lock_guard lock(mutex_);
    Face& face = face_of(id);
    FT_Fixed advance = 0;
    face.loaded_outline.reset();  // a font without fast advances loads the glyph
    if (FT_Error error = FT_Get_Advance(face.ft, glyph, FT_LOAD_NO_SCALE, &advance)) {
      return tl::unexpected(Error(ft_error("glyph advance", error)));
    }
    return geometry::Size<float>{static_cast<float>(advance), 0.0f};
  }

  std::optional<GlyphId> glyph_for_char(FontId id, char32_t ch) override {
    std::lock_guard lock(mutex_);
    // FreeType answers 0 for a character the face lacks, so a missing character comes back as
    // glyph 0 inside the optional.
    return static_cast<GlyphId>(FT_Get_Char_Index(face_of(id).ft, ch));
  }

  tl::expected<geometry::Bounds<DevicePixels>, Error> glyph_raster_bounds(const RenderGlyphParams& params) override;
  tl::expected<RasterizedGlyph, Error> rasterize_glyph(const RenderGlyphParams& params,
                                                      const geometry::Bounds<DevicePixels>& bounds) override;
  LineLayout layout_line(std::string_view text, std::span<const LineLayoutRun> runs) override;

 private:
  // The face's HarfBuzz font works in design units.
  static void attach(Face& face, FT_Face ft) {
    face.ft = ft;
    // The referenced variant takes its own count on the FreeType face and the font made from it
    // keeps the HarfBuzz face alive, so the local handle can be dropped right after.
    hb_face_t* hb_face = hb_ft_face_create_referenced(ft);
    face.hb = hb_font_create(hb_face);
    hb_face_destroy(hb_face);
    int upem = ft->units_per_EM ? ft->units_per_EM : 1000;
    // With the scale at units per em, positions come out of shaping in design units and one
    // HarfBuzz font serves all sizes; layout multiplies by font size over units per em. An advance
    // of 600 in 1000 units is 6 px at size 10.
    hb_font_set_scale(face.hb, upem, upem);
  }

  static Face make_face(FT_Face ft, bool is_system, std::string path, int index) {
    Face face;
    attach(face, ft);
    face.family = face_family(ft);
    face.family_key = lower_ascii(face.family);
    if (const char* ps = FT_Get_Postscript_Name(ft)) face.postscript_name = ps;
    face.weight = face_weight(ft);
    face.style = face_style(ft);
    face.is_system = is_system;
    face.path = std::move(path);
    face.index = index;
    if (FT_HAS_COLOR(ft)) {
      FT_LayerIterator it{};
      FT_UInt layer_glyph = 0, color_index = 0;
      bool has_layers = false;
      for (FT_UInt g = 0; g < static_cast<FT_UInt>(std::min<FT_Long>(ft->num_glyphs, 64)) && !has_layers; ++g) {
        // A null `p` makes FreeType start at the glyph's first layer, so the iterator is reset for
        // each glyph tried. Up to 64 glyphs are probed, which bounds the cost on large fonts.
        it.p = nullptr;
        has_layers = FT_Get_Color_Glyph_Layer(ft, g, &layer_glyph, &color_index, &it);
      }
      // A scalable colour face without fixed strikes counts as Layers even if none of the probed
      // glyphs has any, since layers may start at a later glyph. A face with fixed strikes is
      // treated as Bitmap, because select_strike needs them.
      face.color = (has_layers || FT_IS_SCALABLE(ft)) && !FT_HAS_FIXED_SIZES(ft) ? ColorKind::Layers : ColorKind::Bitmap;
    }
    face.metrics = read_metrics(ft, face.line_ascent, face.line_descent);
    return face;
  }

  // The faces of one font file from memory, names and metrics read and the file closed again.
  static tl::expected<std::vector<Face>, FT_Error> read_memory_font(FT_Library library, std::span<const std::uint8_t> bytes) {
    std::vector<Face> faces;
    // Starts at 1 because the number of faces is known only once the first one is open; a font
    // collection then raises it.
    FT_Long count = 1;
    for (FT_Long index = 0; index < count; ++index) {
      FT_Face ft = nullptr;
      if (FT_Error error = FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), index, &ft)) {
        for (Face& face : faces) close_face(face);
        return tl::unexpected(error);
      }
      count = ft->num_faces;
      faces.push_back(make_face(ft, false, {}, static_cast<int>(index)));
      faces.back().bytes = bytes;
      // The face must be closed here: it belongs to the reading thread's library, which is gone
      // when that thread finishes. Names and metrics remain, and open_face opens it anew in the
      // system's own library.
      close_face(faces.back());
    }
    return faces;
  }

  // Reading a compressed font decodes the whole file (a WOFF2 file is decompressed and its glyphs
  // rebuilt): several such files are read side by side, each thread with a FreeType library of its
  // own (one library's faces are not opened from two threads at once). At most four threads: each
  // helper's malloc arena keeps a few hundred kilobytes afterwards. Plain font files (the embedded
  // ones) only have their tables read, quicker than starting a thread, which also waits while the
  // GL driver loads on its own thread. The first file in order that cannot be read is the one
  // reported.
  static tl::expected<std::vector<std::vector<Face>>, Error> read_memory_fonts(
      const std::vector<std::span<const std::uint8_t>>& files) {
    // One slot per file, sized beforehand, so threads write to different elements without a lock
    // and the results keep the order of the files whichever thread read them.
    std::vector<tl::expected<std::vector<Face>, FT_Error>> read(files.size(), std::vector<Face>{});
    std::atomic<std::size_t> next{0};
    std::atomic<FT_Error> library_error{0};
    auto work = [&] {
      FT_Library library = nullptr;
      // A thread that gets no library takes no files. Its error is kept and fails the whole call
      // after the join, even when other threads have read everything.
      if (FT_Error error = FT_Init_FreeType(&library)) {
        library_error = error;
        return;
      }
      for (std::size_t n; (n = next.fetch_add(1)) < files.size();) read[n] = read_memory_font(library, files[n]);
      FT_Done_FreeType(library);
    };
    std::size_t compressed = static_cast<std::size_t>(std::count_if(files.begin(), files.end(), [](std::span<const std::uint8_t> f) {
      // The first four bytes of a WOFF file are "wOFF" and of a WOFF2 file "wOF2"; other files do
      // not count towards the number of threads.
      return f.size() >= 4 && f[0] == 'w' && f[1] == 'O' && f[2] == 'F' && (f[3] == 'F' || f[3] == '2');
    }));
    // Six compressed files on eight cores give min(6, 8, 4) = 4, that is three helpers and the
    // calling thread. With no or one compressed file no helper starts. hardware_concurrency may
    // answer 0, hence the max with 1.
    std::size_t threads = std::min<std::size_t>({compressed, std::max(1u, std::thread::hardware_concurrency()), 4});
    std::vector<std::thread> helpers;
    for (std::size_t i = 1; i < threads; ++i) {
      try {
        helpers.emplace_back(work);
      } catch (const std::system_error&) {
        break;  // the threads there are read the rest
      }
    }
    work();
    // The join comes before the first look at `read` and library_error, and must be reached for
    // each started thread, as destroying a joinable std::thread terminates the program.
    for (std::thread& helper : helpers) helper.join();
    std::vector<std::vector<Face>> faces;
    auto undo = [&] {
      for (auto& file : read) {
        if (file) {
          for (Face& face : *file) close_face(face);
        }
      }
    };
    if (library_error) {
      undo();
      return tl::unexpected(Error(ft_error("FT_Init_FreeType", library_error)));
    }
    for (std::size_t n = 0; n < read.size(); ++n) {
      if (!read[n]) {
        FT_Error error = read[n].error();
        undo();
        return tl::unexpected(Error(ft_error("font file " + std::to_string(n) + " cannot be read", error)));
      }
      faces.push_back(std::move(*read[n]));
    }
    return faces;
  }

  // A face's metrics and names, whether it is decoded or not.
  const Face& face_info(FontId id) const {
    if (id.value >= entries_.size()) xstd::fatal("font id " + std::to_string(id.value) + " is not a font of the text system");
    return faces_[entries_[id.value].face];
  }

  Face& face_of(FontId id) {
    if (id.value >= entries_.size()) xstd::fatal("font id " + std::to_string(id.value) + " is not a font of the text system");
    return open_face(faces_[entries_[id.value].face]);
  }

  // Leaves null pointers behind, so closing twice does no harm and a later open_face decodes the
  // face again.
  static void close_face(Face& face) {
    face.loaded_outline.reset();
    if (face.hb) hb_font_destroy(face.hb);
    if (face.ft) FT_Done_Face(face.ft);
    face.hb = nullptr;
    face.ft = nullptr;
  }

  // The same bytes were read when the font was added, so only running out of memory fails here.
  Face& open_face(Face& face) {
    if (face.ft) return face;
    FT_Face ft = nullptr;
    if (FT_Error error = FT_New_Memory_Face(library_, face.bytes.data(), static_cast<FT_Long>(face.bytes.size()), face.index, &ft)) {
      xstd::fatal(ft_error("font " + face.family + " cannot be read again", error));
    }
    attach(face, ft);
    // A new FreeType face has no size set, so what was remembered about the previous one is
    // forgotten. The coverage table stays, because it depends on the font's bytes alone.
    face.current_size = -1;
    face.current_strike = false;
    face.loaded_outline.reset();
    return face;
  }

  // The family fontconfig matches for "sans-serif": the Linux desktop's UI font.
  std::string system_ui_family() {
    std::string family = "DejaVu Sans";
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
      FcChar8* name = nullptr;
      // The string belongs to the matched pattern, so it is copied into `family` before the
      // pattern is destroyed. With no match the name set at the start remains.
      if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch) family = reinterpret_cast<const char*>(name);
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return family;
  }

  // One Face per file and index, however many families, fallbacks or characters lead to it. That
  // keeps face indices comparable, which itemize and face_ids_ rely on. A file that cannot be
  // opened is logged and gives nothing, so callers go on to their next choice.
  std::optional<std::size_t> system_face(const std::string& path, int index) {
    for (std::size_t i = 0; i < faces_.size(); ++i) {
      if (faces_[i].is_system && faces_[i].index == index && faces_[i].path == path) return i;
    }
    FT_Face ft = nullptr;
    if (FT_Error error = FT_New_Face(library_, path.c_str(), index, &ft)) {
      xlog::log_error_at_location(__FILE__, __LINE__, ft_error("opening " + path, error));
      return std::nullopt;
    }
    faces_.push_back(make_face(ft, true, path, index));
    return faces_.size() - 1;
  }

  std::optional<std::size_t> memory_face(const std::string& family, std::int32_t weight, FontStyle style) {
    std::string wanted = lower_ascii(family);
    std::optional<std::size_t> best;
    int best_score = 0;
    for (std::size_t i = 0; i < faces_.size(); ++i) {
      if (faces_[i].is_system || faces_[i].family_key != wanted) continue;
      int score = match_score(faces_[i], weight, style);
      // Strictly lower, so of two faces with equal scores the one added first stays. The family
      // must match in full; a wrong weight or style merely scores worse.
      if (!best || score < best_score) {
        best = i;
        best_score = score;
      }
    }
    return best;
  }

  // fontconfig always answers with something; the family it matched must be the one asked for.
  std::optional<std::size_t> fontconfig_face(const std::string& family, std::int32_t weight, FontStyle style) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(std::clamp(weight, 1, 1000)));
    FcPatternAddInteger(pattern, FC_SLANT,
                        style == FontStyle::Italic ? FC_SLANT_ITALIC : style == FontStyle::Oblique ? FC_SLANT_OBLIQUE : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return std::nullopt;
    std::optional<std::size_t> face;
    std::string wanted = lower_ascii(family);
    bool same_family = false;
    FcChar8* name = nullptr;
    // A pattern can carry several family names, for example in different languages; one of them
    // matching is enough.
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
      if (lower_ascii(reinterpret_cast<const char*>(name)) == wanted) same_family = true;
    }
    FcChar8* file = nullptr;
    int index = 0;
    if (same_family && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      // `file` points into `match`, so the face is looked up before the pattern is destroyed.
      face = system_face(reinterpret_cast<const char*>(file), index);
    }
    FcPatternDestroy(match);
    return face;
  }

  // Fonts added by the program win over installed ones of the same name, whatever their weights.
  // Fontconfig's configuration is checked for changes only after both searches failed, so the
  // usual lookups do not pay for it.
  std::optional<std::size_t> find_face(const std::string& family, std::int32_t weight, FontStyle style) {
    if (auto face = memory_face(family, weight, style)) return face;
    if (auto face = fontconfig_face(family, weight, style)) return face;
    // A font installed while the program runs.
    if (!FcConfigUptoDate(nullptr) && FcInitReinitialize()) {
      if (fallback_set_) {
        FcFontSetDestroy(fallback_set_);
        fallback_set_ = nullptr;
        // These answers came from the old sorted list, which the next system_fallback builds anew.
        // The face indices in them would still be valid, since faces are not removed.
        fallback_cache_.clear();
      }
      fallback_memo_.clear();
      return fontconfig_face(family, weight, style);
    }
    return std::nullopt;
  }

  // Appends an entry and returns its index as the id. References to other entries may dangle
  // afterwards, so callers look them up again. The font's fallback families are resolved here
  // once, at regular weight and upright style; one that is not found is logged and left out.
  FontId add_entry(std::size_t face, std::string family, const Font& font) {
    FontEntry entry;
    entry.face = face;
    entry.family = std::move(family);
    entry.features = shaping_features(*font.features);
    if (font.fallbacks) {
      for (const auto& name : **font.fallbacks) {
        if (auto f = find_face(name.str(), 400, FontStyle::Normal)) {
          entry.fallbacks.push_back(*f);
        } else {
          XLOG_ERROR(kTarget, "No matching font found for " + name.str());
        }
      }
    }
    entries_.push_back(std::move(entry));
    FontId id{entries_.size() - 1};
    // Overwrites an older id for the same face, so font_for_face hands out the entry made last,
    // together with that entry's features.
    face_ids_[face] = id;
    return id;
  }

  // Maps the built-in names to real families; other names pass through unchanged. The comparison
  // is exact, so case matters here, unlike in the family search that follows.
  static std::string alias(std::string_view family, const std::string& ui_family) {
    if (family == ".SystemUIFont") return ui_family;
    if (family == ".TovanaSans") return "IBM Plex Sans";
    // The code font Lilex is not packaged; IBM Plex Mono stands in for it under its own name.
    if (family == ".TovanaMono" || family == "Lilex") return "IBM Plex Mono";
    return std::string(family);
  }

  tl::expected<FontId, Error> resolve_family_alias(const Font& font) {
    std::int32_t weight = geometry::saturating_i32(font.weight.value);
    std::string family = alias(font.family.view(), ui_family_);
    if (auto face = find_face(family, weight, font.style)) return add_entry(*face, family, font);
    // For the UI font the first search already looked for ui_family_, so a second one is
    // pointless. Other families fall back to it here, with the weight and style that were asked
    // for.
    if (font.family != ".SystemUIFont") {
      XLOG_ERROR(kTarget, font.family.str() + " not found, use " + ui_family_ + " instead.");
      if (auto face = fontconfig_face(ui_family_, weight, font.style)) return add_entry(*face, ui_family_, font);
    }
    return tl::unexpected(Error("no font matches " + font.family.str() + " and the UI font " + ui_family_ + " is missing"));
  }

  // The font id of a face chosen by fallback: an entry of its own, found again on later lines.
  FontId font_for_face(std::size_t face) {
    if (auto it = face_ids_.find(face); it != face_ids_.end()) return it->second;
    Font f;
    f.family = xstd::SharedString(faces_[face].family);
    f.weight = FontWeight{static_cast<float>(faces_[face].weight)};
    f.style = faces_[face].style;
    return add_entry(face, faces_[face].family, f);
  }

  static constexpr char32_t kCoverageCached = 0x3100;
  // Whether a face has a real glyph for a character. The face is opened only when the answer is
  // not in the table, so text whose characters were asked before does not decode a font. The table
  // takes 0x3100 = 12,544 bytes and is allocated on the first question about a character below
  // that limit.
  bool covers(std::size_t face_ix, char32_t c) {
    Face& face = faces_[face_ix];
    if (c < kCoverageCached) {
      if (face.coverage.empty()) face.coverage.assign(kCoverageCached, 0);
      if (std::uint8_t known = face.coverage[c]) return known == 1;
    }
    open_face(face);
    hb_codepoint_t glyph = 0;
    // Glyph 0 is the missing-glyph box, so a character mapped to it counts as not covered.
    bool has = hb_font_get_nominal_glyph(face.hb, c, &glyph) && glyph != 0;
    if (c < kCoverageCached) face.coverage[c] = has ? 1 : 2;
    return has;
  }

  bool covers_cluster(std::size_t face, std::string_view text, const text::Cluster& cluster) {
    for (std::size_t i = cluster.start; i < cluster.end;) {
      auto d = text::decode_utf8(text, i);
      // Joiners and other ignorable characters, skin tone modifiers and the keycap mark do not
      // rule a face out. For the keycap sequence 1, U+FE0F, U+20E3 only the digit has to be in the
      // font.
      if (!text::is_default_ignorable(d.ch) && !text::is_emoji_modifier(d.ch) && d.ch != 0x20E3 && !covers(face, d.ch)) {
        return false;
      }
      i += d.len;
    }
    return true;
  }

  // The system's fallback chain: every installed font, sorted for the UI family by fontconfig.
  std::optional<std::size_t> system_fallback(char32_t c) {
    // Failures are cached as well, as an empty optional, so a character no font has does not walk
    // the whole list on each line.
    if (auto it = fallback_cache_.find(c); it != fallback_cache_.end()) return it->second;
    if (!fallback_set_) {
      FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
      FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
      FcDefaultSubstitute(pattern);
      FcResult result;
      // FcTrue asks fontconfig to leave out fonts that add no characters to those before them,
      // which shortens the walk below.
      fallback_set_ = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
      FcPatternDestroy(pattern);
    }
    std::optional<std::size_t> found;
    for (int i = 0; fallback_set_ && i < fallback_set_->nfont && !found; ++i) {
      FcCharSet* charset = nullptr;
      if (FcPatternGetCharSet(fallback_set_->fonts[i], FC_CHARSET, 0, &charset) != FcResultMatch) continue;
      if (!FcCharSetHasChar(charset, c)) continue;
      FcChar8* file = nullptr;
      int index = 0;
      if (FcPatternGetString(fallback_set_->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
      FcPatternGetInteger(fallback_set_->fonts[i], FC_INDEX, 0, &index);
      // When the file cannot be opened `found` stays empty and the loop tries the next font that
      // has the character.
      found = system_face(reinterpret_cast<const char*>(file), index);
    }
    fallback_cache_.emplace(c, found);
    return found;
  }

  std::optional<std::size_t> emoji_face() {
    if (!emoji_face_looked_up_) {
      // Set before the search, so a system without a colour emoji font is asked once and not for
      // each emoji.
      emoji_face_looked_up_ = true;
      FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("emoji"));
      FcPatternAddBool(pattern, FC_COLOR, FcTrue);
      FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
      FcDefaultSubstitute(pattern);
      FcResult result;
      if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcBool color = FcFalse;
        FcChar8* file = nullptr;
        int index = 0;
        // Fontconfig returns its nearest match even when no colour font is installed, so the match
        // itself must say that it has colour.
        if (FcPatternGetBool(match, FC_COLOR, 0, &color) == FcResultMatch && color &&
            FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
          FcPatternGetInteger(match, FC_INDEX, 0, &index);
          emoji_face_ = system_face(reinterpret_cast<const char*>(file), index);
        }
        FcPatternDestroy(match);
      }
      FcPatternDestroy(pattern);
    }
    return emoji_face_;
  }

  // The face that shows a cluster: the run's font when it has every character, else the first of
  // the font's family, its fallbacks, the colour emoji font (for emoji) and the system chain that
  // has them all, else the first that has the base character, else the run's font.
  std::size_t face_for_cluster(const FontEntry& entry, std::string_view text, const text::Cluster& cluster) {
    // An emoji cluster does not stay with a font without colour even if that font has the
    // characters; it goes on to the colour emoji font first.
    std::size_t primary = entry.face;
    bool primary_is_colour = faces_[primary].color != ColorKind::None;
    if ((!cluster.emoji || primary_is_colour) && covers_cluster(primary, text, cluster)) return primary;
    // Single characters the font lacks recur (a CJK text in a Latin font): remember their face.
    bool single = cluster.end - cluster.start == text::decode_utf8(text, cluster.start).len;
    // `entry` must be an element of entries_, as its index forms the key. Code points need 21
    // bits, bit 21 marks an emoji and the index starts at bit 22, so keys do not collide: entry 2
    // with U+4F60 gives 0x800000 ^ 0x4F60 = 0x804F60.
    std::uint64_t memo_key = (static_cast<std::uint64_t>(&entry - entries_.data()) << 22) ^ cluster.base ^
                             (cluster.emoji ? (1ull << 21) : 0);
    if (single) {
      if (auto it = fallback_memo_.find(memo_key); it != fallback_memo_.end()) return it->second;
    }
    std::size_t chosen = choose_fallback(entry, text, cluster);
    // Clusters of several characters are not remembered, because the key holds the base character
    // alone and the marks after it can change the choice.
    if (single) fallback_memo_.emplace(memo_key, chosen);
    return chosen;
  }

  // Tries the candidates in order and returns the first that shows the whole cluster. On the way
  // `consider` notes the first face that has at least the base character, which is used when none
  // has everything. If that fails too, the primary face draws its missing-glyph box.
  std::size_t choose_fallback(const FontEntry& entry, std::string_view text, const text::Cluster& cluster) {
    std::size_t primary = entry.face;
    std::optional<std::size_t> base_only;
    auto consider = [&](std::size_t face) {
      if (covers_cluster(face, text, cluster)) return true;
      if (!base_only && covers(face, cluster.base)) base_only = face;
      return false;
    };
    if (cluster.emoji) {
      if (auto face = emoji_face(); face && consider(*face)) return *face;
    }
    if (!faces_[primary].is_system) {
      const std::string& wanted = faces_[primary].family_key;
      for (std::size_t i = 0; i < faces_.size(); ++i) {
        // Other files of the same family with equal weight and style can complement the primary
        // face, as when a family is split by character range.
        if (i != primary && !faces_[i].is_system && faces_[i].style == faces_[primary].style &&
            faces_[i].weight == faces_[primary].weight && faces_[i].family_key == wanted && consider(i)) {
          return i;
        }
      }
    }
    for (std::size_t face : entry.fallbacks) {
      if (consider(face)) return face;
    }
    // May append to faces_, which leaves references to faces and to entries valid: faces are
    // allocated one by one and no entry is added here.
    if (auto face = system_fallback(cluster.base); face && consider(*face)) return *face;
    if (base_only) return *base_only;
    return primary;
  }

  bool glyph_is_emoji(const Face& face, GlyphId glyph) {
    switch (face.color) {
      case ColorKind::None:
        return false;
      case ColorKind::Bitmap:
        return true;
      case ColorKind::Layers: {
        FT_LayerIterator it{};
        FT_UInt layer_glyph = 0, color_index = 0;
        // Asked per glyph, because a face with colour layers can also contain plain glyphs. The
        // face has to be open.
        return FT_Get_Color_Glyph_Layer(face.ft, glyph, &layer_glyph, &color_index, &it);
      }
    }
    return false;
  }

  // Every load of a glyph into a face's slot goes through here.
  static FT_Error load_glyph(Face& face, FT_UInt glyph, FT_Int32 flags) {
    // Forgotten before the load, as the slot is overwritten even when the new glyph is the same
    // one at another size.
    face.loaded_outline.reset();
    return FT_Load_Glyph(face.ft, glyph, flags);
  }

  // Whether the slot holds the glyph as loading it for `p` would leave it (set_outline_size done).
  static bool holds_outline(const Face& face, const RenderGlyphParams& p) {
    const FT_GlyphSlot slot = face.ft->glyph;
    return face.loaded_outline && !face.current_strike && face.loaded_outline->glyph == p.glyph_id &&
           face.loaded_outline->size == face.current_size && face.loaded_outline->subpixel_x == p.subpixel_variant.x &&
           slot->glyph_index == p.glyph_id && slot->format == FT_GLYPH_FORMAT_OUTLINE;
  }

  void set_outline_size(Face& face, float device_size, std::uint8_t subpixel_x) {
    // Char sizes are in 1/64 pixel: a device size of 16 gives 1024. At 72 dpi a point is a pixel.
    // The lower bound of 1 matters because FreeType reads 0 differently, taking the other
    // dimension's value.
    FT_F26Dot6 size = std::max<FT_F26Dot6>(1, static_cast<FT_F26Dot6>(std::lround(device_size * 64.0f)));
    if (face.current_size != size || face.current_strike) {
      FT_Set_Char_Size(face.ft, 0, size, 72, 72);
      face.current_size = size;
      face.current_strike = false;
    }
    // Subpixel variants are quarter pixels: variant 1 shifts by 16/64 = 0.25 px. The shift is set
    // on each call because it is not part of the remembered size, and before the load because
    // FreeType applies it while loading.
    FT_Vector delta{static_cast<FT_Pos>(subpixel_x) * 16, 0};
    FT_Set_Transform(face.ft, nullptr, &delta);
  }

  // Colour bitmaps come in fixed strikes; the strike nearest above the wanted size is scaled down.
  float select_strike(Face& face, float device_size) {
    int best = 0;
    for (int i = 0; i < face.ft->num_fixed_sizes; ++i) {
      float ppem = static_cast<float>(face.ft->available_sizes[i].y_ppem) / 64.0f;
      float best_ppem = static_cast<float>(face.ft->available_sizes[best].y_ppem) / 64.0f;
      // Below the wanted size a larger strike is better, from the wanted size on a smaller one.
      // With strikes of 32, 64 and 128 and a wanted size of 50 the choice goes 32, then 64, and
      // 128 is passed over; the returned scale is 50 / 64 = 0.78. If all are too small the largest
      // one is scaled up.
      if ((best_ppem < device_size && ppem > best_ppem) || (ppem >= device_size && ppem < best_ppem)) best = i;
    }
    if (!face.current_strike || face.current_size != best) {
      FT_Select_Size(face.ft, best);
      face.current_size = best;
      face.current_strike = true;
    }
    // Removes the shift an earlier outline load may have left on the face; for bitmaps
    // glyph_raster_bounds adds the subpixel offset to the box.
    FT_Set_Transform(face.ft, nullptr, nullptr);
    float ppem = static_cast<float>(face.ft->available_sizes[best].y_ppem) / 64.0f;
    return ppem > 0 ? device_size / ppem : 1.0f;
  }

  // Shared by the bounds and the drawing. Both must load with the same flags, or hinting would
  // move the outline out of the box that was measured for it.
  static constexpr FT_Int32 kOutlineLoad = FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP;

  // The pixel box of the loaded outline: what FreeType's renderer will fill.
  static geometry::Bounds<DevicePixels> outline_box(FT_GlyphSlot slot) {
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) {
      return {{DevicePixels(slot->bitmap_left), DevicePixels(-slot->bitmap_top)},
              {DevicePixels(static_cast<std::int32_t>(slot->bitmap.width)), DevicePixels(static_cast<std::int32_t>(slot->bitmap.rows))}};
    }
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    // Rounded outwards, so partly covered pixels are inside: an outline from x = -10 to 650 (in
    // 1/64 px) gives left -1 and right 11, a width of 12. The top is negated on return because
    // outlines grow upwards and device rows downwards.
    auto left = static_cast<std::int32_t>(std::floor(box.xMin / 64.0));
    auto right = static_cast<std::int32_t>(std::ceil(box.xMax / 64.0));
    auto bottom = static_cast<std::int32_t>(std::floor(box.yMin / 64.0));
    auto top = static_cast<std::int32_t>(std::ceil(box.yMax / 64.0));
    // A glyph without ink, such as a space, gives an empty box. rasterize_glyph refuses such a
    // box, so callers have to check the size first.
    if (right <= left || top <= bottom) return {};
    return {{DevicePixels(left), DevicePixels(-top)}, {DevicePixels(right - left), DevicePixels(top - bottom)}};
  }

  // Renders the loaded outline and copies its coverage into `out` (w × h at the bounds' origin).
  tl::expected<void, Error> render_coverage(FT_GlyphSlot slot, const geometry::Bounds<DevicePixels>& bounds,
                                            std::vector<std::uint8_t>& out) {
    if (slot->format != FT_GLYPH_FORMAT_BITMAP) {
      if (FT_Error error = FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL)) {
        return tl::unexpected(Error(ft_error("rendering a glyph", error)));
      }
    }
    const FT_Bitmap& bm = slot->bitmap;
    int w = bounds.size.width.value, h = bounds.size.height.value;
    // Shift from the bitmap's columns to the output's: a bitmap starting at x = 1 in a box
    // starting at x = -1 begins at column 2. Pixels that land outside the box are dropped, which
    // lets a layer smaller or larger than the glyph's box be copied by the same code.
    int dx = slot->bitmap_left - bounds.origin.x.value;
    int dy = -slot->bitmap_top - bounds.origin.y.value;
    for (unsigned row = 0; row < bm.rows; ++row) {
      int y = static_cast<int>(row) + dy;
      if (y < 0 || y >= h) continue;
      // The pitch is the distance in bytes between rows, which can be more than the width, so rows
      // are not assumed to follow each other closely.
      const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(row) * bm.pitch;
      for (unsigned col = 0; col < bm.width; ++col) {
        int x = static_cast<int>(col) + dx;
        if (x < 0 || x >= w) continue;
        // One-bit bitmaps hold eight pixels per byte with the leftmost in the highest bit, and a
        // set bit becomes 255; otherwise the byte is the coverage itself.
        std::uint8_t v = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((src[col >> 3] >> (7 - (col & 7))) & 1) * 255 : src[col];
        auto& dst = out[static_cast<std::size_t>(y) * w + x];
        dst = std::max(dst, v);
      }
    }
    return {};
  }

  tl::expected<std::vector<std::uint8_t>, Error> coverage(Face& face, const RenderGlyphParams& p,
                                                          const geometry::Bounds<DevicePixels>& bounds) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(bounds.size.width.value) * bounds.size.height.value, 0);
    // Comes before holds_outline, which compares the remembered glyph with the face's current
    // size. It also switches the face back from a strike to an outline size.
    set_outline_size(face, p.font_size * p.scale_factor, p.subpixel_variant.x);
    if (!holds_outline(face, p)) {
      if (FT_Error error = load_glyph(face, p.glyph_id, kOutlineLoad)) {
        return tl::unexpected(Error(ft_error("loading a glyph", error)));
      }
    }
    // Dropped before rendering, so a failed render does not leave a stale record either.
    face.loaded_outline.reset();  // rendering makes the slot's outline a bitmap
    if (auto r = render_coverage(face.ft->glyph, bounds, out); !r) return tl::unexpected(r.error());
    return out;
  }

  tl::expected<std::vector<std::uint8_t>, Error> colour_bitmap(Face& face, const RenderGlyphParams& p,
                                                               const geometry::Bounds<DevicePixels>& bounds);
  tl::expected<std::vector<std::uint8_t>, Error> colour_layers(Face& face, const RenderGlyphParams& p,
                                                               const geometry::Bounds<DevicePixels>& bounds);

  std::mutex mutex_;
  FT_Library library_ = nullptr;
  hb_buffer_t* buffer_ = nullptr;
  std::string ui_family_;
  FaceTable faces_;
  // Holds the font files the program handed over. Faces keep views into them, so an element may be
  // dropped only while no face refers to it, as add_fonts does after a failed read.
  std::deque<std::vector<std::uint8_t>> owned_bytes_;
  std::vector<FontEntry> entries_;
  std::unordered_map<Font, FontId> selections_;
  // The id given out for a face that fallback chose, by face index.
  std::unordered_map<std::size_t, FontId> face_ids_;
  FcFontSet* fallback_set_ = nullptr;
  // The system face for a base character, independent of the font in use; fallback_memo_ next to
  // it holds the final choice per font entry and character.
  std::unordered_map<char32_t, std::optional<std::size_t>> fallback_cache_;
  std::unordered_map<std::uint64_t, std::size_t> fallback_memo_;
  bool emoji_face_looked_up_ = false;
  std::optional<std::size_t> emoji_face_;
  // Line layout's scratch, kept from line to line so a layout allocates only what it returns.
  std::vector<Item> items_;
  std::vector<Level> levels_;
  std::vector<UChar> utf16_;
  std::vector<std::size_t> byte_of_;
  std::vector<ShapedGlyph> glyphs_;
  std::vector<std::size_t> run_ends_;
  UBiDi* bidi_ = nullptr;

  friend struct Shaper;
  friend hb_font_t* zazi::linux_text_system_harfbuzz_font(PlatformTextSystem&, FontId);
  friend std::size_t zazi::linux_text_system_decoded_memory_fonts(PlatformTextSystem&);
};

// Gives the pixel box a glyph will fill, relative to its origin with y downwards. The caller
// passes this box to rasterize_glyph with the same parameters; for outlines the loaded glyph is
// kept in the slot for that call.
tl::expected<geometry::Bounds<DevicePixels>, Error> LinuxTextSystem::glyph_raster_bounds(const RenderGlyphParams& p) {
  std::lock_guard lock(mutex_);
  Face& face = face_of(p.font_id);
  float device_size = p.font_size * p.scale_factor;
  if (p.is_emoji && face.color == ColorKind::Bitmap) {
    float scale = select_strike(face, device_size);
    if (FT_Error error = load_glyph(face, p.glyph_id, FT_LOAD_COLOR)) {
      return tl::unexpected(Error(ft_error("loading a colour glyph", error)));
    }
    FT_GlyphSlot slot = face.ft->glyph;
    if (slot->bitmap.width == 0 || slot->bitmap.rows == 0) return geometry::Bounds<DevicePixels>{};
    auto left = static_cast<std::int32_t>(std::floor(slot->bitmap_left * scale + p.subpixel_variant.x * 0.25f));
    auto top = static_cast<std::int32_t>(std::floor(-slot->bitmap_top * scale));
    // At least one pixel each way, so a glyph with ink does not vanish at small sizes: a strike
    // bitmap 136 wide at scale 0.25 becomes 34, one 1 wide becomes 1 and not 0.
    auto w = std::max<std::int32_t>(1, static_cast<std::int32_t>(std::lround(slot->bitmap.width * scale)));
    auto h = std::max<std::int32_t>(1, static_cast<std::int32_t>(std::lround(slot->bitmap.rows * scale)));
    return geometry::Bounds<DevicePixels>{{DevicePixels(left), DevicePixels(top)}, {DevicePixels(w), DevicePixels(h)}};
  }
  set_outline_size(face, device_size, p.subpixel_variant.x);
  if (FT_Error error = load_glyph(face, p.glyph_id, kOutlineLoad)) {
    return tl::unexpected(Error(ft_error("loading a glyph", error)));
  }
  // Recorded after load_glyph, which clears the record. For a layered emoji the loads of its
  // layers below clear it again, so drawing then loads what it needs itself.
  face.loaded_outline = Face::LoadedOutline{p.glyph_id, face.current_size, p.subpixel_variant.x};
  auto box = outline_box(face.ft->glyph);
  if (p.is_emoji && face.color == ColorKind::Layers) {
    FT_LayerIterator it{};
    FT_UInt layer_glyph = 0, color_index = 0;
    std::vector<FT_UInt> layers;
    while (FT_Get_Color_Glyph_Layer(face.ft, p.glyph_id, &layer_glyph, &color_index, &it)) layers.push_back(layer_glyph);
    for (FT_UInt layer : layers) {
      if (load_glyph(face, layer, kOutlineLoad) != 0) continue;
      auto b = outline_box(face.ft->glyph);
      if (b.size.width.value <= 0 || b.size.height.value <= 0) continue;
      // The base glyph of a layered emoji may have no outline. The first layer with ink then
      // replaces the empty box, as a union with it would stretch the result to the origin.
      if (box.size.width.value <= 0 || box.size.height.value <= 0) {
        box = b;
        continue;
      }
      // Grows the box to the union of both: x from -1 to 5 and from 2 to 9 give left -1 and width
      // 10.
      std::int32_t l = std::min(box.origin.x.value, b.origin.x.value), t = std::min(box.origin.y.value, b.origin.y.value);
      std::int32_t r = std::max(box.origin.x.value + box.size.width.value, b.origin.x.value + b.size.width.value);
      std::int32_t bt = std::max(box.origin.y.value + box.size.height.value, b.origin.y.value + b.size.height.value);
      box = {{DevicePixels(l), DevicePixels(t)}, {DevicePixels(r - l), DevicePixels(bt - t)}};
    }
  }
  return box;
}

// Scales the strike's bitmap to the box with an area average and returns four bytes per pixel in
// the order R, G, B, A, with colours not multiplied by alpha.
tl::expected<std::vector<std::uint8_t>, Error> LinuxTextSystem::colour_bitmap(Face& face, const RenderGlyphParams& p,
                                                                              const geometry::Bounds<DevicePixels>& bounds) {
  float scale = select_strike(face, p.font_size * p.scale_factor);
  if (FT_Error error = load_glyph(face, p.glyph_id, FT_LOAD_COLOR)) {
    return tl::unexpected(Error(ft_error("loading a colour glyph", error)));
  }
  const FT_Bitmap& bm = face.ft->glyph->bitmap;
  if (bm.pixel_mode != FT_PIXEL_MODE_BGRA || bm.width == 0 || bm.rows == 0) {
    return tl::unexpected(Error("glyph has no colour bitmap"));
  }
  int w = bounds.size.width.value, h = bounds.size.height.value;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 4, 0);
  // Box filter over the source pixels each output pixel covers (premultiplied, so edges stay clean).
  float inv = 1.0f / scale;
  for (int y = 0; y < h; ++y) {
    float sy0 = y * inv, sy1 = std::min<float>((y + 1) * inv, static_cast<float>(bm.rows));
    for (int x = 0; x < w; ++x) {
      float sx0 = x * inv, sx1 = std::min<float>((x + 1) * inv, static_cast<float>(bm.width));
      float acc[4] = {0, 0, 0, 0};
      float area = 0;
      for (int sy = static_cast<int>(sy0); sy < static_cast<int>(std::ceil(sy1)); ++sy) {
        // The share of this source row inside the output pixel. At scale 0.4 an output pixel spans
        // 2.5 source pixels, so pixel 1 covers 2.5 to 5.0 and takes source rows 2, 3 and 4 with
        // weights 0.5, 1 and 1.
        float wy = std::min(sy1, sy + 1.0f) - std::max(sy0, static_cast<float>(sy));
        if (wy <= 0) continue;
        const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(sy) * bm.pitch;
        for (int sx = static_cast<int>(sx0); sx < static_cast<int>(std::ceil(sx1)); ++sx) {
          float wx = std::min(sx1, sx + 1.0f) - std::max(sx0, static_cast<float>(sx));
          if (wx <= 0) continue;
          float wgt = wx * wy;
          const unsigned char* px = row + sx * 4;  // B, G, R, A premultiplied
          // Indices 2 and 0 are swapped on purpose: FreeType stores blue first and the output
          // wants red first.
          acc[0] += px[2] * wgt;
          acc[1] += px[1] * wgt;
          acc[2] += px[0] * wgt;
          acc[3] += px[3] * wgt;
          area += wgt;
        }
      }
      // Rounding can make the box slightly larger than the scaled bitmap; such pixels have no
      // source and stay transparent.
      if (area <= 0) continue;
      float a = acc[3] / area;
      auto* dst = &out[(static_cast<std::size_t>(y) * w + x) * 4];
      dst[3] = static_cast<std::uint8_t>(std::clamp(a, 0.0f, 255.0f));
      if (dst[3] == 0) continue;
      for (int c = 0; c < 3; ++c) {
        // Undoes the multiplication by alpha: an average red of 64 at alpha 128 becomes 64 * 255 /
        // 128 = 127. Fully transparent pixels were skipped above, which also avoids a division by
        // zero.
        dst[c] = static_cast<std::uint8_t>(std::clamp(acc[c] / area * (255.0f / a), 0.0f, 255.0f));
      }
    }
  }
  return out;
}

// Draws the glyph's layers from bottom to top, each an ordinary outline filled with one palette
// colour, and blends them in premultiplied floats. Converting to bytes once at the end keeps
// rounding errors from adding up across layers.
tl::expected<std::vector<std::uint8_t>, Error> LinuxTextSystem::colour_layers(Face& face, const RenderGlyphParams& p,
                                                                              const geometry::Bounds<DevicePixels>& bounds) {
  FT_Color* palette = nullptr;
  FT_Palette_Data palette_data{};
  // A font without a readable palette still gets drawn: with a null palette the layers take the
  // default black below.
  if (FT_Palette_Data_Get(face.ft, &palette_data) != 0 || FT_Palette_Select(face.ft, 0, &palette) != 0) palette = nullptr;
  FT_LayerIterator it{};
  FT_UInt layer_glyph = 0, color_index = 0;
  std::vector<std::pair<FT_UInt, FT_UInt>> layers;
  while (FT_Get_Color_Glyph_Layer(face.ft, p.glyph_id, &layer_glyph, &color_index, &it)) {
    layers.emplace_back(layer_glyph, color_index);
  }
  if (layers.empty()) return tl::unexpected(Error("glyph has no colour layers"));
  int w = bounds.size.width.value, h = bounds.size.height.value;
  std::size_t n = static_cast<std::size_t>(w) * h;
  std::vector<float> premultiplied(n * 4, 0.0f);
  set_outline_size(face, p.font_size * p.scale_factor, p.subpixel_variant.x);
  for (auto [glyph, index] : layers) {
    if (load_glyph(face, glyph, kOutlineLoad) != 0) return tl::unexpected(Error("loading a colour layer"));
    std::vector<std::uint8_t> layer(n, 0);
    if (auto r = render_coverage(face.ft->glyph, bounds, layer); !r) return tl::unexpected(r.error());
    // 0xFFFF is the text colour; colour glyphs are drawn untinted, so it is black.
    FT_Color color{0, 0, 0, 255};
    if (index != 0xFFFF && palette && index < palette_data.num_palette_entries) color = palette[index];
    float ca = color.alpha / 255.0f;
    float rgb[3] = {color.red / 255.0f * ca, color.green / 255.0f * ca, color.blue / 255.0f * ca};
    for (std::size_t i = 0; i < n; ++i) {
      float cov = layer[i] / 255.0f;
      if (cov == 0) continue;
      float a = ca * cov;
      float* dst = &premultiplied[i * 4];
      // Each layer is put over what is there. Opaque white at coverage 0.5 over opaque red gives
      // red 0.5 + 1 * 0.5 = 1, green 0 + 0.5 = 0.5 and alpha 0.5 + 1 * 0.5 = 1.
      for (int c = 0; c < 3; ++c) dst[c] = rgb[c] * cov + dst[c] * (1 - a);
      dst[3] = a + dst[3] * (1 - a);
    }
  }
  std::vector<std::uint8_t> out(n * 4, 0);
  for (std::size_t i = 0; i < n; ++i) {
    float a = premultiplied[i * 4 + 3];
    if (a <= 0) continue;
    for (int c = 0; c < 3; ++c) out[i * 4 + c] = static_cast<std::uint8_t>(std::clamp(premultiplied[i * 4 + c] / a * 255.0f, 0.0f, 255.0f));
    out[i * 4 + 3] = static_cast<std::uint8_t>(std::clamp(a * 255.0f, 0.0f, 255.0f));
  }
  return out;
}

// Draws a glyph into the box from glyph_raster_bounds. Emoji come back with four bytes per pixel
// and other glyphs with one, so the caller has to read the bytes according to is_emoji. A colour
// path that fails does not fail the call: the glyph is drawn from its coverage instead.
tl::expected<RasterizedGlyph, Error> LinuxTextSystem::rasterize_glyph(const RenderGlyphParams& p,
                                                                      const geometry::Bounds<DevicePixels>& bounds) {
  if (bounds.size.width.value <= 0 || bounds.size.height.value <= 0) {
    return tl::unexpected(Error("glyph bounds are empty"));
  }
  std::lock_guard lock(mutex_);
  Face& face = face_of(p.font_id);
  RasterizedGlyph glyph;
  glyph.size = bounds.size;
  if (p.is_emoji) {
    tl::expected<std::vector<std::uint8_t>, Error> colour = tl::unexpected(Error("not a colour font"));
    if (face.color == ColorKind::Bitmap) colour = colour_bitmap(face, p, bounds);
    if (face.color == ColorKind::Layers) colour = colour_layers(face, p, bounds);
    if (colour) {
      glyph.bytes = std::move(*colour);
      return glyph;
    }
    // No colour: the glyph's coverage in black.
    auto mono = coverage(face, p, bounds);
    if (!mono) return tl::unexpected(mono.error());
    glyph.bytes.assign(mono->size() * 4, 0);
    for (std::size_t i = 0; i < mono->size(); ++i) glyph.bytes[i * 4 + 3] = (*mono)[i];
    return glyph;
  }
  auto mono = coverage(face, p, bounds);
  if (!mono) return tl::unexpected(mono.error());
  glyph.bytes = std::move(*mono);
  return glyph;
}

// ---- Line layout ----

struct Shaper {
  LinuxTextSystem& ts;
  std::string_view text;
  std::span<const LineLayoutRun> runs;

  // Visual-order directional runs as byte ranges, into ts.levels_.
  void directional_runs() {
    std::vector<Level>& out = ts.levels_;
    out.clear();
    bool any_rtl = false;
    // Text without a strong right-to-left character is a single left-to-right run, so the UTF-16
    // copy and the bidi algorithm are skipped for it. The scan stops at the first such character.
    for (std::size_t i = 0; i < text.size() && !any_rtl;) {
      auto d = text::decode_utf8(text, i);
      any_rtl = text::is_strong_rtl(d.ch);
      i += d.len;
    }
    if (!any_rtl) {
      out.push_back({0, text.size(), false});
      return;
    }
    // UTF-16 copy with a map from each unit back to its byte offset.
    std::vector<UChar>& utf16 = ts.utf16_;
    std::vector<std::size_t>& byte_of = ts.byte_of_;
    utf16.clear();
    byte_of.clear();
    for (std::size_t i = 0; i < text.size();) {
      auto d = text::decode_utf8(text, i);
      if (d.ch >= 0x10000) {
        char32_t v = d.ch - 0x10000;
        utf16.push_back(static_cast<UChar>(0xD800 + (v >> 10)));
        utf16.push_back(static_cast<UChar>(0xDC00 + (v & 0x3FF)));
        // A character outside the basic plane takes two units, and both map to its first byte, so
        // unit offsets and this table stay in step.
        byte_of.push_back(i);
        byte_of.push_back(i);
      } else {
        utf16.push_back(static_cast<UChar>(d.ch));
        byte_of.push_back(i);
      }
      i += d.len;
    }
    // One entry past the end, since a run reaching the end of the text asks for byte_of[start +
    // length] there.
    byte_of.push_back(text.size());
    UErrorCode status = U_ZERO_ERROR;
    if (!ts.bidi_) ts.bidi_ = ubidi_open();
    // The paragraph's base direction is fixed to left-to-right, so a line that starts with Hebrew
    // still places its directional runs from the left.
    ubidi_setPara(ts.bidi_, utf16.data(), static_cast<int32_t>(utf16.size()), UBIDI_LTR, nullptr, &status);
    int32_t count = U_SUCCESS(status) ? ubidi_countRuns(ts.bidi_, &status) : 0;
    if (U_FAILURE(status)) {
      // If the bidi algorithm fails the text is laid out left to right as a whole instead of being
      // lost.
      out.push_back({0, text.size(), false});
      return;
    }
    for (int32_t r = 0; r < count; ++r) {
      int32_t start = 0, length = 0;
      UBiDiDirection dir = ubidi_getVisualRun(ts.bidi_, r, &start, &length);
      // Unit offsets become bytes: in "ab שלום cd" the Hebrew run starts at unit 3 with length 4,
      // and the table gives bytes 3 and 11, as each of its letters takes two bytes.
      out.push_back({byte_of[start], byte_of[start + length], dir == UBIDI_RTL});
    }
  }

  // Splits one directional run into items of one input run, one face and one script.
  void itemize(const Level& level, std::vector<Item>& items) {
    // Items of this level start here. Merging checks against it, so an item of the level before,
    // which may have another direction, is not extended.
    std::size_t first = items.size();
    std::size_t run = 0, run_end = runs.empty() ? 0 : runs[0].len;
    auto* ufuncs = hb_unicode_funcs_get_default();
    bool after_capped = false;  // the cluster before ended at the bound, with marks still to come
    for (std::size_t i = level.start; i < level.end;) {
      while (run + 1 < runs.size() && i >= run_end) run_end += runs[++run].len;
      while (run > 0 && i < run_end - runs[run].len) run_end -= runs[run--].len;
      // Printable ASCII followed by ASCII is a cluster of one character each, which the run's own
      // face shows when it has it: taken into the item before as the walk below would take them,
      // without its work per cluster (a long line is mostly such).
      if (items.size() > first && !items.back().hidden && items.back().run == run &&
          items.back().face == ts.entries_[runs[run].font_id.value].face) {
        Item& last = items.back();
        // The last run has no end of its own: text beyond the sum of the run lengths is shaped
        // with it. Earlier runs stop at run_end.
        const std::size_t limit = run + 1 < runs.size() ? std::min(level.end, run_end) : level.end;
        std::size_t j = i;
        while (j < limit) {
          const auto b = static_cast<unsigned char>(text[j]);
          if (b < 0x20 || b >= 0x7F) break;
          // The next character may be a combining mark that belongs to this one, as in e followed
          // by U+0301, so the pair is left to the cluster walk.
          if (j + 1 < text.size() && static_cast<unsigned char>(text[j + 1]) >= 0x80) break;
          if (!ts.covers(last.face, b)) break;
          // Setting bit 0x20 folds upper case to lower: 'A' (0x41) becomes 'a' (0x61), while '@'
          // becomes 0x60 and '[' becomes 0x7B, both outside the range.
          const bool letter = (b | 0x20) >= 'a' && (b | 0x20) <= 'z';
          if (letter && last.script != HB_SCRIPT_LATIN) {
            // An item of digits and punctuation has no script yet and becomes Latin at its first
            // letter, so "12 ab" stays one item. An item of another script ends there.
            if (last.script != HB_SCRIPT_COMMON) break;
            last.script = HB_SCRIPT_LATIN;
          }
          ++j;
        }
        if (j > i) {
          last.end = j;
          i = j;
          after_capped = false;
          continue;
        }
      }
      auto cluster = text::next_cluster(text, i);
      const std::size_t whole_end = cluster.end;
      // A cluster is cut where the direction or the input run changes, as an item has one of each.
      cluster.end = std::min(cluster.end, level.end);
      if (run + 1 < runs.size()) cluster.end = std::min(cluster.end, run_end);
      // For a base letter with 40 two-byte marks the first cluster ends at byte 61 after 30 marks.
      // The next begins with a mark right after that capped one, so it is hidden; a mark at the
      // start of a line is not.
      const bool hidden = after_capped && text::continues_cluster(cluster.base);
      // Counts only when the cluster really ended at the bound; one cut short by a run or level
      // end does not hide what follows.
      after_capped = cluster.capped && cluster.end == whole_end;
      const FontEntry& entry = ts.entries_[runs[run].font_id.value];
      std::size_t face = ts.face_for_cluster(entry, text, cluster);
      char32_t b = cluster.base;
      hb_script_t script = b < 0x80 ? (((b | 0x20) >= 'a' && (b | 0x20) <= 'z') ? HB_SCRIPT_LATIN : HB_SCRIPT_COMMON)
                                    : hb_unicode_script(ufuncs, b);
      bool neutral = script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN;
      // A cluster on no base is shaped apart: in one buffer with the marks before it, the shaper
      // would treat them all as one cluster again.
      if (items.size() > first && !text::continues_cluster(b) && !items.back().hidden) {
        Item& last = items.back();
        // Neutral characters such as spaces and digits join whatever script is there, and an item
        // that has been neutral so far takes the script of the newcomer.
        bool same_script = neutral || last.script == HB_SCRIPT_COMMON || last.script == script;
        if (last.run == run && last.face == face && same_script) {
          if (last.script == HB_SCRIPT_COMMON && !neutral) last.script = script;
          last.end = cluster.end;
          i = cluster.end;
          continue;
        }
      }
      items.push_back({cluster.start, cluster.end, run, face, neutral ? HB_SCRIPT_COMMON : script, level.rtl, hidden});
      i = cluster.end;
    }
    // Items were gathered in byte order. In a right-to-left level the last one is leftmost, so
    // their order is turned round; HarfBuzz does the same for the glyphs inside each item.
    if (level.rtl) std::reverse(items.begin() + static_cast<std::ptrdiff_t>(first), items.end());
  }

  LineLayout layout() {
    LineLayout out;
    if (runs.empty()) return out;
    std::vector<Item>& items = ts.items_;
    items.clear();
    directional_runs();
    for (const Level& level : ts.levels_) itemize(level, items);
    out.runs.reserve(items.size());
    const LineLayoutRun& first_run = runs.front();
    // The line's ascent, descent and height come from the first run alone, and each glyph run
    // carries these values whatever its own font and size are. Glyph positions do use the size of
    // the item's own run.
    const Face& first_face = ts.face_info(first_run.font_id);
    float em = first_run.font_size.value / static_cast<float>(first_face.metrics.units_per_em);
    Pixels ascent(first_face.line_ascent * em);
    Pixels descent(first_face.line_descent * em);
    float pen = 0;
    hb_buffer_t* buffer = ts.buffer_;
    std::vector<ShapedGlyph>& glyphs = ts.glyphs_;  // the line's glyphs, run after run
    std::vector<std::size_t>& ends = ts.run_ends_;  // where each run's glyphs end in them
    glyphs.clear();
    ends.clear();
    for (const Item& item : items) {
      Face& face = ts.open_face(ts.faces_[item.face]);
      const LineLayoutRun& run = runs[item.run];
      // Text shown by a fallback gets that face's own id, so that drawing looks up glyph numbers
      // in the face they came from.
      FontId font_id = item.face == ts.entries_[run.font_id.value].face ? run.font_id : ts.font_for_face(item.face);
      // Taken after font_for_face, which may add an entry and move the vector. The features used
      // for shaping are those of this entry, so a fallback face does not get the features of the
      // run's font.
      const FontEntry& entry = ts.entries_[font_id.value];
      hb_buffer_clear_contents(buffer);
      // HarfBuzz gets the whole text with the item's range, so letters join across item borders as
      // their neighbours demand, and the cluster values come back as byte offsets into the whole
      // text.
      hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), static_cast<unsigned>(item.start),
                         static_cast<int>(item.end - item.start));
      hb_buffer_set_direction(buffer, item.rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
      // Text without a script of its own, such as digits, is shaped as Latin.
      hb_buffer_set_script(buffer, item.script == HB_SCRIPT_COMMON ? HB_SCRIPT_LATIN : item.script);
      hb_buffer_set_language(buffer, hb_language_get_default());
      // Tells the shaper that the item touches the start or end of the text, which it cannot
      // conclude from the range alone.
      hb_buffer_set_flags(buffer, static_cast<hb_buffer_flags_t>((item.start == 0 ? HB_BUFFER_FLAG_BOT : 0) |
                                                                 (item.end == text.size() ? HB_BUFFER_FLAG_EOT : 0)));
      hb_shape(face.hb, buffer, entry.features.data(), static_cast<unsigned>(entry.features.size()));
      unsigned count = 0;
      hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
      hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
      float scale = run.font_size.value / static_cast<float>(face.metrics.units_per_em);
      GlyphRun glyph_run;
      glyph_run.font_id = font_id;
      glyph_run.utf8_ix = item.start;
      glyph_run.len = item.end - item.start;
      glyph_run.x = Pixels(pen);
      bool colour_glyphs = face.color != ColorKind::None;
      for (unsigned g = 0; g < count; ++g) {
        ShapedGlyph glyph;
        glyph.id = infos[g].codepoint;
        // The offset moves this glyph alone and is not added to the pen; the advance moves the
        // ones after it. The y offset changes sign because HarfBuzz measures upwards.
        glyph.position = {Pixels(pen + positions[g].x_offset * scale), Pixels(-positions[g].y_offset * scale)};
        glyph.utf8_ix = infos[g].cluster;
        glyph.is_emoji = colour_glyphs && ts.glyph_is_emoji(face, glyph.id);
        glyph.hidden = item.hidden;
        glyphs.push_back(glyph);
        pen += positions[g].x_advance * scale;
      }
      glyph_run.width = Pixels(pen) - glyph_run.x;
      // An item without glyphs adds no run, so run_ix stays equal to the run's position in the
      // result.
      if (count == 0) continue;
      glyph_run.run_ix = out.runs.size();
      glyph_run.font_size = first_run.font_size;
      glyph_run.ascent = ascent;
      glyph_run.descent = descent;
      glyph_run.line_height = first_run.line_height;
      // Recorded per emitted run, in step with out.runs. The glyphs are copied out by these
      // offsets after the loop, when their total number is known and one block can hold them.
      ends.push_back(glyphs.size());
      out.runs.push_back(std::move(glyph_run));
    }
    // Every run's glyphs from one block.
    if (!glyphs.empty()) {
      auto block = std::make_shared<GlyphBlock>(glyphs.size() * sizeof(ShapedGlyph));
      GlyphAllocator<ShapedGlyph> from_block(block);
      std::size_t start = 0;
      for (std::size_t r = 0; r < out.runs.size(); ++r) {
        out.runs[r].glyphs = GlyphVector(glyphs.begin() + static_cast<std::ptrdiff_t>(start),
                                         glyphs.begin() + static_cast<std::ptrdiff_t>(ends[r]), from_block);
        start = ends[r];
      }
      block->seal();
    }
    // Without any glyph run the result keeps its default values, so an empty text has length,
    // width and height 0, not the line height of its run.
    if (out.runs.empty()) return out;
    out.len = text.size();
    out.width = Pixels(pen);
    out.height = first_run.line_height;
    return out;
  }
};

// Writes lengths, font ids and sizes for the debug log. The text itself must not appear in it, as
// it may be something the user typed in confidence; a test checks this.
std::string debug_runs(std::span<const LineLayoutRun> runs) {
  std::string out = "[";
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (i) out += ", ";
    out += "LineLayoutRun { len: " + std::to_string(runs[i].len) + ", font_id: FontId(" +
           std::to_string(runs[i].font_id.value) + "), font_size: " + std::to_string(runs[i].font_size.value) +
           "px, line_height: " + std::to_string(runs[i].line_height.value) + "px }";
  }
  return out + "]";
}

LineLayout LinuxTextSystem::layout_line(std::string_view text, std::span<const LineLayoutRun> runs) {
  std::lock_guard lock(mutex_);
  XLOG_DEBUG(kTarget, "line_layout_runs=" + debug_runs(runs));
  // The runs may cover less than the text but not more: a longer total would describe text that is
  // not there. An unknown font id is refused here as well, because the shaper indexes entries_
  // without checking.
  std::size_t covered = 0;
  for (const auto& run : runs) {
    if (run.font_id.value >= entries_.size()) xstd::fatal("line layout run with unknown font id " + std::to_string(run.font_id.value));
    covered += run.len;
  }
  if (covered > text.size()) xstd::fatal("line layout runs cover more than the text");
  Shaper shaper{*this, text, runs};
  auto layout = shaper.layout();
  XLOG_DEBUG(kTarget, "glyph_runs.len=" + std::to_string(layout.runs.size()) + ", text.len=" + std::to_string(text.size()));
  return layout;
}

}  // namespace

// Counts the faces added from memory that are decoded at the moment, which shows whether decoding
// really waits for first use. Another kind of text system gives 0.
std::size_t linux_text_system_decoded_memory_fonts(PlatformTextSystem& system) {
  auto* linux_system = dynamic_cast<LinuxTextSystem*>(&system);
  if (!linux_system) return 0;
  std::lock_guard lock(linux_system->mutex_);
  std::size_t decoded = 0;
  for (std::size_t i = 0; i < linux_system->faces_.size(); ++i) {
    const Face& face = linux_system->faces_[i];
    if (!face.is_system && face.ft) ++decoded;
  }
  return decoded;
}

hb_font_t* linux_text_system_harfbuzz_font(PlatformTextSystem& system, FontId font_id) {
  auto* linux_system = dynamic_cast<LinuxTextSystem*>(&system);
  if (!linux_system) return nullptr;
  std::lock_guard lock(linux_system->mutex_);
  // Decodes the face if needed. The pointer still belongs to the face and stays valid while the
  // text system lives, but the lock ends with this call, so use from several threads is the
  // caller's to arrange.
  return linux_system->face_of(font_id).hb;
}

tl::expected<std::shared_ptr<PlatformTextSystem>, Error> linux_text_system_new() {
  auto system = std::make_shared<LinuxTextSystem>();
  // On failure the half-built system is destroyed on return, and its destructor releases just what
  // init had created.
  if (auto r = system->init(); !r) return tl::unexpected(r.error().context("Error creating the text system"));
  return system;
}

}  // namespace zazi
