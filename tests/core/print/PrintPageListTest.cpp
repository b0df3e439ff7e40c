// The print dialog's page list: which pages it offers, how a recorded choice
// preselects items, and how the selected items become page indexes.
#include <gtest/gtest.h>

#include "dvi/DocumentOpening.h"
#include "print/PrintPageList.h"
#include "support/PageTable.h"
#include "support/ScriptedPlatform.h"

namespace zerevuviv {
namespace {

struct TListFixture {
  ScriptedPlatform platform;
  TViewerOptions options;
  TMessenger messenger{platform, options};
  TDviDocument document{options, messenger};

  // The page numbers are set before the page list is parsed, because the list is read against the
  // document. The check is an EXPECT since a fatal gtest assertion returns from its function in a
  // way a constructor does not allow.
  explicit TListFixture(const std::vector<std::int32_t>& count0s, const std::string& pageList = "",
                        int oddEven = 0) {
    options.Chinese = 0;
    options.OddEven = std::int16_t(oddEven);
    SetPageNumbers(document, count0s);
    EXPECT_EQ(ParsePageList(document, pageList), 0);
  }
};

// The selection expected when everything is chosen: a list of three items gives 0, 1, 2.
std::vector<int> AllPositions(const TPageListStruct& list) {
  std::vector<int> all;
  for (int p = 0; p < int(list.items.size()); ++p) all.push_back(p);
  return all;
}

TEST(PrintPageList, AFreshDocumentListsEveryShownPageAllSelected) {
  struct TCase {
    const char* what;
    std::vector<std::int32_t> count0s;
    std::string pageList;
    int oddEven;
    bool chinese;
    std::vector<std::string> items;
  };
  // Items carry the page's own number, which may be zero, negative or repeated, while selections
  // count positions in the list. The range 2:4 therefore leaves three items at positions 0 to 2.
  const TCase cases[] = {
      {"every page", {1, 2, 3}, "", 0, false, {" Page 1", " Page 2", " Page 3"}},
      {"Chinese texts", {-1, 0, 1}, "", 0, true, {" 第-1页", " 第0页", " 第1页"}},
      {"the page filter's range", {1, 2, 3, 4, 5, 6}, "2:4", 0, false, {" Page 2", " Page 3", " Page 4"}},
      {"the odd-page filter", {1, 2, 3, 4}, "", 1, false, {" Page 1", " Page 3"}},
      {"pages numbered alike stay apart", {1, 2, 2, 3}, "", 0, false, {" Page 1", " Page 2", " Page 2", " Page 3"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TListFixture f(c.count0s, c.pageList, c.oddEven);
    // The fixture's constructor sets English texts, so the language has to be chosen after it and
    // before the list is built.
    f.options.Chinese = c.chinese ? 1 : 0;
    // No recorded choice selects everything. That differs from a recorded but empty choice, which
    // selects nothing.
    const TPageListStruct list = BuildPageListStruct(f.document, std::nullopt);
    EXPECT_EQ(list.items, c.items);
    EXPECT_EQ(list.selected, AllPositions(list));
  }
}

// Pages 2 to 5 of ten shown (indexes 1 to 4): the items of pages 3 and 4
// record the indexes 2 and 3, which preselect those two items next time.
TEST(PrintPageList, ARecordedChoiceRoundTripsThroughListPositions) {
  TListFixture f({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "2:5");
  const TPageListStruct first = BuildPageListStruct(f.document, std::nullopt);
  // Fatal, because the positions 1 and 2 used below mean pages 3 and 4 only if the filter left
  // exactly these four items.
  ASSERT_EQ(first.items.size(), 4u);
  const TPrintSelection recorded = RecordSelection(f.document, {1, 2});
  EXPECT_EQ(recorded, (TPrintSelection{2, 3}));
  EXPECT_EQ(BuildPageListStruct(f.document, recorded).selected, (std::vector<int>{1, 2}));
}

TEST(PrintPageList, SelectionsBothWays) {
  TListFixture f({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "2:5");
  struct TRecordCase {
    const char* what;
    std::vector<int> positions;
    TPrintSelection pages;
  };
  // The list starts at page index 1, so position p stands for index p + 1: positions 3, 0, 2
  // become 4, 1, 3 and are sorted to 1, 3, 4. Valid positions are 0 to 3, so of 1, 4, 7 and -1
  // only 1 counts, giving index 2.
  const TRecordCase records[] = {
      {"positions come in any order, pages go out ascending", {3, 0, 2}, {1, 3, 4}},
      {"a position past the list names no page", {1, 4, 7, -1}, {2}},
      {"nothing selected records an empty choice", {}, {}},
  };
  for (const TRecordCase& c : records) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RecordSelection(f.document, c.positions), c.pages);
  }
  struct TPreselectCase {
    const char* what;
    TPrintSelection pages;
    std::vector<int> positions;
  };
  // The reverse mapping subtracts 1: indexes 1 and 4 select positions 0 and 3. Of 0, 2, 7, 9 and
  // 600 only index 2 is shown, at position 1; 600 lies beyond the ten pages and is passed over as
  // well.
  const TPreselectCase preselects[] = {
      {"recorded pages select their items", {1, 4}, {0, 3}},
      {"recorded pages the list does not show select nothing", {0, 2, 7, 9, 600}, {1}},
      {"an empty choice selects nothing", {}, {}},
  };
  for (const TPreselectCase& c : preselects) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(BuildPageListStruct(f.document, c.pages).selected, c.positions);
  }
}

TEST(PrintPageList, ParityComesFromTheFirstRunOfDigits) {
  // A minus sign does not change the parity, so -3 and -7 are odd. Only the first number counts:
  // "10 of 13" is even and "x9y8" is odd. Text without digits counts as not odd, and 2147483647,
  // the largest 32-bit int, must still be read correctly.
  const std::pair<const char*, bool> cases[] = {
      {" Page 3", true},     {" Page 4", false},      {" Page -3", true},       {" 第12页", false},
      {" 第-7页", true},     {" Page 0", false},      {"", false},             {" Page", false},
      {" Page 2147483647", true}, {" Page 10 of 13", false}, {"x9y8", true},
  };
  // The quotes in the failure message make the items' leading space and the empty text visible.
  for (const auto& [text, odd] : cases) EXPECT_EQ(ItemNumberIsOdd(text), odd) << '"' << text << '"';
}

}  // namespace
}  // namespace zerevuviv
