// The open document as the user sees it: loading, closing, the current page,
// the zoom, the scroll geometry and the reload of a document that changed on
// disk. The viewer's page view, zerevuviv-render, the benchmarks, the fuzz
// targets and the tests all open documents through this one type.
//
// How a window drives it:
//  - one session per page view, made with the window's TPlatform (boxes,
//    title, program start) and the options; SetView with a TSessionView that
//    repaints, updates the caption (Caption()), the scroll bars (Geometry())
//    and the wait cursor when told;
//  - Resize on every size change of the client area; LoadDocument at the
//    first paint when DocumentName() is set; OpenFile after the open dialog;
//    UnloadDocument for Close and before quitting;
//  - the page commands (NextPage, PreviousPage, GoToPage), the zoom commands
//    (ZoomIn, ZoomOut, FitToWindow, ZoomOneTo), Viewport for the scrolling
//    commands and ScrollTo when the user moves a scroll bar;
//  - Paint from the paint handler with the rectangle in picture coordinates
//    (the window subtracts Geometry().ScrollPixelsX/Y itself);
//  - ReloadIfChanged when the window gains the focus or its file watcher
//    fires: TReloadMode::WhileWriting keeps the page shown while the file is
//    still being written (Incomplete) and is simply called again on the next
//    change; TReloadMode::Report reloads whatever is there and reports a
//    broken file, for a file that has stayed incomplete;
//  - after a failed reload the document is closed but its name is kept
//    (AwaitingGoodVersion): the window keeps watching the file and calling
//    ReloadIfChanged, and the first version that reads well is shown at the
//    page and scroll position of the last good one. Only the failure that
//    closed the document shows a box; AwaitingNotice() says what failed last,
//    for the status bar;
//  - every operation is guarded against re-entry from nested message loops
//    (a box shown inside it), and none paints while PrintMode() is not Screen.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/Messenger.h"
#include "dvi/DviDocument.h"
#include "options/ViewerOptions.h"
#include "platform/FileAccess.h"
#include "platform/OutputDevice.h"
#include "platform/Platform.h"
#include "render/PageRenderer.h"
#include "session/HoldingPlatform.h"
#include "session/JumpHistory.h"
#include "session/PageGraphics.h"
#include "session/ViewGeometry.h"
#include "sync/PageMarkSearch.h"
#include "sync/SourceLocation.h"
#include "sync/SyncTexFile.h"

namespace zerevuviv {

extern const TMessage NoPageSelectedMessage;  // "没有选中的页号" / "No page selected"

// "文档\"%s\"在绘制过程中被改写" / "The document \"%s\" changed while it was being rendered"
TMessage ChangedWhileRenderingMessage(const std::string& name);

// What the session asks of the window that shows it. Every call comes
// synchronously from inside an operation; the defaults do nothing.
class TSessionView {
 public:
  virtual ~TSessionView() = default;
  // Repaint the whole view; with `erase` the background first.
  virtual void Invalidate(bool erase) { (void)erase; }
  // Caption() has a new text.
  virtual void TitleChanged() {}
  // Geometry() has new ranges, units or a new position.
  virtual void GeometryChanged() {}
  // A document or page is being read (wait cursor) or reading has ended.
  virtual void BusyChanged(bool busy) { (void)busy; }
};

// The document file as it was when last read: a rewrite changes one of
// length, time or inode. An empty name: the file could not be examined.
struct TDocumentStamp {
  std::string name;
  TFileStamp file;
};

enum class TReloadResult {
  Unchanged,   // nothing to do: same file, no document, printing, or already reloading
  Reloaded,    // the new version is shown
  Incomplete,  // the file is still being written; the old page stays (WhileWriting only)
  Failed,      // the reload failed and was reported; the document is closed, its name kept
};

enum class TFitMode {
  Fixed,  // the zoom stays as chosen
  Width,  // the page's width with its margins fills the client area
  Page,   // the whole page with its margins fits into it
};

enum class TReloadMode {
  Report,        // reload whatever the file holds now
  WhileWriting,  // first check that the file is whole; otherwise leave everything as it is
};

class TDocumentSession {
 public:
  TDocumentSession(TPlatform& platform, TViewerOptions& options, std::string programPath);
  TDocumentSession(const TDocumentSession&) = delete;
  TDocumentSession& operator=(const TDocumentSession&) = delete;

  void SetView(TSessionView* view) { view_ = view ? view : &silentView_; }

