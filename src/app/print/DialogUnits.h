// Dialog units: positions and sizes given in quarters of a font's average
// character width across and eighths of its height down, as the dialog
// resources of this program are laid out.
#pragma once

#include <QFontMetrics>
#include <QRect>

namespace zerevuviv {

struct TUnitRect {
  int x, y, width, height;  // dialog units
};

class TDialogUnits {
 public:
  explicit TDialogUnits(const QFontMetrics& metrics) : across_(metrics.averageCharWidth()), down_(metrics.height()) {}
  int Across(int units) const { return units * across_ / 4; }
  int Down(int units) const { return units * down_ / 8; }
  QRect ToPixels(const TUnitRect& r) const { return QRect(Across(r.x), Down(r.y), Across(r.width), Down(r.height)); }

 private:
  int across_, down_;  // pixels per four and per eight dialog units
};

}  // namespace zerevuviv
