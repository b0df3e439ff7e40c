/*
 * Checks colour specials at two levels: the text of one special, parsed without a document, and
 * whole pages, whose display lists must show the right ink and paper. The page tests write a small
 * DVI document, open it with OpenAndScan and then interpret chosen pages. Opening comes first,
 * because its scan gives a page the colours left by the pages before it. Pages are often read last
 * to first, so a start colour cannot stem from an earlier page just interpreted.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/dvi/PageFixture.h"
#include "dvi/ColourSpecial.h"

namespace zerevuviv {
namespace {

using Kind = TColourCommandKind;

// Makes failures readable, and gives a missing colour the text "none", which cannot equal that of
// a real colour such as "0,0,0".
std::string Show(const std::optional<TRgbColor>& c) {
  if (!c) return "none";
  return std::to_string(c->red) + "," + std::to_string(c->green) + "," + std::to_string(c->blue);
}

TEST(ColourSpecial, ReadsEveryFormAndModelAsDvipsDoes) {
  struct Case {
    const char* text;
    Kind kind;
    std::optional<TRgbColor> colour;
  };
  const TRgbColor red{255, 0, 0};
  // A channel is its fraction times 255 with halves rounded up: gray 0.5 gives 127.5, so 128. In
  // cmyk a channel is 1 minus its ink minus k, held at 0: cyan 0.62 leaves 0.38, or 96.9, so 97.
  // For hsb 0.75 0.5 0.8 the largest channel is 204, the smallest 102, and a hue half-way between
  // blue and magenta puts red midway, at 153.
  const std::vector<Case> cases = {
      {"color push rgb 1 0 0", Kind::Push, red},
      {"color pop", Kind::Pop, std::nullopt},
      {"  color  pop  ", Kind::Pop, std::nullopt},
      {"color rgb 1 0 0", Kind::Set, red},
      {"color push gray 0", Kind::Push, TRgbColor{0, 0, 0}},
      {"color push gray 0.5", Kind::Push, TRgbColor{128, 128, 128}},
      {"color push grey .25", Kind::Push, TRgbColor{64, 64, 64}},
      {"color push cmyk 0 0 1 0", Kind::Push, TRgbColor{255, 255, 0}},           // xcolor's yellow
      {"color push cmyk 0.62 0 0.12 0", Kind::Push, TRgbColor{97, 255, 224}},    // SkyBlue by value
      {"color push cmyk 0.5 0.5 0.5 0.75", Kind::Push, TRgbColor{0, 0, 0}},      // c + k beyond 1
      {"color push  SkyBlue", Kind::Push, TRgbColor{97, 255, 224}},              // as the color package writes names
      {"color push Maroon", Kind::Push, TRgbColor{173, 0, 0}},
      {"color Black", Kind::Set, TRgbColor{0, 0, 0}},
      {"color push White", Kind::Push, TRgbColor{255, 255, 255}},
      {"color push hsb 0 1 1", Kind::Push, red},
      {"color push hsb 0.5 1 1", Kind::Push, TRgbColor{0, 255, 255}},
      {"color push hsb 1 1 1", Kind::Push, red},                                 // the circle closes
      {"color push hsb 0.75 0.5 0.8", Kind::Push, TRgbColor{153, 102, 204}},
      {"color push rgb 1.5 -2 1e-1", Kind::Push, TRgbColor{255, 0, 26}},         // held at 0 .. 1
      {"color push rgb\t0.2\t0.4\t0.6", Kind::Push, TRgbColor{51, 102, 153}},
      {"background cmyk 0 0 0.2 0", Kind::Background, TRgbColor{255, 255, 204}},
      {"background Yellow", Kind::Background, TRgbColor{255, 255, 0}},
      // Malformed colours: the form is known, the colour is not.
      {"color push rgb 1 0", Kind::Push, std::nullopt},
      {"color push rgb 1 0 0 0", Kind::Push, std::nullopt},
      {"color push rgb 1 x 0", Kind::Push, std::nullopt},
      {"color push rgb 1 0 0.5.5", Kind::Push, std::nullopt},
      {"color push rgb 1 0 1e", Kind::Push, std::nullopt},
      {"color push cmyk 0 0 1", Kind::Push, std::nullopt},
      {"color push skyblue", Kind::Push, std::nullopt},                          // names are case-sensitive
      {"color push NoSuchColour", Kind::Push, std::nullopt},
      {"color push", Kind::Push, std::nullopt},
      {"color push lab 1 2 3", Kind::Push, std::nullopt},
      {"color", Kind::Set, std::nullopt},
      {"color \"1 0 0 setrgbcolor\"", Kind::Set, std::nullopt},
      {"background", Kind::Background, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_TRUE(IsColourSpecial(c.text));
    const std::optional<TColourCommand> command = ParseColourSpecial(c.text);
    // Ends the test here, since the next lines dereference the command.
    ASSERT_TRUE(command.has_value());
    EXPECT_EQ(command->kind, c.kind);
    EXPECT_EQ(Show(command->colour), Show(c.colour));
  }
}

TEST(ColourSpecial, OtherSpecialsAreNotColourSpecials) {
  // Near misses in case, spelling or the blank after the keyword, and empty text. They yield no
  // command at all, whereas a malformed colour yields a command without a colour.
  for (const char* text : {"COLOR=1", "color=7", "Color push rgb 1 0 0", "colorpush rgb 1 0 0", "colour push Red",
                           "backgroundRed", "ps: 1 0 0 setrgbcolor", "", "   "}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(IsColourSpecial(text));
    EXPECT_FALSE(ParseColourSpecial(text).has_value());
  }
}

TEST(ColourSpecial, KnowsEveryNameOfColorPro) {
  // The 68 names dvips' color.pro defines, a few of them with their values.
  const char* names[] = {
      "GreenYellow", "Yellow",     "Goldenrod",   "Dandelion",   "Apricot",     "Peach",       "Melon",
      "YellowOrange", "Orange",    "BurntOrange", "Bittersweet", "RedOrange",   "Mahogany",    "Maroon",
      "BrickRed",    "Red",        "OrangeRed",   "RubineRed",   "WildStrawberry", "Salmon",   "CarnationPink",
      "Magenta",     "VioletRed",  "Rhodamine",   "Mulberry",    "RedViolet",   "Fuchsia",     "Lavender",
      "Thistle",     "Orchid",     "DarkOrchid",  "Purple",      "Plum",        "Violet",      "RoyalPurple",
      "BlueViolet",  "Periwinkle", "CadetBlue",   "CornflowerBlue", "MidnightBlue", "NavyBlue", "RoyalBlue",
      "Blue",        "Cerulean",   "Cyan",        "ProcessBlue", "SkyBlue",     "Turquoise",   "TealBlue",
      "Aquamarine",  "BlueGreen",  "Emerald",     "JungleGreen", "SeaGreen",    "Green",       "ForestGreen",
      "PineGreen",   "LimeGreen",  "YellowGreen", "SpringGreen", "OliveGreen",  "RawSienna",   "Sepia",
      "Brown",       "Tan",        "Gray",        "Black",       "White"};
  // Catches a name lost from the table, which the loop below could not notice.
  EXPECT_EQ(std::size(names), 68u);
  for (const char* name : names) EXPECT_TRUE(ParseColour(name).has_value()) << name;
  EXPECT_EQ(Show(ParseColour("Gray")), "128,128,128");
  EXPECT_EQ(Show(ParseColour("Blue")), "0,0,255");
  // Red is 1 - 0 - 0.70 = 0.30, or 76.5, so 77; green and blue fall below 0 and are held there.
  EXPECT_EQ(Show(ParseColour("Sepia")), "77,0,0");  // 0 0.83 1 0.70
}

// Pages of one document: what each page starts with and what its display
// list says, whichever page is read first.
class ColourPagesTest : public PageFixture {
 protected:
  // A colour item reduced to what the tests compare; rgb is 0xRRGGBB, taken from the item's ref.
  struct TInk {
    TItemType type;
    std::uint32_t rgb;
  };
  // The Paper and Ink items of page `page` (from 0), in order.
  std::vector<TInk> ColoursOf(int page) {
    // EXPECT, because a gtest ASSERT needs a function returning void. After a failure the list is
    // still collected and compared.
    EXPECT_EQ(InterpretPage(document, page), 0);
    std::vector<TInk> inks;
    for (const TDisplayItem& item : Items())
      if (item.type == TItemType::Ink || item.type == TItemType::Paper) inks.push_back({item.type, item.ref});
    return inks;
  }
  // The size check keeps the loop inside both vectors. It leaves only this function, so the
  // calling test goes on to its next page.
  static void Expect(const std::vector<TInk>& got, const std::vector<TInk>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].type, want[i].type) << i;
      EXPECT_EQ(got[i].rgb, want[i].rgb) << i;
    }
  }
  static constexpr std::uint32_t Black = 0x000000, Red = 0xFF0000, Blue = 0x0000FF, Green = 0x00FF00;
};

TEST_F(ColourPagesTest, TheStackCarriesOverPagesAndAnyPageCanBeReadFirst) {
  // Page 1 leaves red and blue open over the black bottom, so page 2 starts blue and pops to red,
  // then black, then finds nothing more to remove. Page 4 starts with the green of page 3; its set
  // discards that group, which is why the following pop gives blue and not black. A page that
  // starts black gets no Ink item for its start.
  ASSERT_EQ(OpenAndScan({
                Page{1, [](DviWriter& w) { w.Special("color push rgb 1 0 0").Special("color push rgb 0 0 1"); }},
                Page{2, [](DviWriter& w) { w.Special("color pop").Special("color pop").Special("color pop"); }},
                Page{3, [](DviWriter& w) { w.Special("color push rgb 0 1 0"); }},
                Page{4, [](DviWriter& w) { w.Special("color rgb 0 0 1").Special("color pop"); }},
                Page{5, [](DviWriter&) {}},
            }),
            0);
  const TItemType Ink = TItemType::Ink;
  // Backwards: each page from its own start.
  Expect(ColoursOf(4), {{Ink, Blue}});                 // a set colour is the new bottom, never popped
  Expect(ColoursOf(3), {{Ink, Green}, {Ink, Blue}, {Ink, Blue}});  // a set inside a group replaces the whole stack
  Expect(ColoursOf(2), {{Ink, Green}});                // page 2 popped below its start: black again
  Expect(ColoursOf(1), {{Ink, Blue}, {Ink, Red}, {Ink, Black}, {Ink, Black}});  // the last pop finds the bottom
  Expect(ColoursOf(0), {{Ink, Red}, {Ink, Blue}});
}

TEST_F(ColourPagesTest, APushThatDoesNotParseKeepsTheColourAndItsPopStillMatches) {
  // A malformed push still opens a group with the colour unchanged, so its pop removes that group
  // and not the red one. The malformed set must leave the stack alone: had it made red the new
  // bottom, the final pop would give red and not black.
  ASSERT_EQ(OpenAndScan([](DviWriter& w) {
              w.Special("color push rgb 1 0 0").Special("color push rgb 1 x 0").Special("color pop");
              w.Special("color rgb 2").Special("color push Nonsense").Special("color pop").Special("color pop");
            }),
            0);
  const TItemType Ink = TItemType::Ink;
  Expect(ColoursOf(0), {{Ink, Red}, {Ink, Red}, {Ink, Red}, {Ink, Red}, {Ink, Red}, {Ink, Red}, {Ink, Black}});
  EXPECT_TRUE(platform.Boxes().empty());
}

TEST_F(ColourPagesTest, TheLastBackgroundOfAPageIsItsPaperAndLastsToTheNextBackground) {
  // On page 3 white overrides the gray named before it, and white paper adds no Paper item. Page 4
  // inherits that white, hence the two empty lists.
  ASSERT_EQ(OpenAndScan({
                Page{1, [](DviWriter& w) { w.SetRule(Px, Px).Special("background rgb 1 1 0"); }},
                Page{2, [](DviWriter&) {}},
                Page{3, [](DviWriter& w) { w.Special("background gray 0.5").Special("background White"); }},
                Page{4, [](DviWriter& w) { w.Special("background rgb 1 0"); }},  // malformed: changes nothing
            }),
            0);
  Expect(ColoursOf(3), {});
  Expect(ColoursOf(2), {});
  Expect(ColoursOf(1), {{TItemType::Paper, 0xFFFF00}});
  Expect(ColoursOf(0), {{TItemType::Paper, 0xFFFF00}});
  // The paper comes first, before the page's items.
  ASSERT_EQ(InterpretPage(document, 0), 0);
  // The rule was written before the background special, so Paper belongs to the page's start and
  // not to the place of the special.
  EXPECT_EQ(Items().front().type, TItemType::Paper);
}

TEST_F(ColourPagesTest, ColoursOfPagesNotShownStillReachTheNextWithOrWithoutChineseFonts) {
  for (const bool chinese : {false, true}) {
    SCOPED_TRACE(chinese ? "with a Chinese font" : "without Chinese fonts");
    fonts = {Font{0, "cmr10"}};
    if (chinese) fonts.push_back(ChineseFont(1, 24, 24));
    options.Chinese = 0;
    options.OddEven = 2;  // even pages only
    ASSERT_EQ(OpenAndScan({
                  Page{1, [](DviWriter& w) { w.Special("color push rgb 0 0 1").Special("background Red"); }},
                  Page{2, [](DviWriter&) {}},
              }),
              0);
    // Index 1 is page 2, the only page shown. Page 1 is filtered out, yet its paper and its open
    // blue group both arrive.
    Expect(ColoursOf(1), {{TItemType::Paper, Red}, {TItemType::Ink, Blue}});
  }
}

TEST_F(ColourPagesTest, APageThatCannotBeReadAndIsNotShownKeepsTheColoursBeforeItsFault) {
  options.OddEven = 2;
  // Opcode 250 is undefined in DVI, so reading page 1 breaks off there, but opening succeeds
  // because the page is not selected. The pop behind the fault must not count, or page 2 would
  // start black without an Ink item.
  ASSERT_EQ(OpenAndScan({
                Page{1, [](DviWriter& w) { w.Special("color push rgb 1 0 0").Raw(250).Special("color pop"); }},
                Page{2, [](DviWriter&) {}},
            }),
            0);
  Expect(ColoursOf(1), {{TItemType::Ink, Red}});
}

TEST_F(ColourPagesTest, EveryPageFitsTheListThePrescanSized) {
  // The largest page by items is the one whose start colours add two.
  ASSERT_EQ(OpenAndScan({
                Page{1, [](DviWriter& w) {
                  // Page 2 inherits a Paper and an Ink, which with three characters make five
                  // items; page 1 has four. A scan that ignored inherited colours would count
                  // three for page 2 and size the list too small.
                  w.Special("background Red").Special("color push Blue").FontNum(0).SetChar('A').SetChar('B');
                }},
                Page{2, [](DviWriter& w) { w.FontNum(0).SetChar('A').SetChar('B').SetChar('C'); }},
            }),
            0);
  for (int page = 0; page < 2; ++page) EXPECT_EQ(InterpretPage(document, page), 0) << page;
  EXPECT_TRUE(document.IsOpen);
}

}  // namespace
}  // namespace zerevuviv
