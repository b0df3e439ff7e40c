/*
 * Answers lookups in page marks, for one page or for the whole document. LinkAt and SourceAtPoint
 * work on the marks of a single page handed to them. TDocumentMarks is first filled through
 * AddPage and then queried by name or by source line. File names from specials pass through
 * FileOf, so that they can be compared as absolute paths.
 */
#include "sync/PageMarkSearch.h"

#include <cmath>
#include <limits>

#include "sync/SourcePaths.h"

namespace zerevuviv {

namespace {

std::string FileOf(const TSourcePoint& point, const std::string& directory, const std::string& fallbackFile) {
  return AbsoluteSourcePath(point.file.empty() ? fallbackFile : point.file, directory);
}

}  // namespace

// The result points into `marks` and is valid only while its links stay unchanged.
const TPageLink* LinkAt(const TPageMarks& marks, double x, double y) {
  for (auto link = marks.links.rbegin(); link != marks.links.rend(); ++link)
    if (link->area.Contains(x, y)) return &*link;
  return nullptr;
}

std::optional<TSourceLocation> SourceAtPoint(const std::vector<TSourcePoint>& sources, double x, double y,
                                             double lineHeight, const std::string& directory,
                                             const std::string& fallbackFile) {
  const TSourcePoint* best = nullptr;
  // Before the point: on a line above (its baseline above the point's line),
  // or on the point's line and left of it; the latest such in the text.
  for (const TSourcePoint& point : sources) {
    // y grows downward. With y 500 and lineHeight 40, a special above 490 is on an earlier line;
    // one from 490 to 540 is on the point's line and counts if its x is not beyond the point's.
    const bool lineAbove = point.y < y - lineHeight * 0.25;
    const bool sameLine = point.y >= y - lineHeight * 0.25 && point.y <= y + lineHeight && point.x <= x;
    if (!lineAbove && !sameLine) continue;
    // Lower by more than a quarter line wins; within that tolerance the one further right wins,
    // and on equal x the later special.
    if (best == nullptr || point.y > best->y + lineHeight * 0.25 ||
        (std::abs(point.y - best->y) <= lineHeight * 0.25 && point.x >= best->x))
      best = &point;
  }
  if (best == nullptr) {
    // Reached when no special comes before the point. On equal distance the earlier one stays; an
    // empty list leaves `best` null.
    double nearest = std::numeric_limits<double>::max();
    for (const TSourcePoint& point : sources) {
      const double distance = std::hypot(point.x - x, point.y - y);
      if (distance < nearest) {
        nearest = distance;
        best = &point;
      }
    }
  }
  if (best == nullptr) return std::nullopt;
  return TSourceLocation{FileOf(*best, directory, fallbackFile), best->line, -1};
}

void TDocumentMarks::AddPage(int page, const TPageMarks& marks) {
  // emplace leaves an existing name alone, so pages must be added in document order for the first
  // destination to win.
  for (const TPageAnchor& anchor : marks.anchors) destinations_.emplace(anchor.name, TLinkTarget{page, anchor.x, anchor.y});
  for (const TSourcePoint& point : marks.sources) sources_.emplace_back(page, point);
}

std::optional<TLinkTarget> TDocumentMarks::Destination(const std::string& name) const {
  const auto found = destinations_.find(name);
  if (found == destinations_.end()) return std::nullopt;
  return found->second;
}

std::vector<TPageBox> TDocumentMarks::SourcePlaces(const std::string& file, int line, std::int32_t lineHeight,
                                                   const std::string& directory,
                                                   const std::string& fallbackFile) const {
  int below = 0, above = std::numeric_limits<int>::max();
  std::vector<std::pair<int, const TSourcePoint*>> ofFile;
  for (const auto& [page, point] : sources_) {
    if (FileOf(point, directory, fallbackFile) != file) continue;
    ofFile.emplace_back(page, &point);
    if (point.line <= line && point.line > below) below = point.line;
    if (point.line > line && point.line < above) above = point.line;
  }
  const int chosen = below > 0 ? below : above;
  std::vector<TPageBox> boxes;
  for (const auto& [page, point] : ofFile) {
    if (point->line == chosen)
      boxes.push_back(TPageBox{page, point->x, point->y - lineHeight, lineHeight, lineHeight});
  }
  return boxes;
}

}  // namespace zerevuviv
