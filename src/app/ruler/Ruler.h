// The millimetre ruler of the page view, drawn by exclusive or into the
// picture of the view's client area: drawing it twice at one place leaves
// the picture as it was. Its lines come from RulerLines.
#pragma once

#include <QImage>
#include <QString>

#include "render/RulerGeometry.h"

namespace zerevuviv {

// XORs `line` (end point excluded) in the colour of its pen into `surface`,
// clipped to it. Coordinates are pixels of the surface: the view's pixels,
// which are device pixels on a screen of any pixel ratio.
void XorRulerLine(QImage& surface, const TRulerLine& line);

class TRuler {
 public:
  // `surface` (RGB32) is the client area as shown, `limits` its rectangle;
  // the scale is `resX` x `resY` font pixels per inch at `zoom`.
  // `savedCaption` is the frame's caption, given back when the ruler goes.
  TRuler(QImage& surface, const TRulerLimits& limits, double resX, double resY, double zoom,
         QString savedCaption);
  // Erases the ruler from the surface.
  ~TRuler();
  TRuler(const TRuler&) = delete;
  TRuler& operator=(const TRuler&) = delete;

  // Draws the ruler at its position (a second Draw erases it).
  void Draw();
  // Erases the ruler at the old position and draws it at the new one.
  void Move(int x, int y);

  int X() const { return x_; }
  int Y() const { return y_; }
  const QString& SavedCaption() const { return savedCaption_; }

 private:
  QImage& surface_;
  TRulerLimits limits_;
  double resX_, resY_, zoom_;
  QString savedCaption_;
  int x_ = RulerNowhere, y_ = RulerNowhere;
};

}  // namespace zerevuviv
