// The choices of the navigation dialogs: the list of shown pages by their TeX
// numbers, the search for a typed page number and the typed zoom factor.
// Pages are addressed by their index in the document's page table; a page is
// shown when it passes the page filter (its count0 and position index + 1).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dvi/DviDocument.h"
#include "messages/Message.h"

namespace zerevuviv {

// Whether page `index` exists and passes the page filter.
bool IsPageShown(const TDviDocument& document, int index);

// The list position of page `index`: the shown pages before it.
int PositionOfPage(const TDviDocument& document, int index);
// The shown page at list `position` (from 0), -1 when there are fewer.
int PageAtPosition(const TDviDocument& document, int position);

// The transfer record of the page list: the item texts in order, item data
// (kept empty) and the selected positions.
struct TPageStruct {
  std::vector<std::string> items;
  std::vector<std::uint32_t> itemData;
  std::vector<int> selected;
};

// One item " 第%ld页" / " Page %ld" per shown page, and the current page's
// position selected (position 0 when the current page is not in the list).
TPageStruct MakePageStruct(const TDviDocument& document, int pageIndex, bool chinese);
// The page of the first selected position, -1 when it maps to no page.
int SelectedPage(const TDviDocument& document, const TPageStruct& record);
extern const TMessage InvalidPageSelection;  // "非法页号" / "Invalid page selection"

// The text the page-number input starts with: the current page's count0.
std::string PageNumberText(const TDviDocument& document, int pageIndex);
// The next shown page after `pageIndex` whose count0 is the number the text
// starts with (as atol reads it), searching round to the pages before it;
// `pageIndex` itself (or 0 when it is no page) when no other page has it.
int FindPageNumber(const TDviDocument& document, int pageIndex, const std::string& text);

// The status bar's "第3页，共12页" / "Page 3 of 12": the position of page
// `index` among the shown pages and their count; empty when it is no page.
std::string PageOfPagesText(const TDviDocument& document, int pageIndex, bool chinese);
// The zoom in percent for the status bar: "20%", below 10% "8.3%".
std::string ZoomPercentText(double zoom);

// The text the zoom input starts with: "%0.4lf".
std::string ZoomText(double zoom);
// The zoom a typed text asks for (0: fit to the window; SetZoom makes a
// value below 0.05 into 0.05), or the message "Invalid zoom factor %lf" for a
// value outside 0 .. 1.
struct TZoomRequest {
  double zoom = 0;
  std::optional<TMessage> error;
};
TZoomRequest ReadZoomText(const std::string& text);

}  // namespace zerevuviv
