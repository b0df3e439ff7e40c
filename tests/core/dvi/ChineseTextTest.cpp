#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dvi/PageFixture.h"
#include "dvi/ChineseText.h"

namespace zerevuviv {
namespace {

class ChineseTextTest : public PageFixture {
 protected:
  ChineseTextTest() {
    options.Chinese = 0;
    fonts = {Font{0, "cmr10"}, ChineseFont(1, 24, 24), Font{9, "ccdummy"}};
  }

  // Runs a ziti operation as document operations do; the error box text,
  // empty when it succeeded.
  std::string Ziti(int ch) {
    platform.Clear();
    RunDocumentOperation(document, [&] { SetZiti(document, ch); });
    return platform.LastBoxText();
  }

  void UseBounds(bool mer2dvi) {
    document.File.IsMer2Dvi = mer2dvi;
    const std::int16_t extra = mer2dvi ? 470 : 0;
    document.File.HanziBounds = {std::int16_t(1410 + extra), std::int16_t(5170 + extra), std::int16_t(8178 + extra)};
  }
};

TEST_F(ChineseTextTest, CodesChooseSlotAndIndex) {
  struct Case {
    int first, second, ziti;
    bool mer2dvi;
    bool valid;
    int slot, index;
  };
  const std::vector<Case> cases = {
      {48, 33, 1, false, true, 2, 0},        // row 16 cell 1: the first level-1 character
      {48, 33, 1, true, true, 1, 1410},      // a symbol in a Mer2Dvi document
      {33, 33, 0, false, true, 1, 0},        // row 1 cell 1 under every ziti
      {33, 33, 26, true, true, 1, 0},
      {47, 126, 5, false, true, 1, 1409},    // the last symbol
      {87, 126, 5, false, true, 10, 3759},   // row 55 cell 94: the last level-1 character
      {88, 33, 5, false, true, 11, 0},       // row 56 cell 1: the first level-2 character
      {119, 126, 26, false, true, 53, 3007}, // row 87 cell 94
      {120, 33, 3, false, false, 0, 0},      // row 88: past the last bound
      {120, 33, 3, true, true, 7, 2538},     // ... which a Mer2Dvi document still has
      {48, 33, 0, false, true, 0, 0},        // the user font of ziti "@"
      {88, 33, 0, false, false, 0, 0},       // level 2 has no room under ziti "@"
      {33, 32, 1, false, false, 0, 0},       // below code 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + "," + std::to_string(c.second) + " ziti " + std::to_string(c.ziti));
    UseBounds(c.mer2dvi);
    document.Page.CurrentZiti = std::uint8_t(c.ziti);
    const int code = HanziCode(c.first, c.second);
    ASSERT_EQ(IsValidHanziCode(document.File, document.Page, code), c.valid) << code;
    if (!c.valid) continue;
    const TSlotIndex at = SlotOf(document.File, document.Page, code);
    EXPECT_EQ(at.slot, c.slot);
    EXPECT_EQ(at.index, c.index);
    EXPECT_LT(at.index, SlotRangeSize(document.File, at.slot));
  }
}

TEST_F(ChineseTextTest, SlotRangeSizes) {
  struct Case {
    int slot;
    bool mer2dvi;
    int size;
  };
  const std::vector<Case> cases = {{0, false, 3760}, {1, false, 1410}, {1, true, 1880}, {2, true, 3760},
                                   {3, false, 3008}, {52, false, 3760}, {53, true, 3008}};
  for (const Case& c : cases) {
    UseBounds(c.mer2dvi);
    EXPECT_EQ(SlotRangeSize(document.File, c.slot), c.size) << c.slot;
  }
}

TEST_F(ChineseTextTest, ZitiLettersAndTheStack) {
  struct Case {
    int ch;
    int ziti;  // -1: "Invalid ziti"
  };
  const std::vector<Case> cases = {{'@', 0}, {'A', 1}, {'K', 11}, {'k', 11}, {'z', 26},
                                   {'[', -1}, {'`', -1}, {0, -1}, {0xC1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ch);
    document.Page.CurrentZiti = 5;
    const std::string error = Ziti(c.ch);
    if (c.ziti < 0) {
      EXPECT_EQ(error, "Invalid ziti");
    } else {
      EXPECT_EQ(error, "");
      EXPECT_EQ(document.Page.CurrentZiti, c.ziti);
    }
  }

  document.Page.CurrentZiti = 4;
  for (int ch : {'?', 'K', '>'}) EXPECT_EQ(Ziti(ch), "") << char(ch);
  EXPECT_EQ(document.Page.CurrentZiti, 4);
  for (int i = 0; i < 16; ++i) ASSERT_EQ(Ziti('?'), "") << i;
  EXPECT_EQ(Ziti('?'), "Ziti stack overflow!");
  document.Page.ZitiStack.clear();
  EXPECT_EQ(Ziti('>'), "Ziti stack underflow!");
}

TEST_F(ChineseTextTest, PlacementCentresTheSlotBoxOnTheCell) {
  struct Case {
    bool mer2dvi;
    TCellSize cell;  // the slot's glyph size; {0, 0}: the nominal cell
    int x, y, base;
  };
  // The character stands at (100, 200) pixels in a 24 x 24 font.
  const std::vector<Case> cases = {
      {false, {0, 0}, 100, 181, 19},    // four fifths above the baseline
      {true, {0, 0}, 100, 177, 23},     // all of it in a Mer2Dvi document
      {false, {26, 30}, 99, 178, 24},   // larger: centred
      {false, {20, 21}, 101, 182, 17},  // smaller: (w2 - w + 1) / 2 truncates toward zero
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    comment = c.mer2dvi ? "Mer2Dvi 1.0" : "";
    document.Page.CurrentZiti = 0;
    ASSERT_EQ(OpenAndScan([](DviWriter& w) {
                w.Special("ZiTi=B").Right(100 * Px).Down(200 * Px).FontNum(1);
                w.SetChar(48).SetChar(35);  // row 16 cell 3: slot 4
                w.SetChar(48).SetChar(35);  // 24 pixels further on
                w.Put(48).Put(35);          // put: h stays
                w.SetChar(48).SetChar(35);
              }),
              0);
    ASSERT_EQ(document.File.IsMer2Dvi, c.mer2dvi);
    // Code 1412 is level 1 (slot 4, index 2), or a symbol in a Mer2Dvi document.
    const int slot = c.mer2dvi ? 1 : 4;
    const int code = c.mer2dvi ? 1412 : 2;
    TCellSize size{24, 24};
    if (c.cell.width != 0) {
      // What the font loader leaves: only slot 4 draws at another size.
      document.Fonts.SlotCellSizes.assign(ZitiSlotCount * document.Fonts.CcFonts.size(), size);
      document.Fonts.SlotCellSizes[4 * document.Fonts.CcFonts.size()] = size = c.cell;
    }
    document.Page.CurrentZiti = 0;
    ASSERT_EQ(InterpretPage(document, 0), 0);
    const std::vector<TDisplayItem> items = Items();
    ASSERT_EQ(items.size(), 5u);
    const int xs[] = {c.x, c.x + 24, c.x + 48, c.x + 48};
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      ExpectItem(items[i], TItemType::Hanzi, xs[i], c.y, size.width, size.height, c.base);
      EXPECT_EQ(HanziRefSlot(items[i].ref), slot);
      const TCjkGlyph& glyph = document.Fonts.ZitiSlots[slot].glyphs[HanziRefIndex(items[i].ref)];
      EXPECT_EQ(glyph.code, code);
    }
  }
}

TEST_F(ChineseTextTest, InvalidCodeAsksInPrescanAndInterpreter) {
  const Body page = [](DviWriter& w) {
    w.FontNum(1).SetChar(120).SetChar(33);  // row 88: invalid
    w.SetChar(48).SetChar(33);
  };
  // Yes twice: the pair is ignored, with no advance, by both.
  ASSERT_EQ(OpenAndScan(page), 0);
  ASSERT_EQ(platform.Boxes().size(), 1u);
  EXPECT_EQ(platform.Boxes()[0].text, "Warning: invalid Chinese character code ignored\n\nContinue?");
  EXPECT_EQ(document.Page.DisplayList.Capacity(), 2u);
  ASSERT_EQ(InterpretPage(document, 0), 0);
  EXPECT_EQ(platform.Boxes().size(), 2u);
  const std::vector<TDisplayItem> items = Items();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].type, TItemType::Hanzi);
  EXPECT_EQ(items[0].x, 0);

  // No: the document closes without an error box.
  platform.Clear();
  platform.QueueAnswer(true);
  platform.QueueAnswer(false);
  ASSERT_EQ(OpenAndScan(page), 0);
  EXPECT_EQ(InterpretPage(document, 0), 1);
  EXPECT_EQ(platform.Boxes().size(), 2u);
  EXPECT_EQ(platform.Boxes().back().buttons, TBoxButtons::YesNo);
  ExpectClosed();

  platform.Clear();
  platform.QueueAnswer(false);
  EXPECT_EQ(OpenAndScan(page), 1);
  EXPECT_EQ(platform.Boxes().size(), 1u);
  ExpectClosed();
}

