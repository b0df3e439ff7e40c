// Writers of BMF pictures for test fixtures, over the product's encoder
// (dvi/BmfEncoder.h): plain rows, compressed with each row's record in a
// mode the test chooses (0 the row, 2 PackBits, 3 delta from the previous
// row) or in the shortest one; any record can be replaced by raw bytes.
//
//   BmfWriter b(10, 3);                        // 10 x 3 pixels, 300 dpi
//   b.SetRow(0, {0xFF, 0xC0});
//   std::vector<std::uint8_t> plain = b.Plain();
//   std::vector<std::uint8_t> packed = b.Compressed({0, 2, 3});
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "dvi/Pictures.h"

namespace zerevuviv {

class BmfWriter {
 public:
  using Row = std::vector<std::uint8_t>;

  BmfWriter(int width, int height, double dpiX = 300, double dpiY = 300);

  BmfWriter& SetOffsets(int xOffset, int yOffset);
  BmfWriter& SetRow(int r, Row bytes);  // (width + 7) / 8 bytes
  // Every pixel (x, y) for which ink(x, y) holds is set.
  template <class Ink>
  BmfWriter& Paint(Ink ink) {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        if (ink(x, y)) rows_[std::size_t(y)][std::size_t(x / 8)] |= std::uint8_t(0x80 >> (x % 8));
    return *this;
  }
  const Row& RowBytes(int r) const { return rows_[std::size_t(r)]; }
  int RowLength() const { return (width_ + 7) / 8; }

  // The 16-byte header; the rows uncompressed after it.
  std::vector<std::uint8_t> Plain() const;
  // The marker, the header and the shortest record of every row, as the
  // product writes pictures (empty when a row has no record that fits).
  std::vector<std::uint8_t> Smallest() const;
  // The marker, the header and one record per row, row r in modes[r % size].
  std::vector<std::uint8_t> Compressed(const std::vector<int>& modes) const;
  // The same with row r's record replaced by `record` (word and data).
  std::vector<std::uint8_t> Compressed(const std::vector<int>& modes, int r, const std::vector<std::uint8_t>& record) const;

  // A record: the little-endian word of mode and length, then the data.
  static std::vector<std::uint8_t> Record(int mode, const std::vector<std::uint8_t>& data);
  static std::vector<std::uint8_t> PackBits(const Row& row);
  // Delta commands turning `previous` into `row`.
  static std::vector<std::uint8_t> Delta(const Row& previous, const Row& row);

 private:
  TPictureHeader Header() const;

  int width_, height_;
  std::uint32_t resolutionX_, resolutionY_;
  int xOffset_ = 0, yOffset_ = 0;
  std::vector<Row> rows_;
};

}  // namespace zerevuviv
