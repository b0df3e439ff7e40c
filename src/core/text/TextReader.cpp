/*
 * Builds a private copy of an open document and extracts page text from it. The constructor copies
 * the file record, font metrics and buffer sizes; each read then interprets one page into the
 * copy's display list and turns that list into a text page. Reads on one reader share that page
 * state, so they must not overlap.
 */
#include "text/TextReader.h"

#include "dvi/PageInterpreter.h"

namespace zerevuviv {

namespace {

// The file's record without its reader, which opens the file again itself.
void CopyFileRecord(const TDviFile& from, TDviFile& to) {
  to.FileName = from.FileName;
  to.BaseOffset = from.BaseOffset;
  to.EntryCount = from.EntryCount;
  to.DviLength = from.DviLength;
  to.Comment = from.Comment;
  to.IsMer2Dvi = from.IsMer2Dvi;
  to.HanziBounds = from.HanziBounds;
  to.Num = from.Num;
  to.Den = from.Den;
  to.Mag = from.Mag;
  to.MaxHeight = from.MaxHeight;
  to.MaxWidth = from.MaxWidth;
  to.StackLevels = from.StackLevels;
  to.PageCount = from.PageCount;
  to.Pages = from.Pages;
  to.PixelsPerUnitX = from.PixelsPerUnitX;
  to.PixelsPerUnitY = from.PixelsPerUnitY;
  to.FixedX = from.FixedX;
  to.FixedY = from.FixedY;
  to.Ranges = from.Ranges;
}

// Takes over sizes and capacities, not contents: the display list gets equal room, and the stack
// gets as many entries, all zeroed.
void CopyPageBuffers(const TPageState& from, TPageState& to) {
  to.DisplayList.Allocate(from.DisplayList.Capacity());
  to.PictureNameCapacity = from.PictureNameCapacity;
  to.PictureNames.reserve(from.PictureNameCapacity);
  to.Stack.assign(from.Stack.size(), TStackEntry{0, 0, 0, 0, 0, 0});
  to.ZitiStack.reserve(from.ZitiStack.capacity());
}

}  // namespace

void CopyFontMetrics(const TFontTables& from, TFontTables& to) {
  to.PkFonts = from.PkFonts;
  to.DviPkFontCount = from.DviPkFontCount;
  to.VirtualFonts = from.VirtualFonts;
  to.CcFonts = from.CcFonts;
  to.DummyFontNumber = from.DummyFontNumber;
  // Glyph records keep their indices, because display items refer to glyphs by index and the start
  // table maps index ranges to fonts. Dropping or reordering a record would pair characters with
  // the wrong font.
  to.PkGlyphs.start = from.PkGlyphs.start;
  to.PkGlyphs.glyphs.resize(from.PkGlyphs.glyphs.size());
  for (std::size_t i = 0; i < from.PkGlyphs.glyphs.size(); ++i) {
    const TPkGlyph& glyph = from.PkGlyphs.glyphs[i];
    TPkGlyph& copy = to.PkGlyphs.glyphs[i];
    copy.code = glyph.code;
    copy.width = glyph.width;
    copy.height = glyph.height;
    copy.hoff = glyph.hoff;
    copy.voff = glyph.voff;
    copy.advance = glyph.advance;
  }
  to.ZitiSlots.resize(from.ZitiSlots.size());
  for (std::size_t s = 0; s < from.ZitiSlots.size(); ++s) {
    const auto& glyphs = from.ZitiSlots[s].glyphs;
    to.ZitiSlots[s].glyphs.resize(glyphs.size());
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
      to.ZitiSlots[s].glyphs[i].sizeIndex = glyphs[i].sizeIndex;
      to.ZitiSlots[s].glyphs[i].code = glyphs[i].code;
    }
  }
  to.SlotCellSizes = from.SlotCellSizes;
  to.PkPaths = from.PkPaths;
}

// Members are initialised in the order the class declares them, so the options and platform exist
// before the messenger that takes them, and the messenger before the document.
TTextReader::TTextReader(const TDviDocument& document, std::shared_ptr<const TDocumentFontText> texts)
    : options_(document.options), messenger_(platform_, options_), document_(options_, messenger_),
      texts_(std::move(texts)) {
  document_.Settings.programPath = document.Settings.programPath;
  CopyFileRecord(document.File, document_.File);
  CopyFontMetrics(document.Fonts, document_.Fonts);
  CopyPageBuffers(document.Page, document_.Page);
  document_.IsOpen = document.IsOpen;
}

std::optional<TTextPage> TTextReader::Read(int index) {
  if (!document_.IsOpen || !texts_ || index < 0 || index >= PageCount()) return std::nullopt;
  // Interpretation must succeed before the display list is used; a nonzero result yields no page
  // rather than a partial one.
  if (InterpretPage(document_, index) != 0) return std::nullopt;
  return MakeTextPage(document_.Page.DisplayList, document_.Fonts, document_.File, *texts_);
}

}  // namespace zerevuviv