TEST_F(ChineseTextTest, HalfACharacterIsDroppedWithANotice) {
  ASSERT_EQ(OpenAndScan([](DviWriter& w) {
              w.FontNum(1).SetChar(48);
              w.Right(5 * Px);           // drops the pending byte
              w.SetChar(48).SetChar(33);  // a whole character at 5 px
              w.SetChar(49);             // dropped at eop
            }),
            0);
  EXPECT_EQ(platform.Title(), "Incomplete Chinese character(s) ignored");
  platform.Clear();
  ASSERT_EQ(InterpretPage(document, 0), 0);
  EXPECT_EQ(platform.Titles(), (std::vector<std::string>{"Incomplete Chinese character(s) ignored",
                                                         "Incomplete Chinese character(s) ignored"}));
  const std::vector<TDisplayItem> items = Items();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].x, 5);
  EXPECT_EQ(items[0].ref, HanziRef(0, 0));
}

TEST_F(ChineseTextTest, SecondByteBySet1OrPut1CompletesThePair) {
  ASSERT_EQ(OpenAndScan([](DviWriter& w) { w.FontNum(1).SetChar(48).Set(33, 1).Put(48).Put(33); }), 0);
  ASSERT_EQ(InterpretPage(document, 0), 0);
  const std::vector<TDisplayItem> items = Items();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].x, 0);
  EXPECT_EQ(items[1].x, 24);
  for (const std::string& title : platform.Titles()) EXPECT_NE(title, "Incomplete Chinese character(s) ignored");
}

