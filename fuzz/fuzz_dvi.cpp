// A DVI file (or anything else) given to the viewer: opening, the prescan,
// and the interpretation and drawing of every page.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = zerevuviv::ScratchPath("input.dvi");
  zerevuviv::WriteWholeFile(path, data, size);
  zerevuviv::OpenAndDrawWithoutFonts(path);
  return 0;
}
