// The session's reload: whether the file changed and whether a new version
// is whole yet, the reload that keeps the page and the scroll position, and
// the wait for a good version after a reload failed.
#include <algorithm>

#include "dvi/DocumentOpening.h"
#include "fonts/FontLoading.h"
#include "fonts/SlotFonts.h"
#include "platform/ReentryGuard.h"
#include "session/DocumentSession.h"

namespace zerevuviv {

namespace {

// Shows and asks nothing: a look at a file that must not disturb the user.
class TQuietPlatform : public TPlatform {
 public:
  TBoxAnswer MessageBox(const std::string&, const std::string&, TBoxIcon, TBoxButtons buttons) override {
    return buttons == TBoxButtons::YesNo ? TBoxAnswer::No : TBoxAnswer::Ok;
  }
  void SetTitle(const std::string&) override {}
  std::string Title() const override { return std::string(); }
  int StartProgram(const std::vector<std::string>&) override { return 2; }
};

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
  TQuietPlatform quiet;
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

}  // namespace zerevuviv
