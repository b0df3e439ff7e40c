// Searches in the marks of pages: the link under a point, the source line a
// source special gives for a point, the destinations and source specials of
// the whole document.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dvi/PageMarks.h"
#include "sync/SourceLocation.h"

namespace zerevuviv {

// The link whose area holds the point; the last one drawn when areas overlap.
const TPageLink* LinkAt(const TPageMarks& marks, double x, double y);

// The source line of the point (x, y) from the page's source specials: the
// last special before it in the text (above its line, or on its line left of
// it), else the nearest. `lineHeight` (font pixels) is how far above a
// special's baseline its line reaches. Files are made absolute against
// `directory`; `fallbackFile` stands for a special that names none.
std::optional<TSourceLocation> SourceAtPoint(const std::vector<TSourcePoint>& sources, double x, double y,
                                             double lineHeight, const std::string& directory,
                                             const std::string& fallbackFile);

// What the searches across pages need, gathered page by page.
class TDocumentMarks {
 public:
  void AddPage(int page, const TPageMarks& marks);
  // The first destination of that name in the document.
  std::optional<TLinkTarget> Destination(const std::string& name) const;
  // The source specials of `file` (absolute) for `line`: those of the
  // highest line not after it, else of the lowest after it; boxes of
  // `lineHeight` above each special's point.
  std::vector<TPageBox> SourcePlaces(const std::string& file, int line, std::int32_t lineHeight,
                                     const std::string& directory, const std::string& fallbackFile) const;

 private:
  std::map<std::string, TLinkTarget> destinations_;
  std::vector<std::pair<int, TSourcePoint>> sources_;  // page, special
};

}  // namespace zerevuviv
