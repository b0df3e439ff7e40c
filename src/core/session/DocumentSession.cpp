#include "session/DocumentSession.h"

#include <algorithm>

#include "base/DocumentError.h"
#include "dvi/DocumentOpening.h"
#include "dvi/PageInterpreter.h"
#include "dvi/Prescan.h"
#include "fonts/FontLoading.h"
#include "fonts/PkFont.h"
#include "fonts/SlotFonts.h"
#include "platform/PrintableText.h"
#include "platform/QuietPlatform.h"
#include "platform/ReentryGuard.h"
#include "platform/TexFontFinder.h"
#include "session/PageNavigation.h"

namespace zerevuviv {

const TMessage NoPageSelectedMessage("没有选中的页号", "No page selected");

TMessage ChangedWhileRenderingMessage(const std::string& name) {
  return FormatPair("文档\"%s\"在绘制过程中被改写", "The document \"%s\" changed while it was being rendered",
                    PrintableText(name).c_str());
}

namespace {

// The stamp of `name` now; an empty name and length -1 when the file cannot
// be examined.
TDocumentStamp StampOf(const std::string& name) {
  TDocumentStamp stamp;
  if (ReadFileStamp(name, stamp.file)) stamp.name = name;
  return stamp;
}

// The status line while the session waits for a good version of its file.
TMessage AwaitingMessage(const std::string& name, const std::string& failure) {
  if (failure.empty())
    return FormatPair("%s读入失败, 文件改变后将重新读入", "%s could not be read; it is read again when it changes",
                      name.c_str());
  return FormatPair("%s读入失败(%s), 文件改变后将重新读入", "%s could not be read (%s); it is read again when it changes",
                    name.c_str(), failure.c_str());
}

// A message of several lines on one.
std::string OnOneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

}  // namespace

TDocumentSession::TDocumentSession(TPlatform& platform, TViewerOptions& options, std::string programPath)
    : options_(options),
      boxes_(platform),
      messenger_(boxes_, options),
      document_(options, messenger_, std::move(programPath)),
      documentName_(options.DviName) {}

void TDocumentSession::Busy(bool busy) {
  idle_ = !busy;
  view_->BusyChanged(busy);
}

// Opening, prescan and fonts, stopping at the first failure (reported).
int TDocumentSession::ReadDocument() {
  if (!documentName_) return 1;
  ++version_;
  if (zerevuviv::OpenDocument(document_, *documentName_) != 0) return 1;
  if (PrescanDocument(document_) != 0) return 1;
  if ((glyphLoader_ ? glyphLoader_(document_) : LoadFonts(document_)) != 0) return 1;
  graphics_.DocumentRead(document_);
  return 0;
}

// The page shown first: the current one when it still exists and is
// selected, otherwise the lowest selected index; -1 when none is.
int TDocumentSession::StartPage() const {
  if (IsSelected(pageIndex_)) return pageIndex_;
  return NextSelectedPage(-1);
}

int TDocumentSession::LoadDocument() {
  if (loading_) return 0;
  TReentryGuard guard(loading_);
  pageReady_ = false;
  Busy(true);
  // Taken before the file is read: a version written while it is read
  // differs from it, so it is loaded again.
  const TDocumentStamp opened = documentName_ ? StampOf(*documentName_) : TDocumentStamp();
  if (ReadDocument() != 0) {
    // What a file rewritten under the reading made of it is no fault of the file.
    if (keepOpenedVersion_ && !opened.name.empty() && StampOf(opened.name).file != opened.file)
      messenger_.ShowError(ChangedWhileRenderingMessage(opened.name));
    FailLoad();
    return 1;
  }
  if (keepOpenedVersion_ && KeepVersionRead(opened) != 0) {
    FailLoad();
    return 1;
  }
  Busy(false);
  if (ParsePageList(document_, options_.PageList) != 0) {
    messenger_.ShowError(MemoryError);
    FailLoad();
    return 1;
  }
  const int start = StartPage();
  if (start < 0) {
    messenger_.Platform().MessageBox(messenger_.Pick(NoPageSelectedMessage), std::string(), TBoxIcon::Information,
                                     TBoxButtons::Ok);
    FailLoad();
    return 1;
  }
  docOpen_ = true;
  idle_ = true;
  documentStamp_ = opened;
  ForgetSyncState();
  ApplyFitMode();
  UpdateLayout();
  pageIndex_ = -1;
  if (GoToPage(start) != 0) {
    FailLoad();
    return 1;
  }
  pageReady_ = true;
  view_->Invalidate(true);
  printSelection_.reset();
  awaited_.reset();
  return 0;
}

// The file just read stays open; it must still be the version whose stamp
// was taken before reading began (nothing rewrote it meanwhile).
int TDocumentSession::KeepVersionRead(const TDocumentStamp& opened) {
  // The PK generator closes the file; it is opened again by its name.
  if (RunDocumentOperation(document_, [this] { ReopenIfClosed(document_); }) != 0) return 1;
  if (!opened.name.empty() && document_.File.Reader.ReadStamp(keptVersion_) && keptVersion_ == opened.file) return 0;
  document_.CloseAndShow(ChangedWhileRenderingMessage(opened.name.empty() ? *documentName_ : opened.name));
  return 1;
}

// Whether the file kept open is unchanged since it was read.
bool TDocumentSession::OpenedVersionIntact() {
  if (RunDocumentOperation(document_, [this] { ReopenIfClosed(document_); }) != 0) return false;
  TFileStamp now;
  return document_.File.Reader.ReadStamp(now) && now == keptVersion_;
}

// InterpretPage; with KeepOpenedVersion a page is taken only from the
// version read first: a page read while the file changed under it fails
// with a message saying so, before any other part of the run sees it.
int TDocumentSession::InterpretShownVersion(int index) {
  if (!keepOpenedVersion_) return InterpretPage(document_, index);
  const std::string name = document_.File.FileName;
  if (!OpenedVersionIntact()) {
    if (document_.IsOpen) document_.CloseAndShow(ChangedWhileRenderingMessage(name));
    return 1;
  }
  if (InterpretPage(document_, index) != 0) {
    // The failure was said and the file closed; a rewrite explains it.
    TFileStamp now;
    if (!ReadFileStamp(name, now) || now != keptVersion_) messenger_.ShowError(ChangedWhileRenderingMessage(name));
    return 1;
  }
  if (OpenedVersionIntact()) return 0;
  if (document_.IsOpen) document_.CloseAndShow(ChangedWhileRenderingMessage(name));
  return 1;
}

int TDocumentSession::LoadDocument(const std::string& fileName) {
  if (loading_) return 0;
  if (documentName_ != fileName) jumps_.Clear();
  documentName_ = fileName;
  return LoadDocument();
}

int TDocumentSession::OpenFile(const std::string& fileName) {
  if (loading_) return 0;
  jumps_.Clear();
  documentName_ = fileName;
  pageIndex_ = -1;
  options_.PageList.clear();
  options_.OddEven = 0;
  options_.UseSequenceNumbers = 0;
  const int result = LoadDocument();
  view_->TitleChanged();
  return result;
}

void TDocumentSession::FailLoad() {
  UnloadDocument();
  Busy(false);
  view_->TitleChanged();
  view_->Invalidate(true);
}

void TDocumentSession::UnloadDocument() {
  ++version_;
  docOpen_ = false;
  pageReady_ = false;
  graphics_.DocumentClosed();
  CloseDocument(document_);
  ForgetSyncState();
  documentName_.reset();
  printSelection_.reset();
  incompleteStamp_.reset();
  awaited_.reset();
  pageIndex_ = -1;
  UpdateLayout();
  view_->Invalidate(true);
  view_->TitleChanged();
}

bool TDocumentSession::IsSelected(int index) const { return IsPageShown(document_, index); }

int TDocumentSession::NextSelectedPage(int index) const {
  for (int i = std::max(index + 1, 0); i < int(document_.File.PageCount); ++i)
    if (IsSelected(i)) return i;
  return -1;
}

int TDocumentSession::PreviousSelectedPage(int index) const {
  for (int i = std::min(index, int(document_.File.PageCount)) - 1; i >= 0; --i)
    if (IsSelected(i)) return i;
  return -1;
}

int TDocumentSession::GoToPage(int index) {
  // The page table is the file's as it was loaded: once TeX has written a
  // new version, its pages stand elsewhere, so the new version is loaded
  // (or, while it is still being written, the page shown stays) before a
  // page is read from it.
  if (!keepOpenedVersion_ && docOpen_ && pageReady_ && FileChanged()) {
    const TReloadResult reload = ReloadIfChanged(TReloadMode::WhileWriting);
    if (reload == TReloadResult::Incomplete) return 0;
    if (reload == TReloadResult::Failed) return 1;
  }
  // A page whose display list another read replaced is read again.
  if (!docOpen_ || !IsSelected(index) || (index == pageIndex_ && pageReady_)) return 0;
  pageReady_ = false;
  pageIndex_ = index;
  Busy(true);
  if (InterpretShownVersion(index) != 0) {
    UnloadDocument();
    Busy(false);
    return 1;
  }
  Busy(false);
  // Other programs may rewrite the file while the page is shown.
  if (!keepOpenedVersion_) document_.File.Reader.Close();
  view_->TitleChanged();
  geometry_.ScrollTo(0, 0);
  view_->GeometryChanged();
  pageReady_ = true;
  view_->Invalidate(true);
  RequestGraphics();
  return 0;
}

TPsPageGeometry TDocumentSession::ViewGraphicsGeometry() const {
  return PsGeometry(document_, options_.Zoom, geometry_.OriginX(), geometry_.OriginY());
}

void TDocumentSession::RequestGraphics() {
  if (!graphics_.Active() || !graphics_.DrawsAhead() || !docOpen_ || !pageReady_ || pageIndex_ < 0) return;
  graphics_.Request(document_, pageIndex_, ViewGraphicsGeometry(), false);
}

// The next page is read into a page state of its own, so that the page shown
// stays as it is.
void TDocumentSession::DrawNextAhead() {
  if (!graphics_.Active() || !graphics_.DrawsAhead() || !docOpen_ || !pageReady_ || pageIndex_ < 0 ||
      printMode_ != TPrintMode::Screen || painting_ || loading_)
    return;
  const TPsPageGeometry geometry = ViewGraphicsGeometry();
  const int next = NextSelectedPage(pageIndex_);
  if (next < 0 || !PageDrawsPostScript(document_, next) || graphics_.Find(next, geometry) ||
      graphics_.Pending(next, geometry) || FileChanged())
    return;
  TPageState shown = document_.Page;
  std::swap(shown, document_.Page);
  const int failed = InterpretPage(document_, next);
  if (failed == 0) graphics_.Request(document_, next, geometry, true);
  document_.File.Reader.Close();
  if (failed != 0) {
    UnloadDocument();
    return;
  }
  std::swap(shown, document_.Page);
}

int TDocumentSession::NextPage() { return docOpen_ ? GoToPage(NextSelectedPage(pageIndex_)) : 0; }

int TDocumentSession::PreviousPage() { return docOpen_ ? GoToPage(PreviousSelectedPage(pageIndex_)) : 0; }

int TDocumentSession::ReadPage(int index) {
  if (!docOpen_ || index < 0 || index >= int(document_.File.PageCount)) return 1;
  pageReady_ = false;
  if (InterpretShownVersion(index) != 0) {
    UnloadDocument();
    return 1;
  }
  if (!keepOpenedVersion_) document_.File.Reader.Close();
  return 0;
}

int TDocumentSession::ShowPageAgain() {
  const int page = pageIndex_;
  pageIndex_ = -1;
  return GoToPage(page);
}

bool TDocumentSession::FileChanged() const {
  TFileStamp now;
  if (documentStamp_.name.empty() || !ReadFileStamp(documentStamp_.name, now)) return true;
  return now != documentStamp_.file;
}

// Whether the file at the stamp's name is a whole DVI file or archive: its
// postamble is there and its page chain reaches every page. TeX writes the
// postamble last, so a file it is still writing fails this.
bool TDocumentSession::LooksWhole(const TDocumentStamp& stamp) const {
  if (stamp.name.empty()) return false;
  TQuietPlatform quiet(TBoxAnswer::No);
  TViewerOptions options = options_;
  // Only the file's structure counts here, not which pages are selected.
  options.PageList.clear();
  options.OddEven = 0;
  options.UseSequenceNumbers = 0;
  TMessenger messenger(quiet, options);
  TDviDocument probe(options, messenger);
  if (zerevuviv::OpenDocument(probe, stamp.name) != 0) return false;
  return std::all_of(probe.File.Pages.begin(), probe.File.Pages.end(), [](const TPageEntry& page) { return page.present; });
}

// Whether the file now is a version other than the one that failed; while
// the name has no file there is nothing to read yet.
bool TDocumentSession::NewVersionAppeared() const {
  const TDocumentStamp now = StampOf(documentName_.value_or(std::string()));
  if (now.name.empty()) return false;
  return awaited_->failed.name.empty() || now.file != awaited_->failed.file;
}

TReloadResult TDocumentSession::ReloadIfChanged(TReloadMode mode) {
  if (keepOpenedVersion_) return TReloadResult::Unchanged;
  if (printMode_ != TPrintMode::Screen || reloading_ || loading_ || !idle_) return TReloadResult::Unchanged;
  if (awaited_ ? !NewVersionAppeared() : !docOpen_ || pageIndex_ < 0 || !FileChanged())
    return TReloadResult::Unchanged;
  TReentryGuard guard(reloading_);
  if (mode == TReloadMode::WhileWriting) {
    const TDocumentStamp now = StampOf(documentName_.value_or(std::string()));
    if (incompleteStamp_ && !now.name.empty() && *incompleteStamp_ == now.file) return TReloadResult::Incomplete;
    if (!LooksWhole(now)) {
      incompleteStamp_ = now.file;
      return TReloadResult::Incomplete;
    }
  }
  return Reload();
}

TReloadResult TDocumentSession::Reload() {
  if (keepOpenedVersion_) return TReloadResult::Unchanged;
  if (printMode_ != TPrintMode::Screen || loading_ || !idle_) return TReloadResult::Unchanged;
  const bool shown = docOpen_ && pageIndex_ >= 0;
  if ((!shown && !awaited_) || !documentName_) return TReloadResult::Unchanged;
  incompleteStamp_.reset();
  const std::string name = *documentName_;
  const TDocumentStamp tried = StampOf(name);
  const TShownPlace place =
      shown ? TShownPlace{pageIndex_, geometry_.ScrollX(), geometry_.ScrollY()} : awaited_->place;
  // Only the failure that closes the shown document interrupts the user.
  boxes_.StartRecording(!shown);
  if (shown) SetGlyphsAside(document_, SlotGlyphSizeOf(document_.Settings));
  pageIndex_ = place.pageIndex;
  const int failed = LoadDocument();
  if (shown) ReleaseSetAsideGlyphs(document_.SetAside);
  boxes_.StopHolding();
  if (failed != 0 || !docOpen_) {
    AwaitGoodVersion(name, place, tried);
    return TReloadResult::Failed;
  }
  geometry_.ScrollTo(std::min(place.scrollX, geometry_.RangeX()), std::min(place.scrollY, geometry_.RangeY()));
  view_->GeometryChanged();
  return TReloadResult::Reloaded;
}

// The failed load has closed the document and forgotten its name; the name
// comes back, with the place to show the next good version at.
void TDocumentSession::AwaitGoodVersion(const std::string& name, const TShownPlace& place,
                                        const TDocumentStamp& failed) {
  documentName_ = name;
  awaited_ = TAwaitedVersion{place, failed, OnOneLine(boxes_.FirstError())};
  view_->TitleChanged();
}

std::string TDocumentSession::AwaitingNotice() const {
  if (!awaited_ || !documentName_) return std::string();
  return messenger_.Pick(AwaitingMessage(FileNameOf(*documentName_), awaited_->message));
}

void TDocumentSession::SetZoom(double z) {
  if (!docOpen_) return;
  if (z == 0) z = FitZoom(PageExtentOf(document_), geometry_.ClientWidth(), geometry_.ClientHeight());
  z = ClampZoom(z);
  if (z == options_.Zoom) return;
  FreeScaledGlyphs(document_);
  options_.Zoom = z;
  UpdateLayout();
  view_->Invalidate(true);
  RequestGraphics();
}

void TDocumentSession::Resize(int clientWidth, int clientHeight) {
  // A new window size keeps the scroll position, clamped to the new ranges.
  geometry_.SetClientSize(clientWidth, clientHeight);
  ApplyFitMode();
  UpdateLayout();
}

void TDocumentSession::UpdateLayout() {
  if (layingOut_) return;
  TReentryGuard guard(layingOut_);
  const bool ready = pageReady_;
  pageReady_ = false;
  if (docOpen_) {
    geometry_.LayOut(PageExtentOf(document_), options_.Zoom, geometry_.ClientWidth(), geometry_.ClientHeight());
  } else {
    geometry_.Reset(geometry_.ClientWidth(), geometry_.ClientHeight());
  }
  view_->GeometryChanged();
  view_->Invalidate(false);
  pageReady_ = ready;
}

void TDocumentSession::Viewport(TViewportCommand command) {
  if (!docOpen_) return;
  geometry_.Apply(command);
  view_->GeometryChanged();
}

void TDocumentSession::ScrollTo(std::int64_t x, std::int64_t y) {
  geometry_.ScrollTo(x, y);
  view_->GeometryChanged();
}

bool TDocumentSession::Paint(TOutputDevice& dc, const TViewRect& rect) {
  if (printMode_ != TPrintMode::Screen || painting_) return false;
  if (!pageReady_ || pageIndex_ < 0 || !docOpen_) return false;
  TReentryGuard guard(painting_);
  TDrawParameters parameters;
  parameters.originX = geometry_.OriginX();
  parameters.originY = geometry_.OriginY();
  parameters.printMode = printMode_;
  parameters.rect = rect;
  // The graphics as far as they are drawn; the worker's callback repaints.
  TDrawnLayer layer;
  if (graphics_.Active() && PageDrawsPostScript(document_, pageIndex_)) {
    layer = TDrawnLayer(graphics_.Find(pageIndex_, ViewGraphicsGeometry()));
    if (layer.Empty()) RequestGraphics();
    parameters.page.layers = &layer;
  }
  renderer_.DrawPage(document_, dc, parameters);
  return true;
}

TDrawnLayer TDocumentSession::GraphicsNow(int page, const TPictureLayout& layout) {
  if (!graphics_.Active() || !PageDrawsPostScript(document_, page)) return TDrawnLayer();
  TDrawnLayer layer(
      graphics_.DrawNow(document_, page, PsGeometry(document_, options_.Zoom, layout.originX, layout.originY)));
  ShowGraphicsNotices();
  return layer;
}

std::unique_ptr<TMemoryDevice> TDocumentSession::RenderPicture(const TImageRequest& request) {
  const TPictureLayout layout = PictureLayout(document_);
  TDrawnLayer layer;
  TImageRequest withGraphics = request;
  if (!withGraphics.page.layers && !withGraphics.page.items && pageIndex_ >= 0) {
    layer = GraphicsNow(pageIndex_, layout);
    withGraphics.page.layers = &layer;
  }
  return RenderPageToImage(document_, renderer_, layout, withGraphics);
}

std::vector<std::string> TDocumentSession::MissingPkFontFiles() const {
  std::vector<std::string> missing;
  const std::string expanded = ExpandedPkTemplateOf(options_.PkPathTemplate);
  const std::size_t fonts = std::min(document_.Fonts.PkFonts.size(), document_.Fonts.PkGlyphs.FontCount());
  for (std::size_t f = 0; f < fonts; ++f) {
    if (document_.Fonts.PkGlyphs.CountOf(f) == 0) continue;
    if (f < document_.Fonts.PkSources.size() && document_.Fonts.PkSources[f] == TPkFontSource::TypeOne) continue;
    const std::string& name = document_.Fonts.PkFonts[f].name;
    const int dpi = FontDpi(document_.Fonts.PkFonts[f], document_.File.Mag, document_.options.ResX);
    bool found = false;
    for (int r = dpi - 1; r <= dpi + 1 && !found; ++r) {
      found = !ResolveFileName(PkFilePath(expanded, r, name)).empty() ||
              (document_.Settings.TexFonts && !document_.Settings.TexFonts->FindPk(name, r).empty());
    }
    if (!found) missing.push_back(PkFilePath(expanded, dpi, name));
  }
  return missing;
}

std::string TDocumentSession::Caption(const TMessage& programTitle) const {
  if (!docOpen_ || !documentName_ || pageIndex_ < 0 || std::size_t(pageIndex_) >= document_.File.Pages.size())
    return messenger_.Pick(programTitle);
  const std::string name = FileNameOf(*documentName_);
  const long count0 = document_.File.Pages[std::size_t(pageIndex_)].count0;
  return messenger_.Pick(FormatPair("%s - 第%ld页", "%s - Page %ld", name.c_str(), count0));
}

}  // namespace zerevuviv
