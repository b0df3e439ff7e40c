#include "view/PageView.h"

#include <QPainter>
#include <QPaintEvent>

#include "frame/Resources.h"
#include "platform/QtPlatform.h"

namespace zerevuviv {

namespace {

const QColor NoDocumentGrey(128, 128, 128);

}  // namespace

TPageView::TPageView(TViewerOptions& options, TQtPlatform& platform, const std::string& programPath,
                     QWidget* parent)
    : QAbstractScrollArea(parent), options_(options), platform_(platform), programPath_(programPath) {
  setMinimumSize(MinimumSide, MinimumSide);
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  viewport()->setAutoFillBackground(false);
}

TPageView::~TPageView() = default;

std::string TPageView::Caption() const { return FrameCaption(nullptr, 0, options_.Chinese != 0); }

void TPageView::OpenWithDialog() {
  const bool chinese = options_.Chinese != 0;
  platform_.MessageBox(chinese ? "此功能尚未提供." : "Not available yet.", chinese ? "报警" : "Warning",
                       TBoxIcon::Information, TBoxButtons::Ok);
}

void TPageView::UnloadDocument() { emit DocumentChanged(); }
void TPageView::SetZoom(double) {}
void TPageView::PreviousPage() {}
void TPageView::NextPage() {}
void TPageView::MoveViewport(int) {}

bool TPageView::CanClose() {
  if (closing_) return false;
  closing_ = true;
  UnloadDocument();
  closing_ = false;
  return true;
}

void TPageView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  painter.fillRect(event->rect(), NoDocumentGrey);
}

}  // namespace zerevuviv
