// The page view's wheel and hand. The wheel scrolls and turns pages at the
// page's edges, Ctrl+wheel zooms about the pointer; the middle button (or
// the left one with Space held) drags the page as a hand. The session does
// the geometry; the view turns events into its calls in view pixels.
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

#include "view/PageView.h"

namespace zerevuviv {

namespace {

QPoint ViewPixels(const QPointF& logical, double dpr) {
  return QPoint(int(std::lround(logical.x() * dpr)), int(std::lround(logical.y() * dpr)));
}

}  // namespace

void TPageView::wheelEvent(QWheelEvent* event) {
  event->accept();
  if (!HasDocument()) return;
  EndRuler();
  const QPoint angle = event->angleDelta();
  if (event->modifiers() & Qt::ControlModifier) {
    const QPoint at = ViewPixels(event->position(), viewport()->devicePixelRatioF());
    session_.WheelZoom(angle.y(), at.x(), at.y());
  } else if (event->modifiers() & Qt::ShiftModifier) {
    session_.WheelSideways(angle.y() != 0 ? angle.y() : angle.x());
  } else {
    if (angle.x() != 0) session_.WheelSideways(angle.x());
    if (angle.y() != 0) session_.Wheel(angle.y());
  }
}

// Space arms the hand for the left button; its key repeats are ignored.
void TPageView::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Space || event->modifiers() != Qt::NoModifier) {
    QAbstractScrollArea::keyPressEvent(event);
    return;
  }
  if (!event->isAutoRepeat() && !spaceHeld_) {
    spaceHeld_ = true;
    ShowHandCursor();
  }
  event->accept();
}

void TPageView::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Space || event->isAutoRepeat()) {
    QAbstractScrollArea::keyReleaseEvent(event);
    return;
  }
  spaceHeld_ = false;
  ShowHandCursor();
  event->accept();
}

bool TPageView::StartsHand(const QMouseEvent& event) const {
  return event.button() == Qt::MiddleButton || (event.button() == Qt::LeftButton && spaceHeld_);
}

void TPageView::StartHand(const QPoint& viewPoint) {
  EndRuler();
  const TViewGeometry& g = session_.Geometry();
  hand_ = THandGrip{ViewPixels(viewPoint, viewport()->devicePixelRatioF()), g.ScrollPixelsX(), g.ScrollPixelsY()};
  ShowHandCursor();
}

void TPageView::MoveHand(const QPoint& viewPoint) {
  if (!hand_) return;
  const QPoint now = ViewPixels(viewPoint, viewport()->devicePixelRatioF());
  session_.ScrollToPixels(hand_->scrollX - (now.x() - hand_->point.x()), hand_->scrollY - (now.y() - hand_->point.y()));
}

void TPageView::EndHand() {
  hand_.reset();
  ShowHandCursor();
}

void TPageView::ShowHandCursor() {
  if (hand_)
    viewport()->setCursor(Qt::ClosedHandCursor);
  else if (spaceHeld_)
    viewport()->setCursor(Qt::OpenHandCursor);
  else
    viewport()->unsetCursor();
}

}  // namespace zerevuviv
