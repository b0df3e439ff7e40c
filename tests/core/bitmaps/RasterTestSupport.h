// Bitmaps for the render tests: glyph-layout bitmaps from ASCII art ("#" is
// ink) and pixel access to packed rows of any depth.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace zerevuviv::test {

struct TGlyphArt {
  int width = 0, height = 0;
  std::vector<std::uint8_t> bits;  // glyph layout
};

inline TGlyphArt GlyphFromArt(const std::vector<std::string>& rows) {
  TGlyphArt glyph;
  glyph.height = int(rows.size());
  glyph.width = rows.empty() ? 0 : int(rows[0].size());
  const int rowBytes = (glyph.width + 7) / 8;
  glyph.bits.assign(std::size_t(rowBytes) * std::size_t(glyph.height), 0);
  for (int y = 0; y < glyph.height; ++y)
    for (int x = 0; x < glyph.width; ++x)
      if (rows[std::size_t(y)][std::size_t(x)] == '#') glyph.bits[std::size_t(y * rowBytes + x / 8)] |= 0x80 >> (x % 8);
  return glyph;
}

// A glyph whose pixel (x, y) is ink when ink(x, y) says so.
template <class Ink>
TGlyphArt GlyphFrom(int width, int height, Ink ink) {
  std::vector<std::string> rows(std::size_t(height), std::string(std::size_t(width), '.'));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (ink(x, y)) rows[std::size_t(y)][std::size_t(x)] = '#';
  return GlyphFromArt(rows);
}

inline TGlyphArt RandomGlyph(std::mt19937& random, int width, int height, int inkPercent) {
  std::uniform_int_distribution<int> percent(0, 99);
  return GlyphFrom(width, height, [&](int, int) { return percent(random) < inkPercent; });
}

inline bool GlyphInk(const TGlyphArt& glyph, int x, int y) {
  const int rowBytes = (glyph.width + 7) / 8;
  return (glyph.bits[std::size_t(y * rowBytes + x / 8)] >> (7 - x % 8)) & 1;
}

inline unsigned GetPixel(const std::uint8_t* row, int x, int depth) {
  const int bit = x * depth;
  return (row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
}

inline void PutPixel(std::uint8_t* row, int x, int depth, unsigned value) {
  const int bit = x * depth;
  row[bit / 8] |= std::uint8_t(value << (8 - depth - bit % 8));
}

inline std::size_t PaddedRowBytes(int width, int depth, int align) {
  const std::size_t bits = std::size_t(width) * std::size_t(depth);
  return (bits + std::size_t(align) * 8 - 1) / (std::size_t(align) * 8) * std::size_t(align);
}

// Pixel (x, y) of a device-independent bitmap (4-byte rows, bottom row first).
inline unsigned DibPixel(const std::vector<std::uint8_t>& bits, int width, int height, int depth, int x, int y) {
  const std::size_t stride = PaddedRowBytes(width, depth, 4);
  return GetPixel(bits.data() + std::size_t(height - 1 - y) * stride, x, depth);
}

// Every bit set in `before` is still set in `after`.
inline bool KeepsInk(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& after) {
  if (before.size() != after.size()) return false;
  for (std::size_t i = 0; i < before.size(); ++i)
    if ((after[i] & before[i]) != before[i]) return false;
  return true;
}

}  // namespace zerevuviv::test
