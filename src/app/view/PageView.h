// The page view: the frame's client, showing the current page of the open
// document, grey without a document and white with one. It holds no
// document logic: opening, paging, zoom, reload and the scroll geometry are
// the session's; the view turns commands and window events into calls of it,
// copies its geometry into the scroll bars and paints what it draws.
//
// View pixels are device pixels: on a screen of device pixel ratio 2 the
// client area has twice the pixels in each direction, and the page is drawn
// with all of them.
#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QTimer>

#include <memory>
#include <optional>
#include <string>

#include "fonts/TrueTypeAssignments.h"
#include "session/DocumentSession.h"
#include "session/DocumentText.h"
#include "session/RememberedPlaces.h"
#include "view/DocumentWatcher.h"

class QPrinter;

namespace zerevuviv {

class TQtPlatform;
class TRuler;

class TPageView : public QAbstractScrollArea, public TSessionView {
  Q_OBJECT

 public:
  static constexpr int MinimumSide = 300;        // pixels: the smallest the view is made
  static constexpr int StaysBrokenMs = 10000;    // an unfinished file unchanged this long is reported

  TPageView(TViewerOptions& options, TQtPlatform& platform, const std::string& programPath, QWidget* parent);
  ~TPageView() override;

  TDocumentSession& Session() { return session_; }
  const TDocumentSession& Session() const { return session_; }
  bool HasDocument() const { return session_.DocOpen(); }
  double Zoom() const { return session_.Zoom(); }
  // The frame caption for the document and page shown.
  std::string Caption() const;

  // Command 101: the open-file dialog, then the chosen document.
  void OpenWithDialog();
  // Opens `fileName` as the open dialog would.
  void OpenFile(const std::string& fileName);
  // Command 102: forget the document, grey view.
  void UnloadDocument();
  // One of the viewport commands 161 .. 166.
  void MoveViewport(int command);
  // The close check: closes the document and agrees; no while one runs.
  bool CanClose();
  // Looks at the file now, as a change notice or the focus would.
  void CheckForChangedFile();

  // After the options dialog (PageViewOptions.cpp): a new Gamma recolours the
  // grey levels and repaints; a new resolution reads the document again.
  void GammaChanged();
  void ResolutionChanged();
  // The TrueType assignments, and the reload that shows new ones.
  TTrueTypeAssignments& TrueTypeFonts() { return trueTypeFonts_; }
  void TrueTypeFontsChanged();
  // Whether the ruler is shown.
  bool RulerShown() const { return ruler_ != nullptr; }

  // How long an unfinished file must stay unchanged before it is reported.
  void SetStaysBrokenMs(int ms) { staysBroken_.setInterval(ms); }

  // The client area in view pixels.
  QSize ClientSize() const;

  // The printer that printing and the preview use (made when first asked for).
  QPrinter& Printer();

  // The text of the document (PageViewText.cpp): the page's words for the
  // selection and the search over all pages.
  TDocumentText& Text() { return text_; }
  // The find marks of page `page`: every match, and the current one more
  // strongly (font pixels).
  void SetFindMarks(int page, std::vector<TTextBox> matches, std::vector<TTextBox> current);
  void ClearFindMarks();
  // Scrolls the least that shows `box` (font pixels) whole, if it fits.
  void ShowBox(const TTextBox& box);
  // The selected text (Shift + left drag, a double-click on a word), UTF-8.
  std::string SelectedText() const;
  // Puts the selected text on the clipboard and into the X selection.
  void CopySelection();
  // Takes the keyboard back from the find bar; the next click is the user's
  // (not one that brought the window to the front).
  void TakeFocusBack();
  // The editor template of the command line (--editor=), before the others.
  void SetEditorCommandLine(std::optional<std::string> editor) { editorCommandLine_ = std::move(editor); }
  // Forward search (PageViewSync.cpp): turns to the place the source line
  // set, scrolls it into view and marks it for a moment; false (and a
  // notice) when the document shows no such line.
  bool ShowSource(const TSourceLocation& source);
  // The place marked, while it is.
  const std::optional<TPageBox>& MarkedPlace() const { return mark_; }
  static constexpr int MarkMs = 1500;  // how long a forward search marks its place

