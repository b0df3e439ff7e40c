// Where the millimetre ruler of the page view draws its lines: a vertical and
// a horizontal scale crossing at the mouse position, with a tick every
// millimetre of the printed page at the current zoom, longer every 5, 10, 50
// and 100 mm. Coordinates are client pixels of the view.
#pragma once

#include <cstdint>
#include <vector>

namespace zerevuviv {

// The five pens of the ruler, all one pixel wide.
enum class TRulerPen : std::uint8_t { Default, FiveMm, TenMm, FiftyMm, HundredMm };

struct TRulerColor {
  std::uint8_t red, green, blue;
};
// Yellow for the default and 5-mm pens, green for the 10, 50 and 100-mm pens.
TRulerColor RulerPenColor(TRulerPen pen);

// A horizontal or vertical line from (x0, y0) to (x1, y1), the end point
// excluded, as a line is drawn on the screen.
struct TRulerLine {
  int x0, y0, x1, y1;
  TRulerPen pen;
};

// The client rectangle of the view; ticks stop at its edges.
struct TRulerLimits {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// Half the length of the tick at k millimetres (k >= 1), and its pen.
struct TTickClass {
  int halfLength;
  TRulerPen pen;
};
TTickClass TickClassOf(int k);

// Distance in view pixels of the tick at k millimetres from the crossing
// point, for `dotsPerInch` font pixels per inch shown at `zoom`:
// trunc(k / 25.4 * dotsPerInch * zoom + 0.5).
int RulerTickOffset(int k, double dotsPerInch, double zoom);

// No position on the screen: a ruler there draws nothing.
constexpr int RulerNowhere = -10000;

// The lines of the ruler crossing at (x, y), in drawing order: the vertical
// scale (ticks upwards, downwards, then its axis) when x is within 10 pixels
// of the client area, then the horizontal scale likewise. At least one tick
// is drawn on each side even when it lies beyond the edge; the tick at 0
// is not drawn, the axes pass through the crossing point.
std::vector<TRulerLine> RulerLines(int x, int y, const TRulerLimits& limits, double resX, double resY,
                                   double zoom);

}  // namespace zerevuviv
