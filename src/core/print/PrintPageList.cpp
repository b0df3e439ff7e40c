/*
 * Translates between positions in the print dialog's list and page indexes of the document.
 * ListedPages is the map for both directions: BuildPageListStruct searches it to turn recorded
 * indexes into positions, and RecordSelection indexes it to turn positions back. It is rebuilt on
 * each call, so a position keeps its meaning only while the page filter stays the same.
 */
#include "print/PrintPageList.h"

#include <algorithm>

#include "session/PageNavigation.h"

namespace zerevuviv {

std::vector<int> ListedPages(const TDviDocument& document) {
  std::vector<int> listed;
  for (int i = 0; i < int(document.File.PageCount); ++i)
    if (IsPageShown(document, i)) listed.push_back(i);
  return listed;
}

TPageListStruct BuildPageListStruct(const TDviDocument& document, const std::optional<TPrintSelection>& recorded) {
  TPageListStruct list;
  // The same items as the page list of the Select page dialog.
  list.items = MakePageStruct(document, -1, document.options.Chinese != 0).items;
  const std::vector<int> listed = ListedPages(document);
  if (!recorded) {
    for (int p = 0; p < int(listed.size()); ++p) list.selected.push_back(p);
    return list;
  }
  for (int page : *recorded) {
    // The binary search relies on ListedPages being ascending. With 0, 2, 5 listed, page 5 gives
    // position 2, while page 3 also lands on 5 and fails the equality test.
    const auto at = std::lower_bound(listed.begin(), listed.end(), page);
    if (at != listed.end() && *at == page) list.selected.push_back(int(at - listed.begin()));
  }
  // Sorting must come first, since unique drops only adjacent duplicates.
  std::sort(list.selected.begin(), list.selected.end());
  list.selected.erase(std::unique(list.selected.begin(), list.selected.end()), list.selected.end());
  return list;
}

TPrintSelection RecordSelection(const TDviDocument& document, const std::vector<int>& selectedPositions) {
  const std::vector<int> listed = ListedPages(document);
  std::vector<int> positions = selectedPositions;
  std::sort(positions.begin(), positions.end());
  TPrintSelection selection;
  for (int p : positions)
    if (p >= 0 && p < int(listed.size())) selection.push_back(listed[std::size_t(p)]);
  return selection;
}

bool ItemNumberIsOdd(const std::string& itemText) {
  const std::size_t first = itemText.find_first_of("0123456789");
  if (first == std::string::npos) return false;
  const std::size_t end = itemText.find_first_not_of("0123456789", first);
  // The last digit alone settles the parity, so a long number cannot overflow.
  const char last = itemText[(end == std::string::npos ? itemText.size() : end) - 1];
  return (last - '0') % 2 != 0;
}

}  // namespace zerevuviv
