// Everything of the open document: the file, its page table and fonts, the
// pixel factors, the page selection, the glyph tables and the per-page
// buffers. One instance per open document; CloseDocument frees it all.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dvi/ByteReader.h"
#include "dvi/DisplayList.h"
#include "fonts/GlyphTables.h"
#include "fonts/OutlineFont.h"
#include "fonts/VirtualFont.h"
#include "messages/Messenger.h"
#include "options/ViewerOptions.h"

namespace zerevuviv {

struct TPageEntry {
  std::int32_t count0 = 0;     // TeX's \count0 of the page
  std::uint32_t offset = 0;    // bop position from the start of the DVI data
  std::uint8_t startZiti = 0;  // ziti in force where the page begins
  bool present = false;        // false when the page chain never reached it
};

struct TPkFontDef {
  std::uint8_t number = 0;
  std::uint32_t checksum = 0;
  std::int32_t scale = 0;        // DVI units
  std::int32_t designSize = 0;   // DVI units
  std::string name;              // area and name joined
  int virtualFont = -1;          // index into VirtualFonts when the font is virtual
  int definedBy = -1;            // a virtual font's base font: the PkFonts index of the first VF naming it
};

// A virtual font of the document: its VF file and where its local fonts
// stand in PkFonts.
struct TDocumentVirtualFont {
  std::string path;
  TVirtualFont font;
  std::vector<int> localFonts;  // PkFonts index of each of font.localFonts
};

struct TCcFontDef {
  std::uint8_t number = 0;
  std::int16_t width = 1;        // pixels, at least 1
  std::int16_t height = 1;       // pixels, at least 1
  std::int32_t designSize = 0;   // DVI units; also the advance of a character
};

struct TPageRange {
  std::int32_t low = 0, high = 0;  // inclusive
};

struct TStackEntry {
  std::int32_t h, v, w, x, y, z;   // DVI units
};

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

// The outline font file of a ziti slot, from "ccfonts.def".
struct TSlotFont {
  std::string fileName;         // relative to FontDir, at most 12 characters; empty: none
  std::int16_t scale = 10000;   // glyph size factor in 1/10000
};

// A glyph size in font pixels.
struct TCellSize {
  std::int16_t width = 1, height = 1;
};

class TTrueTypeAssignments;
class TGlyphRasterizer;
class TTexFontFinder;

// Font kinds as the interpreter tracks them.
enum TFontKind { FontKindChinese = 0, FontKindPk = 1, FontKindDummy = 2 };

class TDviDocument {
 public:
  TDviDocument(TViewerOptions& options, TMessenger& messenger, std::string programPath = std::string())
      : options(options), messenger(messenger), programPath(std::move(programPath)) {}
  TDviDocument(const TDviDocument&) = delete;
  TDviDocument& operator=(const TDviDocument&) = delete;

  TViewerOptions& options;
  TMessenger& messenger;
  std::string programPath;  // the identity path; the generator lies beside it

  bool IsOpen = false;
  std::string FileName;
  TByteReader Reader{TMessage("DVI文件意外结束", "Unexpected end of DVI file")};
  std::int32_t BaseOffset = 0;      // where the DVI data begins in the file
  std::int16_t EntryCount = 0;      // DBA directory entries
  std::int64_t DviLength = 0;       // bytes of DVI data
  std::string Comment;
  bool IsMer2Dvi = false;
  std::array<std::int16_t, 3> HanziBounds{{1410, 5170, 8178}};
  std::uint32_t Num = 0, Den = 0;
  std::uint32_t Mag = 0;
  std::uint32_t MaxHeight = 0, MaxWidth = 0;
  std::uint16_t StackLevels = 0;
  std::uint16_t PageCount = 0;
  std::vector<TPageEntry> Pages;
  double PixelsPerUnitX = 0, PixelsPerUnitY = 0;  // font pixels per DVI unit
  std::uint32_t FixedX = 0, FixedY = 0;           // the same times 2^32
  // The DVI file's ordinary fonts by number, then the base fonts of its
  // virtual fonts (DviPkFontCount counts the first).
  std::vector<TPkFontDef> PkFonts;
  std::size_t DviPkFontCount = 0;
  std::vector<TDocumentVirtualFont> VirtualFonts;
  std::vector<TCcFontDef> CcFonts;                // by width, height descending
  std::int16_t DummyFontNumber = -1;
  std::vector<TPageRange> Ranges;

  // Built by the prescan.
  std::vector<std::array<std::uint8_t, 32>> PkUsedMaps;  // during the prescan only
  TPkGlyphTable PkGlyphs;
  std::vector<TZitiSlot> ZitiSlots;
  TDisplayList DisplayList;
  std::vector<char> PictureNames;     // names of the pictures of the page shown
  std::size_t PictureNameCapacity = 0;
  std::vector<TStackEntry> Stack;
  // The size at which each slot draws each Chinese font's cell, entry
  // slot * CcFonts.size() + font; filled by the font loader, emptied by the
  // prescan. Empty: every slot draws the nominal cell.
  std::vector<TCellSize> SlotCellSizes;

  // Interpreter and Chinese text state.
  int FontKind = FontKindPk;
  int CurrentCcFont = 0;
  std::uint8_t CurrentZiti = 0;
  std::vector<std::uint8_t> ZitiStack;
  int PendingHanziByte = -1;

  // Font loader working storage.
  int Threads = 0;  // threads the glyphs are drawn on; 0: the machine's cores (AvailableThreads)
  std::string ExpandedPkTemplate;
  std::vector<std::uint8_t> GlyphBuffer;
  std::size_t GlyphBufferSize = 8192;
  // Bytes of glyph bitmaps made since the document was opened, and their
  // bound: a document asking for more fails with the memory message before
  // the memory is taken.
  std::size_t GlyphMemory = 0;
  std::size_t GlyphMemoryLimit = std::size_t(1) << 30;
  bool GeneratorRun = false;
  TByteReader PkReader{TMessage("PK文件意外结束", "Unexpected end of PK file")};
  std::vector<std::string> PkPaths;  // per PK font, the file its glyphs came from (empty: none)
  std::vector<std::uint8_t> OutlineWorkArea;  // crossing lists of the outline scan converter
  std::vector<std::uint32_t> OutlineIndex;    // glyph offsets of the open outline font file
  TOutlineFont OutlineFont{OutlineIndex};     // the one open outline font file
  std::array<TSlotFont, ZitiSlotCount> SlotFonts;

  // The TrueType faces of the zitis: program-wide, owned by the caller; none:
  // no ziti has a face. The rasteriser that draws them; none: FreeType's.
  const TTrueTypeAssignments* TrueTypeFonts = nullptr;
  TGlyphRasterizer* GlyphRasterizer = nullptr;
  // TeX Live's font search, for PK files its trees hold and virtual fonts;
  // none: only the PK path template is searched.
  TTexFontFinder* TexFonts = nullptr;

  // Called first by CloseDocument: threads that still draw pages with the
  // glyph tables (zerevuviv-render -j) finish there before anything is freed.
  std::function<void()> BeforeClose;

  // Glyphs kept across a reload, between SetGlyphsAside and ReleaseSetAsideGlyphs.
  std::vector<TSetAsidePkFont> SetAsidePkFonts;
  std::vector<TSetAsideCjkGlyph> SetAsideCjkGlyphs;
};

}  // namespace zerevuviv
