/*
 * Turns a document's page table into what dialogs and the status bar show, and turns the user's
 * choice or typed text back into a page index or a zoom. Two numberings run side by side: a page's
 * index in the table, and its list position, which counts only pages passing the filter. The
 * functions converting between them walk the table through IsPageShown on each call, so positions
 * taken before a change of the filter no longer fit after it.
 */
#include "session/PageNavigation.h"

#include <algorithm>
#include <cmath>

#include "dvi/DocumentOpening.h"
#include "options/NumberParsing.h"

namespace zerevuviv {

const TMessage InvalidPageSelection("非法页号", "Invalid page selection");

namespace {

// The smaller of the two counts bounds each walk over the table, so an index below it is valid for
// Pages even when the file states more pages than were entered.
int PageCountOf(const TDviDocument& document) {
  return int(std::min<std::size_t>(document.File.PageCount, document.File.Pages.size()));
}

}  // namespace

bool IsPageShown(const TDviDocument& document, int index) {
  if (index < 0 || index >= PageCountOf(document)) return false;
  return IsPageSelected(document, document.File.Pages[std::size_t(index)].count0, index + 1);
}

int PositionOfPage(const TDviDocument& document, int index) {
  int position = 0;
  for (int i = 0; i < index && i < PageCountOf(document); ++i) position += IsPageShown(document, i);
  return position;
}

// With pages 0, 2 and 5 shown, position 1 passes page 0, drops to 0 and returns index 2; position
// 3 runs off the end and gives -1.
int PageAtPosition(const TDviDocument& document, int position) {
  if (position < 0) return -1;
  // `position` counts the shown pages still to pass.
  for (int i = 0; i < PageCountOf(document); ++i) {
    if (!IsPageShown(document, i)) continue;
    if (position == 0) return i;
    --position;
  }
  return -1;
}

TPageStruct MakePageStruct(const TDviDocument& document, int pageIndex, bool chinese) {
  TPageStruct record;
  for (int i = 0; i < PageCountOf(document); ++i) {
    if (!IsPageShown(document, i)) continue;
    const long count0 = document.File.Pages[std::size_t(i)].count0;
    record.items.push_back(chinese ? Format(" 第%ld页", count0) : Format(" Page %ld", count0));
  }
  record.selected.push_back(IsPageShown(document, pageIndex) ? PositionOfPage(document, pageIndex) : 0);
  return record;
}

int SelectedPage(const TDviDocument& document, const TPageStruct& record) {
  if (record.selected.empty()) return -1;
  return PageAtPosition(document, record.selected.front());
}

std::string PageNumberText(const TDviDocument& document, int pageIndex) {
  if (pageIndex < 0 || pageIndex >= PageCountOf(document)) return std::string();
  return Format("%ld", long(document.File.Pages[std::size_t(pageIndex)].count0));
}

// With 4 pages and pageIndex 2, the order looked at is 3, 0, 1. Reaching `start` ends the loop, so
// the start page is returned without its filter or number being tested.
int FindPageNumber(const TDviDocument& document, int pageIndex, const std::string& text) {
  const int count = PageCountOf(document);
  if (count == 0) return pageIndex;
  const std::int32_t number = LeadingInteger(text.c_str());
  const int start = pageIndex >= 0 && pageIndex < count ? pageIndex : 0;
  // Every index from `start` + 1 round to `i` has been looked at.
  int i = start + 1 < count ? start + 1 : 0;
  while (i != start) {
    if (IsPageShown(document, i) && document.File.Pages[std::size_t(i)].count0 == number) break;
    i = i + 1 < count ? i + 1 : 0;
  }
  return i;
}

std::string PageOfPagesText(const TDviDocument& document, int pageIndex, bool chinese) {
  if (!IsPageShown(document, pageIndex)) return std::string();
  int shown = 0;
  for (int i = 0; i < PageCountOf(document); ++i) shown += IsPageShown(document, i);
  const int position = PositionOfPage(document, pageIndex) + 1;
  return chinese ? Format("第%d页，共%d页", position, shown) : Format("Page %d of %d", position, shown);
}

std::string ZoomPercentText(double zoom) {
  const double percent = zoom * 100;
  // The limit is 9.95, not 10, because one decimal would round 9.96 to "10.0%"; this way it
  // becomes "10%".
  return percent < 9.95 ? Format("%.1f%%", percent) : Format("%.0f%%", percent);
}

std::string ZoomText(double zoom) { return Format("%0.4lf", zoom); }

TZoomRequest ReadZoomText(const std::string& text) {
  TZoomRequest request;
  request.zoom = LeadingDecimal(text.c_str());
  // An undefined value ("nan") is no zoom either.
  if (request.zoom > 1 || request.zoom < 0 || std::isnan(request.zoom)) {
    // The rejected value stays in request.zoom, so `error` has to be looked at before the zoom is
    // used.
    request.error = FormatPair("非法缩小因子%lf", "Invalid zoom factor %lf", request.zoom);
  }
  return request;
}

}  // namespace zerevuviv
