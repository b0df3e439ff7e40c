// The fonts of the open document and their glyph tables: the PK and
// virtual fonts, the Chinese fonts, the 54 ziti slots with their outline
// font files and cell sizes. Filled by the opening, the prescan and the font
// loading; a fresh TFontTables is the one of a closed document.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "bitmaps/GlyphTables.h"
#include "fonts/VirtualFont.h"

namespace zerevuviv {

// Where a PK font's glyphs came from.
enum class TPkFontSource : std::uint8_t {
  None,     // not loaded (or a virtual font)
  PkFile,   // a PK file
  TypeOne,  // drawn by FreeType from a Type 1 file
};

struct TPkFontDef {
  std::uint8_t number = 0;
  std::uint32_t checksum = 0;
  std::int32_t scale = 0;        // DVI units
  std::int32_t designSize = 0;   // DVI units
  std::string name;              // area and name joined
  int virtualFont = -1;          // index into VirtualFonts when the font is virtual
  int definedBy = -1;            // a virtual font's base font: the PkFonts index of the first VF naming it
  // Whether its files were looked for (PK, then VF): a base font is looked
  // up when a packet the document uses first sets one of its characters.
  bool lookedUp = true;
};

// A virtual font of the document: its VF file and where its local fonts
// stand in PkFonts.
struct TDocumentVirtualFont {
  std::string path;
  TVirtualFont font;
  std::vector<int> localFonts;  // PkFonts index of each of font.localFonts
  // The prescan's: the display items each character's packet places, plus
  // one (0: not counted yet), so that every packet is walked only once.
  std::array<std::size_t, 256> itemCounts{};
};

struct TCcFontDef {
  std::uint8_t number = 0;
  std::int16_t width = 1;        // pixels, at least 1
  std::int16_t height = 1;       // pixels, at least 1
  std::int32_t designSize = 0;   // DVI units; also the advance of a character
};

// A glyph size in font pixels.
struct TCellSize {
  std::int16_t width = 1, height = 1;
};

struct TFontTables {
  // The DVI file's ordinary fonts by number, then the base fonts of its
  // virtual fonts (DviPkFontCount counts the first).
  std::vector<TPkFontDef> PkFonts;
  std::size_t DviPkFontCount = 0;
  std::vector<TDocumentVirtualFont> VirtualFonts;
  // The VF file TeX Live's search gave for each name asked about ("": none),
  // and how many base fonts were looked up.
  std::map<std::string, std::string> VfFiles;
  std::size_t BaseFontLookups = 0;
  std::vector<TCcFontDef> CcFonts;                // by width, height descending
  std::int16_t DummyFontNumber = -1;

  // Built by the prescan.
  std::vector<std::array<std::uint8_t, 32>> PkUsedMaps;  // during the prescan only
  TPkGlyphTable PkGlyphs;
  std::vector<TZitiSlot> ZitiSlots;
  // The size at which each slot draws each Chinese font's cell, entry
  // slot * CcFonts.size() + font; filled by the font loader, emptied by the
  // prescan. Empty: every slot draws the nominal cell.
  std::vector<TCellSize> SlotCellSizes;

  std::vector<std::string> PkPaths;  // per PK font, the file its glyphs came from (empty: none)
  std::vector<TPkFontSource> PkSources;  // per PK font, what kind of file that is
};

// Gives the tables their 54 ziti slots, all empty.
void CreateZitiSlots(TFontTables& fonts);

}  // namespace zerevuviv
