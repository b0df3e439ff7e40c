/*
 * Follows the em: and colour specials from their text to their use. The parsers are first given
 * bare text without the prefix, then the same forms are written into a DVI page and interpreted,
 * and the display items they leave are compared field by field. The last tests build display lists
 * by hand and ask, from a line's place in the list, where the point it names lies. What links
 * these stages is the packing of a display item: its ref holds the kind with a point number or a
 * width, and its four words change meaning with the kind.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/dvi/PageFixture.h"
#include "dvi/EmSpecial.h"
#include "dvi/Specials.h"

namespace zerevuviv {
namespace {

// These are TeX points, 72.27 to the inch, and not the 72 of PostScript.
constexpr double Pt = 1 / 72.27, Cm = 1 / 2.54;  // inches

// The 600 given to the parser is the resolution that turns px into inches, so "3px" must give
// 3/600. A line that names no length has width 0, while one that ends in a comma has asked for a
// length and gets the 1 cm of a missing one.
TEST(ParseEmSpecial, ReadsEachKeywordExactlyAsWritten) {
  struct Case {
    const char* text;
    std::optional<TEmKind> kind;
    std::uint32_t point1 = 0, point2 = 0;
    TEmCut cut1 = TEmCut::Perpendicular, cut2 = TEmCut::Perpendicular;
    double inches = 0;
  };
  // A refused text is expressed as an empty optional, which is what ParseEmSpecial returns for it.
  const std::optional<TEmKind> Malformed;
  constexpr TEmCut H = TEmCut::Horizontal, V = TEmCut::Vertical, P = TEmCut::Perpendicular;
  const std::vector<Case> cases = {
      {"point 3", TEmKind::Point, 3},
      {"  point\t12abc", TEmKind::Point, 12},     // anything after the digits is ignored
      {"point 16777219", TEmKind::Point, 3},      // kept modulo 2^24
      {"point", Malformed},
      {"point -3", Malformed},                    // no sign
      {"Point 1", Malformed},                     // keywords in lower case only
      {"point1", Malformed},                      // a keyword ends at a blank
      {"line 1,2", TEmKind::Line, 1, 2},
      {"line 1h,2v,0.4pt", TEmKind::Line, 1, 2, H, V, 0.4 * Pt},
      {"line 1, 2", TEmKind::Line, 1, 2},
      {"line 1 h , 2 p", TEmKind::Line, 1, 2, H, P},
      {"line 7v,8", TEmKind::Line, 7, 8, V, P},
      {"line 1,2,3px", TEmKind::Line, 1, 2, P, P, 3.0 / 600},
      {"line 1,2,0.8PT", TEmKind::Line, 1, 2, P, P, 0.8 * Pt},
      {"line 1,2,", TEmKind::Line, 1, 2, P, P, 1 * Cm},  // a missing length is 1 cm
      {"line 1 2", Malformed},
      {"line1,2", Malformed},
      {"line ,2", Malformed},
      {"line 1,", Malformed},
      {"line 1,2 x", Malformed},
      {"line 1H,2", Malformed},                   // cut letters in lower case only
      {"line 1,2,abc", Malformed},
      {"linewidth 2", TEmKind::LineWidth, 0, 0, P, P, 2 * Cm},
      {"linewidth", TEmKind::LineWidth, 0, 0, P, P, 1 * Cm},
      {"linewidth 2px", TEmKind::LineWidth, 0, 0, P, P, 2.0 / 600},
      {"linewidth 3PX", TEmKind::LineWidth, 0, 0, P, P, 3.0 / 600},
      {"linewidth 1in", TEmKind::LineWidth, 0, 0, P, P, 1},
      {"linewidth2pt", Malformed},
      {"linewidth 2 furlongs", Malformed},
      {"moveto", TEmKind::MoveTo},
      {"lineto and more", TEmKind::LineTo},
      {"movetox", Malformed},
      {"", Malformed},
      {"graph 1", Malformed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TEmCommand command;
    ASSERT_EQ(ParseEmSpecial(c.text, 600, command), c.kind);
    // After a refusal only the result counts; the contents of the command are not fixed.
    if (!c.kind) continue;
    EXPECT_EQ(command.point1, c.point1);
    EXPECT_EQ(command.point2, c.point2);
    EXPECT_EQ(command.cut1, c.cut1);
    EXPECT_EQ(command.cut2, c.cut2);
    EXPECT_NEAR(command.widthInches, c.inches, 1e-9);
  }
}

// The first cut is in the low byte and the second in the next one, with horizontal 0, vertical 1
// and perpendicular 2. "1h,2v" gives 0 + 256 = 256, and two cuts left out give 2 + 512 = 514.
TEST(ParseEmSpecial, GivesTheCutsAsOneValue) {
  TEmCommand command;
  ASSERT_EQ(ParseEmSpecial("line 1h,2v", 600, command), TEmKind::Line);
  EXPECT_EQ(command.Cuts(), 0 + 256 * 1);
  ASSERT_EQ(ParseEmSpecial("line 1,2", 600, command), TEmKind::Line);
  EXPECT_EQ(command.Cuts(), 2 + 256 * 2);
}

// A single number is a colour index, -1 starts a rectangle with its two sizes, and -2 starts a
// pattern. Pattern bytes fill four 16-bit words, low byte first: 1,2 makes 0x0201. Fewer than
// eight bytes are repeated from the start until the words are full, and a ninth is dropped.
TEST(ParseColorSpecial, RecordsTheThreeForms) {
  struct Case {
    const char* text;
    bool recorded;
    std::uint32_t ref = 0;
    std::vector<int> words = {0, 0, 0, 0};  // width, height, x, y
  };
  const std::vector<Case> cases = {
      {"5", true, 5},
      {"0", true, 0},
      {"32767", true, 32767},
      {"-1,3,4", true, ColorRectangleRef, {3, 4, 0, 0}},
      {"-1, 3 ,4", true, ColorRectangleRef, {3, 4, 0, 0}},
      {"-1,3", false},                                                  // a rectangle needs both sizes
      {"-2,255,0", true, ColorPatternRef, {0x00FF, 0x00FF, 0x00FF, 0x00FF}},
      {"-2,1,2,3", true, ColorPatternRef, {0x0201, 0x0103, 0x0302, 0x0201}},  // 1 2 3 1 2 3 1 2
      {"-2,1,2,3,4,5,6,7,8,9", true, ColorPatternRef, {0x0201, 0x0403, 0x0605, 0x0807}},
      {"-2,300", true, ColorPatternRef, {0x2C2C, 0x2C2C, 0x2C2C, 0x2C2C}},   // the low byte
      {"-2", true, ColorPatternRef},                                    // no pattern: all zero
      {"-3,1", false},
      {"x", false},
      {"5x", false},
      {"99999", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TDisplayItem item;
    // A stale value is planted so that the rows with a plain index prove that the parser clears
    // the words: "5" must leave width 0, not 77.
    item.width = 77;
    // Zero means the item was filled in, and 1 that the text was refused.
    ASSERT_EQ(ParseColorSpecial(c.text, item), c.recorded ? 0 : 1);
    if (!c.recorded) continue;
    EXPECT_EQ(item.type, TItemType::Color);
    EXPECT_EQ(item.ref, c.ref);
    EXPECT_EQ(std::vector<int>({item.width, item.height, item.x, item.y}), c.words);
    EXPECT_EQ(item.base, 0);
  }
}

// A prefix with nothing after it does not match: "BMF=" and "COLOR=" fail on that, not on their
// capitals. For em: the prefix may be in either case, but the keyword must be in lower case. Only
// the keyword decides, so a special whose arguments the parser later refuses is still counted.
TEST(SpecialPrefixes, MatchAsTheDispatchTestsThem) {
  EXPECT_TRUE(IsZitiSpecial("ZiTi=K"));
  EXPECT_FALSE(IsZitiSpecial("ziti=K"));
  EXPECT_TRUE(IsPictureSpecial("bmf=pic.bmf"));
  EXPECT_FALSE(IsPictureSpecial("BMF="));
  EXPECT_TRUE(IsColorSpecial("color=5"));
  EXPECT_FALSE(IsColorSpecial("COLOR="));
  EXPECT_TRUE(IsCountedEmSpecial("EM:point 1"));
  EXPECT_TRUE(IsCountedEmSpecial("em:linewidth -1pt"));  // counted: the bound may be generous
  EXPECT_FALSE(IsCountedEmSpecial("em:Point 1"));
  EXPECT_FALSE(IsCountedEmSpecial("em:"));
  EXPECT_FALSE(IsCountedEmSpecial("e:point 1"));
}

class SpecialItemsTest : public PageFixture {
 protected:
  // Interprets one page whose body puts the specials at (h, v).
  std::vector<TDisplayItem> ItemsOf(const std::vector<std::string>& specials, std::int32_t h = 0,
                                    std::int32_t v = 0) {
    // The moves come before the first special, so all the specials of a call share one reference
    // point.
    EXPECT_EQ(OpenAndScan([&](DviWriter& w) {
                w.Right(h).Down(v);
                for (const std::string& s : specials) w.Special(s);
              }),
              0);
    EXPECT_EQ(InterpretPage(document, 0), 0);
    std::vector<TDisplayItem> items = Items();
    // An ASSERT cannot be used in a function that returns a value, so the test goes on after a
    // failure here and pop_back needs its own guard against an empty list.
    EXPECT_FALSE(items.empty());
    if (!items.empty()) items.pop_back();  // the page end
    return items;
  }
};

TEST_F(SpecialItemsTest, PositionedKindsKeepTheirSubPixelRemainders) {
  // h = 10.6 px rounds to 11 and leaves -0.4; v = 20.25 px rounds to 20 and leaves 0.25.
  const std::vector<TDisplayItem> items =
      ItemsOf({"em:point 3", "EM:moveto", "em:lineto"}, 10 * Px + 6 * Px / 10, 20 * Px + Px / 4);
  ASSERT_EQ(items.size(), 3u);
  // Only the point has a number to carry; moveto and lineto have 0 in its place.
  const std::uint32_t refs[] = {EmRef(TEmKind::Point, 3), EmRef(TEmKind::MoveTo, 0), EmRef(TEmKind::LineTo, 0)};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(items[i].type, TItemType::Em);
    EXPECT_EQ(items[i].x, 11);
    EXPECT_EQ(items[i].y, 20);
    // The remainder is stored as a fraction of 32767, so -0.4 becomes about -13107 and 0.25 about
    // 8192. Rounded pixel plus remainder gives the exact place back: 11 - 0.4 = 10.6. The
    // tolerance of 2 covers the rounding on the way.
    EXPECT_NEAR(items[i].width, -0.4 * 32767, 2);
    EXPECT_NEAR(items[i].height, 0.25 * 32767, 2);
    EXPECT_EQ(items[i].base, 0);
    EXPECT_EQ(items[i].ref, refs[i]);
  }
}

// A line has no place of its own. Its item holds the two cuts and the two point numbers in the
// words where a point keeps its position and remainder, so the (7, 9) given here shows up nowhere.
TEST_F(SpecialItemsTest, LinesAndWidthsCarryTheirWidthInSubPixels) {
  const std::vector<TDisplayItem> items =
      ItemsOf({"em:line 1h,2v,0.4pt", "em:line 5,6", "em:linewidth 2px", "em:linewidth 1in"}, 7 * Px, 9 * Px);
  ASSERT_EQ(items.size(), 4u);
  // 0.4 pt at 600 dpi is 3.3209 pixels: 850.1 in 1/256 pixel.
  ExpectItem(items[0], TItemType::Em, int(TEmCut::Horizontal), int(TEmCut::Vertical), 1, 2, 0);
  EXPECT_EQ(items[0].ref, EmRef(TEmKind::Line, 850));
  ExpectItem(items[1], TItemType::Em, int(TEmCut::Perpendicular), int(TEmCut::Perpendicular), 5, 6, 0);
  // A line without a length carries 0, which keeps it apart from one with a width of its own.
  EXPECT_EQ(items[1].ref, EmRef(TEmKind::Line, 0));
  ExpectItem(items[2], TItemType::Em, 0, 0, 0, 0, 0);
  EXPECT_EQ(items[2].ref, EmRef(TEmKind::LineWidth, 512));
  // One inch is 600 pixels, or 153600 units of 1/256 pixel. That is more than 16 bits can hold, so
  // a width needs the wider value part of the ref.
  EXPECT_EQ(items[3].ref, EmRef(TEmKind::LineWidth, 600 * 256));
}

TEST_F(SpecialItemsTest, WidthsFollowTheMagnification) {
  // This must be set before ItemsOf, which opens the document. At magnification 2000 a special's
  // pixel counts double: 3 px become 6, or 1536 units.
  options.MagOverride = 2000;
  const std::vector<TDisplayItem> items = ItemsOf({"em:linewidth 3PX"});
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].ref, EmRef(TEmKind::LineWidth, 2 * 3 * 256));
}

// Colour items do not record where they stand, so the (5, 5) is absent from both. The pattern
// 255,0 repeats four times and gives the word 0x00FF, or 255, in each place.
TEST_F(SpecialItemsTest, ColoursAreRecorded) {
  const std::vector<TDisplayItem> items = ItemsOf({"COLOR=-2,255,0", "color=7"}, 5 * Px, 5 * Px);
  ASSERT_EQ(items.size(), 2u);
  ExpectItem(items[0], TItemType::Color, 255, 255, 255, 255, 0);
  EXPECT_EQ(items[0].ref, ColorPatternRef);
  ExpectItem(items[1], TItemType::Color, 0, 0, 0, 0, 0);
  EXPECT_EQ(items[1].ref, 7u);
}

// The list mixes texts the parsers refuse, prefixes with nothing after them, unknown specials,
// negative lengths and a width far too large for the ref: 100000 in would be over 15 thousand
// million units. The last text has a zero byte inside, and the explicit length 11 is needed
// because the string would otherwise end at "em:point".
TEST_F(SpecialItemsTest, MalformedAndUnknownSpecialsLeaveNothingAndSayNothing) {
  const std::vector<TDisplayItem> items =
      ItemsOf({"em:line 1 2", "em:Point 1", "em:", "em:graph", "em:linewidth -1pt", "em:line 1,2,-3pt",
               "em:linewidth 100000in", "COLOR=", "COLOR=x", "COLOR=-1,2", "BMF=", "ziti=K", "papersize=a4",
               std::string("em:point\0 3", 11)});
  EXPECT_TRUE(items.empty());
  EXPECT_TRUE(platform.Boxes().empty());
  EXPECT_TRUE(document.IsOpen);
}

// Builds display lists directly, without a DVI file, so a test decides exactly which items stand
// before and after the asking line. The list has room for 16 items, and the longest one below uses
// 11.
class FindEmPointTest : public OpeningFixture {
 protected:
  FindEmPointTest() {
    options.Chinese = 0;
    document.Page.DisplayList.Allocate(16);
  }
  // Returns the index of the new item, which the tests pass on as the place a line asks from. The
  // remainders fx and fy go into width and height, where the interpreter puts them for a point.
  std::size_t Add(TItemType type, std::uint32_t ref = 0, int x = 0, int y = 0, int fx = 0, int fy = 0) {
    TDisplayItem item;
    item.type = type;
    item.ref = ref;
    item.x = std::int16_t(x);
    item.y = std::int16_t(y);
    item.width = std::int16_t(fx);
    item.height = std::int16_t(fy);
    document.Page.DisplayList.Append(item);
    return document.Page.DisplayList.Size() - 1;
  }
};

// Point 1 stands twice before the line and once after it: (10, 20) is the closer one before, so
// both (100, 100) and the later (500, 500) lose. Point 2 occurs only after the line, where the
// first one met, (30, 40), wins over the farther one.
TEST_F(FindEmPointTest, TheNearestPointBeforeWinsThenTheNearestAfter) {
  Add(TItemType::Em, EmRef(TEmKind::Point, 1), 100, 100);
  Add(TItemType::Em, EmRef(TEmKind::Point, 1), 10, 20);
  Add(TItemType::Em, EmRef(TEmKind::LineTo, 1), 900, 900);  // not a point, whatever its value
  const std::size_t line = Add(TItemType::Em, EmRef(TEmKind::Line, 0));
  Add(TItemType::Em, EmRef(TEmKind::Point, 2), 30, 40);
  Add(TItemType::Em, EmRef(TEmKind::Point, 2), 300, 400);
  Add(TItemType::Em, EmRef(TEmKind::Point, 1), 500, 500);
  double x = 0, y = 0;
  ASSERT_EQ(FindEmPoint(document, 1, line, 1.0, 0, 0, x, y), 0);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);
  ASSERT_EQ(FindEmPoint(document, 2, line, 1.0, 0, 0, x, y), 0);
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 40);
  EXPECT_TRUE(platform.Titles().empty());
}

// The remainder is added before scaling and the result is rounded to a whole pixel, then shifted
// by the offsets. At zoom 2 the bare 11 would give 22 where 10.5 gives 21. In y, 8191/32767 is
// just under a quarter, so 20.25 doubled stays a little below 40.5 and rounds down to 40.
TEST_F(FindEmPointTest, PlacesThePointWithItsRemainderAtTheZoom) {
  Add(TItemType::Em, EmRef(TEmKind::Point, 4), 11, 20, -16383, 8191);  // 10.5, 20.25 font pixels
  const std::size_t line = Add(TItemType::Em, EmRef(TEmKind::Line, 0));
  double x = 0, y = 0;
  ASSERT_EQ(FindEmPoint(document, 4, line, 0.5, 7, 9, x, y), 0);
  EXPECT_EQ(x, 5 + 7);   // 5.25 rounds to 5
  EXPECT_EQ(y, 10 + 9);  // 10.125 rounds to 10
  ASSERT_EQ(FindEmPoint(document, 4, line, 2.0, 0, 0, x, y), 0);
  EXPECT_EQ(x, 21);      // 20.9999..
  EXPECT_EQ(y, 40);
}

TEST_F(FindEmPointTest, MatchesTheLow16BitsOfThePointNumber) {
  // The point is stored as 65539, which is 3 modulo 65536, so a line that asks for 3 finds it.
  Add(TItemType::Em, EmRef(TEmKind::Point, 65536 + 3), 1, 2);
  const std::size_t line = Add(TItemType::Em, EmRef(TEmKind::Line, 0));
  double x = 0, y = 0;
  EXPECT_EQ(FindEmPoint(document, 3, line, 1.0, 0, 0, x, y), 0);
}

// The index made once for a display list of several pages answers as a walk
// from the asking line would.
TEST_F(FindEmPointTest, TheIndexFindsWhatAWalkWouldOnEveryPage) {
  using T = TItemType;
  const std::vector<TItemType> types = {T::Em, T::Em, T::PageEnd, T::Em, T::Em, T::Em, T::Em,
                                        T::PageEnd, T::Em, T::Em, T::Em};
  const std::uint32_t point1 = EmRef(TEmKind::Point, 1), point2 = EmRef(TEmKind::Point, 2),
                      line = EmRef(TEmKind::Line, 0);
  // The two PageEnd items split the list into pages of items 0 to 2, 3 to 7 and 8 to 10.
  const std::vector<std::uint32_t> refs = {point1, line, 0, point1, line, point1, line, 0, line, point2, point2};
  for (std::size_t i = 0; i < types.size(); ++i) Add(types[i], refs[i]);
  TEmPointIndex index;
  // Build runs after the last Add, since the index is made from the list as it stands; Find then
  // needs only the number and the asking place.
  index.Build(document.Page.DisplayList);
  // On the second page point 1 is at 3 and 5: asked from 4 the one before wins over the one after,
  // and from 6 the nearer 5 wins over 3. From 8 the answer is None although earlier pages define
  // point 1. Point 2 is found from 8 by looking forward to 9, but not from 6 or 1, which are on
  // other pages. Point 3 does not exist.
  const struct {
    std::uint16_t number;
    std::size_t asking, found;
  } cases[] = {{1, 1, 0}, {1, 4, 3}, {1, 6, 5}, {1, 8, TEmPointIndex::None}, {2, 8, 9},
               {2, 6, TEmPointIndex::None}, {2, 1, TEmPointIndex::None}, {3, 4, TEmPointIndex::None}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.number) + " asked at " + std::to_string(c.asking));
    EXPECT_EQ(index.Find(c.number, c.asking), c.found);
  }
}

// The same point number is defined on the page before and on the page after, so a search that
// crossed either PageEnd would succeed.
TEST_F(FindEmPointTest, APointNeverLeavesItsPage) {
  Add(TItemType::Em, EmRef(TEmKind::Point, 5), 1, 1);
  Add(TItemType::PageEnd);
  const std::size_t line = Add(TItemType::Em, EmRef(TEmKind::Line, 0));
  Add(TItemType::PageEnd);
  Add(TItemType::Em, EmRef(TEmKind::Point, 5), 2, 2);
  // The values are planted to show that a failed search leaves the caller's coordinates untouched.
  double x = -1, y = -1;
  EXPECT_EQ(FindEmPoint(document, 5, line, 1.0, 0, 0, x, y), 1);
  EXPECT_EQ(x, -1);
  ASSERT_EQ(platform.Titles().size(), 1u);
  EXPECT_EQ(platform.Titles().back(), "Warning: em:point 5 undefined, line ignored.");
  EXPECT_TRUE(platform.Boxes().empty());  // a notice, not a question
}

}  // namespace
}  // namespace zerevuviv
