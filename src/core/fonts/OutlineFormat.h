// The Chinese outline font file format, shared by the reader and by the
// writers that make such files: header layout, storage kinds, the command
// bytes of a glyph record, the key stream of kinds 1 and 2, the code tree
// nodes of kind 3 and the error codes of the decoder and scan converter.
//
// All multi-byte values of the file are little-endian:
//   0  0xFD 0xFD kind 0       kind 1, 2 or 3
//   4  first code, last code  signed 16-bit; count = last - first + 1
//   8  W, H                   design grid, signed 16-bit, at least 1
//  12  kind 1: count + 1 offsets (32-bit); record c is offset[c] ..
//      offset[c + 1], its length taken modulo 65536
//      kind 2: record length L (16-bit), 2 unused bytes; record c at 16 + L * c
//      kind 3: the offsets as kind 1, a 4-byte tree header whose first byte
//      is the node count m, then m nodes of 4 bytes (TOutlineTreeNode)
#pragma once

#include <array>
#include <cstdint>

namespace zerevuviv {

constexpr std::uint8_t OutlineMagic = 0xFD;      // bytes 0 and 1
constexpr int OutlineHeaderBytes = 12;
constexpr int OutlineKind2RecordsStart = 16;     // after the header, L and 2 unused bytes
constexpr int OutlineMaxCharacters = 3760;       // the offsets must fit OutlineIndex (3761 entries)
constexpr int OutlineIndexCapacity = OutlineMaxCharacters + 1;
// Steps are single bytes taken modulo the grid, so a grid of at most 256
// units reaches every point in one step.
constexpr int OutlineMaxStepGrid = 256;

// How the glyph records are found and stored: byte 2 of the header.
enum class TOutlineKind : std::uint8_t { KeyIndexed = 1, KeyFixed = 2, TreeIndexed = 3 };

// Command bytes of a glyph record (after decoding); operands are single bytes.
namespace outline_cmd {
constexpr std::uint8_t Absolute = 0;    // dx, dy from (0, 0): yields the point
constexpr std::uint8_t Step = 1;        // dx, dy: yields the point
constexpr std::uint8_t Polyline = 2;    // pairs dx, dy ended by 0, 0: each yields a point
constexpr std::uint8_t Curve = 3;       // three pairs: cubic Bezier from the current point
constexpr std::uint8_t EndContour = 254;
constexpr std::uint8_t EndGlyph = 255;
}  // namespace outline_cmd

// Error codes of the outline font reader and the scan converter.
namespace outline_error {
constexpr int File = 1;           // cannot open, short read, end of file, failed seek
constexpr int Header = 4;         // not an outline font file (or one this program cannot hold)
constexpr int NoFont = 8;         // no outline font file is open
constexpr int Code = 16;          // character code outside the file
constexpr int Size = 32;          // glyph width or height below 1
constexpr int WorkArea = 64;      // the crossing lists do not fit the work area
constexpr int RecordEnd = 256;    // the record ended before the end-of-glyph command
constexpr int Command = 512;      // unknown command byte, or the glyph ended inside a contour
constexpr int OddCrossings = -1;  // a scan line with an odd number of crossings
}  // namespace outline_error

// The key tables of kinds 1 and 2. This program's own constants, chosen once:
// every file written for it uses them, so they must never change.
constexpr std::array<std::uint8_t, 17> OutlineK17 = {
    {0x5A, 0xC3, 0x17, 0x8E, 0x21, 0xF4, 0x6B, 0x09, 0xB2, 0x3D, 0xE7, 0x40, 0x9F, 0x76, 0x1C, 0xD8, 0x65}};
constexpr std::array<std::uint8_t, 19> OutlineK19 = {{0x93, 0x2E, 0xC8, 0x51, 0x0F, 0xBA, 0x74, 0xE3, 0x36, 0x8D,
                                                       0x12, 0xAF, 0x68, 0xD1, 0x4B, 0xF6, 0x27, 0x9C, 0x05}};

// Position in the two key tables while a record of kinds 1 and 2 is read:
// i starts at code mod 17 and counts down, j at code mod 19 and counts up,
// both wrapping around.
struct TKeyPosition {
  int i = 0;  // 0..16
  int j = 0;  // 0..18

  static TKeyPosition Start(int code) { return TKeyPosition{code % 17, code % 19}; }
  void Advance() {
    i = i == 0 ? 16 : i - 1;
    j = j == 18 ? 0 : j + 1;
  }
};

// decoded = ((K17[i] ^ ((raw - j) mod 256) ^ K19[j]) + i) mod 256
inline std::uint8_t DecodeKeyByte(std::uint8_t raw, const TKeyPosition& key) {
  const std::uint8_t shifted = std::uint8_t(raw - key.j);
  return std::uint8_t((OutlineK17[key.i] ^ shifted ^ OutlineK19[key.j]) + key.i);
}
// The inverse of DecodeKeyByte at the same position.
inline std::uint8_t EncodeKeyByte(std::uint8_t decoded, const TKeyPosition& key) {
  const std::uint8_t mixed = std::uint8_t(decoded - key.i);
  return std::uint8_t((mixed ^ OutlineK17[key.i] ^ OutlineK19[key.j]) + key.j);
}

// One node of the kind-3 code tree, numbered from 1. A zero `next` ends the
// bit there with `value` of that bit.
struct TOutlineTreeNode {
  std::array<std::uint8_t, 2> value{};  // result when bit 0 / bit 1 ends here
  std::array<std::uint8_t, 2> next{};   // node for bit 0 / bit 1, or 0
};

}  // namespace zerevuviv
