// em: specials: named points, lines between them with cut ends, a line
// width, and polylines through the DVI position. The interpreter stores each
// as a TItemType::Em item; the renderer replays them for every band.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dvi/DviDocument.h"
#include "dvi/EmPointIndex.h"

namespace zerevuviv {

enum TEmKind { EmPoint = 0, EmLine = 1, EmLineWidth = 2, EmMoveTo = 3, EmLineTo = 4 };

// How an end of an em:line is cut: along a horizontal line, a vertical line,
// or perpendicular to the line.
enum TEmCut { CutHorizontal = 0, CutVertical = 1, CutPerpendicular = 2 };

// The scaled remainders of an item's position count 1/32767 pixel.
constexpr double EmFractionUnit = 32767.0;

struct TEmCommand {
  int kind = -1;
  std::uint32_t point1 = 0, point2 = 0;  // point numbers (point: point1), modulo 2^24
  int cut1 = CutPerpendicular, cut2 = CutPerpendicular;
  double widthInches = 0;  // line, linewidth; a line's 0 means the current width
  int Cuts() const { return cut1 + 256 * cut2; }
};

// Parses the text after "em:". px lengths count font pixels, pxDivisor of
// them to the inch. Returns the kind (0..4) or -1 for a malformed text.
int ParseEmSpecial(const char* text, double pxDivisor, TEmCommand& command);

// TItemType::Em's ref: the kind in the top 8 bits, a 24-bit value below (the point
// number of a point, the width in font pixels x 256 of a line or linewidth).
constexpr std::uint32_t EmValueMask = 0xFFFFFFu;
inline std::uint32_t EmRef(int kind, std::uint32_t value) { return std::uint32_t(kind) << 24 | (value & EmValueMask); }
inline int EmRefKind(std::uint32_t ref) { return int(ref >> 24); }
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
