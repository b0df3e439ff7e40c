// The PostScript of a page drawn by Ghostscript: the part of the page's
// picture that it painted, in view pixels, as RGBA (alpha 255 where
// PostScript painted, 0 elsewhere), for composing with the page.
#pragma once

#include <cstdint>
#include <vector>

namespace zerevuviv {

struct TPsLayer {
  int left = 0, top = 0;       // view pixels of the picture
  int width = 0, height = 0;   // 0 x 0: nothing painted
  std::vector<std::uint8_t> rgba;  // rows top first, width x 4 bytes each

  bool Empty() const { return width <= 0 || height <= 0; }
  const std::uint8_t* Pixel(int x, int y) const {
    return rgba.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
  }
};

}  // namespace zerevuviv
