// The specials of links, destinations and source lines as the marks of a
// page record them, hyperref's forms and broken ones alike.
#include <gtest/gtest.h>

#include "dvi/HyperrefPdfmark.h"
#include "dvi/HypertexSpecials.h"
#include "dvi/SourceSpecials.h"

namespace zerevuviv {
namespace {

constexpr TMarkUnits At600{600, 600};
// An inch holds about 72 points, so a point is 600 / 72 = 8.3 pixels and rounds to 8. Longer
// lengths are rounded only after multiplying: 10 points give 83 pixels, not 80.
constexpr int Point = 8;  // one point at 600 dpi, rounded

// The corners are remembered in `marks` between calls, so H.S, then H.R, H.L or H.A, and then the
// pdfmark must reach the same `marks` in that order.
void Pdfmark(TPageMarks& marks, const std::string& code, int x, int y) { NotePdfmark(marks, code, {x, y}, At600); }

TEST(PdfmarkSpecials, LinkAreasAndDestinationsAsHyperrefsCodeComputesThem) {
  TPageMarks marks;
  // A link in running text: H.S at the lower left, H.R at the upper right.
  Pdfmark(marks, "H.S end", 100, 500);
  Pdfmark(marks, "H.R end", 300, 420);
  Pdfmark(marks, "[/Color [0 1 0]/H /I/Border [0 0 1]BorderArrayPatch/Subtype /Link/Dest (cite.knuth) cvn H.B /ANN pdfmark end", 300, 420);
  // A table-of-contents line: "12 H.L" raises the corner by 10 points.
  Pdfmark(marks, "H.S end", 100, 700);
  // The operand counts for 2 points less than it says: 12 gives 10 points here, and the 18 of H.A
  // below gives 16.
  Pdfmark(marks, "12 H.L end", 900, 700);
  Pdfmark(marks, "[/Subtype /Link/Dest (section.1) cvn/H /I/Border [0 0 1]BorderArrayPatch/Color [1 0 0] H.B /ANN pdfmark end", 900, 700);
  // A web link.
  Pdfmark(marks, "H.S end", 50, 900);
  Pdfmark(marks, "H.R end", 80, 850);
  // The URI checks the string escapes inside a whole pdfmark: \( and \) are literal parentheses
  // and octal 101 is the letter A.
  Pdfmark(marks, "[/H /I/Border [0 0 1]BorderArrayPatch/Color [0 1 1]/Action <</Subtype/URI/URI(https://a.org/x\\(1\\)\\101)>>/Subtype /Link H.B /ANN pdfmark end", 80, 850);
  // Destinations: "18 H.A" shows 16 points above its point, H.R at its own.
  Pdfmark(marks, "H.S end", 10, 1000);
  Pdfmark(marks, "18 H.A end", 10, 1000);
  Pdfmark(marks, "[/View [/XYZ H.V]/Dest (section.1) cvn /DEST pdfmark end", 10, 1000);
  Pdfmark(marks, "H.S end", 20, 1200);
  Pdfmark(marks, "H.R end", 20, 1190);
  Pdfmark(marks, "[/View [/XYZ H.V]/Dest (page.2) cvn /DEST pdfmark end", 20, 1190);

  ASSERT_EQ(marks.links.size(), 3u);
  // H.R widens a link by one point on every side, which gives 92, 412, 308, 508. The corner set by
  // H.L is not widened, so the second link ends at exactly 900.
  const TMarkArea text{100 - Point, 420 - Point, 300 + Point, 500 + Point};
  EXPECT_EQ(marks.links[0].destination, "cite.knuth");
  EXPECT_EQ(std::tie(marks.links[0].area.x0, marks.links[0].area.y0, marks.links[0].area.x1, marks.links[0].area.y1),
            std::tie(text.x0, text.y0, text.x1, text.y1));
  EXPECT_EQ(marks.links[1].destination, "section.1");
  EXPECT_EQ(marks.links[1].area.y0, 700 - 83);  // 10 points
  EXPECT_EQ(marks.links[1].area.x1, 900);
  EXPECT_EQ(marks.links[2].uri, "https://a.org/x(1)A");
  EXPECT_TRUE(marks.links[2].destination.empty());
  ASSERT_EQ(marks.anchors.size(), 2u);
  EXPECT_EQ(marks.anchors[0].name, "section.1");
  // 16 points are 133 pixels, and y grows downwards, so the destination lies at 867. The H.R of
  // the second destination adds no margin, unlike the H.R of a link.
  EXPECT_EQ(std::make_pair(marks.anchors[0].x, marks.anchors[0].y), std::make_pair(10, 1000 - 133));
  EXPECT_EQ(std::make_pair(marks.anchors[1].x, marks.anchors[1].y), std::make_pair(20, 1190));
}

TEST(PdfmarkSpecials, BrokenOrForeignCodeMakesNoMark) {
  // Each row is one sequence on fresh marks: the leading strings set up corners and the last one
  // must still leave no mark. With nan or 1e300 the height gives no usable pixel coordinate, so
  // the link has to be dropped.
  const std::vector<std::vector<std::string>> cases = {
      {"H.R end", "[/Dest (a) cvn H.B /ANN pdfmark end"},                      // no start
      {"H.S end", "[/Dest (a) cvn H.B /ANN pdfmark end"},                      // no end
      {"H.S end", "H.R end", "[/Dest (a cvn H.B /ANN pdfmark end"},            // the string never ends
      {"H.S end", "H.R end", "[/Dest () cvn H.B /ANN pdfmark end"},            // no name
      {"H.S end", "H.R end", "[/Action <</Subtype/URI/URI>> H.B /ANN pdfmark end"},
      {"H.S end", "nan H.L end", "[/Dest (a) cvn H.B /ANN pdfmark end"},
      {"H.S end", "1e300 H.L end", "[/Dest (a) cvn H.B /ANN pdfmark end"},
      {"H.S end", "H.R end", "[/Dest (a) cvn H.B /ANN pdfmark"},              // no "end"
      {"H.S end", "H.R end", "[/Dest (a) cvn /ANN pdfmark end"},              // no H.B: not hyperref's area
      {"[/View [/XYZ H.V]/Dest (a) cvn /DEST pdfmark end"},                   // a destination without H.S
      {"gsave 1 0 0 setrgbcolor end", "", " end", "end", "[ end"},
  };
  for (const auto& specials : cases) {
    SCOPED_TRACE(specials.back());
    TPageMarks marks;
    for (const std::string& code : specials) Pdfmark(marks, code, 100, 100 + int(marks.links.size()));
    EXPECT_TRUE(marks.links.empty());
    EXPECT_TRUE(marks.anchors.empty());
  }
}

TEST(PdfmarkSpecials, PostScriptStringsDecodeTheirEscapes) {
  std::size_t position = 0;
  // Balanced inner parentheses belong to the text; an escaped one does not count towards the
  // nesting. Octal escapes may have one digit, so \7 is the bell character. The position ends at
  // 19, just behind the closing parenthesis, where "rest" begins.
  EXPECT_EQ(ReadPostScriptString("(a(b)c\\)\\\\\\n\\040\\7)rest", position), std::string("a(b)c)\\\n \a"));
  EXPECT_EQ(position, 19u);
  // In turn: no closing parenthesis, a closing one that is escaped, a start that is not a
  // parenthesis, and empty input.
  for (const char* bad : {"(open", "(a\\)", "x(a)", ""}) {
    std::size_t at = 0;
    EXPECT_FALSE(ReadPostScriptString(bad, at)) << bad;
  }
}

TEST(HypertexSpecials, LinksCoverWhatTheyDrawLineByLine) {
  TDisplayList drawn;
  drawn.Allocate(8);
  // Appends a box of 20 x 30 pixels with its top left corner at x, y. Link areas are built from
  // these boxes, not from the points passed with the tags.
  auto character = [&](int x, int y) {
    TDisplayItem item;
    item.type = TItemType::PkChar;
    item.x = std::int16_t(x), item.y = std::int16_t(y), item.width = 20, item.height = 30;
    drawn.Append(item);
  };
  TPageMarks marks;
  NoteHypertex(marks, "<a name=\"sec.1\">", {5, 6}, drawn);
  NoteHypertex(marks, "</a>", {5, 6}, drawn);
  // Tag and attribute names match in either case, the value may stand in single quotes, and the
  // leading # marks a destination in the document and is not part of its name.
  NoteHypertex(marks, "<A HREF='#sec.1'>", {100, 130}, drawn);
  character(100, 100);
  character(125, 102);
  character(40, 200);  // the next line
  NoteHypertex(marks, "</a>", {60, 230}, drawn);
  // An unquoted value runs up to the closing bracket, so the second = stays in the address.
  NoteHypertex(marks, "<a href=http://x.org/?a=1>", {300, 300}, drawn);
  character(300, 280);
  CloseHypertexLink(marks, drawn);  // the page ends with the link open
  // An unfinished tag, another tag that starts with "a" and an end tag with no link open must all
  // leave the marks alone; the count of three links below depends on it.
  NoteHypertex(marks, "<a href=\"#never-closed", {0, 0}, drawn);
  NoteHypertex(marks, "<abbr title=x>", {0, 0}, drawn);
  NoteHypertex(marks, "</a>", {0, 0}, drawn);

  ASSERT_EQ(marks.anchors.size(), 1u);
  EXPECT_EQ(marks.anchors[0].name, "sec.1");
  EXPECT_EQ(std::make_pair(marks.anchors[0].x, marks.anchors[0].y), std::make_pair(5, 6));
  ASSERT_EQ(marks.links.size(), 3u);
  EXPECT_EQ(marks.links[0].destination, "sec.1");
  // The union of 100..120 x 100..130 and 125..145 x 102..132. The third character starts further
  // left and lower, so it opens a second area for the same link.
  EXPECT_EQ(std::tie(marks.links[0].area.x0, marks.links[0].area.y0, marks.links[0].area.x1, marks.links[0].area.y1),
            std::make_tuple(100, 100, 145, 132));
  EXPECT_EQ(marks.links[1].area.x0, 40);
  EXPECT_EQ(marks.links[1].area.y0, 200);
  EXPECT_EQ(marks.links[2].uri, "http://x.org/?a=1");
  EXPECT_EQ(marks.links[2].area.x1, 320);
}

TEST(SourceSpecials, LineAndFileOrTheFileBefore) {
  TPageMarks marks;
  for (const char* text : {"12 paper.tex", "13", "7chapter.tex", "0 x.tex", "abc", "", "99999999999999 big.tex"})
    NoteSourceSpecial(marks, text, {1, 2});
  ASSERT_EQ(marks.sources.size(), 4u);
  EXPECT_EQ(marks.sources[0].file, "paper.tex");
  EXPECT_EQ(marks.sources[0].line, 12);
  EXPECT_EQ(marks.sources[1].file, "paper.tex");
  EXPECT_EQ(marks.sources[1].line, 13);
  EXPECT_EQ(marks.sources[2].file, "chapter.tex");
  EXPECT_EQ(marks.sources[3].file, "big.tex");
  // The number is too large for 32 bits; the mark is kept, and the test asks only that the line
  // stays positive instead of wrapping below zero.
  EXPECT_GT(marks.sources[3].line, 0);
}

}  // namespace
}  // namespace zerevuviv
