// The glyph rasteriser through which Chinese characters are drawn from
// TrueType faces of the system. It keeps the shape of the three GDI calls the
// loader was written against: a font created from a logical font record
// (CreateFontIndirect), its descent (GetTextMetrics, tmDescent) and the 1-bit
// image of one glyph's black box (GetGlyphOutline with GGO_BITMAP).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "bitmaps/BitmapView.h"

namespace zerevuviv {

constexpr std::size_t FaceNameSize = 32;  // bytes, the terminating zero included

// A logical font record (LOGFONT) as the font chooser gives it and the
// assignment file stores it. Sizes are pixels.
struct TLogFont {
  std::int16_t lfHeight = 0;       // em height; 0: a default size
  std::int16_t lfWidth = 0;        // average character width, half the em width of a Chinese face; 0: from the height
  std::int16_t lfEscapement = 0;
  std::int16_t lfOrientation = 0;
  std::int16_t lfWeight = 0;       // 100 .. 900, 400 regular, 700 bold; 0: regular
  std::uint8_t lfItalic = 0;
  std::uint8_t lfUnderline = 0;
  std::uint8_t lfStrikeOut = 0;
  std::uint8_t lfCharSet = 0;
  std::uint8_t lfOutPrecision = 0;
  std::uint8_t lfClipPrecision = 0;
  std::uint8_t lfQuality = 0;      // 2: proof quality
  std::uint8_t lfPitchAndFamily = 0;
  std::array<char, FaceNameSize> lfFaceName{};  // UTF-8, zero-terminated unless all 32 bytes are used

  // The face name up to its terminating zero (at most 32 bytes).
  std::string FaceName() const {
    std::size_t length = 0;
    while (length < lfFaceName.size() && lfFaceName[length] != '\0') ++length;
    return std::string(lfFaceName.data(), length);
  }
  // false (and the name unchanged) when `name` does not fit with its
  // terminating zero.
  bool SetFaceName(const std::string& name) {
    if (name.size() >= lfFaceName.size()) return false;
    lfFaceName.fill('\0');
    name.copy(lfFaceName.data(), name.size());
    return true;
  }
};

constexpr std::uint8_t ProofQuality = 2;

struct TGlyphPoint {
  std::int32_t x = 0, y = 0;
};

// What GetGlyphOutline reports of a glyph, in pixels.
struct TGlyphMetrics {
  std::uint32_t gmBlackBoxX = 0, gmBlackBoxY = 0;  // size of the glyph's image
  TGlyphPoint gmptGlyphOrigin;  // the image's upper left corner from the origin, y upward
  std::int16_t gmCellIncX = 0, gmCellIncY = 0;     // advance
};

struct TTextMetric {
  std::int32_t tmDescent = 0;  // pixels below the baseline
};

// Returned by GetGlyphOutline for a code the font cannot give (as GDI_ERROR).
constexpr long GlyphOutlineError = -1;

// One created font, selected for drawing until it is destroyed.
class TRasterFont {
 public:
  virtual ~TRasterFont() = default;

  virtual TTextMetric GetTextMetrics() const = 0;

  // The glyph of a two-byte GB2312 code as a 1-bit image of its black box:
  // top row first, rows padded to 4 bytes, most significant bit leftmost,
  // 1 = ink. With no buffer (or size 0) only the size needed is returned;
  // otherwise the image is written when `size` holds it. Returns the image's
  // size in bytes, 0 for a glyph without ink, GlyphOutlineError for a code the
  // face lacks or that is no GB2312 character.
  virtual long GetGlyphOutline(unsigned gbCode, TGlyphMetrics& metrics, std::size_t size,
                               std::uint8_t* buffer) = 0;

  // The same font, drawing the same images, for use on another thread while
  // this one is used here; none when the font cannot be had twice (then
  // only this one draws).
  virtual std::unique_ptr<TRasterFont> CloneForThread() const { return nullptr; }
};

class TGlyphRasterizer {
 public:
  virtual ~TGlyphRasterizer() = default;

  // The font for a logical font record, or none when no installed face has
  // its face name (an empty name included): a different face is never
  // substituted.
  virtual std::unique_ptr<TRasterFont> CreateFontIndirect(const TLogFont& logFont) = 0;
};

// Bytes of one row of a black box image.
inline std::size_t GlyphOutlineRowBytes(std::uint32_t width) { return DibRowBytes(width, 1); }

}  // namespace zerevuviv
