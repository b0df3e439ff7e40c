// A Type 1 font file drawn by FreeType at one size, one bit per pixel, in
// the layout of a PK glyph: what xdvi and dvipng draw from when a TeX font
// is a Type 1 font of dvips's map.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zerevuviv {

// How the face is drawn: its size and the map line's PostScript changes.
struct TTypeOneStyle {
  double pixelsPerEm = 10;  // the font's design size at the font resolution
  double slant = 0;         // x grows by slant * y (SlantFont)
  double extend = 1;        // x is multiplied by extend (ExtendFont)
};

// One glyph as a PK file holds it: rows of (width + 7) / 8 bytes, top row
// first, most significant bit leftmost, 1 = ink; the reference point lies
// hoff pixels right of the left column's left edge and voff pixels below the
// top row's top edge.
struct TTypeOneGlyph {
  int width = 0, height = 0;  // pixels, at least 1 (a glyph without ink is one blank pixel)
  int hoff = 0, voff = 0;
  std::vector<std::uint8_t> bits;
};

// The 256 glyph names of an encoding vector, by code.
using TGlyphNames = std::array<std::string, 256>;

class TTypeOneFace {
 public:
  // The face of `path`, drawing with `style`; none when FreeType cannot read
  // the file as a font. `names` (may be null) is the map line's encoding;
  // without one the font's built-in encoding gives the codes.
  static std::unique_ptr<TTypeOneFace> Open(const std::string& path, const TTypeOneStyle& style,
                                            const TGlyphNames* names);
  ~TTypeOneFace();
  TTypeOneFace(const TTypeOneFace&) = delete;
  TTypeOneFace& operator=(const TTypeOneFace&) = delete;

  // false when the font has no glyph for `code` (or it cannot be drawn).
  bool Draw(int code, TTypeOneGlyph& glyph);

 private:
  struct TState;
  explicit TTypeOneFace(std::unique_ptr<TState> state);
  std::unique_ptr<TState> state_;
};

}  // namespace zerevuviv
