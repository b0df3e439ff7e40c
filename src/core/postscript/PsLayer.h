// The PostScript of a page drawn by Ghostscript: an RGBA image of the
// page's layer area in view pixels, alpha 255 where PostScript painted and 0
// elsewhere, which the renderer composes with the page.
#pragma once

#include "render/PageLayers.h"

namespace zerevuviv {

using TPsLayer = TRgbaImage;

// The layers of one page at one geometry, by their Layer items' numbers.
struct TPsPageImages {
  std::vector<TPsLayer> layers;
  std::size_t Bytes() const {
    std::size_t bytes = 0;
    for (const TPsLayer& layer : layers) bytes += layer.pixels.size();
    return bytes;
  }
};

}  // namespace zerevuviv
