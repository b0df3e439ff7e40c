// em: specials: named points, lines between them with cut ends, a line
// width, and polylines through the DVI position. The interpreter stores each
// as a TItemType::Em item; the renderer replays them for every band.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "dvi/DviDocument.h"
#include "dvi/EmPointIndex.h"

namespace zerevuviv {

// What an em: special does. The value is the top byte of its item's ref
// (the "kind" that --dump-page shows).
enum class TEmKind : std::uint8_t { Point = 0, Line = 1, LineWidth = 2, MoveTo = 3, LineTo = 4 };

// How an end of an em:line is cut: along a horizontal line, a vertical line,
// or perpendicular to the line. The values are held in the line item's x
// and y; any other value cuts perpendicular.
enum class TEmCut : std::uint8_t { Horizontal = 0, Vertical = 1, Perpendicular = 2 };

// The scaled remainders of an item's position count 1/32767 pixel.
constexpr double EmFractionUnit = 32767.0;

struct TEmCommand {
  TEmKind kind = TEmKind::Point;
  std::uint32_t point1 = 0, point2 = 0;  // point numbers (point: point1), modulo 2^24
  TEmCut cut1 = TEmCut::Perpendicular, cut2 = TEmCut::Perpendicular;
  double widthInches = 0;  // line, linewidth; a line's 0 means the current width
  int Cuts() const { return int(cut1) + 256 * int(cut2); }
};

// Parses the text after "em:". px lengths count font pixels, pxDivisor of
// them to the inch. Returns the kind, none for a malformed text.
std::optional<TEmKind> ParseEmSpecial(const char* text, double pxDivisor, TEmCommand& command);

// TItemType::Em's ref: the kind in the top 8 bits, a 24-bit value below (the point
// number of a point, the width in font pixels x 256 of a line or linewidth).
constexpr std::uint32_t EmValueMask = 0xFFFFFFu;
inline std::uint32_t EmRef(TEmKind kind, std::uint32_t value) {
  return std::uint32_t(kind) << 24 | (value & EmValueMask);
}
inline TEmKind EmRefKind(std::uint32_t ref) { return TEmKind(ref >> 24); }
inline std::uint32_t EmRefValue(std::uint32_t ref) { return ref & EmValueMask; }

// The item of a parsed em: special at the DVI position (h, v). false when the
// special has no effect: its width does not fit the unsigned 24-bit value.
bool MakeEmItem(const TDviDocument& document, const TEmCommand& command, std::int32_t h, std::int32_t v,
                TDisplayItem& item);

// Where the position of a point, moveto or lineto item lies in view pixels:
// its whole pixel plus the remainder, at zoom, from the origin.
void EmViewPosition(const TDisplayItem& item, double zoom, int originX, int originY, double& x, double& y);

// The view position of point `number` as the em:line at display-list index
// `asking` sees it: the nearest em:point before it on its page, else the
// nearest after it. 0 found; 1 undefined, after the warning
// "em:point %d undefined, line ignored.". `index` is the display list's,
// made once for all its lines, and gives each missing point's warning once
// (without one, one is made for this call).
int FindEmPoint(TDviDocument& document, int number, std::size_t asking, double zoom, int originX, int originY,
                double& x, double& y, TEmPointIndex* index = nullptr);
// The same in a display list of its own, warning through `messenger`.
int FindEmPoint(const TDisplayList& list, TMessenger& messenger, int number, std::size_t asking, double zoom,
                int originX, int originY, double& x, double& y, TEmPointIndex* index = nullptr);

}  // namespace zerevuviv
