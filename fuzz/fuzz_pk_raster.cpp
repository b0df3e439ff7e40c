// The PK raster decoder on its own. The first bytes choose the packet's
// fields the way a flag byte and a character header would:
//   byte 0      dyn_f (low 4 bits), black-first (bit 4)
//   bytes 1-2   width - 1, up to just beyond the widest the decoder takes
//   byte 3      height - 1
//   bytes 4-5   the raster length
// and the rest is the raster, read from a file as the font loader reads it.
// The glyph buffer is exactly as large as the caller's guarantee, so any
// write outside it is a sanitizer report.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzSupport.h"
#include "base/ByteReader.h"
#include "bitmaps/GlyphTables.h"
#include "fonts/PkRaster.h"

namespace {

constexpr std::size_t HeaderBytes = 6;
constexpr int WidthRange = zerevuviv::MaxPkRunLengthWidth + 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zerevuviv;
  if (size < HeaderBytes) return 0;
  const int dynF = data[0] & 15;
  const bool blackFirst = (data[0] & 16) != 0;
  const int width = 1 + (data[1] << 8 | data[2]) % WidthRange;
  const int height = 1 + data[3];
  const std::uint16_t rasterLength = std::uint16_t(data[4] << 8 | data[5]);

  static const std::string path = ScratchPath("raster.bin");
  WriteWholeFile(path, data + HeaderBytes, size - HeaderBytes);
  TByteReader reader;
  if (!reader.Open(path)) std::abort();
  std::vector<std::uint8_t> out(GlyphBytes(width, height));
  try {
    UnpackPkRaster(reader, rasterLength, dynF, blackFirst, width, height, out.data());
  } catch (const TEndOfData&) {
    // A raster cut short by the end of the file: reported by the loader.
  }
  return 0;
}
