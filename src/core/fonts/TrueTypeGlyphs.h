// Chinese glyphs drawn from the TrueType faces assigned to zitis. A glyph
// gets a cell 10 % larger than the character's nominal cell (50 % wider for
// an italic face) with the face's em square centred in it, and is rendered
// once per document into an ordinary 1-bit glyph bitmap.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "fonts/DocumentFonts.h"
#include "fonts/TrueTypeAssignments.h"
#include "platform/GlyphRasterizer.h"

namespace zerevuviv {

// The face name of a ziti that has a TrueType face, none otherwise (no
// table, a ziti outside 0 .. 26, an empty face name, mag <= 0). With a face
// and a `cell`, the nominal cell in it becomes the TrueType cell.
std::optional<std::string> TrueTypeFace(const TTrueTypeAssignments* assignments, int ziti, TCellSize* cell = nullptr);

// The TrueType cell in which the document's ziti draws a character of the
// nominal cell width x height; none when the ziti has no TrueType face.
// The slot glyph size of a ziti with a face is this cell.
std::optional<TCellSize> TrueTypeCell(const TFontSettings& settings, int ziti, int width, int height);

// The one TrueType font selected at a time, with its cell geometry.
class TTrueTypeFont {
 public:
  TTrueTypeFont(const TTrueTypeAssignments* assignments, TGlyphRasterizer& rasterizer)
      : assignments_(assignments), rasterizer_(rasterizer) {}

  // Selects ziti's face for the nominal cell width x height: 0, or 1 when the
  // ziti has no face or the rasteriser has none of that name.
  int SelectTrueTypeFont(int ziti, int width, int height);
  void ReleaseTrueTypeFont() { font_.reset(); }
  bool Selected() const { return font_ != nullptr; }

  // The glyph of a two-byte GB2312 code, CellWidth() x CellHeight() pixels;
  // empty when the face gives no image (a blank or missing character) or
  // memory runs out.
  TGlyphBitmap RenderTrueTypeGlyph(unsigned gbCode);

  // The selected font with its cell, drawing the same glyphs, for another
  // thread; none when nothing is selected or the rasteriser cannot give the
  // font twice.
  std::unique_ptr<TTrueTypeFont> CloneForThread() const;

  int CellWidth() const { return cellWidth_; }    // W, pixels
  int CellHeight() const { return cellHeight_; }  // H, pixels
  int OffsetX() const { return offsetX_; }        // of the em square in the cell
  int OffsetY() const { return offsetY_; }
  int Descent() const { return descent_; }        // of the selected font, pixels

 private:
  const TTrueTypeAssignments* assignments_;
  TGlyphRasterizer& rasterizer_;
  std::unique_ptr<TRasterFont> font_;
  int cellWidth_ = 0, cellHeight_ = 0;
  int offsetX_ = 0, offsetY_ = 0;
  int descent_ = 0;
};

// Gives the records of every ziti with a face their glyphs (slot 2z + 1 and,
// for z >= 1, slot 2z), except the ideographic space, which stays blank.
// Glyphs set aside by a reload are taken back first. A failure asks whether
// to go on; No ends the loading through DocumentError without a further message.
void LoadTrueTypeGlyphs(const TDocumentFonts& document);

}  // namespace zerevuviv
