/*
 * Checks the lookups in glyph tables and the conversion of slot records to GB numbers. Both
 * searches give the index of a record, or -1 when there is none, and are tried on hits, gaps and
 * empty tables. PK records of several fonts share one list cut up by start offsets, while a slot's
 * CJK records are ordered by code and then size. The last test feeds one sequence number to two
 * further conversions.
 */
#include <gtest/gtest.h>

#include <vector>

#include "bitmaps/GlyphTables.h"

namespace zerevuviv {
namespace {

// Three fonts: {10, 65, 66, 200}, {}, {0, 255}.
TPkGlyphTable MakePkTable() {
  TPkGlyphTable table;
  for (int code : {10, 65, 66, 200, 0, 255}) {
    table.glyphs.emplace_back();
    table.glyphs.back().code = std::uint8_t(code);
  }
  // Font f owns the records from start[f] up to, not including, start[f + 1], so there is one
  // entry more than fonts. Here font 1 is empty (4 to 4) and font 2 has records 4 and 5. Codes
  // ascend only within a font.
  table.start = {0, 4, 4, 6};
  return table;
}

TEST(GlyphTablesTest, FindPkGlyphBisectsTheFontsOwnList) {
  const TPkGlyphTable table = MakePkTable();
  struct Case {
    std::size_t font;
    int code;
    std::int32_t index;
  };
  const std::vector<Case> cases = {
      {0, 10, 0}, {0, 65, 1}, {0, 66, 2}, {0, 200, 3}, {0, 0, -1}, {0, 67, -1}, {0, 255, -1},
      {1, 65, -1},  // an empty list has nothing
      {2, 0, 4},    {2, 255, 5}, {2, 10, -1},  // not another font's record
      {3, 0, -1},   // no such font
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindPkGlyph(table, c.font, std::uint8_t(c.code)), c.index) << c.font << "/" << c.code;
  }
  EXPECT_EQ(FindPkGlyph(TPkGlyphTable{}, 0, 65), -1);  // not built yet
}

TEST(GlyphTablesTest, FindCjkGlyphOrdersByCodeThenSize) {
  TZitiSlot slot;
  // Code 0 exists in size 1 only and code 7 in three sizes, so a search that compared codes alone
  // would give wrong answers for both.
  const int records[][2] = {{0, 1}, {7, 0}, {7, 1}, {7, 2}, {3759, 0}};  // code, sizeIndex
  for (const auto& r : records) {
    slot.glyphs.emplace_back();
    slot.glyphs.back().code = std::uint16_t(r[0]);
    slot.glyphs.back().sizeIndex = std::uint8_t(r[1]);
  }
  struct Case {
    int code, size;
    std::int32_t index;
  };
  const std::vector<Case> cases = {{0, 1, 0}, {0, 0, -1}, {7, 0, 1}, {7, 1, 2}, {7, 2, 3},
                                   {7, 3, -1}, {8, 0, -1}, {3759, 0, 4}, {3759, 1, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(FindCjkGlyph(slot, std::uint16_t(c.code), std::uint8_t(c.size)), c.index) << c.code << "/" << c.size;
  EXPECT_EQ(FindCjkGlyph(TZitiSlot{}, 0, 0), -1);
}

TEST(GlyphTablesTest, GbNumbersOfSlotRecords) {
  struct Case {
    int slot, code;
    int sequence, quwei, gb;
  };
  // Rows have 94 cells: 1410 = 15 * 94 + 0 is row 16, cell 1, hence 1601, and adding 0xA0 to each
  // part gives B0 A1. Likewise 8177 = 86 * 94 + 93 is row 87, cell 94: 8794 and F7 FE.
  const std::vector<Case> cases = {
      {2, 0, 1410, 1601, 0xB0A1},     // the first level-1 character of ziti "A"
      {0, 0, 1410, 1601, 0xB0A1},     // the user font counts the same way
      {1, 0, 0, 101, 0xA1A1},         // the first symbol
      {1, 93, 93, 194, 0xA1FE},       // row 1 cell 94
      {1, 94, 94, 201, 0xA2A1},
      {3, 0, 5170, 5601, 0xD8A1},     // the first level-2 character
      {53, 3007, 8177, 8794, 0xF7FE}, // the last one
  };
  for (const Case& c : cases) {
    // Slot and code in one number: slot 53 with code 3007 is shown as 533007.
    SCOPED_TRACE(c.slot * 10000 + c.code);
    const int f = GbSequenceNumber(c.slot, c.code);
    EXPECT_EQ(f, c.sequence);
    EXPECT_EQ(QuWeiNumber(f), c.quwei);
    EXPECT_EQ(GbCode(f), c.gb);
  }
}

}  // namespace
}  // namespace zerevuviv
