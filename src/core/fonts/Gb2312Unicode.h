// GB2312 positions (row and cell, 1 to 94 each) as Unicode characters,
// through iconv, for the tools that turn Unicode fonts into files laid out
// by GB2312 position.
#pragma once

#include <vector>

namespace zerevuviv {

constexpr int Gb2312Cells = 94;  // cells per row, and rows

// The rows of the three outline font ranges: symbols 1-15, level-1 hanzi
// 16-55, level-2 hanzi 56-87.
struct TGb2312Range {
  int firstRow = 1;
  int rows = 1;
  int Count() const { return rows * Gb2312Cells; }
  // The GB2312 sequence number of the range's first position (row 1 cell 1 = 0).
  int FirstSequence() const { return (firstRow - 1) * Gb2312Cells; }
};
constexpr TGb2312Range Gb2312Symbols{1, 15};
constexpr TGb2312Range Gb2312Level1{16, 40};
constexpr TGb2312Range Gb2312Level2{56, 32};

// The character of every position of `range` in order (code c is row
// firstRow + c div 94, cell c mod 94 + 1); 0 where GB2312 assigns none.
// Throws std::runtime_error when iconv has no GB2312 converter.
std::vector<char32_t> Gb2312RangeToUnicode(const TGb2312Range& range);

}  // namespace zerevuviv