TEST_F(ChineseTextTest, DummyFontCharactersSelectZitisAndPlaceNothing) {
  ASSERT_EQ(OpenAndScan([](DviWriter& w) {
              w.FontNum(9).SetChar('k');        // ziti 11, no advance
              w.FontNum(1).SetChar(48).SetChar(33);
              w.FontNum(9).SetChar('?').SetChar('C').FontNum(1).SetChar(88).SetChar(34);  // ziti 3, level 2
              w.FontNum(9).SetChar('>').FontNum(1).SetChar(88).SetChar(34);             // ziti 11 again
            }),
            0);
  ASSERT_EQ(InterpretPage(document, 0), 0);
  const std::vector<TDisplayItem> items = Items();
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].x, 0);
  EXPECT_EQ(HanziRefSlot(items[0].ref), 22);
  EXPECT_EQ(items[1].x, 24);
  EXPECT_EQ(HanziRefSlot(items[1].ref), 7);
  EXPECT_EQ(items[2].x, 48);
  EXPECT_EQ(HanziRefSlot(items[2].ref), 23);
  EXPECT_EQ(document.Page.CurrentZiti, 11);
}

TEST_F(ChineseTextTest, EachPageStartsFromItsRecordedZiti) {
  ASSERT_EQ(OpenAndScan({Page{1, [](DviWriter& w) { w.Special("ZiTi=B").Special("ZiTi=?"); }},
                         Page{2, [](DviWriter& w) { w.FontNum(1).SetChar(48).SetChar(33).Special("ZiTi=D"); }}}),
            0);
  EXPECT_EQ(document.File.Pages[1].startZiti, 2);
  document.Page.CurrentZiti = 0;
  ASSERT_EQ(InterpretPage(document, 1), 0);
  EXPECT_EQ(HanziRefSlot(document.Page.DisplayList[0].ref), 4);
  // Page 1's push does not reach page 2: its stack starts empty.
  ASSERT_EQ(InterpretPage(document, 0), 0);
  ASSERT_EQ(InterpretPage(document, 0), 0);
  EXPECT_EQ(document.Page.ZitiStack.size(), 1u);
}

TEST_F(ChineseTextTest, CharacterMissingFromItsSlotFails) {
  ASSERT_EQ(OpenAndScan([](DviWriter& w) { w.FontNum(1).SetChar(48).SetChar(33); }), 0);
  Rewrite([](DviWriter& w) { w.FontNum(1).SetChar(48).SetChar(34); });
  EXPECT_EQ(InterpretPage(document, 0), 1);
  EXPECT_EQ(OnlyError(), "Forbiden cc no. found");
  ExpectClosed();
}

}  // namespace
}  // namespace zerevuviv
