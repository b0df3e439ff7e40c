/*
 * Keeps the em:point items of a display list sorted by number and then index, so that Find can
 * reach the right one by binary search. Build must have run on the list that is asked about, since
 * the answers are indices into it.
 */
#include "dvi/EmPointIndex.h"

#include <algorithm>

#include "dvi/EmSpecial.h"

namespace zerevuviv {

void TEmPointIndex::Build(const TDisplayList& list) {
  points_.clear();
  pageEnds_.clear();
  // One flag for each 16-bit number, so FirstMiss can index without a range check.
  missed_.assign(std::size_t(1) << 16, false);
  for (std::size_t i = 0; i < list.Size(); ++i) {
    const TDisplayItem& item = list[i];
    if (item.type == TItemType::PageEnd) pageEnds_.push_back(i);
    if (item.type == TItemType::Em && EmRefKind(item.ref) == TEmKind::Point)
      points_.push_back({std::uint16_t(item.ref), i});
  }
  std::sort(points_.begin(), points_.end());
}

std::size_t TEmPointIndex::PageOf(std::size_t i) const {
  return std::size_t(std::lower_bound(pageEnds_.begin(), pageEnds_.end(), i) - pageEnds_.begin());
}

std::size_t TEmPointIndex::Find(std::uint16_t number, std::size_t asking) const {
  // No page end lies between two items of the same page.
  const std::size_t page = PageOf(asking);
  // This splits the number's points at the asking item, so only the two neighbours of the split
  // can be nearest. With point 5 at items 2 and 9 and item 7 asking, before is item 2 and after is
  // item 9.
  const auto after = std::upper_bound(points_.begin(), points_.end(), std::make_pair(number, asking));
  if (after != points_.begin()) {
    const auto before = std::prev(after);
    if (before->first == number && before->second < asking && PageOf(before->second) == page) return before->second;
  }
  if (after != points_.end() && after->first == number && PageOf(after->second) == page) return after->second;
  return None;
}

bool TEmPointIndex::FirstMiss(std::uint16_t number) {
  if (missed_.empty()) missed_.assign(std::size_t(1) << 16, false);
  if (missed_[number]) return false;
  missed_[number] = true;
  return true;
}

}  // namespace zerevuviv
