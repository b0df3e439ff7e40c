#include "view/PageView.h"

#include <QApplication>
#include <QFileDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>

#include <cmath>

#include "dialogs/DialogText.h"
#include "frame/Commands.h"
#include "frame/Resources.h"
#include "print/PrinterJob.h"
#include "platform/QtPlatform.h"
#include "platform/ScreenDevice.h"
#include "ruler/Ruler.h"

namespace zerevuviv {

namespace {

const QColor NoDocumentGrey(128, 128, 128);
const QColor Paper(255, 255, 255);

const TMessage OpenDialogTitle("打开DVI文件", "Open DVI file");
// The open dialog's filter; file systems here tell case, so both cases are listed.
const char* const OpenDialogFilter =
    "DVI/DBA (*.dvi *.dba *.DVI *.DBA);;DVI files (*.dvi *.DVI);;DVI-BMF arch. (*.dba *.DBA);;All files (*)";

TViewportCommand ViewportCommandOf(int command) {
  switch (command) {
    case CmViewportLeft: return TViewportCommand::Left;
    case CmViewportRight: return TViewportCommand::Right;
    case CmViewportUp: return TViewportCommand::Up;
    case CmViewportDown: return TViewportCommand::Down;
    case CmTopLeft: return TViewportCommand::TopLeft;
    default: return TViewportCommand::BottomRight;
  }
}

// The device pixels a logical rectangle covers on a screen of ratio `dpr`.
QRect DeviceRect(const QRect& logical, double dpr) {
  const int left = int(std::floor(logical.left() * dpr)), top = int(std::floor(logical.top() * dpr));
  const int right = int(std::ceil((logical.right() + 1) * dpr)), bottom = int(std::ceil((logical.bottom() + 1) * dpr));
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

}  // namespace

TPageView::TPageView(TViewerOptions& options, TQtPlatform& platform, const std::string& programPath,
                     QWidget* parent)
    : QAbstractScrollArea(parent),
      trueTypeFonts_(UserAssignments(programPath)),
      session_(platform, options, programPath),
      platform_(platform),
      text_(session_) {
  setMinimumSize(MinimumSide, MinimumSide);
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  // Moves without a button show the links under the pointer.
  viewport()->setMouseTracking(true);
  markTimer_.setSingleShot(true);
  markTimer_.setInterval(MarkMs);
  connect(&markTimer_, &QTimer::timeout, this, [this] {
    mark_.reset();
    viewport()->update();
  });
  session_.SetView(this);
  // The PostScript graphics come from the session's drawing thread: the view
  // repaints on its own thread, and says there what failed.
  session_.Graphics().SetDrawnCallback(
      [this] { QMetaObject::invokeMethod(this, [this] { GraphicsDrawn(); }, Qt::QueuedConnection); });
  ReadAssignments(trueTypeFonts_);
  session_.Document().Settings.TrueTypeFonts = &trueTypeFonts_;
  restoresPlaces_ = options.PageList.empty();
  if (options.DviName) {
    lastDocument_ = *options.DviName;
    openDirectory_ = QString::fromStdString(DocumentDirOf(*options.DviName));
  }

  staysBroken_.setSingleShot(true);
  staysBroken_.setInterval(StaysBrokenMs);
  connect(&staysBroken_, &QTimer::timeout, this, &TPageView::ReportBrokenFile);
  connect(&watcher_, &TDocumentWatcher::Changed, this, &TPageView::ReloadChangedFile);
  connect(&platform_, &TQtPlatform::ProgramFinished, this, &TPageView::GeneratorFinished);
}

QPrinter& TPageView::Printer() {
  if (!printer_) printer_ = MakeViewPrinter(session_.Options());
  return *printer_;
}

TPageView::~TPageView() {
  session_.Graphics().SetDrawnCallback(nullptr);
  session_.SetView(nullptr);
  while (busyCursors_ > 0) BusyChanged(false);
}

void TPageView::GraphicsDrawn() {
  viewport()->update();
  session_.ShowGraphicsNotices();
}

std::string TPageView::Caption() const {
  return session_.Caption(TMessage(ProgramTitle(true), ProgramTitle(false)));
}

QSize TPageView::ClientSize() const {
  const double dpr = viewport()->devicePixelRatioF();
  return QSize(int(std::lround(viewport()->width() * dpr)), int(std::lround(viewport()->height() * dpr)));
}

// ---- Opening and closing

namespace {

// The open dialog's labels and buttons are the program's own, with its accelerator keys.
void NameFileDialogLabels(QFileDialog& dialog, bool chinese) {
  dialog.setLabelText(QFileDialog::LookIn, DialogText(chinese, "查找范围:", "Look in:"));
  dialog.setLabelText(QFileDialog::FileName, DialogText(chinese, "文件名(&N):", "File &name:"));
  dialog.setLabelText(QFileDialog::FileType, DialogText(chinese, "文件类型(&T):", "Files of &type:"));
  dialog.setLabelText(QFileDialog::Accept, DialogText(chinese, "打开(&O)", "&Open"));
  dialog.setLabelText(QFileDialog::Reject, StandardButtonText(QDialogButtonBox::Cancel, chinese));
}

}  // namespace

void TPageView::OpenWithDialog() {
  const QString title = QString::fromStdString(session_.Messenger().Pick(OpenDialogTitle));
  QFileDialog dialog(window(), title, openDirectory_, QString::fromLatin1(OpenDialogFilter));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setDefaultSuffix("dvi");
  dialog.setOption(QFileDialog::ReadOnly);
  NameFileDialogLabels(dialog, session_.Messenger().Chinese());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  openDirectory_ = dialog.directory().absolutePath();
  OpenFile(dialog.selectedFiles().front().toStdString());
}

void TPageView::OpenFile(const std::string& fileName) {
  RememberPlace();
  lastDocument_ = fileName;
  // The open dialog's document opens with all its pages: where it was left.
  restoresPlaces_ = true;
  if (session_.OpenFile(fileName) == 0) RestorePlace();
  WatchDocument();
  emit DocumentChanged();
}

void TPageView::UnloadDocument() {
  EndRuler();
  RememberPlace();
  lastDocument_.clear();
  session_.UnloadDocument();
  WatchDocument();
}

// The document named on the command line opens once the window is up.
void TPageView::OpenStartDocument() {
  session_.UpdateLayout();
  if (session_.DocumentName() && session_.LoadDocument() == 0) RestorePlace();
  WatchDocument();
  emit DocumentChanged();
}

bool TPageView::CanClose() {
  if (closing_) return false;
  closing_ = true;
  UnloadDocument();
  closing_ = false;
  return true;
}

// ---- Commands

void TPageView::MoveViewport(int command) {
  if (!HasDocument()) return;
  EndRuler();
  session_.Viewport(ViewportCommandOf(command));
}

// ---- What the session tells the view

void TPageView::Invalidate(bool) {
  EndRuler();  // the page changes under it
  viewport()->update();
}

void TPageView::TitleChanged() {
  emit DocumentChanged();
  emit PlaceChanged();
}

void TPageView::GeometryChanged() {
  const TViewGeometry& g = session_.Geometry();
  syncingScrollBars_ = true;
  QScrollBar* h = horizontalScrollBar();
  QScrollBar* v = verticalScrollBar();
  h->setRange(0, g.RangeX());
  v->setRange(0, g.RangeY());
  // The arrows move one unit, the shaft a window's worth.
  h->setSingleStep(1);
  v->setSingleStep(1);
  h->setPageStep(std::max(1, g.ClientWidth() / std::max(1, g.UnitX())));
  v->setPageStep(std::max(1, g.ClientHeight() / std::max(1, g.UnitY())));
  h->setValue(g.ScrollX());
  v->setValue(g.ScrollY());
  syncingScrollBars_ = false;
  viewport()->update();
  emit PlaceChanged();
}

void TPageView::BusyChanged(bool busy) {
  platform_.HoldTitles(busy);
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ++busyCursors_;
  } else if (busyCursors_ > 0) {
    QApplication::restoreOverrideCursor();
    --busyCursors_;
  }
}

// ---- Window events

void TPageView::resizeEvent(QResizeEvent* event) {
  EndRuler();
  QAbstractScrollArea::resizeEvent(event);
  const QSize client = ClientSize();
  session_.Resize(client.width(), client.height());
}

void TPageView::scrollContentsBy(int, int) {
  if (syncingScrollBars_) return;
  EndRuler();
  session_.ScrollTo(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void TPageView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  if (firstPaint_) {
    firstPaint_ = false;
    painter.fillRect(event->rect(), NoDocumentGrey);
    QTimer::singleShot(0, this, &TPageView::OpenStartDocument);
    return;
  }
  if (!HasDocument()) {
    keptPicture_ = QImage();
    painter.fillRect(event->rect(), NoDocumentGrey);
    return;
  }
  if (!session_.PageReady() || session_.PageIndex() < 0 || session_.PrintMode() != TPrintMode::Screen) {
    // While a page is read or printed the last picture stays.
    PaintKeptPicture(painter, event->rect());
    return;
  }
  // While the ruler is shown the view shows its picture; a new picture of
  // the page ends the ruler first (Invalidate).
  if (PaintRuler(painter)) return;
  for (const QRect& rect : event->region()) PaintPage(painter, rect);
  PaintTextMarks(painter);
  PaintMark(painter);
  emit PagePainted();
  // The next page's graphics once this frame is out.
  QTimer::singleShot(0, this, [this] { session_.DrawNextAhead(); });
}

void TPageView::PaintPage(QPainter& painter, const QRect& logicalRect) {
  const double dpr = viewport()->devicePixelRatioF();
  const QRect device = DeviceRect(logicalRect, dpr);
  const TViewGeometry& g = session_.Geometry();
  const QRect picture = device.translated(int(g.ScrollPixelsX()), int(g.ScrollPixelsY()));
  TScreenDevice screen(picture);
  TViewRect rect;
  rect.left = picture.left();
  rect.top = picture.top();
  rect.right = picture.right() + 1;
  rect.bottom = picture.bottom() + 1;
  if (!session_.Paint(screen, rect)) {
    PaintKeptPicture(painter, logicalRect);
    return;
  }
  const QImage image = screen.Image(dpr);
  painter.drawImage(QPointF(device.left() / dpr, device.top() / dpr), image);
  KeepPicture(device, image);
}

void TPageView::KeepPicture(const QRect& deviceRect, const QImage& image) {
  const double dpr = viewport()->devicePixelRatioF();
  // A paint of the whole client area (a page turn, a zoom) is kept as it is,
  // without a copy.
  if (deviceRect == QRect(QPoint(0, 0), ClientSize())) {
    keptPicture_ = image;
    return;
  }
  if (keptPicture_.size() != ClientSize() || keptPicture_.devicePixelRatio() != dpr) {
    keptPicture_ = QImage(ClientSize(), QImage::Format_RGB32);
    keptPicture_.setDevicePixelRatio(dpr);
    keptPicture_.fill(Paper);
  }
  QPainter kept(&keptPicture_);
  kept.drawImage(QPointF(deviceRect.left() / dpr, deviceRect.top() / dpr), image);
}

// Paper where nothing was drawn yet (the first page of a document).
void TPageView::PaintKeptPicture(QPainter& painter, const QRect& logicalRect) {
  if (keptPicture_.isNull()) {
    painter.fillRect(logicalRect, Paper);
    return;
  }
  painter.save();
  painter.setClipRect(logicalRect);
  painter.fillRect(logicalRect, Paper);
  painter.drawImage(QPointF(0, 0), keptPicture_);
  painter.restore();
}

void TPageView::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  if (focusing_ || session_.PrintMode() != TPrintMode::Screen) return;
  focusing_ = true;
  ignoreClick_ = true;
  CheckForChangedFile();
  focusing_ = false;
}

void TPageView::mousePressEvent(QMouseEvent* event) {
  if (!HasDocument()) return;
  if (StartsHand(*event)) {
    ignoreClick_ = false;
    StartHand(event->position().toPoint());
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  // The click that activated the window starts no ruler.
  if (ignoreClick_) {
    ignoreClick_ = false;
    return;
  }
  const QPoint at = event->position().toPoint();
  if (event->modifiers() & Qt::ControlModifier) return OpenSourceAt(at);
  if (StartSelection(*event)) return;
  if (PressOnLink(at)) return;
  StartRuler(at);
}

void TPageView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (MoveSelection(at)) return;
  MoveHand(at);
  if (DragFromLink(at)) return;
  if (event->buttons() == Qt::NoButton) HoverLinks(at);
  MoveRuler(at);
}

void TPageView::mouseReleaseEvent(QMouseEvent* event) {
  if (EndSelection(*event)) return;
  if (hand_ && (event->buttons() & (Qt::LeftButton | Qt::MiddleButton)) == 0) EndHand();
  if (event->button() != Qt::LeftButton) return;
  if (ReleaseOnLink()) return;
  EndRuler();
}

// ---- Reload

// The file is watched while a document is shown and while the session waits
// for a good version after a failed reload.
void TPageView::WatchDocument() {
  const auto& name = session_.DocumentName();
  const bool watched = name && (session_.DocOpen() || session_.AwaitingGoodVersion());
  watcher_.Watch(watched ? QString::fromStdString(*name) : QString());
  if (!watched) staysBroken_.stop();
}

void TPageView::CheckForChangedFile() { ReloadChangedFile(); }

// A file that TeX is still writing leaves the page shown as it is; the next
// change looks again. Only a file that stays unfinished is reported.
void TPageView::ReloadChangedFile() {
  const TReloadResult result = session_.ReloadIfChanged(TReloadMode::WhileWriting);
  if (result == TReloadResult::Incomplete)
    staysBroken_.start();
  else if (result != TReloadResult::Unchanged)
    staysBroken_.stop();
  if (result == TReloadResult::Reloaded || result == TReloadResult::Failed) {
    WatchDocument();
    emit DocumentChanged();
  }
}

void TPageView::ReportBrokenFile() {
  if (session_.ReloadIfChanged(TReloadMode::Report) == TReloadResult::Unchanged) return;
  WatchDocument();
  emit DocumentChanged();
}

// The generator made the missing fonts: a document that could not be opened
// without them opens now, one whose reload failed at the page it was shown.
void TPageView::GeneratorFinished() {
  if (lastDocument_.empty() || session_.PrintMode() != TPrintMode::Screen) return;
  if (session_.AwaitingGoodVersion()) {
    if (session_.Reload() == TReloadResult::Unchanged) return;
    WatchDocument();
    emit DocumentChanged();
  } else if (!HasDocument()) {
    session_.LoadDocument(lastDocument_);
    WatchDocument();
    emit DocumentChanged();
  }
}

}  // namespace zerevuviv