  // How the glyph records of a prescanned document get their bitmaps:
  // LoadFonts unless a fuzz target or benchmark gives them without font
  // files. 0 on success, 1 on failure (reported, the document closed).
  using TGlyphLoader = std::function<int(TDviDocument&)>;
  void SetGlyphLoader(TGlyphLoader loader) { glyphLoader_ = std::move(loader); }

  // For a run that draws pages while TeX may write the file again
  // (zerevuviv-render, whose page threads draw with the glyphs a reload
  // would replace): the document is read through the file opened first for
  // as long as it is open and never reloaded, so one run shows one version.
  // A file rewritten in place under it (as TeX writes) fails the load or the
  // next page with ChangedWhileRenderingMessage. Call before LoadDocument.
  void KeepOpenedVersion() { keepOpenedVersion_ = true; }

  // Opens DocumentName(), or the given file, and shows its start page: the
  // current PageIndex() when it exists and is selected, else the first
  // selected page. 0 on success, 1 when it failed (reported; no document).
  int LoadDocument();
  int LoadDocument(const std::string& fileName);
  // The open dialog's file: the command line's page selection no longer holds.
  int OpenFile(const std::string& fileName);
  void UnloadDocument();

  // Shows page `index` (from 0) when it exists, is selected and is not the
  // page shown. 1 when reading it failed (the document is then closed).
  int GoToPage(int index);
  int NextPage();
  int PreviousPage();
  // The nearest selected page after / before `index`; -1 when there is none.
  int NextSelectedPage(int index) const;
  int PreviousSelectedPage(int index) const;
  bool IsSelected(int index) const;

  // Jumps (SessionJumps.cpp): like GoToPage, and the place left is recorded
  // in Jumps() for Back. JumpTo also scrolls to the place's position
  // (clamped to the ranges). A jump to the place shown records nothing.
  // The page dialogs, the first and last page, links and search jump.
  int JumpToPage(int index);
  int JumpTo(const TJumpPlace& place);
  int FirstPage();
  int LastPage();
  // Back and forward through the places jumps left; a place whose page is
  // no longer selected is passed over. 0 also when there is none.
  int GoBack();
  int GoForward();
  // The page and scroll position shown; pageIndex -1 without a page.
  TJumpPlace Place() const;
  const TJumpHistory& Jumps() const { return jumps_; }

  // Interprets any page of the document into the display list without
  // making it the current page (printing reads its pages this way). The
  // current page is then no longer ready; ShowPageAgain reads it again.
  int ReadPage(int index);
  int ShowPageAgain();

  // Reloads the document when its file changed since it was last read,
  // keeping the glyphs that did not change, the page and the scroll
  // position (clamped to the new ranges). While awaiting a good version:
  // reads the file when a version other than the one that failed is there.
  TReloadResult ReloadIfChanged(TReloadMode mode = TReloadMode::Report);
  bool FileChanged() const;
  // The reload itself, changed file or not: Reloaded or Failed (Unchanged
  // when there is nothing to reload or it may not run now).
  TReloadResult Reload();
  // Whether a reload failed and the session waits for a version of the
  // file that reads well (DocumentName() is that file's name).
  bool AwaitingGoodVersion() const { return awaited_.has_value(); }
  // While awaiting: what failed last and that the file is read again when
  // it changes, on one line; otherwise empty.
  std::string AwaitingNotice() const;

  // The zoom; z = 0 fits the window once. Clamped to MinZoom..MaxZoom.
  void SetZoom(double z);
  // The zoom commands: a zoom the user chooses, which ends a fit mode.
  void ChooseZoom(double z);
  void ZoomIn() { ChooseZoom(options_.Zoom * ZoomStep); }
  void ZoomOut() { ChooseZoom(options_.Zoom / ZoomStep); }
  void FitToWindow() { ChooseZoom(0); }
  void ZoomOneTo(int k) { ChooseZoom(1.0 / k); }
  // Fit modes (SessionScrolling.cpp): the zoom follows the client area's
  // width, or makes the whole page fit, at every resize and document until
  // another zoom is chosen.
  void SetFitMode(TFitMode mode);
  TFitMode FitMode() const { return fitMode_; }
  // Ctrl+wheel: `angle` eighths of a degree (120 a notch, positive away from
  // the user) zoom in by ZoomStep a notch, keeping the picture point under
  // the client point (view pixels) where it is. ZoomAbout does it for a zoom.
  void WheelZoom(int angle, int clientX, int clientY);
  void ZoomAbout(double z, int clientX, int clientY);

