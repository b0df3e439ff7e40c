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
#include "platform/ReentryGuard.h"
#include "platform/TexFontFinder.h"
#include "session/PageNavigation.h"

namespace zerevuviv {

const TMessage NoPageSelectedMessage("没有选中的页号", "No page selected");

TMessage ChangedWhileRenderingMessage(const std::string& name) {
  return FormatPair("文档\"%s\"在绘制过程中被改写", "The document \"%s\" changed while it was being rendered",
                    PrintableText(name).c_str());
}

TDocumentStamp StampOf(const std::string& name) {
  TDocumentStamp stamp;
  if (ReadFileStamp(name, stamp.file)) stamp.name = name;
  return stamp;
}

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
  if (zerevuviv::OpenDocument(document_, *documentName_) != 0) return 1;
  if (PrescanDocument(document_) != 0) return 1;
  return glyphLoader_ ? glyphLoader_(document_) : LoadFonts(document_);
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
  docOpen_ = false;
  pageReady_ = false;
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
  return 0;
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

bool TDocumentSession::Paint(TOutputDevice& dc, const TViewRect& rect) {
  if (printMode_ != TPrintMode::Screen || painting_) return false;
  if (!pageReady_ || pageIndex_ < 0 || !docOpen_) return false;
  TReentryGuard guard(painting_);
  TDrawParameters parameters;
  parameters.originX = geometry_.OriginX();
  parameters.originY = geometry_.OriginY();
  parameters.printMode = printMode_;
  parameters.rect = rect;
  renderer_.DrawPage(document_, dc, parameters);
  return true;
}

std::unique_ptr<TMemoryDevice> TDocumentSession::RenderPicture(const TImageRequest& request) {
  return RenderPageToImage(document_, renderer_, PictureLayout(document_), request);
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
