// The session's searches between the page and the source and along links.
// Pages other than the one shown are read into the display list for their
// marks, and the page shown is read again afterwards, as printing does.
#include <algorithm>
#include <cmath>

#include "session/DocumentSession.h"
#include "sync/SourcePaths.h"

namespace zerevuviv {

namespace {

constexpr double PointsPerInch = 72.27;

// How far a line of text reaches above its baseline: ten points.
double LineHeight(const TViewerOptions& options) { return 10 * options.ResY / PointsPerInch; }

// The source file a source special without a name stands for: the
// document's own TeX file.
std::string MainSourceOf(const std::string& documentName) {
  std::string name = FileNameOf(documentName);
  const std::size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name + ".tex";
}

}  // namespace

void TDocumentSession::ForgetSyncState() {
  syncTex_.reset();
  syncTexPath_.clear();
  syncTexStamp_ = TFileStamp();
  syncTexLooked_ = false;
  documentMarks_.reset();
}

// Read when first asked for after a load, and again when TeX has written
// it since (it is finished after the DVI file).
const TSyncTexFile* TDocumentSession::SyncTex() {
  if (!docOpen_ || !documentName_) return nullptr;
  TFileStamp stamp;
  const std::string path = TSyncTexFile::PathBeside(*documentName_, &stamp);
  if (syncTexLooked_ && path == syncTexPath_ && (path.empty() || stamp == syncTexStamp_)) return syncTex_.get();
  syncTexLooked_ = true;
  syncTexPath_ = path;
  syncTexStamp_ = stamp;
  syncTex_ = TSyncTexFile::Open(*documentName_, document_.File);
  return syncTex_.get();
}

void TDocumentSession::RestoreShownPage() {
  if (InterpretShownVersion(pageIndex_) != 0) {
    UnloadDocument();
    return;
  }
  if (!keepOpenedVersion_) document_.File.Reader.Close();
  pageReady_ = true;
}

bool TDocumentSession::ReadMarksOf(int index, const std::function<void(const TPageMarks&)>& use) {
  if (!docOpen_ || index < 0 || index >= int(document_.File.PageCount) || printMode_ != TPrintMode::Screen || !idle_)
    return false;
  if (index == pageIndex_ && pageReady_) {
    use(document_.Page.Marks);
    return true;
  }
  // The page table is the loaded version's: a file rewritten since is read
  // by the reload first.
  if (FileChanged()) return false;
  const bool shown = pageReady_ && pageIndex_ >= 0;
  pageReady_ = false;
  const bool read = InterpretShownVersion(index) == 0;
  if (!read) {
    UnloadDocument();
    return false;
  }
  if (!keepOpenedVersion_) document_.File.Reader.Close();
  use(document_.Page.Marks);
  if (shown) RestoreShownPage();
  return true;
}

std::vector<TPageLink> TDocumentSession::LinksOf(int index) {
  std::vector<TPageLink> links;
  ReadMarksOf(index, [&links](const TPageMarks& marks) { links = marks.links; });
  return links;
}

const TDocumentMarks* TDocumentSession::DocumentMarks() {
  if (documentMarks_) return &*documentMarks_;
  if (!docOpen_ || printMode_ != TPrintMode::Screen || !idle_ || FileChanged()) return nullptr;
  const bool shown = pageReady_ && pageIndex_ >= 0;
  pageReady_ = false;
  TDocumentMarks marks;
  for (int page = 0; page < int(document_.File.PageCount); ++page) {
    if (InterpretShownVersion(page) != 0) {
      UnloadDocument();
      return nullptr;
    }
    marks.AddPage(page, document_.Page.Marks);
  }
  if (!keepOpenedVersion_) document_.File.Reader.Close();
  if (shown) RestoreShownPage();
  if (!docOpen_) return nullptr;
  documentMarks_ = std::move(marks);
  return &*documentMarks_;
}

std::optional<TLinkTarget> TDocumentSession::FindDestination(const std::string& name) {
  // The page shown first: most links within a page need no other page.
  if (pageReady_) {
    for (const TPageAnchor& anchor : document_.Page.Marks.anchors)
      if (anchor.name == name) return TLinkTarget{pageIndex_, anchor.x, anchor.y};
  }
  const TDocumentMarks* marks = DocumentMarks();
  return marks ? marks->Destination(name) : std::nullopt;
}

std::optional<TSourceLocation> TDocumentSession::SourceAt(int index, double x, double y) {
  if (!docOpen_ || !documentName_) return std::nullopt;
  if (const TSyncTexFile* syncTex = SyncTex()) return syncTex->Edit(index, x, y);
  std::optional<TSourceLocation> found;
  const std::string directory = DocumentDirectory(*documentName_);
  const std::string main = MainSourceOf(*documentName_);
  const double lineHeight = LineHeight(options_);
  ReadMarksOf(index, [&](const TPageMarks& marks) {
    found = SourceAtPoint(marks.sources, x, y, lineHeight, directory, main);
  });
  return found;
}

std::vector<TPageBox> TDocumentSession::PlacesOf(const TSourceLocation& source) {
  if (!docOpen_ || !documentName_) return {};
  if (const TSyncTexFile* syncTex = SyncTex()) return syncTex->View(source.file, source.line, std::max(source.column, 0));
  const TDocumentMarks* marks = DocumentMarks();
  if (marks == nullptr) return {};
  const std::string file = AbsoluteSourcePath(source.file, WorkingDirectory());
  return marks->SourcePlaces(file, source.line, std::int32_t(std::lround(LineHeight(options_))),
                             DocumentDirectory(*documentName_), MainSourceOf(*documentName_));
}

int TDocumentSession::ShowBox(const TPageBox& box) {
  if (!docOpen_) return 1;
  if (box.page != pageIndex_ && GoToPage(box.page) != 0) return 1;
  if (pageIndex_ != box.page) return 1;
  const TViewRect place = ViewRectOf(box);
  const std::int64_t scrollX = geometry_.ScrollPixelsX(), scrollY = geometry_.ScrollPixelsY();
  const int width = geometry_.ClientWidth(), height = geometry_.ClientHeight();
  std::int64_t x = scrollX, y = scrollY;
  // ViewRectOf is in the client area: the picture's place is it plus the scroll.
  const std::int64_t left = place.left + scrollX, top = place.top + scrollY;
  const std::int64_t right = place.right + scrollX, bottom = place.bottom + scrollY;
  if (left < scrollX || right > scrollX + width) x = std::max<std::int64_t>(0, left - width / 8);
  if (top < scrollY || bottom > scrollY + height) y = std::max<std::int64_t>(0, top - height / 8);
  if (x != scrollX || y != scrollY) ScrollTo(x / std::max(1, geometry_.UnitX()), y / std::max(1, geometry_.UnitY()));
  return 0;
}

void TDocumentSession::FontPointAt(double viewX, double viewY, double& x, double& y) const {
  const double zoom = options_.Zoom > 0 ? options_.Zoom : 1;
  x = (viewX + double(geometry_.ScrollPixelsX()) - geometry_.OriginX()) / zoom;
  y = (viewY + double(geometry_.ScrollPixelsY()) - geometry_.OriginY()) / zoom;
}

TViewRect TDocumentSession::ViewRectOf(const TPageBox& box) const {
  const double zoom = options_.Zoom;
  const double left = geometry_.OriginX() - double(geometry_.ScrollPixelsX());
  const double top = geometry_.OriginY() - double(geometry_.ScrollPixelsY());
  TViewRect rect;
  rect.left = int(std::floor(left + box.x * zoom));
  rect.top = int(std::floor(top + box.y * zoom));
  rect.right = int(std::ceil(left + (box.x + box.width) * zoom));
  rect.bottom = int(std::ceil(top + (box.y + box.height) * zoom));
  return rect;
}

}  // namespace zerevuviv

namespace zerevuviv {

int TDocumentSession::JumpToBox(const TPageBox& box) {
  if (!docOpen_ || !IsSelected(box.page)) return 0;
  const TJumpPlace left = Place();
  if (ShowBox(box) != 0) return 1;
  if (Place() != left) jumps_.Record(left);
  return 0;
}

}  // namespace zerevuviv
