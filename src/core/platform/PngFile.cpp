#include "platform/PngFile.h"

#include <libdeflate.h>

#include <array>
#include <memory>
#include <new>

namespace zerevuviv {

namespace {

constexpr std::array<std::uint8_t, 8> Signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t ColourTypeGrey = 0, ColourTypeRgb = 2, ColourTypePalette = 3;
constexpr std::size_t MaxChunkLength = 0x7FFFFFFF;

void AppendBigEndian32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(value >> shift));
}

// A chunk whose data is already at the end of `out`, from `dataStart` on,
// preceded by 8 bytes reserved for its length and type.
void FinishChunk(std::vector<std::uint8_t>& out, std::size_t dataStart, const char (&type)[5]) {
  const std::uint32_t length = std::uint32_t(out.size() - dataStart);
  std::uint8_t* head = out.data() + dataStart - 8;
  for (int k = 0; k < 4; ++k) head[k] = std::uint8_t(length >> (24 - 8 * k));
  for (int k = 0; k < 4; ++k) head[4 + k] = std::uint8_t(type[k]);
  // The CRC covers the type and the data.
  AppendBigEndian32(out, libdeflate_crc32(0, head + 4, std::size_t(length) + 4));
}

std::size_t StartChunk(std::vector<std::uint8_t>& out) {
  out.resize(out.size() + 8);
  return out.size();
}

}  // namespace

std::vector<std::uint8_t> PngFileBytes(const TPngImageHeader& header, const std::vector<TRgbColor>& palette,
                                       const std::uint8_t* scanlines, std::size_t scanlinesSize, int level) {
  std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)> compressor(
      libdeflate_alloc_compressor(level), libdeflate_free_compressor);
  if (!compressor) throw std::bad_alloc();  // libdeflate fails for want of memory only
  const std::size_t bound = libdeflate_zlib_compress_bound(compressor.get(), scanlinesSize);

  std::vector<std::uint8_t> out(Signature.begin(), Signature.end());
  std::size_t start = StartChunk(out);
  AppendBigEndian32(out, header.width);
  AppendBigEndian32(out, header.height);
  out.push_back(std::uint8_t(header.depth));
  out.push_back(header.rgb ? ColourTypeRgb : header.palette ? ColourTypePalette : ColourTypeGrey);
  out.push_back(0);  // deflate
  out.push_back(0);  // adaptive filtering, one type byte per row
  out.push_back(0);  // not interlaced
  FinishChunk(out, start, "IHDR");

  if (header.palette && !header.rgb) {
    start = StartChunk(out);
    for (const TRgbColor c : palette) out.insert(out.end(), {c.red, c.green, c.blue});
    FinishChunk(out, start, "PLTE");
  }

  // Compressed into a buffer of its own, left uninitialised: the bound is
  // about the size of the rows, the result mostly a small part of it.
  const std::unique_ptr<std::uint8_t[]> deflated(new std::uint8_t[bound]);
  const std::size_t compressed =
      libdeflate_zlib_compress(compressor.get(), scanlines, scanlinesSize, deflated.get(), bound);
  if (compressed == 0 || compressed > MaxChunkLength) return {};
  start = StartChunk(out);
  out.insert(out.end(), deflated.get(), deflated.get() + compressed);
  FinishChunk(out, start, "IDAT");

  start = StartChunk(out);
  FinishChunk(out, start, "IEND");
  return out;
}

}  // namespace zerevuviv
