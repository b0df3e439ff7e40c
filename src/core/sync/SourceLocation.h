// The two ends of a search between the source and the page: a place in a
// source file, and a box on a page.
#pragma once

#include <cstdint>
#include <string>

namespace zerevuviv {

struct TSourceLocation {
  std::string file;  // absolute
  int line = 0;      // from 1
  int column = -1;   // from 1; -1 when the source does not say
};

// A box on page `page` (from 0) in font pixels from the DVI origin.
struct TPageBox {
  int page = 0;
  std::int32_t x = 0, y = 0, width = 0, height = 0;
};

// Where a link leads: a page (from 0) and a point on it in font pixels.
struct TLinkTarget {
  int page = 0;
  std::int32_t x = 0, y = 0;
};

}  // namespace zerevuviv
