// Writing BMF pictures: the header, and the rows either plain or as one
// record per row in the mode that makes it shortest (0 the row without its
// trailing zero bytes, 2 PackBits, 3 a delta from the previous row). The
// layout is the one TPictureFile reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "dvi/Pictures.h"

namespace zerevuviv {

using TBmfRow = std::vector<std::uint8_t>;  // (width + 7) / 8 bytes, first pixel in the top bit

constexpr std::size_t BmfMaxRecordData = 0xFFF;  // the record word keeps the length in 12 bits

// The four 0xFF bytes that mark a compressed picture.
std::vector<std::uint8_t> BmfMarker();
// The 16 header bytes, big-endian, values as given (no check).
std::vector<std::uint8_t> BmfHeader(const TPictureHeader& header);

// A row record: the little-endian word (mode in the top four bits, the
// length in the low twelve), then the data. Data beyond 4095 bytes does not
// fit the word; callers keep below it.
std::vector<std::uint8_t> BmfRecord(TBmfRowMode mode, const std::vector<std::uint8_t>& data);
// PackBits: runs of three or more equal bytes repeat (at most 129 at once),
// the rest is copied in groups of at most 128.
std::vector<std::uint8_t> PackBitsRow(const TBmfRow& row);
// Delta commands turning `previous` into `row` (bytes missing from a
// shorter `previous` count as zeros).
std::vector<std::uint8_t> DeltaRow(const TBmfRow& previous, const TBmfRow& row);
// The shortest record of `row` after `previous` (all zero before the first
// row); ties go to the lower mode. None when no mode fits in 4095 bytes.
std::optional<std::vector<std::uint8_t>> SmallestRowRecord(const TBmfRow& previous, const TBmfRow& row);

// A whole picture: header and rows (one per row of the header's height).
std::vector<std::uint8_t> EncodeBmfPlain(const TPictureHeader& header, const std::vector<TBmfRow>& rows);
// The marker, the header and the shortest record of every row; none when a
// row has no record that fits (a very wide row of noise).
std::optional<std::vector<std::uint8_t>> EncodeBmfCompressed(const TPictureHeader& header,
                                                            const std::vector<TBmfRow>& rows);

}  // namespace zerevuviv
