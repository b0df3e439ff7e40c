/*
 * Draws lines by flipping colour bits in a 32-bit image, so the same call draws and erases. Draw
 * turns the ruler's position into lines; Move and the destructor erase correctly only while the
 * picture under the ruler is unchanged since the last Draw.
 */
#include "ruler/Ruler.h"

#include <algorithm>

namespace zerevuviv {

namespace {

// The colour bits a pen flips (the alpha bits stay).
QRgb XorBits(TRulerPen pen) {
  const TRulerColor color = RulerPenColor(pen);
  return QRgb(color.red) << 16 | QRgb(color.green) << 8 | QRgb(color.blue);
}

}  // namespace

void XorRulerLine(QImage& surface, const TRulerLine& line) {
  // Rows are addressed as 32-bit QRgb values below, so a surface of another depth is left
  // untouched.
  if (surface.depth() != 32) return;
  // The rectangle of pixels the line covers: one pixel across.
  int x0 = std::min(line.x0, line.x1), x1 = std::max(line.x0, line.x1);
  int y0 = std::min(line.y0, line.y1), y1 = std::max(line.y0, line.y1);
  // A vertical line has equal x and would cover nothing: 5 to 5 becomes 5 to 6, which is column 5.
  if (x0 == x1) x1 = x0 + 1;
  if (y0 == y1) y1 = y0 + 1;
  const int left = std::max(0, x0), right = std::min(surface.width(), x1);
  const int top = std::max(0, y0), bottom = std::min(surface.height(), y1);
  const QRgb bits = XorBits(line.pen);
  for (int y = top; y < bottom; ++y) {
    auto* row = reinterpret_cast<QRgb*>(surface.scanLine(y));
    for (int x = left; x < right; ++x) row[x] ^= bits;
  }
}

TRuler::TRuler(QImage& surface, const TRulerLimits& limits, double resX, double resY, double zoom,
               QString savedCaption)
    : surface_(surface),
      limits_(limits),
      resX_(resX),
      resY_(resY),
      zoom_(zoom),
      savedCaption_(std::move(savedCaption)) {}

TRuler::~TRuler() { Move(RulerNowhere, RulerNowhere); }

void TRuler::Draw() {
  for (const TRulerLine& line : RulerLines(x_, y_, limits_, resX_, resY_, zoom_)) XorRulerLine(surface_, line);
}

void TRuler::Move(int x, int y) {
  Draw();
  // The first Draw needs the old position to erase, the second the new one.
  x_ = x;
  y_ = y;
  Draw();
}

}  // namespace zerevuviv
