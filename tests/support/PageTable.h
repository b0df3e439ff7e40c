// A document's page table filled with the given TeX page numbers (\count0),
// every page present, for tests of page choice that need no DVI file.
#pragma once

#include <cstdint>
#include <vector>

#include "dvi/DviDocument.h"

namespace zerevuviv {

inline void SetPageNumbers(TDviDocument& document, const std::vector<std::int32_t>& count0s) {
  document.File.Pages.clear();
  for (std::int32_t number : count0s) {
    TPageEntry page;
    page.count0 = number;
    page.present = true;
    document.File.Pages.push_back(page);
  }
  document.File.PageCount = std::uint16_t(count0s.size());
}

}  // namespace zerevuviv
