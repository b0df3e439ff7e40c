// The text over the page view: Shift + left drag selects the characters
// from the one under the button's press to the one under the pointer, in
// reading order (a plain left drag stays the ruler); a double-click selects
// a word. The selection and the find marks are drawn over the page by
// multiplying colours, so the ink stays black. The text itself is the
// document text's model of the page shown.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

#include "platform/QtPlatform.h"
#include "view/PageView.h"

namespace zerevuviv {

namespace {

// These are multiplied into the page by PaintTextMarks, so they must stay light: a dark colour
// would swallow the ink beneath it.
const QColor MatchColour(255, 236, 110);
const QColor CurrentMatchColour(255, 150, 40);
const QColor SelectionColour(150, 190, 255);

// The part after the tab is what the menu shows in its shortcut column; it binds no key by itself.
const TMessage CopyText("复制(&C)\tCtrl+Insert", "&Copy\tCtrl+Insert");
const TMessage FindText("查找(&F)...\t'/'", "&Find...\t'/'");

}  // namespace

// A box of font pixels in the view's logical coordinates.
QRectF TPageView::ViewRectOf(const TTextBox& box) const {
  // Font pixels times zoom plus the origin give picture pixels; taking off the scroll position
  // gives view pixels, and the ratio turns those into logical ones. With zoom 0.5, origin 10,
  // scroll 40 and ratio 2, a left edge of 200 becomes 100 + 10 - 40 = 70, then 35.
  const TViewGeometry& g = session_.Geometry();
  const double zoom = session_.Zoom(), dpr = viewport()->devicePixelRatioF();
  const double left = box.left * zoom + g.OriginX() - double(g.ScrollPixelsX());
  const double top = box.top * zoom + g.OriginY() - double(g.ScrollPixelsY());
  return QRectF(left / dpr, top / dpr, (box.right - box.left) * zoom / dpr, (box.bottom - box.top) * zoom / dpr);
}

// The inverse of ViewRectOf, so the two must change together: logical 35 gives (35 * 2 + 40 - 10)
// / 0.5 = 200 again with the same numbers.
std::optional<std::size_t> TPageView::CharAtViewPoint(const TTextPage& page, const QPoint& viewPoint) const {
  const TViewGeometry& g = session_.Geometry();
  const double zoom = session_.Zoom(), dpr = viewport()->devicePixelRatioF();
  const double x = (viewPoint.x() * dpr + double(g.ScrollPixelsX()) - g.OriginX()) / zoom;
  const double y = (viewPoint.y() * dpr + double(g.ScrollPixelsY()) - g.OriginY()) / zoom;
  // Floor, not a plain cast: -0.5 must become -1, since truncation would move a point just outside
  // the page onto pixel 0.
  return page.CharAt(int(std::floor(x)), int(std::floor(y)));
}

// True means the press was taken, which holds for every press with Shift, even one that hits no
// character.
bool TPageView::StartSelection(const QMouseEvent& event) {
  if (!(event.modifiers() & Qt::ShiftModifier)) return false;
  const auto text = text_.ShownPage();
  const auto at = text ? CharAtViewPoint(text->page, event.position().toPoint()) : std::nullopt;
  // Dropped before the hit is examined, so a Shift press on an empty place clears the old
  // selection.
  marks_.selectionPage = -1;
  if (at) {
    marks_.selectionPage = session_.PageIndex();
    // Anchor and focus are bare character indices, meaningful only for this page of this document
    // version. SelectedText and PaintTextMarks compare both stamps before using them.
    marks_.selectionVersion = session_.DocumentVersion();
    marks_.anchor = marks_.focus = *at;
    marks_.selecting = true;
  }
  viewport()->update();
  return true;
}

bool TPageView::MoveSelection(const QPoint& viewPoint) {
  if (!marks_.selecting) return false;
  if (const auto text = text_.ShownPage()) {
    // Where there is no character under the pointer, the focus stays on the last one reached.
    if (const auto at = CharAtViewPoint(text->page, viewPoint)) marks_.focus = *at;
  }
  viewport()->update();
  return true;
}

bool TPageView::EndSelection(const QMouseEvent& event) {
  if (!marks_.selecting || event.button() != Qt::LeftButton) return false;
  // The release point counts as the last move. This has to come before the flag is cleared,
  // because MoveSelection does nothing without it.
  MoveSelection(event.position().toPoint());
  marks_.selecting = false;
  // As X programs do, a selection is offered to the middle button at once.
  QClipboard* clipboard = QApplication::clipboard();
  if (clipboard->supportsSelection()) clipboard->setText(QString::fromStdString(SelectedText()), QClipboard::Selection);
  return true;
}

void TPageView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !HasDocument()) return;
  // A ruler still up holds the mouse grab and a changed title; EndRuler gives both back.
  EndRuler();
  SelectWordAt(event->position().toPoint());
}

void TPageView::SelectWordAt(const QPoint& viewPoint) {
  const auto text = text_.ShownPage();
  const auto at = text ? CharAtViewPoint(text->page, viewPoint) : std::nullopt;
  // Unlike a Shift press, a double-click that misses the text keeps the existing selection.
  if (!at) return;
  const auto [first, end] = text->page.WordAt(*at);
  marks_.selectionPage = session_.PageIndex();
  marks_.selectionVersion = session_.DocumentVersion();
  marks_.anchor = first;
  // WordAt's end is exclusive while the focus is the last character included: first 5 and end 9
  // store 5 and 8.
  marks_.focus = end - 1;
  QClipboard* clipboard = QApplication::clipboard();
  if (clipboard->supportsSelection()) clipboard->setText(QString::fromStdString(SelectedText()), QClipboard::Selection);
  viewport()->update();
}

