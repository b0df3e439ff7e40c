// The pages the print dialog offers and the choice it records: the list of
// the pages that pass the page filter, labelled by their TeX page numbers,
// and the page indexes chosen from it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dvi/DviDocument.h"

namespace zerevuviv {

// Page indexes in ascending list order; an empty choice is a choice too
// (nothing is printed), unlike no recorded choice at all (every page).
using TPrintSelection = std::vector<int>;

// The dialog's transfer record: one item per listed page, in document
// order, and the selected list positions, ascending.
struct TPageListStruct {
  std::vector<std::string> items;
  std::vector<int> selected;
};

// The indexes of the pages that pass the page filter, in document order;
// entry p is the page at list position p.
std::vector<int> ListedPages(const TDviDocument& document);

// The items of the listed pages (" 第%ld页" / " Page %ld" of their TeX
// numbers), selecting those of the recorded choice, or
// every item when none is recorded. Recorded pages that are not listed
// select nothing.
TPageListStruct BuildPageListStruct(const TDviDocument& document, const std::optional<TPrintSelection>& recorded);

// The choice of the selected list positions: their page indexes in
// ascending position order; positions that name no listed page are left out.
TPrintSelection RecordSelection(const TDviDocument& document, const std::vector<int>& selectedPositions);

// Whether the TeX number an item shows is odd: the first run of decimal
// digits in its text (a minus sign before it does not change the parity);
// a text without digits counts as 0, even.
bool ItemNumberIsOdd(const std::string& itemText);

}  // namespace zerevuviv
