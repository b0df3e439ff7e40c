/*
 * Encodes picture rows as bytes, either copied as they are or compressed one record at a time. For
 * a compressed picture each row is coded in three ways by SmallestRowRecord, and the shortest
 * result that fits a record is wrapped by BmfRecord. The delta form depends on the row before, so
 * rows must be coded in picture order, with the previous row carried along. One row that fits in
 * no mode makes the whole compressed encoding fail, and no partial output is returned.
 */
#include "writers/BmfEncoder.h"

#include <algorithm>

namespace zerevuviv {

namespace {

constexpr std::size_t MaxLiteral = 128;  // PackBits: control 127 copies 128 bytes
constexpr std::size_t MaxRepeat = 129;   // PackBits: control 128 repeats 129 times
constexpr std::size_t MaxDeltaCount = 8;  // delta: three bits of count - 1
constexpr std::size_t DeltaOffsetMore = 31;  // delta: five offset bits all set, more bytes follow
constexpr std::size_t DeltaOffsetByte = 255;  // delta: an extra offset byte of 255 is followed by another

void PutBig(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(std::uint8_t(value >> (8 * i)));
}

void Append(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& more) {
  out.insert(out.end(), more.begin(), more.end());
}

// Mode 0 and PackBits rows are completed with zero bytes on reading.
TBmfRow WithoutTrailingZeros(const TBmfRow& row) {
  std::size_t used = row.size();
  while (used > 0 && row[used - 1] == 0) --used;
  return TBmfRow(row.begin(), row.begin() + std::ptrdiff_t(used));
}

// A previous row shorter than the row counts as zeros beyond its end.
std::uint8_t ByteOf(const TBmfRow& row, std::size_t i) { return i < row.size() ? row[i] : 0; }

bool ThreeEqualAt(const TBmfRow& row, std::size_t at) {
  return at + 2 < row.size() && row[at] == row[at + 1] && row[at] == row[at + 2];
}

}  // namespace

std::vector<std::uint8_t> BmfMarker() { return {0xFF, 0xFF, 0xFF, 0xFF}; }

std::vector<std::uint8_t> BmfHeader(const TPictureHeader& header) {
  std::vector<std::uint8_t> out;
  PutBig(out, header.resolutionX, 4);
  PutBig(out, header.resolutionY, 4);
  PutBig(out, std::uint16_t(header.width), 2);
  PutBig(out, std::uint16_t(header.height), 2);
  PutBig(out, std::uint16_t(header.xOffset), 2);
  PutBig(out, std::uint16_t(header.yOffset), 2);
  return out;
}

std::vector<std::uint8_t> BmfRecord(TBmfRowMode mode, const std::vector<std::uint8_t>& data) {
  // Mode 2 with 5 data bytes gives the word 0x2005, stored as 05 20. The mask keeps an oversized
  // length from spilling into the mode bits.
  const std::uint32_t word = std::uint32_t(mode) << 12 | std::uint32_t(data.size() & BmfMaxRecordData);
  std::vector<std::uint8_t> out{std::uint8_t(word), std::uint8_t(word >> 8)};
  Append(out, data);
  return out;
}

std::vector<std::uint8_t> PackBitsRow(const TBmfRow& row) {
  std::vector<std::uint8_t> out;
  std::size_t i = 0;
  // Invariant: row[0 .. i) has been coded.
  while (i < row.size()) {
    std::size_t run = 1;
    while (i + run < row.size() && row[i + run] == row[i] && run < MaxRepeat) ++run;
    // Two equal bytes stay in a literal, since a repeat also costs two bytes and would split the
    // literal around it.
    if (run >= 3) {
      // The control byte falls as the run grows: a run of 3 gives 254 and the longest, 129, gives
      // 128, just above the literal controls 0 to 127.
      out.push_back(std::uint8_t(257 - run));
      out.push_back(row[i]);
      i += run;
      continue;
    }
    // No three equal bytes start at i here, so the loop below takes at least one byte and literal
    // - 1 cannot wrap. It stops where a run worth repeating begins.
    std::size_t literal = 0;
    while (i + literal < row.size() && literal < MaxLiteral && !ThreeEqualAt(row, i + literal)) ++literal;
    out.push_back(std::uint8_t(literal - 1));
    out.insert(out.end(), row.begin() + std::ptrdiff_t(i), row.begin() + std::ptrdiff_t(i + literal));
    i += literal;
  }
  return out;
}

// Each changed stretch of at most 8 bytes is one command; its offset counts
// from the end of the bytes the command before replaced.
std::vector<std::uint8_t> DeltaRow(const TBmfRow& previous, const TBmfRow& row) {
  std::vector<std::uint8_t> out;
  // `at` is the end of the last replaced stretch and i the byte being compared. Equal bytes only
  // advance i, so an unchanged row yields no commands at all.
  std::size_t at = 0, i = 0;
  while (i < row.size()) {
    if (row[i] == ByteOf(previous, i)) {
      ++i;
      continue;
    }
    std::size_t count = 1;
    while (i + count < row.size() && count < MaxDeltaCount && row[i + count] != ByteOf(previous, i + count)) ++count;
    std::size_t offset = i - at;
    // An offset of 300 is written as 31 in the command, then 255 and 14. An offset of exactly 31
    // still needs a following 0, because 31 announces more bytes.
    const std::size_t low = std::min(offset, DeltaOffsetMore);
    out.push_back(std::uint8_t((count - 1) << 5 | low));
    if (low == DeltaOffsetMore) {
      offset -= DeltaOffsetMore;
      for (; offset >= DeltaOffsetByte; offset -= DeltaOffsetByte) out.push_back(std::uint8_t(DeltaOffsetByte));
      out.push_back(std::uint8_t(offset));
    }
    out.insert(out.end(), row.begin() + std::ptrdiff_t(i), row.begin() + std::ptrdiff_t(i + count));
    i += count;
    at = i;
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> SmallestRowRecord(const TBmfRow& previous, const TBmfRow& row) {
  const TBmfRow trimmed = WithoutTrailingZeros(row);
  const std::vector<std::uint8_t>* best = nullptr;
  TBmfRowMode bestMode = TBmfRowMode::Plain;
  // The delta is taken from the full row: with the trimmed one, trailing zeros that replace
  // nonzero bytes of the previous row would get no command and the old bytes would remain.
  const std::vector<std::uint8_t> packed = PackBitsRow(trimmed), delta = DeltaRow(previous, row);
  const std::pair<TBmfRowMode, const std::vector<std::uint8_t>*> candidates[] = {
      {TBmfRowMode::Plain, &trimmed}, {TBmfRowMode::PackBits, &packed}, {TBmfRowMode::Delta, &delta}};
  for (const auto& [mode, data] : candidates) {
    if (data->size() > BmfMaxRecordData) continue;
    // The strict comparison together with the candidates' order settles ties for the earlier mode.
    if (best == nullptr || data->size() < best->size()) {
      best = data;
      bestMode = mode;
    }
  }
  if (best == nullptr) return std::nullopt;
  return BmfRecord(bestMode, *best);
}

std::vector<std::uint8_t> EncodeBmfPlain(const TPictureHeader& header, const std::vector<TBmfRow>& rows) {
  std::vector<std::uint8_t> out = BmfHeader(header);
  for (const TBmfRow& row : rows) Append(out, row);
  return out;
}

std::optional<std::vector<std::uint8_t>> EncodeBmfCompressed(const TPictureHeader& header,
                                                            const std::vector<TBmfRow>& rows) {
  std::vector<std::uint8_t> out = BmfMarker();
  Append(out, BmfHeader(header));
  // The first row is compared with zeros, so a blank first row costs only the two bytes of an
  // empty record.
  TBmfRow previous(rows.empty() ? 0 : rows.front().size(), 0);
  for (const TBmfRow& row : rows) {
    const std::optional<std::vector<std::uint8_t>> record = SmallestRowRecord(previous, row);
    if (!record) return std::nullopt;
    Append(out, *record);
    previous = row;
  }
  return out;
}

}  // namespace zerevuviv
