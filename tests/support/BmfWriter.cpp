/*
 * Holds a picture as packed rows of pixels and turns it into BMF bytes. The constructor fixes the
 * size, the setters change offsets and rows, and the header is built afresh from the fields for
 * each output. Two outputs pass header and rows whole to the encoder, while the mode-driven one
 * joins marker, header and records itself.
 */
#include "support/BmfWriter.h"

#include <cmath>

#include "writers/BmfEncoder.h"

namespace zerevuviv {

namespace {

void Append(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& more) {
  out.insert(out.end(), more.begin(), more.end());
}

}  // namespace

// Resolutions are kept as 16.16 fixed point, so 300 dpi becomes 19660800. A width of 10 gives
// blank rows of 2 bytes; a size of zero or less gives none.
BmfWriter::BmfWriter(int width, int height, double dpiX, double dpiY)
    : width_(width),
      height_(height),
      resolutionX_(std::uint32_t(std::lround(dpiX * 65536))),
      resolutionY_(std::uint32_t(std::lround(dpiY * 65536))),
      rows_(std::size_t(height > 0 ? height : 0), Row(std::size_t(width > 0 ? (width + 7) / 8 : 0), 0)) {}

BmfWriter& BmfWriter::SetOffsets(int xOffset, int yOffset) {
  xOffset_ = xOffset;
  yOffset_ = yOffset;
  return *this;
}

BmfWriter& BmfWriter::SetRow(int r, Row bytes) {
  rows_[std::size_t(r)] = std::move(bytes);
  return *this;
}

// Sizes and offsets are narrowed to 16 bits, so they must lie in -32768 .. 32767.
TPictureHeader BmfWriter::Header() const {
  TPictureHeader header;
  header.resolutionX = resolutionX_;
  header.resolutionY = resolutionY_;
  header.width = std::int16_t(width_);
  header.height = std::int16_t(height_);
  header.xOffset = std::int16_t(xOffset_);
  header.yOffset = std::int16_t(yOffset_);
  return header;
}

std::vector<std::uint8_t> BmfWriter::Plain() const { return EncodeBmfPlain(Header(), rows_); }

std::vector<std::uint8_t> BmfWriter::Smallest() const {
  const std::optional<std::vector<std::uint8_t>> bytes = EncodeBmfCompressed(Header(), rows_);
  return bytes ? *bytes : std::vector<std::uint8_t>();
}

std::vector<std::uint8_t> BmfWriter::Compressed(const std::vector<int>& modes) const {
  return Compressed(modes, -1, {});
}

// `modes` must not be empty, because its size is the divisor that picks the mode.
std::vector<std::uint8_t> BmfWriter::Compressed(const std::vector<int>& modes, int replaced,
                                                const std::vector<std::uint8_t>& record) const {
  std::vector<std::uint8_t> out = BmfMarker();
  Append(out, BmfHeader(Header()));
  // The first row's delta is taken against a blank row.
  Row previous(std::size_t(RowLength()), 0);
  for (int r = 0; r < height_; ++r) {
    const Row& row = rows_[std::size_t(r)];
    const int mode = modes[std::size_t(r) % modes.size()];
    if (r == replaced) Append(out, record);
    else if (mode == 2) Append(out, Record(2, PackBits(row)));
    else if (mode == 3) Append(out, Record(3, Delta(previous, row)));
    else Append(out, Record(mode, row));
    // The true row is kept even after a replaced record, so a following delta builds on the row,
    // not on the raw bytes.
    previous = row;
  }
  return out;
}

std::vector<std::uint8_t> BmfWriter::Record(int mode, const std::vector<std::uint8_t>& data) {
  return BmfRecord(TBmfRowMode(mode), data);  // any mode, damaged files too
}

std::vector<std::uint8_t> BmfWriter::PackBits(const Row& row) { return PackBitsRow(row); }

std::vector<std::uint8_t> BmfWriter::Delta(const Row& previous, const Row& row) { return DeltaRow(previous, row); }

}  // namespace zerevuviv
