// Images that another part of the program draws for a page (the graphics
// of PostScript specials) and the renderer composes with the page: each
// stands for a TItemType::Layer item and lies over everything before that
// item in the display list and under everything after it.
#pragma once

#include <cstdint>
#include <vector>

namespace zerevuviv {

// Straight (not premultiplied) alpha, 4 bytes a pixel (red, green, blue,
// alpha), rows top first.
struct TRgbaImage {
  int width = 0, height = 0;  // view pixels
  std::vector<std::uint8_t> pixels;
};

class TPageLayers {
 public:
  virtual ~TPageLayers() = default;
  // The image of the Layer item with this ref, drawn for the item's
  // placement of width x height view pixels; null while it is not drawn,
  // and the item then shows nothing. Called on the thread that draws the
  // page; it must not wait. An image of another size is scaled to the
  // placement.
  virtual const TRgbaImage* Find(std::uint32_t ref, int width, int height) = 0;
};

}  // namespace zerevuviv