  // The wheel: `angle` as above (positive scrolls up) moves an eighth of
  // the client height a notch; a turn down at the bottom of a page shows the
  // next page at its top, a turn up at the top the previous one at its
  // bottom. Sideways scrolls across and never turns a page.
  void Wheel(int angle);
  void WheelSideways(int angle);
  // Scrolls so that the picture point (view pixels) stands at the client
  // area's top-left corner, to the nearest scroll unit: the hand's drag.
  void ScrollToPixels(std::int64_t x, std::int64_t y);

  // The status bar: "Page 3 of 12" and the zoom "20%"; empty without a page.
  std::string PageStatus() const;
  std::string ZoomStatus() const;

  void Resize(int clientWidth, int clientHeight);
  void UpdateLayout();
  void Viewport(TViewportCommand command);
  void ScrollTo(std::int64_t x, std::int64_t y);

  // Draws the current page into `rect` (picture coordinates) of `dc`; false
  // when nothing could be drawn now (no page ready, printing, or a paint
  // from a box that another paint shows).
  bool Paint(TOutputDevice& dc, const TViewRect& rect);
  // The whole picture of the current page as one image, as a paint of the
  // whole view would draw it; null when too large (reported).
  std::unique_ptr<TMemoryDevice> RenderPicture(const TImageRequest& request = TImageRequest());

  // The PK files of the open document's fonts that the PK tree does not
  // hold yet (while the generator runs they appear one by one).
  std::vector<std::string> MissingPkFontFiles() const;

  // ---- Between the page and the source, and along links (DocumentSessionSync.cpp)
  // The links, destinations and source specials of the page shown.
  const TPageMarks& PageMarks() const { return document_.Page.Marks; }
  // The links of page `index`, the page shown staying as it is. Empty when
  // the page cannot be read.
  std::vector<TPageLink> LinksOf(int index);
  // Where a named destination lies: the document's pages are read for their
  // destinations once per version of the file.
  std::optional<TLinkTarget> FindDestination(const std::string& name);
  // The source line that set the point (font pixels) of page `index`: from
  // the SyncTeX file when the document has one, else from the page's source
  // specials.
  std::optional<TSourceLocation> SourceAt(int index, double x, double y);
  // The places on the pages that a source line set (the same two sources).
  std::vector<TPageBox> PlacesOf(const TSourceLocation& source);
  // Shows page `page` scrolled so that the box (font pixels) is in the
  // window: left alone when it is in the window already, otherwise near the
  // top. 1 when the page cannot be shown.
  int ShowBox(const TPageBox& box);
  // A jump (recorded for Back) to a link's destination or a forward
  // search's place, shown as ShowBox shows it.
  int JumpToBox(const TPageBox& box);
  // The font pixel of the page shown under a point of the client area
  // (view pixels), and the client area's rectangle of a box of font pixels.
  void FontPointAt(double viewX, double viewY, double& x, double& y) const;
  TViewRect ViewRectOf(const TPageBox& box) const;

  // The frame caption: "name - Page n" with a document, else `programTitle`.
  std::string Caption(const TMessage& programTitle) const;

  // Counts the documents read and closed: what was learnt of a document
  // (its text) holds while the version stays.
  std::uint64_t DocumentVersion() const { return version_; }
  bool DocOpen() const { return docOpen_; }
  bool PageReady() const { return pageReady_; }
  bool Idle() const { return idle_; }
  int PageIndex() const { return pageIndex_; }
  TPrintMode PrintMode() const { return printMode_; }
  void SetPrintMode(TPrintMode mode) { printMode_ = mode; }
  const std::optional<std::string>& DocumentName() const { return documentName_; }
  const TDocumentStamp& DocumentStamp() const { return documentStamp_; }
  const TViewGeometry& Geometry() const { return geometry_; }
  TViewGeometry& Geometry() { return geometry_; }
  double Zoom() const { return options_.Zoom; }
  // The pages the print dialog chose, by index; none until it records a
  // choice, and discarded whenever a document is loaded or closed.
  const std::optional<std::vector<int>>& PrintSelection() const { return printSelection_; }
  void SetPrintSelection(std::optional<std::vector<int>> pages) { printSelection_ = std::move(pages); }