std::string TPageView::SelectedText() const {
  if (marks_.selectionPage < 0 || marks_.selectionPage != session_.PageIndex() ||
      marks_.selectionVersion != session_.DocumentVersion())
    return std::string();
  // ShownPage is called through a cast because this method is const and text_ with it.
  const auto text = const_cast<TDocumentText&>(text_).ShownPage();
  if (!text) return std::string();
  // A drag may run backwards, so the ends are put in order: anchor 12 and focus 7 give Text(7,
  // 13), both end characters included.
  const std::size_t first = std::min(marks_.anchor, marks_.focus), last = std::max(marks_.anchor, marks_.focus);
  return text->page.Text(first, last + 1);
}

void TPageView::CopySelection() {
  const QString text = QString::fromStdString(SelectedText());
  // With nothing selected, the clipboard keeps what it held.
  if (text.isEmpty()) return;
  QClipboard* clipboard = QApplication::clipboard();
  clipboard->setText(text, QClipboard::Clipboard);
  if (clipboard->supportsSelection()) clipboard->setText(text, QClipboard::Selection);
}

void TPageView::TakeFocusBack() {
  setFocus(Qt::OtherFocusReason);
  // Cleared after setFocus, which can run focusInEvent before it returns; in the other order that
  // handler would have the last word on the flag.
  ignoreClick_ = false;
}

void TPageView::contextMenuEvent(QContextMenuEvent* event) {
  if (!HasDocument()) return;
  QMenu menu(this);
  const bool chinese = session_.Messenger().Chinese();
  QAction* copy = menu.addAction(QString::fromStdString(CopyText.Text(chinese)));
  // Greyed also when a selection exists but belongs to another page or an earlier document
  // version, as SelectedText is empty then.
  copy->setEnabled(!SelectedText().empty());
  connect(copy, &QAction::triggered, this, &TPageView::CopySelection);
  QAction* find = menu.addAction(QString::fromStdString(FindText.Text(chinese)));
  connect(find, &QAction::triggered, this, &TPageView::FindRequested);
  menu.exec(event->globalPos());
}

void TPageView::SetFindMarks(int page, std::vector<TTextBox> matches, std::vector<TTextBox> current) {
  marks_.findPage = page;
  marks_.matches = std::move(matches);
  marks_.current = std::move(current);
  viewport()->update();
}

// The lists are emptied along with the page number, so no find mark is left to paint.
void TPageView::ClearFindMarks() { SetFindMarks(-1, {}, {}); }

// Each axis is judged by itself: one on which the box is already wholly visible keeps its scroll
// position, the other is centred on the box.
void TPageView::ShowBox(const TTextBox& box) {
  const TViewGeometry& g = session_.Geometry();
  const double zoom = session_.Zoom();
  // The box in picture pixels, and the client area's part of the picture.
  const double left = box.left * zoom + g.OriginX(), right = box.right * zoom + g.OriginX();
  const double top = box.top * zoom + g.OriginY(), bottom = box.bottom * zoom + g.OriginY();
  const double shownLeft = double(g.ScrollPixelsX()), shownTop = double(g.ScrollPixelsY());
  std::int64_t x = g.ScrollX(), y = g.ScrollY();
  // The test is in picture pixels, but ScrollTo takes scroll units. For a box from 900 to 1000, a
  // client width of 800 and a unit of 10, the result is (1900 - 800) / 2 / 10 = 55. A box wider
  // than the client area always fails the test and is centred. The max keeps a unit of 0 from
  // dividing.
  if (left < shownLeft || right > shownLeft + g.ClientWidth())
    x = std::llround((left + right - g.ClientWidth()) / 2 / std::max(1, g.UnitX()));
  if (top < shownTop || bottom > shownTop + g.ClientHeight())
    y = std::llround((top + bottom - g.ClientHeight()) / 2 / std::max(1, g.UnitY()));
  if (x != g.ScrollX() || y != g.ScrollY()) session_.ScrollTo(x, y);
  viewport()->update();
}

void TPageView::PaintTextMarks(QPainter& painter) {
  const int page = session_.PageIndex();
  // The same stamps as in SelectedText: turning the page only hides the selection, and it shows
  // again on return if the version is unchanged.
  const bool selection = marks_.selectionPage == page && marks_.selectionVersion == session_.DocumentVersion();
  if (marks_.findPage != page && !selection) return;
  painter.save();
  // Multiplying leaves black at 0 and turns white into the mark's colour. Where marks overlap,
  // their colours multiply too, so the overlap is darker than either.
  painter.setCompositionMode(QPainter::CompositionMode_Multiply);
  if (marks_.findPage == page) {
    for (const TTextBox& box : marks_.matches) painter.fillRect(ViewRectOf(box), MatchColour);
    for (const TTextBox& box : marks_.current) painter.fillRect(ViewRectOf(box), CurrentMatchColour);
  }
  if (selection) {
    if (const auto text = text_.ShownPage()) {
      const std::size_t first = std::min(marks_.anchor, marks_.focus), last = std::max(marks_.anchor, marks_.focus);
      for (const TTextBox& box : text->page.Boxes(first, last + 1)) painter.fillRect(ViewRectOf(box), SelectionColour);
    }
  }
  painter.restore();
}

}  // namespace zerevuviv
