#include "support/BmfWriter.h"

#include <cmath>

namespace zerevuviv {

namespace {

void PutBig(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(std::uint8_t(value >> (8 * i)));
}

void Append(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& more) {
  out.insert(out.end(), more.begin(), more.end());
}

}  // namespace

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

std::vector<std::uint8_t> BmfWriter::Header() const {
  std::vector<std::uint8_t> out;
  PutBig(out, resolutionX_, 4);
  PutBig(out, resolutionY_, 4);
  PutBig(out, std::uint32_t(width_), 2);
  PutBig(out, std::uint32_t(height_), 2);
  PutBig(out, std::uint32_t(xOffset_), 2);
  PutBig(out, std::uint32_t(yOffset_), 2);
  return out;
}

std::vector<std::uint8_t> BmfWriter::Plain() const {
  std::vector<std::uint8_t> out = Header();
  for (const Row& row : rows_) Append(out, row);
  return out;
}

std::vector<std::uint8_t> BmfWriter::Compressed(const std::vector<int>& modes) const {
  return Compressed(modes, -1, {});
}

std::vector<std::uint8_t> BmfWriter::Compressed(const std::vector<int>& modes, int replaced,
                                                const std::vector<std::uint8_t>& record) const {
  std::vector<std::uint8_t> out{0xFF, 0xFF, 0xFF, 0xFF};
  Append(out, Header());
  Row previous(std::size_t(RowLength()), 0);
  for (int r = 0; r < height_; ++r) {
    const Row& row = rows_[std::size_t(r)];
    const int mode = modes[std::size_t(r) % modes.size()];
    if (r == replaced) Append(out, record);
    else if (mode == 2) Append(out, Record(2, PackBits(row)));
    else if (mode == 3) Append(out, Record(3, Delta(previous, row)));
    else Append(out, Record(mode, row));
    previous = row;
  }
  return out;
}

std::vector<std::uint8_t> BmfWriter::Record(int mode, const std::vector<std::uint8_t>& data) {
  const std::uint32_t word = std::uint32_t(mode) << 12 | std::uint32_t(data.size() & 0xFFF);
  std::vector<std::uint8_t> out{std::uint8_t(word), std::uint8_t(word >> 8)};
  Append(out, data);
  return out;
}

// Runs of three or more equal bytes repeat (at most 129 at once); the rest
// are copied in groups of at most 128.
std::vector<std::uint8_t> BmfWriter::PackBits(const Row& row) {
  std::vector<std::uint8_t> out;
  std::size_t i = 0;
  while (i < row.size()) {
    std::size_t run = 1;
    while (i + run < row.size() && row[i + run] == row[i] && run < 129) ++run;
    if (run >= 3) {
      out.push_back(std::uint8_t(257 - run));
      out.push_back(row[i]);
      i += run;
      continue;
    }
    std::size_t literal = 0;
    while (i + literal < row.size() && literal < 128) {
      const std::size_t at = i + literal;
      if (at + 2 < row.size() && row[at] == row[at + 1] && row[at] == row[at + 2]) break;
      ++literal;
    }
    out.push_back(std::uint8_t(literal - 1));
    out.insert(out.end(), row.begin() + std::ptrdiff_t(i), row.begin() + std::ptrdiff_t(i + literal));
    i += literal;
  }
  return out;
}

// Each changed stretch of at most 8 bytes is one command; offsets of 31 and
// more continue in extra bytes.
std::vector<std::uint8_t> BmfWriter::Delta(const Row& previous, const Row& row) {
  std::vector<std::uint8_t> out;
  std::size_t at = 0, i = 0;
  while (i < row.size()) {
    if (row[i] == previous[i]) {
      ++i;
      continue;
    }
    std::size_t count = 1;
    while (i + count < row.size() && count < 8 && row[i + count] != previous[i + count]) ++count;
    std::size_t offset = i - at;
    const std::size_t low = offset < 31 ? offset : 31;
    out.push_back(std::uint8_t((count - 1) << 5 | low));
    if (low == 31) {
      offset -= 31;
      while (offset >= 255) {
        out.push_back(255);
        offset -= 255;
      }
      out.push_back(std::uint8_t(offset));
    }
    out.insert(out.end(), row.begin() + std::ptrdiff_t(i), row.begin() + std::ptrdiff_t(i + count));
    i += count;
    at = i;
  }
  return out;
}

}  // namespace zerevuviv
