// One-bit images read from PBM (P1, P4) and PNG files: ink is a set bit, as
// in BMF rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "writers/BmfEncoder.h"
#include "messages/Message.h"

namespace zerevuviv {

constexpr int MaxImageSide = 32767;  // a BMF header keeps width and height in signed 16 bits

struct TBitImage {
  int width = 0, height = 0;
  std::vector<TBmfRow> rows;  // top row first, (width + 7) / 8 bytes each, padding bits clear

  // Sizes the image (all paper); false for a side outside 1 .. MaxImageSide.
  bool Resize(int w, int h);
  void SetInk(int x, int y) { rows[std::size_t(y)][std::size_t(x / 8)] |= std::uint8_t(0x80 >> (x % 8)); }
  bool Ink(int x, int y) const { return rows[std::size_t(y)][std::size_t(x / 8)] & (0x80 >> (x % 8)); }
};

// The image in `path`, recognised by its first bytes. false with `problem`
// set when the file cannot be read or is not a usable PBM or PNG image.
bool ReadBitImage(const std::string& path, TBitImage& image, TMessage& problem);

// The parts, for files already known by their first bytes.
bool ReadPbm(const std::vector<std::uint8_t>& bytes, TBitImage& image, TMessage& problem);
// PNG through libpng (`path` names it in messages): transparent pixels are
// paper, grey levels below 128 ink.
bool ReadPng(const std::string& path, const std::vector<std::uint8_t>& bytes, TBitImage& image, TMessage& problem);

TMessage BadSizeMessage(long width, long height);

}  // namespace zerevuviv
