// The measuring ruler of the page view, shown while the left button is held
// down over a document. When the button goes down the view takes a picture
// of its client area; the ruler is XORed into that picture and the view
// shows the picture until the ruler ends: on the button's release, on the
// viewport commands, and before anything paints a new picture of the page
// (another page, zoom, scrolling, a resize).
#include <QPainter>

#include <cmath>

#include "platform/QtPlatform.h"
#include "ruler/Ruler.h"
#include "view/PageView.h"

namespace zerevuviv {

namespace {

const TMessage RulerCaption("刻度单位为毫米", "Ruler unit = millimeter");

// A point of the client area in view pixels (device pixels).
QPoint ViewPixel(const QPoint& logical, double dpr) {
  return QPoint(int(std::lround(logical.x() * dpr)), int(std::lround(logical.y() * dpr)));
}

}  // namespace

void TPageView::StartRuler(const QPoint& viewPoint) {
  EndRuler();
  const QSize client = ClientSize();
  rulerPicture_ = QImage(client, QImage::Format_RGB32);
  rulerPicture_.setDevicePixelRatio(viewport()->devicePixelRatioF());
  {
    QPainter painter(&rulerPicture_);
    PaintPage(painter, viewport()->rect());
  }
  const TViewerOptions& options = session_.Options();
  const TRulerLimits limits{0, 0, client.width(), client.height()};
  ruler_ = std::make_unique<TRuler>(rulerPicture_, limits, options.ResX, options.ResY, options.Zoom,
                                    QString::fromStdString(platform_.Title()));
  viewport()->grabMouse();
  platform_.SetTitle(session_.Messenger().Pick(RulerCaption));
  MoveRuler(viewPoint);
}

void TPageView::MoveRuler(const QPoint& viewPoint) {
  if (!ruler_) return;
  const QPoint pixel = ViewPixel(viewPoint, viewport()->devicePixelRatioF());
  ruler_->Move(pixel.x(), pixel.y());
  viewport()->update();
}

void TPageView::EndRuler() {
  if (!ruler_) return;
  platform_.SetTitle(ruler_->SavedCaption().toStdString());
  ruler_.reset();  // erases it from the picture
  rulerPicture_ = QImage();
  viewport()->releaseMouse();
  viewport()->update();
}

bool TPageView::PaintRuler(QPainter& painter) {
  if (!ruler_) return false;
  painter.drawImage(QPointF(0, 0), rulerPicture_);
  return true;
}

}  // namespace zerevuviv
