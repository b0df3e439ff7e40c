#include "render/RulerGeometry.h"

#include <algorithm>
#include <cmath>

namespace zerevuviv {

namespace {

constexpr double MillimetresPerInch = 25.4;
// Ticks on one side: a resolution so low that a millimetre is far below a
// pixel would otherwise pile up ticks for ever without reaching the edge.
constexpr int MaxTicksPerSide = 32767;
// An offset beyond any screen; keeps the conversion to int defined.
constexpr double MaxOffset = 1 << 24;

// One side of a scale: the ticks at offsets growing from the crossing point
// while `inside` holds for the last one drawn, then the last offset.
template <class TTick, class TInside>
int DrawTicks(double dotsPerInch, double zoom, TTick tick, TInside inside) {
  int offset = 0;
  for (int k = 1; k <= MaxTicksPerSide; ++k) {
    offset = RulerTickOffset(k, dotsPerInch, zoom);
    tick(k, offset, TickClassOf(k));
    if (!inside(offset)) break;
  }
  return offset;
}

void AddVerticalScale(std::vector<TRulerLine>& lines, int x, int y, const TRulerLimits& limits, double resY,
                      double zoom) {
  auto horizontalTick = [&](int sign) {
    return [&lines, x, y, sign](int, int e, TTickClass tick) {
      lines.push_back({x - tick.halfLength, y + sign * e, x + tick.halfLength + 1, y + sign * e, tick.pen});
    };
  };
  const int up = DrawTicks(resY, zoom, horizontalTick(-1), [&](int e) { return y - e > limits.top; });
  const int down = DrawTicks(resY, zoom, horizontalTick(+1), [&](int e) { return y + e < limits.bottom; });
  lines.push_back({x, y - up, x, y + down + 1, TRulerPen::HundredMm});
}

void AddHorizontalScale(std::vector<TRulerLine>& lines, int x, int y, const TRulerLimits& limits, double resX,
                        double zoom) {
  auto verticalTick = [&](int sign) {
    return [&lines, x, y, sign](int, int e, TTickClass tick) {
      lines.push_back({x + sign * e, y - tick.halfLength, x + sign * e, y + tick.halfLength + 1, tick.pen});
    };
  };
  const int left = DrawTicks(resX, zoom, verticalTick(-1), [&](int e) { return x - e > limits.left; });
  const int right = DrawTicks(resX, zoom, verticalTick(+1), [&](int e) { return x + e < limits.right; });
  lines.push_back({x - left, y, x + right + 1, y, TRulerPen::HundredMm});
}

}  // namespace

TRulerColor RulerPenColor(TRulerPen pen) {
  if (pen == TRulerPen::Default || pen == TRulerPen::FiveMm) return {255, 255, 0};
  return {0, 255, 0};
}

TTickClass TickClassOf(int k) {
  if (k % 100 == 0) return {10, TRulerPen::HundredMm};
  if (k % 50 == 0) return {7, TRulerPen::FiftyMm};
  if (k % 10 == 0) return {4, TRulerPen::TenMm};
  if (k % 5 == 0) return {4, TRulerPen::FiveMm};
  return {2, TRulerPen::Default};
}

int RulerTickOffset(int k, double dotsPerInch, double zoom) {
  const double offset = std::trunc(k / MillimetresPerInch * dotsPerInch * zoom + 0.5);
  if (!(offset > 0)) return 0;
  return int(std::min(offset, MaxOffset));
}

std::vector<TRulerLine> RulerLines(int x, int y, const TRulerLimits& limits, double resX, double resY,
                                   double zoom) {
  std::vector<TRulerLine> lines;
  if (limits.left <= x + 10 && x - 10 < limits.right) AddVerticalScale(lines, x, y, limits, resY, zoom);
  if (y + 10 >= limits.top && y - 10 < limits.bottom) AddHorizontalScale(lines, x, y, limits, resX, zoom);
  return lines;
}

}  // namespace zerevuviv
