/*
 * Checks how page indexes map to positions among the pages a filter shows, and what is built on
 * that: the page list, the search for a typed page number and the text the number input starts
 * with. The fixture puts page numbers and filters straight into the document and its options, and
 * a test may change them between calls, since the functions follow the current state. Reading a
 * typed zoom needs no document and is tested apart from the fixture.
 */
#include "session/PageNavigation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/PageTable.h"
#include "support/ScriptedPlatform.h"

namespace zerevuviv {
namespace {

// A document whose pages carry the given TeX numbers, under a page filter.
class PageNavigationTest : public ::testing::Test {
 protected:
  void SetPages(const std::vector<std::int32_t>& numbers) { SetPageNumbers(document_, numbers); }
  void OddPagesOnly() { options_.OddEven = 1; }
  // A range goes by the TeX numbers, not the indexes, and includes both ends; an empty list lifts
  // the restriction.
  void Ranges(const std::vector<TPageRange>& ranges) { document_.File.Ranges = ranges; }

  // Members are built in the order declared: messenger_ takes platform_ and options_, and
  // document_ takes options_ and messenger_. Another order would hand a constructor an object not
  // yet built.
  TViewerOptions options_;
  ScriptedPlatform platform_;
  TMessenger messenger_{platform_, options_};
  TDviDocument document_{options_, messenger_};
};

TEST_F(PageNavigationTest, PositionsCountOnlyTheShownPages) {
  SetPages({1, 2, 3, 4, 5});
  OddPagesOnly();
  // Shown: indexes 0, 2, 4 (numbers 1, 3, 5).
  const std::vector<int> positionOfIndex = {0, 1, 1, 2, 2, 3};
  // The position is the count of shown pages before the index. Index 3 has 0 and 2 before it,
  // which gives 2; a hidden page thus gets the position of the next shown one, and index 5, one
  // past the end, gives the total of 3.
  for (int i = 0; i <= 5; ++i) EXPECT_EQ(PositionOfPage(document_, i), positionOfIndex[std::size_t(i)]) << i;
  const std::vector<int> pageAtPosition = {0, 2, 4, -1, -1};
  for (int p = 0; p < 5; ++p) EXPECT_EQ(PageAtPosition(document_, p), pageAtPosition[std::size_t(p)]) << p;
  EXPECT_EQ(PageAtPosition(document_, -1), -1);
}

TEST_F(PageNavigationTest, ThePageListHoldsTheShownPagesInBothLanguages) {
  SetPages({1, 2, 3, 4});
  OddPagesOnly();
  // The selection holds a position in the list, not a page index: index 2 is item 1. With itemData
  // empty, SelectedPage has to map the item back through the filter.
  const TPageStruct english = MakePageStruct(document_, 2, false);
  EXPECT_EQ(english.items, (std::vector<std::string>{" Page 1", " Page 3"}));
  EXPECT_TRUE(english.itemData.empty());
  EXPECT_EQ(english.selected, std::vector<int>{1});
  EXPECT_EQ(SelectedPage(document_, english), 2);  // the second item is the page with index 2

  // PositionOfPage would give 1 for this hidden page, but the list selects item 0, page 1.
  const TPageStruct chinese = MakePageStruct(document_, 1, true);  // index 1 is filtered out
  EXPECT_EQ(chinese.items, (std::vector<std::string>{" 第1页", " 第3页"}));
  EXPECT_EQ(chinese.selected, std::vector<int>{0});

  TPageStruct beyond = english;
  beyond.selected = {2};
  EXPECT_EQ(SelectedPage(document_, beyond), -1);
  beyond.selected.clear();
  EXPECT_EQ(SelectedPage(document_, beyond), -1);
  EXPECT_EQ(InvalidPageSelection.english, "Invalid page selection");
  EXPECT_EQ(InvalidPageSelection.chinese, "非法页号");
}

TEST_F(PageNavigationTest, NegativeNumbersAndRangesInTheList) {
  SetPages({-3, -2, 7, 12});
  // The 7 falls between the ranges, so the page with index 3 becomes item 2.
  Ranges({{-3, -2}, {12, 20}});
  EXPECT_EQ(MakePageStruct(document_, 3, false).items, (std::vector<std::string>{" Page -3", " Page -2", " Page 12"}));
  EXPECT_EQ(MakePageStruct(document_, 3, false).selected, std::vector<int>{2});
}

struct SearchCase {
  const char* what;
  int from;
  std::string typed;
  int expected;
};

TEST_F(PageNavigationTest, APageNumberIsSearchedFromTheCurrentPageRoundTheDocument) {
  SetPages({1, 2, 2, 3, 5});
  // The search begins after the current page, wraps at the end and comes to the current page last:
  // from index 2, a typed 2 passes 3, 4 and 0 and stops at 1. Without a match the starting index
  // comes back, so the result alone does not tell a failed search from one that found the current
  // page.
  const std::vector<SearchCase> cases = {
      {"the next page with the number", 1, "2", 2},
      {"again: back to the first 2", 2, "2", 1},
      {"a number before the current page", 3, "1", 0},
      {"the current page's own number only", 3, "3", 3},
      {"a number no page carries", 1, "4", 1},
      {"no digits read as 0, and no page 0", 4, "five", 4},
      {"blanks and a sign are read", 0, "  +5 pages", 4},
      {"no current page: searched from the first", -1, "2", 1},
      {"a current page beyond the document counts as the first", 9, "1", 0},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FindPageNumber(document_, c.from, c.typed), c.expected);
  }
}

TEST_F(PageNavigationTest, TheSearchSkipsPagesOutsideTheFilter) {
  SetPages({1, 3, 2, 3});
  Ranges({{1, 2}});
  EXPECT_EQ(FindPageNumber(document_, 0, "3"), 0);  // both pages numbered 3 are filtered out
  EXPECT_EQ(FindPageNumber(document_, 0, "2"), 2);
  SetPages({7});
  // The old range 1 to 2 would hide page 7, so it is lifted first.
  Ranges({});
  EXPECT_EQ(FindPageNumber(document_, 0, "7"), 0);
  SetPages({});
  EXPECT_EQ(FindPageNumber(document_, -1, "7"), -1);
}

TEST_F(PageNavigationTest, ThePageNumberInputStartsWithTheCurrentNumber) {
  SetPages({1, -12});
  EXPECT_EQ(PageNumberText(document_, 1), "-12");
  EXPECT_EQ(PageNumberText(document_, 2), "");
}

struct ZoomCase {
  std::string typed;
  double zoom;
  std::string english;  // empty: accepted
};

TEST(ReadZoomText, ZeroToOneIsAZoomAndAnythingElseTheMessage) {
  EXPECT_EQ(ZoomText(0.2), "0.2000");
  EXPECT_EQ(ZoomText(1.0 / 3), "0.3333");
  // A leading number is read and the rest ignored, so "0.5x" is 0.5 and "fit" counts as 0; both 0
  // and 1 are accepted. The zoom given for "nan" is not compared, because a rejected text is
  // checked by its messages alone.
  const std::vector<ZoomCase> cases = {
      {"0", 0, ""},        {"0.01", 0.01, ""},   {"1", 1, ""},   {"0.5x", 0.5, ""},
      {"fit", 0, ""},      {" .25", 0.25, ""},
      {"1.5", 1.5, "Invalid zoom factor 1.500000"},
      {"-0.1", -0.1, "Invalid zoom factor -0.100000"},
      {"nan", 0, "Invalid zoom factor nan"},
  };
  for (const ZoomCase& c : cases) {
    SCOPED_TRACE(c.typed);
    const TZoomRequest request = ReadZoomText(c.typed);
    ASSERT_EQ(request.error.has_value(), !c.english.empty());
    if (request.error) {
      EXPECT_EQ(request.error->english, c.english);
      // The expected number is cut from the English text, "1.500000" for the first rejected case,
      // so both languages must show the same digits.
      EXPECT_EQ(request.error->chinese, "非法缩小因子" + c.english.substr(std::string("Invalid zoom factor ").size()));
    } else {
      EXPECT_DOUBLE_EQ(request.zoom, c.zoom);
    }
  }
}

}  // namespace
}  // namespace zerevuviv
