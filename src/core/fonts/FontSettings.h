// What the font loaders are given from outside the document and what
// outlives it: the program's path (the generator lies beside it), the
// threads glyphs are drawn on, the outline font files of the ziti slots
// (from "ccfonts.def"), the TrueType faces of the zitis with their
// rasteriser, and TeX Live's font search. A close keeps them all.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "bitmaps/GlyphTables.h"

namespace zerevuviv {

class TTrueTypeAssignments;
class TGlyphRasterizer;
class TTexFontFinder;
class TPsFontMap;

// The outline font file of a ziti slot, from "ccfonts.def".
struct TSlotFont {
  std::string fileName;         // relative to FontDir, at most 12 characters; empty: none
  std::int16_t scale = 10000;   // glyph size factor in 1/10000
};

struct TFontSettings {
  std::string programPath;  // the identity path; the generator lies beside it
  int Threads = 0;  // threads the glyphs are drawn on; 0: the machine's cores (AvailableThreads)
  std::array<TSlotFont, ZitiSlotCount> SlotFonts;  // read by each font loading of a Chinese document
  // The bound on the bytes of glyph bitmaps of one document: a document
  // asking for more fails with the memory message before the memory is taken.
  std::size_t GlyphMemoryLimit = std::size_t(1) << 30;
  // The TrueType faces of the zitis: program-wide, owned by the caller; none:
  // no ziti has a face. The rasteriser that draws them; none: FreeType's.
  const TTrueTypeAssignments* TrueTypeFonts = nullptr;
  TGlyphRasterizer* GlyphRasterizer = nullptr;
  // TeX Live's font search, for PK files its trees hold and virtual fonts;
  // none: only the PK path template is searched.
  TTexFontFinder* TexFonts = nullptr;
  // Fonts of TeX Live's psfonts.map without a METAFONT source are drawn by
  // FreeType from their Type 1 file; with PreferPkFiles they come from PK
  // files (found, or made by the generator) as before. The map is read on
  // first need.
  bool PreferPkFiles = false;
  std::shared_ptr<const TPsFontMap> TypeOneMap;
};

}  // namespace zerevuviv