  TViewerOptions& Options() { return options_; }
  TMessenger& Messenger() { return messenger_; }
  TDviDocument& Document() { return document_; }
  const TDviDocument& Document() const { return document_; }
  TPageRenderer& Renderer() { return renderer_; }
  // The PostScript graphics of the pages: drawn by a worker for the page
  // shown and the next (a paint takes what is drawn), or drawn at once for
  // RenderPicture. The callback of Graphics().SetDrawnCallback comes from the
  // worker's thread; the window then repaints and calls ShowGraphicsNotices.
  TPageGraphics& Graphics() { return graphics_; }
  void ShowGraphicsNotices() { graphics_.ShowNotices(messenger_); }
  // Hands the next page's graphics to the worker (the window calls it once a
  // frame of the page shown is out, so that the turn does not wait for it).
  void DrawNextAhead();
  // The geometry of the current page's graphics in the page view.
  TPsPageGeometry ViewGraphicsGeometry() const;
  // The graphics of the page interpreted last (`page`) at `layout`, drawn
  // now when they are not kept; notices shown.
  TDrawnLayer GraphicsNow(int page, const TPictureLayout& layout);

 private:
  // Where a document is shown: kept across reloads.
  struct TShownPlace {
    int pageIndex = -1;
    int scrollX = 0, scrollY = 0;
  };
  // A reload that failed: the place of the last good version, and the
  // version that failed (not read again) with its message.
  struct TAwaitedVersion {
    TShownPlace place;
    TDocumentStamp failed;
    std::string message;
  };

  int ReadDocument();
  // What the searches keep of a version of the document, forgotten when
  // another is loaded or it is closed.
  void ForgetSyncState();
  const TSyncTexFile* SyncTex();
  const TDocumentMarks* DocumentMarks();
  // Reads page `index` for its marks; the page shown is read again after.
  bool ReadMarksOf(int index, const std::function<void(const TPageMarks&)>& use);
  void RestoreShownPage();
  int KeepVersionRead(const TDocumentStamp& opened);
  bool OpenedVersionIntact();
  int InterpretShownVersion(int index);
  int ShowPlace(const TJumpPlace& place);
  void ApplyFitMode();
  bool TurnPageAtEdge(int unitsDown);
  int Travel(std::optional<TJumpPlace> (TJumpHistory::*step)(const TJumpPlace&));
  void AwaitGoodVersion(const std::string& name, const TShownPlace& place, const TDocumentStamp& failed);
  bool NewVersionAppeared() const;
  int StartPage() const;
  void FailLoad();
  void RequestGraphics();
  bool LooksWhole(const TDocumentStamp& stamp) const;
  void Busy(bool busy);

  TViewerOptions& options_;
  THoldingPlatform boxes_;
  TMessenger messenger_;
  TDviDocument document_;
  TPageRenderer renderer_;
  TPageGraphics graphics_;
  TViewGeometry geometry_;
  TSessionView silentView_;
  TSessionView* view_ = &silentView_;
  TGlyphLoader glyphLoader_;
  TJumpHistory jumps_;
  TFitMode fitMode_ = TFitMode::Fixed;
  struct {
    int x = 0, y = 0;
  } wheelPixels_;  // what the wheel turned that makes no whole scroll unit yet  // of the document named; forgotten when another one is opened

  std::optional<std::string> documentName_;
  TDocumentStamp documentStamp_;
  TFileStamp keptVersion_;  // the file opened first, with KeepOpenedVersion
  bool keepOpenedVersion_ = false;
  std::optional<TFileStamp> incompleteStamp_;  // the version WhileWriting found unfinished
  std::optional<TAwaitedVersion> awaited_;
  std::optional<std::vector<int>> printSelection_;
  std::unique_ptr<TSyncTexFile> syncTex_;
  std::string syncTexPath_;      // the SyncTeX file read, empty when none was there
  TFileStamp syncTexStamp_;
  bool syncTexLooked_ = false;
  std::optional<TDocumentMarks> documentMarks_;
  int pageIndex_ = -1;
  std::uint64_t version_ = 0;
  TPrintMode printMode_ = TPrintMode::Screen;
  bool docOpen_ = false;
  bool pageReady_ = false;
  bool idle_ = true;

  // Re-entry guards: set on entry, cleared on every exit.
  bool loading_ = false;
  bool layingOut_ = false;
  bool reloading_ = false;
  bool painting_ = false;
};

}  // namespace zerevuviv
