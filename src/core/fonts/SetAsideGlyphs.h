// The glyphs of a changed document kept across its reload: moved here
// before it is reopened, taken back by the font loading of the new one,
// the rest freed after. A close leaves them where they are.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bitmaps/GlyphTables.h"

namespace zerevuviv {

// A PK font's glyphs kept across a reload.
struct TSetAsidePkFont {
  std::string name;
  std::int16_t dpi = 0;
  std::vector<TPkGlyph> glyphs;
};

struct TSetAsideCjkGlyph {
  std::uint16_t slot = 0, code = 0;
  std::int16_t width = 0, height = 0;
  TGlyphBitmap bitmap;
};

struct TSetAsideGlyphs {
  std::vector<TSetAsidePkFont> SetAsidePkFonts;
  std::vector<TSetAsideCjkGlyph> SetAsideCjkGlyphs;
};

}  // namespace zerevuviv
