/*
 * Keeps character widths in a map sorted by code and lays them out as big-endian TFM words, the
 * character and width counts following from that map.
 */
#include "support/TfmWriter.h"

namespace zerevuviv {

namespace {

void Put(std::vector<std::uint8_t>& bytes, std::uint32_t value, int count) {
  for (int k = count - 1; k >= 0; --k) bytes.push_back(std::uint8_t(value >> (8 * k)));
}

}  // namespace

TfmWriter& TfmWriter::Character(int code, std::int32_t width) {
  widths_[code] = width;
  return *this;
}

std::vector<std::uint8_t> TfmWriter::Bytes() const {
  // Without characters, bc 1 and ec 0 give a count of 0.
  const int bc = widths_.empty() ? 1 : widths_.begin()->first, ec = widths_.empty() ? 0 : widths_.rbegin()->first;
  const unsigned characters = unsigned(ec - bc + 1), lh = 2, nw = unsigned(widths_.size()) + 1;
  // Heights, depths and italic corrections: the obligatory 0 entry each.
  const unsigned nh = 1, nd = 1, ni = 1;
  const unsigned lf = 6 + lh + characters + nw + nh + nd + ni;
  std::vector<std::uint8_t> bytes;
  for (unsigned length : {lf, lh, unsigned(bc), unsigned(ec), nw, nh, nd, ni, 0u, 0u, 0u, 0u}) Put(bytes, length, 2);
  Put(bytes, checksum_, 4);
  Put(bytes, designSize_, 4);
  std::uint32_t index = 1;
  // The width index is the top byte of a char_info word, and 0 marks a gap. Codes 0, 65 and 200
  // get indices 1 to 3, matching the map order of the widths below.
  for (int code = bc; code <= ec; ++code) Put(bytes, widths_.count(code) ? index++ << 24 : 0, 4);
  Put(bytes, 0, 4);
  for (const auto& width : widths_) Put(bytes, std::uint32_t(width.second), 4);
  for (unsigned k = 0; k < nh + nd + ni; ++k) Put(bytes, 0, 4);
  return bytes;
}

}  // namespace zerevuviv
