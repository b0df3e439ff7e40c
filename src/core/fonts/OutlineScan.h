// Scan conversion of outline glyphs: the contours' edges are drawn pixel by
// pixel, their crossings of every scan line recorded, and the rows filled
// between pairs of crossings (even-odd). Vertex rules keep every row's
// crossings even, so tops, bottoms and horizontal runs are neither lost nor
// doubled; edge pixels are always drawn, so thin strokes stay visible.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fonts/OutlineFont.h"

namespace zerevuviv {

// Draws the contours that `points` gives (pixel points inside width x
// height) into `bitmap`: height rows of (width + 7) / 8 bytes, cleared
// first. The crossing lists share `workArea` evenly among the rows: each
// row holds (size / (2 * height)) 16-bit words, a count and up to one less
// crossings. 0 or an outline_error code; on an error the bitmap holds what
// was drawn so far.
int ScanOutline(TOutlinePointSource& points, int width, int height, std::uint8_t* bitmap,
                std::vector<std::uint8_t>& workArea);

// Glyph `code` of the open `font` at width x height pixels into `bitmap`,
// which must hold GlyphBytes(width, height) bytes. 0 or an outline_error
// code (8 no font open, 16 bad code, 32 bad size, and those of the decoder
// and ScanOutline).
int RenderOutlineGlyph(TOutlineFont& font, int code, int width, int height, std::vector<std::uint8_t>& bitmap,
                       std::vector<std::uint8_t>& workArea);

// The glyph of `record`, read from the open `font`, at width x height pixels
// into `bitmap` (GlyphBytes(width, height) bytes, all paper when the glyph
// cannot be started). Only reads the font: threads with their own record,
// bitmap and work area may draw glyphs of one font at the same time.
// 0 or an outline_error code as RenderOutlineGlyph gives them.
int RenderOutlineRecord(const TOutlineFont& font, const TOutlineRecord& record, int width, int height,
                        std::uint8_t* bitmap, std::vector<std::uint8_t>& workArea);

}  // namespace zerevuviv
