// Dialog units: positions and sizes given in quarters of a font's average
// character width across and eighths of its height down, as the dialog
// resources of this program are laid out.
#pragma once

#include <algorithm>

#include <QFontMetrics>
#include <QRect>

namespace zerevuviv {

struct TUnitRect {
  int x, y, width, height;  // dialog units
};

class TDialogUnits {
 public:
  explicit TDialogUnits(const QFontMetrics& metrics) : across_(metrics.averageCharWidth()), down_(metrics.height()) {}
  // Wider units where a text of `pixels` must fit into `units` across (the
  // fonts here run wider than the ones the layout was made for).
  void FitAcross(int pixels, int units) {
    if (units > 0) across_ = std::max(across_, (4 * pixels + units - 1) / units);
  }
  int Across(int units) const { return units * across_ / 4; }
  int Down(int units) const { return units * down_ / 8; }
  QRect ToPixels(const TUnitRect& r) const { return QRect(Across(r.x), Down(r.y), Across(r.width), Down(r.height)); }

 private:
  int across_, down_;  // pixels per four and per eight dialog units
};

}  // namespace zerevuviv
