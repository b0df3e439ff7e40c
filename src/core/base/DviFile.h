// The open DVI file and what its postamble and page chain say: where the
// DVI data lies, its units and magnification, the page table, the pixel
// factors and the page selection. A fresh TDviFile is a closed one.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/ByteReader.h"

namespace zerevuviv {

struct TPageEntry {
  std::int32_t count0 = 0;     // TeX's \count0 of the page
  std::uint32_t offset = 0;    // bop position from the start of the DVI data
  std::uint8_t startZiti = 0;  // ziti in force where the page begins
  bool present = false;        // false when the page chain never reached it
};

struct TPageRange {
  std::int32_t low = 0, high = 0;  // inclusive
};

struct TDviFile {
  std::string FileName;
  TByteReader Reader{TMessage("DVI文件意外结束", "Unexpected end of DVI file")};
  std::int32_t BaseOffset = 0;      // where the DVI data begins in the file
  std::int16_t EntryCount = 0;      // DBA directory entries
  std::int64_t DviLength = 0;       // bytes of DVI data
  std::string Comment;
  bool IsMer2Dvi = false;
  std::array<std::int16_t, 3> HanziBounds{{1410, 5170, 8178}};
  std::uint32_t Num = 0, Den = 0;
  std::uint32_t Mag = 0;
  std::uint32_t MaxHeight = 0, MaxWidth = 0;
  std::uint16_t StackLevels = 0;
  std::uint16_t PageCount = 0;
  std::vector<TPageEntry> Pages;
  double PixelsPerUnitX = 0, PixelsPerUnitY = 0;  // font pixels per DVI unit
  std::uint32_t FixedX = 0, FixedY = 0;           // the same times 2^32
  std::vector<TPageRange> Ranges;
};

}  // namespace zerevuviv
