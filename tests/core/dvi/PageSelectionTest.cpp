/*
 * Checks how a page list turns into ranges of page numbers, and how those ranges and two options
 * decide whether a page is selected. ParsePageList leaves its result in document.File.Ranges and
 * IsPageSelected judges one page by it, so each case sets its options and parses its list before
 * asking. The last test opens a whole document to show what becomes of the ranges then.
 */
#include <climits>

#include "OpeningFixture.h"

namespace zerevuviv {
namespace {

using PageSelectionTest = OpeningFixture;

// An open lower end stands for this value, one above INT32_MIN, while a number too small for 32
// bits is clamped to INT32_MIN itself.
constexpr std::int32_t Lowest = -2147483647;
constexpr std::int32_t Highest = 2147483647;

struct ListCase {
  std::string list;
  std::vector<std::pair<std::int32_t, std::int32_t>> ranges;
};

TEST_F(PageSelectionTest, ParsesListsIntoRanges) {
  // An empty piece ends the list, so 3;;7 gives page 3 alone and ;3 gives nothing. Digits count up
  // to the first other character: 12abc is 12, and x is 0. Reversed bounds are kept as written.
  const std::vector<ListCase> cases = {
      {"", {}},
      {"7", {{7, 7}}},
      {"5:", {{5, Highest}}},
      {":-1", {{Lowest, -1}}},
      {":", {{Lowest, Highest}}},
      {"1;3:4", {{1, 1}, {3, 4}}},
      {"3;;7", {{3, 3}}},
      {"3;", {{3, 3}}},
      {";3", {}},
      {" 2 : 6 ; -8 ", {{2, 2 + 4}, {-8, -8}}},
      {"3; ;7", {{3, 3}}},
      {"12abc:15x", {{12, 15}}},
      {"+4:-2", {{4, -2}}},
      {"x", {{0, 0}}},
      {"99999999999:-99999999999", {{INT32_MAX, INT32_MIN}}},
      {"1:2:3", {{1, 2}}},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE("\"" + c.list + "\"");
    ASSERT_EQ(ParsePageList(document, c.list), 0);
    std::vector<std::pair<std::int32_t, std::int32_t>> ranges;
    for (const TPageRange& r : document.File.Ranges) ranges.emplace_back(r.low, r.high);
    EXPECT_EQ(ranges, c.ranges);
  }
}

TEST_F(PageSelectionTest, NewListReplacesThePrevious) {
  ASSERT_EQ(ParsePageList(document, "1;2;3"), 0);
  ASSERT_EQ(ParsePageList(document, ""), 0);
  EXPECT_TRUE(document.File.Ranges.empty());
  EXPECT_TRUE(IsPageSelected(document, 99, 1));
}

struct SelectionCase {
  std::string list;
  // An oddEven of 1 takes odd pages, 2 even ones and 0 both. A bySequence of 1 judges position
  // instead of count0, for parity as well as for ranges.
  std::int16_t oddEven, bySequence;
  std::int32_t count0, position;
  bool selected;
};

TEST_F(PageSelectionTest, SelectsByRangesParityAndPosition) {
  // Ranges and parity must both agree: 4:6 with even pages refuses 5. A reversed range such as 3:1
  // holds no page, not even 2.
  const std::vector<SelectionCase> cases = {
      {"5:", 0, 0, 5, 1, true},      {"5:", 0, 0, 100, 1, true},   {"5:", 0, 0, 4, 9, false},
      {":-1", 0, 0, -3, 1, true},    {":-1", 0, 0, 0, 1, false},   {"1;3:4", 0, 0, 1, 1, true},
      {"1;3:4", 0, 0, 2, 2, false},  {"1;3:4", 0, 0, 3, 3, true},  {"1;3:4", 0, 0, 4, 4, true},
      {"1;3:4", 0, 0, 5, 5, false},  {"", 0, 0, -77, 1, true},     {"", 1, 0, -3, 1, true},
      {"", 2, 0, -3, 1, false},      {"", 1, 0, -4, 1, false},     {"", 2, 0, 0, 1, true},
      {"", 1, 0, INT32_MIN, 1, false}, {"", 1, 0, INT32_MAX, 1, true},
      {"2", 0, 1, 7, 2, true},       {"2", 0, 1, 2, 7, false},     {"", 1, 1, 3, 2, false},
      {"4:6", 2, 0, 5, 1, false},    {"4:6", 1, 0, 5, 1, true},    {"3:1", 0, 0, 2, 1, false},
  };
  for (const SelectionCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "\"" << c.list << "\" odd/even " << c.oddEven << " sequence "
                                      << c.bySequence << " page " << c.count0 << " at " << c.position);
    options.OddEven = c.oddEven;
    options.UseSequenceNumbers = c.bySequence;
    ASSERT_EQ(ParsePageList(document, c.list), 0);
    EXPECT_EQ(IsPageSelected(document, c.count0, c.position), c.selected);
  }
}

// The ranges are not in force while a document opens: only the odd/even
// rule trims its last pages.
TEST_F(PageSelectionTest, OpeningIgnoresAndReleasesRanges) {
  ASSERT_EQ(ParsePageList(document, "1"), 0);
  std::vector<DviWriter::Counters> pages = {{1}, {2}, {3}};
  ASSERT_EQ(Open(MakeDvi(pages)), 0) << OnlyError();
  EXPECT_EQ(document.File.PageCount, 3);
  EXPECT_TRUE(document.File.Ranges.empty());
}

}  // namespace
}  // namespace zerevuviv
