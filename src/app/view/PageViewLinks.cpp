// The links of the page view: the hand and the link's target in the status
// bar while the pointer is over one, and a click (released where it went
// down) that follows it. A press that moves on becomes the ruler, as a
// press anywhere else is at once.
#include <QApplication>
#include <QDesktopServices>
#include <QTimer>
#include <QUrl>

#include <cmath>

#include "messages/Message.h"
#include "view/PageView.h"

namespace zerevuviv {

namespace {

// The schemes a link may open in the desktop's programs; others (file:,
// a program's own) are only shown: a document cannot start programs.
bool OpensOnTheDesktop(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == "http" || scheme == "https" || scheme == "ftp" || scheme == "mailto");
}

QString TargetText(const TPageLink& link) {
  return link.uri.empty() ? QString("#") + QString::fromStdString(link.destination) : QString::fromStdString(link.uri);
}

}  // namespace

void TPageView::FontPointOf(const QPoint& viewPoint, double& x, double& y) const {
  const double dpr = viewport()->devicePixelRatioF();
  session_.FontPointAt(viewPoint.x() * dpr, viewPoint.y() * dpr, x, y);
}

const TPageLink* TPageView::LinkUnder(const QPoint& viewPoint) const {
  if (!HasDocument() || !session_.PageReady()) return nullptr;
  double x = 0, y = 0;
  FontPointOf(viewPoint, x, y);
  return LinkAt(session_.PageMarks(), x, y);
}

void TPageView::HoverLinks(const QPoint& viewPoint) {
  const TPageLink* link = LinkUnder(viewPoint);
  const QString target = link ? TargetText(*link) : QString();
  if (target == hoveredTarget_) return;
  hoveredTarget_ = target;
  if (link)
    viewport()->setCursor(Qt::PointingHandCursor);
  else
    viewport()->unsetCursor();
  emit LinkHovered(target);
}

bool TPageView::PressOnLink(const QPoint& viewPoint) {
  const TPageLink* link = LinkUnder(viewPoint);
  if (!link) return false;
  pressedLink_ = *link;
  pressPoint_ = viewPoint;
  return true;
}

bool TPageView::DragFromLink(const QPoint& viewPoint) {
  if (!pressedLink_) return false;
  if ((viewPoint - pressPoint_).manhattanLength() < QApplication::startDragDistance()) return true;
  pressedLink_.reset();
  StartRuler(pressPoint_);
  MoveRuler(viewPoint);
  return true;
}

bool TPageView::ReleaseOnLink() {
  if (!pressedLink_) return false;
  const TPageLink link = *pressedLink_;
  pressedLink_.reset();
  FollowLink(link);
  return true;
}

void TPageView::FollowLink(const TPageLink& link) {
  if (!link.uri.empty()) {
    const QUrl url(QString::fromStdString(link.uri));
    if (!OpensOnTheDesktop(url)) {
      Say(FormatPair("不打开链接 %s", "Link not opened: %s", link.uri.c_str()));
      return;
    }
    Say(FormatPair("打开 %s", "Opening %s", link.uri.c_str()));
    // The status bar shows the address before the browser comes up.
    QTimer::singleShot(0, this, [url] { QDesktopServices::openUrl(url); });
    return;
  }
  const auto target = session_.FindDestination(link.destination);
  if (!target) {
    Say(FormatPair("文档中没有链接目标%s", "The document has no destination %s", link.destination.c_str()));
    return;
  }
  session_.JumpToBox(TPageBox{target->page, target->x, target->y, 1, 1});
  emit DocumentChanged();
}

}  // namespace zerevuviv
