// Writes small TFM files for test fixtures: a header with the checksum and
// the design size, and the characters with their widths (each width its own
// table entry; heights, depths and italic corrections all 0, no lig/kern
// program, no parameters).
//
//   TfmWriter w(0x12345678, 17 << 20);   // checksum, design size in points x 2^20
//   w.Character('A', 1 << 19);           // half the design size wide
//   std::vector<std::uint8_t> bytes = w.Bytes();
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace zerevuviv {

class TfmWriter {
 public:
  TfmWriter(std::uint32_t checksum, std::uint32_t designSize) : checksum_(checksum), designSize_(designSize) {}
  TfmWriter& Character(int code, std::int32_t width);
  // A well-formed file: lf, the lengths and the tables agree.
  std::vector<std::uint8_t> Bytes() const;

 private:
  std::uint32_t checksum_, designSize_;
  std::map<int, std::int32_t> widths_;
};

}  // namespace zerevuviv
