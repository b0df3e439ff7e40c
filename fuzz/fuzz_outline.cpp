// A Chinese outline font file (a slot's file or a document's ".PZ" user
// font): opened as the glyph loader opens it, and its first glyphs and its
// last one drawn at a few sizes with the work area a Chinese document has.
// Each bitmap is exactly as large as the glyph, so any write outside it is
// a sanitizer report.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "bitmaps/GlyphTables.h"
#include "fonts/OutlineFont.h"
#include "fonts/OutlineFormat.h"
#include "fonts/OutlineScan.h"

namespace {

constexpr std::size_t WorkAreaBytes = 65520;  // the outline work area of a document with Chinese fonts
constexpr int FirstGlyphsDrawn = 4;

struct TSize {
  int width, height;
};
constexpr TSize Sizes[] = {{24, 24}, {7, 40}, {1, 1}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zerevuviv;
  static const std::string path = ScratchPath("HZFONTS/FUZZ.PZ");
  WriteWholeFile(path, data, size);
  std::vector<std::uint32_t> index(OutlineIndexCapacity, 0);
  TOutlineFont font(index);
  if (font.Open(path) != 0) return 0;
  std::vector<int> codes;
  for (int code = 0; code < std::min(font.Count(), FirstGlyphsDrawn); ++code) codes.push_back(code);
  if (font.Count() > FirstGlyphsDrawn) codes.push_back(font.Count() - 1);
  std::vector<std::uint8_t> workArea(WorkAreaBytes);
  for (int code : codes) {
    for (const TSize& glyph : Sizes) {
      std::vector<std::uint8_t> bitmap(GlyphBytes(glyph.width, glyph.height));
      RenderOutlineGlyph(font, code, glyph.width, glyph.height, bitmap, workArea);
    }
  }
  return 0;
}
