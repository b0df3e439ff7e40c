// The PostScript specials as dvips reads them: the forms graphicx, PSTricks,
// PGF and xcolor write, and how the prescan and the interpreter gather a
// document's prologue, the colours pages start in and a page's fragments.
#include <gtest/gtest.h>

#include "core/dvi/PageFixture.h"
#include "dvi/PsSpecials.h"

namespace zerevuviv {
namespace {

// Each row gives one special and everything ParsePsSpecial must make of it. For a PSfile form the
// keys turn into PostScript in the order written, the value first and then @key, so "llx=0 lly=-5"
// becomes "0 @llx -5 @lly ". Values are carried as text (50.5 stays 50.5), a bare flag such as
// clip gives only "@clip ", and each piece ends in a blank, which the comparison includes. The
// other forms lose just their prefix: the blank after "ps:" or "!" stays in the code. A PSfile
// without a name is no file special at all.
TEST(PsSpecials, FormsAndWhatEachContributes) {
  struct TCase {
    const char* text;
    TPsSpecialKind kind;
    const char* code;
    const char* file;
  } cases[] = {
      {"PSfile=\"fig 1.eps\" llx=0 lly=-5 urx=100 ury=50.5 rwi=850 clip", TPsSpecialKind::File,
       "0 @llx -5 @lly 100 @urx 50.5 @ury 850 @rwi @clip ", "fig 1.eps"},
      {"psfile=fig.eps hscale=50 vscale=50 angle=90 hoffset=3", TPsSpecialKind::File,
       "50 @hscale 50 @vscale 90 @angle 3 @hoffset ", "fig.eps"},
      // Keys dvips does not know, and values that are no numbers, are left out.
      {"PSfile=fig.eps llx=0 lly=) urx=1 colour=red", TPsSpecialKind::File, "0 @llx 1 @urx ", "fig.eps"},
      {"PSfile=", TPsSpecialKind::None, "", ""},
      {"ps: 0 0 moveto", TPsSpecialKind::Literal, " 0 0 moveto", ""},
      {"ps::[begin] pgfo", TPsSpecialKind::RawBegin, " pgfo", ""},
      {"ps::[end] pgfc", TPsSpecialKind::RawEnd, " pgfc", ""},
      {"ps:: 1 setlinewidth", TPsSpecialKind::Raw, " 1 setlinewidth", ""},
      {"\" newpath 0 0 moveto", TPsSpecialKind::Figure, " newpath 0 0 moveto", ""},
      {"! /pgfH{} def", TPsSpecialKind::HeaderLiteral, " /pgfH{} def", ""},
      {"header=pstricks.pro", TPsSpecialKind::Header, "", "pstricks.pro"},
      {"PS: 0 0 moveto", TPsSpecialKind::None, "", ""},  // dvips reads these in lower case only
      {"em:line 1,2", TPsSpecialKind::None, "", ""},
      {"color push rgb 1 0 0", TPsSpecialKind::None, "", ""},
  };
  // All three fields are compared for every row, so a text that is refused must also leave code
  // and file empty.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    const TPsSpecial special = ParsePsSpecial(c.text);
    EXPECT_EQ(special.kind, c.kind);
    EXPECT_EQ(special.code, c.code);
    EXPECT_EQ(special.file, c.file);
  }
}

// A colour model is turned round into postfix order: "rgb 1 0 0" becomes "1 0 0 TeXcolorrgb", with
// the numbers kept as written (.2 stays .2). The model fixes how many values must follow, and a
// named colour passes through as its bare name.
TEST(PsSpecials, ColourSpecialsBecomeTheColourStackOfThePostScript) {
  struct TCase {
    const char* text;
    TColourSpecial kind;
    const char* colour;
  } cases[] = {
      {"color push rgb 1 0 0", TColourSpecial::Push, "1 0 0 TeXcolorrgb"},
      {"color push cmyk 0 0.5 1 .2", TColourSpecial::Push, "0 0.5 1 .2 TeXcolorcmyk"},
      {"color push gray 0.5", TColourSpecial::Push, "0.5 TeXcolorgray"},
      {"color push hsb 0.1 1 1", TColourSpecial::Push, "0.1 1 1 TeXcolorhsb"},
      {"color push Maroon", TColourSpecial::Push, "Maroon"},
      {"color gray 0", TColourSpecial::Set, "0 TeXcolorgray"},
      {"color pop", TColourSpecial::Pop, ""},
      {"color push rgb 1 0", TColourSpecial::None, ""},           // a value short
      {"color push rgb 1 0 0 0", TColourSpecial::None, ""},       // one too many
      {"color push rgb 1 0 (x) 0", TColourSpecial::None, ""},     // no number
      {"color push Mar}oon", TColourSpecial::None, ""},           // no name
      {"color pop now", TColourSpecial::None, ""},
      {"colorpush rgb 1 0 0", TColourSpecial::None, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.text);
    std::string colour;
    EXPECT_EQ(ParseColourSpecial(c.text, colour), c.kind);
    // The colour text is compared for Push and Set only; the test fixes nothing about what a Pop
    // or a refused special leaves in it.
    if (c.kind == TColourSpecial::Push || c.kind == TColourSpecial::Set) EXPECT_EQ(colour, c.colour);
  }
  // The last entry is the colour in force. Red, then Blue gives Blue; one pop brings Red back; the
  // second empties the stack, and the third finds nothing to remove.
  std::vector<std::string> stack;
  ApplyColourSpecial(TColourSpecial::Push, "Red", stack);
  ApplyColourSpecial(TColourSpecial::Push, "Blue", stack);
  EXPECT_EQ(ColourInForce(stack), "Blue");
  ApplyColourSpecial(TColourSpecial::Pop, "", stack);
  EXPECT_EQ(ColourInForce(stack), "Red");
  ApplyColourSpecial(TColourSpecial::Pop, "", stack);
  ApplyColourSpecial(TColourSpecial::Pop, "", stack);  // a pop too many leaves black
  EXPECT_EQ(ColourInForce(stack), "0 TeXcolorgray");
  ApplyColourSpecial(TColourSpecial::Push, "Red", stack);
  // The stack holds only Red here. Set puts Green in its place, where a Push would have left two
  // entries.
  ApplyColourSpecial(TColourSpecial::Set, "Green", stack);
  EXPECT_EQ(stack, std::vector<std::string>{"Green"});
}

class PsPageSpecialsTest : public PageFixture {};

TEST_F(PsPageSpecialsTest, PrescanGathersThePrologueAndTheColourEachPageStartsIn) {
  // The text is 411 bytes long, more than the 255 that a DVI special with a one-byte length can
  // hold.
  const std::string longCode = "! /long " + std::string(400, ' ') + "def";  // longer than other specials may be
  ASSERT_EQ(OpenAndScan({Page{1, [&](DviWriter& w) {
                           w.Special("header=pstricks.pro").Special(longCode, 2).Special("color push rgb 1 0 0");
                         }},
                         Page{2, [](DviWriter& w) { w.Special("header=pstricks.pro").Special("color pop"); }},
                         Page{3, [](DviWriter& w) { w.Special("ps: 1 0 moveto"); }}}),
            0);
  const TPsDocument& ps = document.PostScript;
  ASSERT_EQ(ps.headers.size(), 2u);  // the header file once
  EXPECT_EQ(ps.headers[0].text, "pstricks.pro");
  EXPECT_EQ(ps.headers[1].kind, TPsSpecialKind::HeaderLiteral);
  // Only the "!" is dropped, so the blank after it and all 400 blanks inside must survive.
  EXPECT_EQ(ps.headers[1].text, longCode.substr(1));
  // One stack per page, taken before the page's own specials count. Page 1 pushes red and never
  // pops it, so page 2 starts in red; page 2 pops it, so page 3 starts with an empty stack again.
  ASSERT_EQ(ps.startColours.size(), 3u);
  EXPECT_TRUE(ps.startColours[0].empty());
  EXPECT_EQ(ps.startColours[1], std::vector<std::string>{"1 0 0 TeXcolorrgb"});
  EXPECT_TRUE(ps.startColours[2].empty());
  // Headers and colour specials do not make a page draw PostScript: pages 1 and 2 stay 0, and only
  // the "ps:" of page 3 sets its flag.
  EXPECT_EQ(ps.drawsPostScript, (std::vector<std::uint8_t>{0, 0, 1}));
  EXPECT_TRUE(ps.anyPostScript);
}

TEST_F(PsPageSpecialsTest, InterpreterRecordsFragmentsAtTheirPixelsInDisplayListOrder) {
  ASSERT_EQ(OpenAndScan({Page{1, [](DviWriter& w) {
                           w.Special("color push Maroon").Right(10 * Px).Down(20 * Px).Special("ps: 1 2 moveto");
                           w.SetRule(Px, Px).Special("PSfile=f.eps llx=0 lly=0 urx=10 ury=10").Special("color pop");
                         }}}),
            0);
  ASSERT_EQ(InterpretPage(document, 0), 0);
  const TPsPage& page = document.Page.PostScript;
  EXPECT_TRUE(page.draws);
  // Colour changes are recorded as fragments too, with kind None and the colour's PostScript as
  // code. The four are therefore Maroon, the literal, the file and the colour restored by the pop.
  ASSERT_EQ(page.fragments.size(), 4u);
  EXPECT_EQ(page.fragments[0].kind, TPsSpecialKind::None);
  EXPECT_EQ(page.fragments[0].code, "Maroon");
  EXPECT_EQ(page.fragments[1].kind, TPsSpecialKind::Literal);
  EXPECT_EQ(page.fragments[1].x, 10);
  EXPECT_EQ(page.fragments[1].y, 20);
  // The colour's Ink item and the first layer's item come before it.
  const std::vector<TDisplayItem> items = Items();
  ASSERT_GE(items.size(), 5u);
  EXPECT_EQ(items[1].type, TItemType::Layer);
  // A Layer item's ref is the run number of the fragments it stands for: ref 0 here matches run 0
  // below, and ref 1 matches run 1 after the rule.
  EXPECT_EQ(items[1].ref, 0u);
  // The index is that of the place right after the fragment's own Layer: 2 after the Layer at 1,
  // and 4 after the Layer at 3.
  EXPECT_EQ(page.fragments[1].item, 2u);
  EXPECT_EQ(page.fragments[1].run, 0);
  EXPECT_EQ(page.fragments[2].kind, TPsSpecialKind::File);
  EXPECT_EQ(page.fragments[2].file, "f.eps");
  EXPECT_EQ(page.fragments[2].x, 10 + 1);  // the rule advanced h
  // After the rule, in a layer of its own over it.
  EXPECT_EQ(items[2].type, TItemType::Rule);
  EXPECT_EQ(items[3].type, TItemType::Layer);
  EXPECT_EQ(items[3].ref, 1u);
  EXPECT_EQ(page.fragments[2].item, 4u);
  EXPECT_EQ(page.fragments[2].run, 1);
  // The pop empties the stack, so the fragment spells out the default black instead of naming
  // nothing.
  EXPECT_EQ(page.fragments[3].code, "0 TeXcolorgray");
}

// Colour specials alone do not count as PostScript. The push and pop that gave two fragments in
// the test above give none here, because the document has no special that draws or loads
// PostScript.
TEST_F(PsPageSpecialsTest, ADocumentWithoutPostScriptRecordsNothing) {
  ASSERT_EQ(OpenAndScan([](DviWriter& w) { w.Special("color push rgb 1 0 0").SetRule(Px, Px).Special("color pop"); }), 0);
  ASSERT_EQ(InterpretPage(document, 0), 0);
  EXPECT_FALSE(document.PostScript.anyPostScript);
  EXPECT_TRUE(document.Page.PostScript.fragments.empty());
}

}  // namespace
}  // namespace zerevuviv
