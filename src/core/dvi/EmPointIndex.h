// The em:point items of a display list by number, made once for a page so
// that each em:line finds its two points without walking the page: a page
// of n lines then costs n look-ups, not n walks over its n items.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "dvi/DisplayList.h"

namespace zerevuviv {

class TEmPointIndex {
 public:
  static constexpr std::size_t None = std::size_t(-1);

  void Build(const TDisplayList& list);

  // The display-list index of the point `number` (its low 16 bits) as the
  // item at `asking` sees it: the nearest before it on its page, else the
  // nearest after it on its page (pages end at TItemType::PageEnd); None when the
  // page has no such point.
  std::size_t Find(std::uint16_t number, std::size_t asking) const;

  // true the first time since Build that point `number` is reported
  // missing: a page's notice for a point comes once, however many of its
  // lines and bands ask for it.
  bool FirstMiss(std::uint16_t number);

 private:
  // The number of TItemType::PageEnd items before index i.
  std::size_t PageOf(std::size_t i) const;

  std::vector<std::pair<std::uint16_t, std::size_t>> points_;  // (number, index), sorted
  std::vector<std::size_t> pageEnds_;                           // indices of TItemType::PageEnd, ascending
  std::vector<bool> missed_;                                    // by number: reported missing since Build
};

}  // namespace zerevuviv
