/*
 * Tests the pass that reads the pages ahead of their interpretation and finds out what the later
 * work needs: room for the display list and the picture names, the glyph codes used in each font,
 * and the ziti each page starts with. OpenAndScan builds a document from page bodies and the
 * fixture's fonts, opens it and scans it; the tests then read document.Page, document.Fonts and
 * document.File. Options and fonts must be set before that call. Failed scans are checked for
 * their message and for a closed document.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dvi/PageFixture.h"

namespace zerevuviv {
namespace {

class PrescanTest : public PageFixture {
 protected:
  std::vector<int> CodesOf(std::size_t font) const {
    std::vector<int> codes;
    // The glyphs of the fonts lie in one array, and Begin and End mark the part of one font, given
    // by its index in PkFonts and not by its number.
    for (std::uint32_t i = document.Fonts.PkGlyphs.Begin(font); i < document.Fonts.PkGlyphs.End(font); ++i)
      codes.push_back(document.Fonts.PkGlyphs.glyphs[i].code);
    return codes;
  }
  bool Titled(const std::string& title) const {
    for (const std::string& t : platform.Titles())
      if (t == title) return true;
    return false;
  }
};

TEST_F(PrescanTest, HundredCharactersAndThreeRulesNeed104Items) {
  ASSERT_EQ(OpenAndScan([](DviWriter& w) {
              w.FontNum(0);
              for (int i = 0; i < 100; ++i) w.SetChar('a' + i % 26);
              w.SetRule(Px, Px).PutRule(Px, Px).SetRule(Px, Px);
            }),
            0);
  // One item for each of the 100 characters and 3 rules, and one for the page end. Without
  // pictures the name capacity is still 1.
  EXPECT_EQ(document.Page.DisplayList.Capacity(), 104u);
  EXPECT_EQ(document.Page.PictureNameCapacity, 1u);
  EXPECT_EQ(document.Page.Stack.size(), document.File.StackLevels);
}

TEST_F(PrescanTest, TheLargestPageSizesTheList) {
  ASSERT_EQ(OpenAndScan({Page{1, [](DviWriter& w) { w.SetRule(Px, Px); }},
                         Page{2, [](DviWriter& w) { w.FontNum(0).SetChar('A').Put('A').SetChar('A').SetRule(Px, Px); }},
                         Page{3, [](DviWriter&) {}}}),
            0);
  // Page 2 decides with 3 characters, 1 rule and the page end; the sum over the pages would be 2 +
  // 5 + 1 = 8. Choosing a font takes no item.
  EXPECT_EQ(document.Page.DisplayList.Capacity(), 5u);
}

TEST_F(PrescanTest, SpecialsCountByPrefix) {
  struct Case {
    std::string text;
    std::size_t items;      // besides the page end
    std::size_t nameBytes;
  };
  const std::vector<Case> cases = {
      {"BMF=pic.bmf", 1, 256},
      {"bmf=x", 1, 256},
      {"BMF=", 0, 0},  // nothing to place
      {"COLOR=1", 1, 0},
      {"color=-1,2,3", 1, 0},
      {"COLOR=", 0, 0},
      {"ZiTi=A", 0, 0},
      {"landscape", 0, 0},
      {"BMF=" + std::string(251, 'x'), 0, 0},  // 255 bytes: skipped unread
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_EQ(OpenAndScan([&](DviWriter& w) { w.Special(c.text, 2).Special(c.text, 1); }), 0);
    // The special stands twice on the page. For bmf=x that makes 1 + 2 * 1 = 3 items and 1 + 2 *
    // 256 = 513 bytes of names: the room set aside does not depend on the name's length.
    EXPECT_EQ(document.Page.DisplayList.Capacity(), 1 + 2 * c.items);
    EXPECT_EQ(document.Page.PictureNameCapacity, 1 + 2 * c.nameBytes);
  }
}

TEST_F(PrescanTest, GlyphListsHoldEachUsedCodeOnceInOrder) {
  fonts = {Font{3, "cmr10"}, Font{1, "cmbx10"}, Font{7, "cmti10"}};
  ASSERT_EQ(OpenAndScan({Page{1, [](DviWriter& w) { w.FontNum(3).SetChar('B').SetChar('A').Put('B'); }},
                         Page{2, [](DviWriter& w) { w.FontNum(7).SetChar(200).FontNum(3).SetChar(0).Set('A', 1); }}}),
            0);
  // PkFonts are sorted by number: 1, 3, 7.
  ASSERT_EQ(document.Fonts.PkGlyphs.FontCount(), 3u);
  EXPECT_EQ(CodesOf(0), std::vector<int>{});  // defined, never used
  EXPECT_EQ(CodesOf(1), (std::vector<int>{0, 'A', 'B'}));
  EXPECT_EQ(CodesOf(2), std::vector<int>{200});
  EXPECT_EQ(FindPkGlyph(document.Fonts.PkGlyphs, 0, 'A'), -1);
  // The scan only lists the codes: the glyphs have no bitmap or scaled image yet, and PkUsedMaps
  // is left empty.
  for (const TPkGlyph& g : document.Fonts.PkGlyphs.glyphs) {
    EXPECT_TRUE(g.bitmap.empty());
    EXPECT_EQ(g.scaledImage, nullptr);
  }
  EXPECT_TRUE(document.Fonts.PkUsedMaps.empty());
}

TEST_F(PrescanTest, ChineseRecordsOrderByCodeThenSize) {
  // Sorted by width descending: the 32-pixel font is index 0.
  fonts = {ChineseFont(1, 24, 24), ChineseFont(2, 32, 32)};
  ASSERT_EQ(OpenAndScan([](DviWriter& w) {
              w.Special("ZiTi=A");
              w.FontNum(1).SetChar(48).SetChar(34);  // code 1411: slot 2, index 1
              w.FontNum(2).SetChar(48).SetChar(34);
              w.SetChar(48).SetChar(33);             // index 0
              w.FontNum(1).SetChar(33).SetChar(33);  // a symbol: slot 1
            }),
            0);
  ASSERT_EQ(document.Fonts.CcFonts[0].width, 32);
  // A character takes two bytes: 48, 34 is (48 - 33) * 94 + (34 - 33) = 1411. Slot 2 counts from
  // 1410, the code of 48, 33, so it holds 1411 as 1.
  const std::vector<TCjkGlyph>& level1 = document.Fonts.ZitiSlots[2].glyphs;
  ASSERT_EQ(level1.size(), 3u);
  const int expected[][2] = {{0, 0}, {1, 0}, {1, 1}};  // code, sizeIndex
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(level1[i].code, expected[i][0]) << i;
    EXPECT_EQ(level1[i].sizeIndex, expected[i][1]) << i;
  }
  ASSERT_EQ(document.Fonts.ZitiSlots[1].glyphs.size(), 1u);
  EXPECT_EQ(document.Fonts.ZitiSlots[1].glyphs[0].sizeIndex, 1);
  for (int slot = 0; slot < ZitiSlotCount; ++slot) {
    EXPECT_TRUE(document.Fonts.ZitiSlots[slot].usedMap.empty()) << slot;
    if (slot != 1 && slot != 2) {
      EXPECT_TRUE(document.Fonts.ZitiSlots[slot].glyphs.empty()) << slot;
    }
  }
  EXPECT_EQ(document.Page.DisplayList.Capacity(), 5u);
}

// With odd/even "even only", page 1 is not selected.
TEST_F(PrescanTest, UnselectedPagesAreReadOnlyForZitis) {
  struct Case {
    const char* name;
    bool chinese;
    int result;
    const char* skipTitle;  // nullptr: page 1 is not read at all
  };
  // Only with a Chinese font can page 1 matter to later pages, through the ziti it leaves behind.
  // Without one it is passed over unread, and its forbidden command does no harm.
  const std::vector<Case> cases = {
      {"without Chinese fonts", false, 0, nullptr},
      {"with a Chinese font", true, 1, "Skipping page 1"},
  };
  options.Chinese = 0;
  options.OddEven = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform.Clear();
    fonts = {Font{0, "cmr10"}};
    if (c.chinese) fonts.push_back(ChineseFont(1, 24, 24));
    // Page 1 holds a forbidden command: it fails only when read.
    EXPECT_EQ(OpenAndScan({Page{1, [](DviWriter& w) { w.FontNum(0).SetChar('Q').Raw(250); }},
                           Page{2, [](DviWriter& w) { w.FontNum(0).SetChar('A'); }}}),
              c.result);
    EXPECT_EQ(Titled("Skipping page 1"), c.skipTitle != nullptr);
    if (c.result == 0) {
      EXPECT_TRUE(Titled("Scanning page 2"));
      EXPECT_EQ(CodesOf(0), std::vector<int>{'A'});
    } else {
      EXPECT_EQ(OnlyError(), "Forbidden command found while scanning");
      ExpectClosed();
    }
  }
}

TEST_F(PrescanTest, ZitiOfAnUnselectedPageGovernsTheNext) {
  struct Case {
    const char* name;
    Body unselected;
    int ziti;
  };
  // A letter gives its place in the alphabet, K being 11 and C 3; ? pushes the current ziti and >
  // pops it. The third case therefore returns to 0, and the dummy font takes the same signs as
  // characters.
  const std::vector<Case> cases = {
      {"special", [](DviWriter& w) { w.Special("ZiTi=K"); }, 11},
      {"dummy font", [](DviWriter& w) { w.FontNum(9).SetChar('b').SetChar('?').SetChar('C'); }, 3},
      {"pushed and popped", [](DviWriter& w) { w.Special("ZiTi=?").Special("ZiTi=K").Special("ZiTi=>"); }, 0},
      // Not the dummy font: a page that is not counted records no characters.
      {"Chinese font", [](DviWriter& w) { w.FontNum(1).SetChar(48).SetChar(33).SetChar('K'); }, 0},
  };
  options.OddEven = 2;
  fonts = {ChineseFont(1, 24, 24), Font{9, "ccdummy"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set back by hand, since every case expects page 1 to start with 0 whatever the case before
    // left behind.
    document.Page.CurrentZiti = 0;
    ASSERT_EQ(OpenAndScan({Page{1, c.unselected}, Page{2, [](DviWriter& w) { w.FontNum(1).SetChar(48).SetChar(33); }}}),
              0);
    EXPECT_EQ(document.File.Pages[0].startZiti, 0);
    // The ziti also picks the slot checked below: 11 leads to slot 2 * 11 = 22, and 0 to slot 0.
    EXPECT_EQ(document.File.Pages[1].startZiti, c.ziti);
    // The character of page 2 is recorded under that ziti only.
    const int slot = c.ziti == 0 ? 0 : 2 * c.ziti;
    for (int s = 0; s < ZitiSlotCount; ++s) EXPECT_EQ(document.Fonts.ZitiSlots[s].Count(), s == slot ? 1u : 0u) << s;
  }
}

TEST_F(PrescanTest, ZitiStackIsEmptiedAtEveryPage) {
  options.Chinese = 0;
  fonts = {ChineseFont(1, 24, 24)};
  const Body sixteenPushes = [](DviWriter& w) {
    for (int i = 0; i < 16; ++i) w.Special("ZiTi=?");
  };
  EXPECT_EQ(OpenAndScan({Page{1, sixteenPushes}, Page{2, sixteenPushes}}), 0);
  // The 16 entries pushed on page 1 are gone when page 2 begins, so its first pop underflows
  // instead of finding one of them.
  EXPECT_EQ(OpenAndScan({Page{1, sixteenPushes}, Page{2, [](DviWriter& w) { w.Special("ZiTi=>"); }}}), 1);
  EXPECT_EQ(OnlyError(), "Ziti stack underflow!");
}

TEST_F(PrescanTest, FailuresCloseTheDocument) {
  struct Case {
    const char* name;
    Body body;
    std::string english;
  };
  // The preamble takes 15 bytes and the begin-page command 45, so the page's first command has
  // offset 60; the location reported is 61, the position just after that byte.
  const std::vector<Case> cases = {
      {"forbidden", [](DviWriter& w) { w.Raw(248); }, "Forbidden command found while scanning"},
      {"char before font", [](DviWriter& w) { w.SetChar('A'); },
       "Invalid DVI file: character before any font command, location=" + std::to_string(15 + 45 + 1)},
      {"undefined font", [](DviWriter& w) { w.FontNum(4); }, "Undefined font no.: 4, location=61"},
      {"long special past the end", [](DviWriter& w) { w.Raw(dvi_op::Xxx1 + 3).Unsigned(0x7FFFFFFFu, 4); },
       "Unexpected end of DVI file"},
  };
  options.Chinese = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform.Clear();
    EXPECT_EQ(OpenAndScan(c.body), 1);
    EXPECT_EQ(OnlyError(), c.english);
    ExpectClosed();
    EXPECT_EQ(document.Page.DisplayList.Capacity(), 0u);
  }
  EXPECT_EQ(PrescanDocument(document), 1);  // nothing open
}

}  // namespace
}  // namespace zerevuviv
