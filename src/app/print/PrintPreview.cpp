/*
 * Shows the first chosen page on a sheet that TPreviewLayout fits into the frame at each resize,
 * from the printer's width and height. No picture is kept here: each paint hands the printer's
 * measures to the printout, asks for page 1 and draws the exposed part through a TPainterDevice.
 * Closing the frame emits Closed, which lets its owner stop waiting.
 */
#include "print/PrintPreview.h"

#include <cmath>

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "print/DialogUnits.h"
#include "print/PainterDevice.h"

namespace zerevuviv {

namespace {

// The preview is looked at on the screen: grey levels, as the page view shows.
constexpr int ScreenColors = -1;

}  // namespace

TPreviewPage::TPreviewPage(TZerevuVivdowPrintout& printout, const TPrinterCaps& caps, QWidget* parent)
    : QWidget(parent), printout_(printout), caps_(caps) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// The sheet is drawn in device pixels, all of them on a screen of device
// pixel ratio 2.
void TPreviewPage::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), Qt::white);
  printout_.SetPrintParams(caps_);
  const double ratio = devicePixelRatioF();
  // With a width of 400 and a ratio of 2 the sheet is 800 device pixels wide; for a horzRes of
  // 4800 the device then gets 800 / 4800, a sixth of a pixel per printer pixel.
  const int sheetWidth = int(std::lround(width() * ratio)), sheetHeight = int(std::lround(height() * ratio));
  if (sheetWidth <= 0 || caps_.horzRes <= 0 || !printout_.HasPage(1)) return;
  // Undoes the ratio Qt applies to the painter, so that one painter unit is one device pixel and
  // the bands stay 1:1.
  painter.scale(1 / ratio, 1 / ratio);
  const QRect r = QRectF(QRectF(event->rect()).topLeft() * ratio, QRectF(event->rect()).size() * ratio)
                      .toAlignedRect() &
                  QRect(0, 0, sheetWidth, sheetHeight);
  // QRect's right() and bottom() are the last pixels inside, so 1 is added to get the edges just
  // past them.
  const TViewRect viewRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
  // Device pixels per printer pixel: the reduction PrintPage works out.
  TPainterDevice device(painter, ScreenColors, double(sheetWidth) / caps_.horzRes);
  printout_.PrintPage(1, device, viewRect, sheetWidth);
  // Comes after the page, since the lines are ANDed onto what is already drawn.
  device.DrawPageEdges(PageEdges(printout_.Geometry()), sheetWidth, sheetHeight);
}

TPreviewLayout::TPreviewLayout(TZerevuVivdowPrintout& printout, const TPrinterCaps& caps, QWidget* parent)
    : QWidget(parent), caps_(caps), page_(new TPreviewPage(printout, caps, this)) {
  QPalette workspace = palette();
  workspace.setColor(QPalette::Window, palette().color(QPalette::Dark));
  setPalette(workspace);
  setAutoFillBackground(true);
}

int TPreviewLayout::MarginPixels() const { return TDialogUnits(fontMetrics()).Across(MarginUnits); }

void TPreviewLayout::resizeEvent(QResizeEvent* /*event*/) {
  const TPixelRect box = PreviewPageBox(width(), height(), caps_.horzRes, caps_.vertRes, MarginPixels());
  page_->setGeometry(box.left, box.top, box.width, box.height);
}

TModalFrame::TModalFrame(TZerevuVivdowPrintout& printout, const TPrinterCaps& caps, bool chinese, QWidget* parent)
    : QWidget(parent, Qt::Window), layout_(new TPreviewLayout(printout, caps, this)) {
  setWindowTitle(QString::fromUtf8(chinese ? "ZEREVUVIV 打印预览" : "ZEREVUVIV Print Preview"));
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  box->addWidget(layout_);
}

void TModalFrame::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // Goes through closeEvent, so Escape emits Closed just as the close box does.
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TModalFrame::closeEvent(QCloseEvent* event) {
  event->accept();
  emit Closed();
}

}  // namespace zerevuviv