 signals:
  // A document was opened or closed, or another page is shown.
  void DocumentChanged();
  // A paint of the page has reached the screen (benchmarks and tests wait for it).
  void PagePainted();
  // The context menu's Find.
  void FindRequested();
  // The page, the zoom or the scroll position changed (the status bar follows).
  void PlaceChanged();
  // The pointer came onto a link (its target) or left it (empty).
  void LinkHovered(const QString& target);
  // A line for the status bar, for a moment.
  void Notice(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void focusInEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

  // TSessionView
  void Invalidate(bool erase) override;
  void TitleChanged() override;
  void GeometryChanged() override;
  void BusyChanged(bool busy) override;

 private:
  void OpenStartDocument();
  void PaintPage(QPainter& painter, const QRect& logicalRect);
  // A page's PostScript graphics are drawn: repaint, say what failed.
  void GraphicsDrawn();
  void KeepPicture(const QRect& deviceRect, const QImage& image);
  void PaintKeptPicture(QPainter& painter, const QRect& logicalRect);
  void ReloadChangedFile();
  void ReportBrokenFile();
  void GeneratorFinished();
  void WatchDocument();
  // The place each document was left at (PageViewPlaces.cpp).
  void RememberPlace();
  void RestorePlace();

  // The ruler (PageViewRuler.cpp).
  void StartRuler(const QPoint& viewPoint);
  void MoveRuler(const QPoint& viewPoint);
  void EndRuler();
  // While the ruler is shown: paints its picture and gives true.
  bool PaintRuler(QPainter& painter);

  // The selection and the find marks (PageViewText.cpp).
  bool StartSelection(const QMouseEvent& event);
  bool MoveSelection(const QPoint& viewPoint);
  bool EndSelection(const QMouseEvent& event);
  void SelectWordAt(const QPoint& viewPoint);
  void PaintTextMarks(QPainter& painter);
  std::optional<std::size_t> CharAtViewPoint(const TTextPage& page, const QPoint& viewPoint) const;
  QRectF ViewRectOf(const TTextBox& box) const;
  // The hand that drags the page: the middle button, or the left one while
  // Space is held (PageViewMouse.cpp).
  bool StartsHand(const QMouseEvent& event) const;
  void StartHand(const QPoint& viewPoint);
  void MoveHand(const QPoint& viewPoint);
  void EndHand();
  void ShowHandCursor();
  // Links (PageViewLinks.cpp): a press on a link starts no ruler until the
  // pointer moves; released where it was pressed, it follows the link.
  bool PressOnLink(const QPoint& viewPoint);
  bool DragFromLink(const QPoint& viewPoint);
  bool ReleaseOnLink();
  void HoverLinks(const QPoint& viewPoint);
  void FollowLink(const TPageLink& link);
  const TPageLink* LinkUnder(const QPoint& viewPoint) const;
  void FontPointOf(const QPoint& viewPoint, double& x, double& y) const;

  // Inverse search and the forward search's mark (PageViewSync.cpp).
  void OpenSourceAt(const QPoint& viewPoint);
  void PaintMark(QPainter& painter);
  void Say(const TMessage& message);

  TTrueTypeAssignments trueTypeFonts_;
  TDocumentSession session_;
  TQtPlatform& platform_;
  TDocumentWatcher watcher_;
  TRememberedPlaces places_{TRememberedPlaces::UserFileName()};
  // The command line chose no pages: a document opens where it was left.
  bool restoresPlaces_ = true;
  QTimer staysBroken_;
  QString openDirectory_;      // where the open dialog starts: where it was last left
  std::string lastDocument_;   // the document last asked for, for a reload after the generator
  bool firstPaint_ = true;
  bool ignoreClick_ = false;
  bool syncingScrollBars_ = false;
  bool closing_ = false;
  bool focusing_ = false;
  int busyCursors_ = 0;
  std::unique_ptr<QPrinter> printer_;
  std::optional<TPageLink> pressedLink_;  // the link the left button went down on
  QPoint pressPoint_;
  QString hoveredTarget_;
  std::optional<std::string> editorCommandLine_;
  std::optional<TPageBox> mark_;
  QTimer markTimer_;
  std::unique_ptr<TRuler> ruler_;  // while the left button is held down
  TDocumentText text_;
  // What is drawn over the page's text, in font pixels: valid for the page
  // and document version named.
  struct TTextMarks {
    int findPage = -1;
    std::vector<TTextBox> matches, current;
    int selectionPage = -1;
    std::uint64_t selectionVersion = 0;
    std::size_t anchor = 0, focus = 0;  // the characters where the selection began and ends
    bool selecting = false;             // Shift + left button held
  };
  TTextMarks marks_;
  struct THandGrip {
    QPoint point;               // where the button went down, view pixels
    std::int64_t scrollX, scrollY;  // the picture point at the top-left corner then
  };
  std::optional<THandGrip> hand_;  // while the hand drags
  bool spaceHeld_ = false;
  QImage rulerPicture_;            // the client area as shown, with the ruler in it
  // The client area as the page was last drawn into it: shown while the
  // page cannot be drawn (a box that a load or a page read shows).
  QImage keptPicture_;
};

}  // namespace zerevuviv
