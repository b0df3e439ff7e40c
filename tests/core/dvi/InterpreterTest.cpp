#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dvi/PageFixture.h"

namespace zerevuviv {
namespace {

class InterpreterTest : public PageFixture {
 protected:
  // PK glyphs 8 x 9 pixels with the reference point at column 1, row 7,
  // advancing 10 pixels.
  int ScanAndSize(const Body& body) {
    if (OpenAndScan(body) != 0) return 1;
    SizeGlyphs(0, 8, 9, 1, 7, 10 * Px);
    return 0;
  }
};

TEST_F(InterpreterTest, BopAndEopGiveOnePageEnd) {
  ASSERT_EQ(OpenAndScan([](DviWriter&) {}), 0);
  ASSERT_EQ(InterpretPage(document, 0), 0);
  const std::vector<TDisplayItem> items = Items();
  ASSERT_EQ(items.size(), 1u);
  ExpectItem(items[0], TItemType::PageEnd, 0, 0, 0, 0, 0);
  EXPECT_EQ(items[0].ref, 0u);
}

TEST_F(InterpreterTest, SetAdvancesAndPutDoesNot) {
  ASSERT_EQ(ScanAndSize([](DviWriter& w) {
              w.FontNum(0).Down(20 * Px);
              w.SetChar('A');  // at h = 0, then h = 10 px
              w.Put('B');      // at 10 px, h stays
              w.Set('A', 1);   // at 10 px, then h = 20 px
              w.SetChar('B');  // at 20 px
            }),
            0);
  ASSERT_EQ(InterpretPage(document, 0), 0);
  const std::vector<TDisplayItem> items = Items();
  ASSERT_EQ(items.size(), 5u);
  const std::int32_t a = FindPkGlyph(document.Fonts.PkGlyphs, 0, 'A'), b = FindPkGlyph(document.Fonts.PkGlyphs, 0, 'B');
  const int xs[] = {-1, 9, 9, 19};
  const std::int32_t refs[] = {a, b, a, b};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    ExpectItem(items[i], TItemType::PkChar, xs[i], 13, 8, 9, 7);
    EXPECT_EQ(items[i].ref, std::uint32_t(refs[i]));
  }
  EXPECT_EQ(items[4].type, TItemType::PageEnd);
}

TEST_F(InterpreterTest, RulesAreRoundedUpAndStandOnTheReferenceRow) {
  struct Case {
    std::int32_t a, b;  // DVI units
    int width, height, y, base;
    int secondX;  // after set_rule moved h by b
  };
  const std::vector<Case> cases = {
      {1, 1, 1, 1, 50, 0, 7},                     // one DVI unit is one pixel
      {3 * Px, 5 * Px, 5, 3, 48, 2, 12},          // exact sizes
      {3 * Px + 1, 4 * Px + 1, 5, 4, 47, 3, 11},  // any fraction raises
      {0, 4 * Px, 4, 0, 51, -1, 11},              // still an item, drawing nothing
      {-2 * Px, 4 * Px, 4, -2, 53, -3, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a);
    ASSERT_EQ(OpenAndScan([&](DviWriter& w) {
                w.Right(7 * Px).Down(50 * Px);
                w.SetRule(c.a, c.b);  // at 7 px, h += b
                w.PutRule(c.a, c.b);  // at 7 px + b, h stays
                w.SetRule(c.a, c.b);  // at the same place
              }),
              0);
    ASSERT_EQ(InterpretPage(document, 0), 0);
    const std::vector<TDisplayItem> items = Items();
    ASSERT_EQ(items.size(), 4u);
    ExpectItem(items[0], TItemType::Rule, 7, c.y, c.width, c.height, c.base);
    ExpectItem(items[1], TItemType::Rule, c.secondX, c.y, c.width, c.height, c.base);
    ExpectItem(items[2], TItemType::Rule, c.secondX, c.y, c.width, c.height, c.base);
  }
}

TEST_F(InterpreterTest, MovementsSpacingsAndStackKeepDviUnits) {
  ASSERT_EQ(OpenAndScan([](DviWriter& w) {
              w.Right(5 * Px, 4).W(2 * Px, 2).W0();  // h = 9 px
              w.X(Px, 3).X0();                       // h = 11 px
              w.Right(-3 * Px, 2);                   // 2-byte negative: h = 8 px
              w.Down(3 * Px, 2).Y(Px, 4).Y0();       // v = 5 px
              w.Z(2 * Px, 2).Z0();                   // v = 9 px
              w.Push().Right(50 * Px).Down(50 * Px).W(9 * Px).Z(9 * Px).Pop();
              w.PutRule(Px, Px);                     // at (8, 9)
              w.W0().Z0().PutRule(Px, Px);           // restored w and z: at (10, 11)
            }),
            0);
  ASSERT_EQ(InterpretPage(document, 0), 0);
  const std::vector<TDisplayItem> items = Items();
  ASSERT_EQ(items.size(), 3u);
  ExpectItem(items[0], TItemType::Rule, 8, 9, 1, 1, 0);
  ExpectItem(items[1], TItemType::Rule, 10, 11, 1, 1, 0);
}

// Two levels of push with six different values in each: after each pop a
// one-pixel rule at h, v and one after each of w0, x0, y0, z0 show every
// register of the level popped back to.
TEST_F(InterpreterTest, PopRestoresAllSixRegistersOfItsLevel) {
  struct Registers {
    int h, v, w, x, y, z;  // pixels
  };
  const auto probe = [](DviWriter& w) {
    w.PutRule(Px, Px).W0().PutRule(Px, Px).X0().PutRule(Px, Px).Y0().PutRule(Px, Px).Z0().PutRule(Px, Px);
  };
  ASSERT_EQ(OpenAndScan([&](DviWriter& w) {
              w.Right(3 * Px).Down(4 * Px).W(5 * Px).X(7 * Px).Y(6 * Px).Z(9 * Px);  // h 15, v 19
              w.Push();
              w.Right(20 * Px).Down(20 * Px).W(11 * Px).X(13 * Px).Y(17 * Px).Z(2 * Px);  // h 59, v 58
              w.Push();
              w.Right(30 * Px).Down(30 * Px).W(23 * Px).X(29 * Px).Y(31 * Px).Z(37 * Px);
              w.Pop();
              probe(w);
              w.Pop();
              probe(w);
            }),
            0);
  ASSERT_EQ(InterpretPage(document, 0), 0);
  const std::vector<TDisplayItem> items = Items();
  ASSERT_EQ(items.size(), 11u);
  const Registers levels[] = {{59, 58, 11, 13, 17, 2}, {15, 19, 5, 7, 6, 9}};
  for (int level = 0; level < 2; ++level) {
    SCOPED_TRACE(level);
    const Registers& r = levels[level];
    const int xs[] = {r.h, r.h + r.w, r.h + r.w + r.x, r.h + r.w + r.x, r.h + r.w + r.x};
    const int ys[] = {r.v, r.v, r.v, r.v + r.y, r.v + r.y + r.z};
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(i);
      ExpectItem(items[std::size_t(5 * level + i)], TItemType::Rule, xs[i], ys[i], 1, 1, 0);
    }
  }
}

TEST_F(InterpreterTest, PushNestsUpToStackLevels) {
  struct Case {
    int pushes, pops;
    const char* error;  // nullptr: the page completes
  };
  // The postamble's depth 2 allows 12 levels.
  const std::vector<Case> cases = {
      {12, 12, nullptr},
      {13, 13, "DVI stack overflow!"},
      {3, 4, "DVI stack underflow!"},
      {0, 1, "DVI stack underflow!"},
  };
  options.Chinese = 0;
  stackDepth = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pushes);
    platform.Clear();
    ASSERT_EQ(OpenAndScan([&](DviWriter& w) {
                for (int i = 0; i < c.pushes; ++i) w.Push();
                for (int i = 0; i < c.pops; ++i) w.Pop();
              }),
              0);
    EXPECT_EQ(document.File.StackLevels, 12);
    const int result = InterpretPage(document, 0);
    if (c.error == nullptr) {
      EXPECT_EQ(result, 0);
      EXPECT_TRUE(platform.Boxes().empty());
    } else {
      EXPECT_EQ(result, 1);
      EXPECT_EQ(OnlyError(), c.error);
      ExpectClosed();
    }
  }
}

TEST_F(InterpreterTest, SkippedCommandsPlaceNothing) {
  ASSERT_EQ(ScanAndSize([](DviWriter& w) {
              w.FontNum(0);
              w.Set(300, 2).Set(70000, 3).Put(300, 2).Put(1, 4).Nop();
              w.FontDef(7, "cmbx10", 1, 2, 3, 1).FontDef(300, "cmti10", 1, 2, 3, 2, "area");
              w.FontDef(70000, "cmsl10", 1, 2, 3, 3).FontDef(1, "cmtt10", 1, 2, 3, 4);
              w.Raw(dvi_op::Bop).Raw(std::vector<std::uint8_t>(44, 0));  // a stray bop: skipped
              w.SetChar('A');
            }),
            0);
  ASSERT_EQ(InterpretPage(document, 0), 0);
  const std::vector<TDisplayItem> items = Items();
  ASSERT_EQ(items.size(), 2u);
  ExpectItem(items[0], TItemType::PkChar, -1, -7, 8, 9, 7);
}

TEST_F(InterpreterTest, SpecialsUpTo254BytesAreReadLongerOnesSkipped) {
  struct Case {
    std::string text;
    int lengthBytes;
    int ziti;  // after the page; -1: "Invalid ziti"
  };
  const std::string padding(250, ' ');
  const std::vector<Case> cases = {
      {"ZiTi=K", 1, 11},
      {"ZiTi=K", 4, 11},                               // xxx4 read like xxx1
      {"ZiTi=[" + padding.substr(0, 248), 1, -1},      // 254 bytes: read
      {"ZiTi=[" + padding.substr(0, 249), 2, 0},       // 255 bytes: skipped whole
      {"ZiTi=[" + padding + padding, 4, 0},            // a long xxx4: skipped
      {std::string("ZiTi=\0K", 7), 1, -1},             // the text ends at a zero byte
      {"ziti=K", 1, 0},                                // not a ziti special
  };
  options.Chinese = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.size());
    platform.Clear();
    document.Page.CurrentZiti = 0;
    const int scanned = OpenAndScan([&](DviWriter& w) { w.Special(c.text, c.lengthBytes).Right(Px); });
    if (c.ziti < 0) {
      // The prescan reads the special as the interpreter does.
      EXPECT_EQ(scanned, 1);
      EXPECT_EQ(OnlyError(), "Invalid ziti");
      continue;
    }
    ASSERT_EQ(scanned, 0);
    document.Page.CurrentZiti = 0;
    ASSERT_EQ(InterpretPage(document, 0), 0);
    EXPECT_EQ(document.Page.CurrentZiti, c.ziti);
  }
}

TEST_F(InterpreterTest, EachPageReplacesTheList) {
  ASSERT_EQ(OpenAndScan({Page{1, [](DviWriter& w) { w.SetRule(Px, Px).SetRule(Px, Px); }},
                         Page{2, [](DviWriter& w) { w.Down(4 * Px).SetRule(Px, Px); }}}),
            0);
  ASSERT_EQ(InterpretPage(document, 0), 0);
  EXPECT_EQ(document.Page.DisplayList.Size(), 3u);
  ASSERT_EQ(InterpretPage(document, 1), 0);
  const std::vector<TDisplayItem> items = Items();
  ASSERT_EQ(items.size(), 2u);
  ExpectItem(items[0], TItemType::Rule, 0, 4, 1, 1, 0);
  EXPECT_EQ(InterpretPage(document, 2), 1);  // no such page
  EXPECT_TRUE(document.IsOpen);
}

TEST_F(InterpreterTest, UndefinedFontNamesNumberAndLocation) {
  std::size_t location = 0;
  ASSERT_EQ(ScanAndSize([](DviWriter& w) { w.FontNum(0).SetChar('A'); }), 0);
  // The file is rewritten after the prescan: the interpreter meets the font.
  const std::vector<Page> pages = {Page{1, [&](DviWriter& w) {
                                     w.Right(Px);
                                     location = w.Position() + 1;  // after the fnt_num byte
                                     w.FontNum(5).SetChar('A');
                                   }}};
  Rewrite(pages);
  EXPECT_EQ(InterpretPage(document, 0), 1);
  EXPECT_EQ(OnlyError(), "Undefined font no.: 5, location=" + std::to_string(location));
  ExpectClosed();

  // fnt2 takes the number modulo 256; the prescan stops at it the same way.
  platform.Clear();
  EXPECT_EQ(OpenAndScan([](DviWriter& w) { w.Font(256 + 9, 2).SetChar('A'); }), 1);
  EXPECT_EQ(OnlyError().rfind("Undefined font no.: 9, location=", 0), 0u) << OnlyError();
}

TEST_F(InterpreterTest, MalformedPagesFailCleanly) {
  struct Case {
    const char* name;
    Body body;
    std::string english;
  };
  const std::vector<Case> cases = {
      {"pre", [](DviWriter& w) { w.Raw(247); }, "Forbidden command found while scanning page 0"},
      {"post_post", [](DviWriter& w) { w.Raw(249); }, "Forbidden command found while scanning page 0"},
      {"undefined 250", [](DviWriter& w) { w.Right(Px).Raw(250); }, "Forbidden command found while scanning page 0"},
      {"undefined 255", [](DviWriter& w) { w.Raw(255); }, "Forbidden command found while scanning page 0"},
      {"char before font", [](DviWriter& w) { w.Right(Px).SetChar('A'); },
       "Invalid DVI file: character before any font command, location=" + std::to_string(15 + 45 + 5 + 1)},
      {"missing glyph", [](DviWriter& w) { w.FontNum(0).SetChar('Z'); }, "Forbiden char. no. found"},
      {"more items than counted", [](DviWriter& w) { w.FontNum(0).SetChar('A').SetChar('A'); },
       "The DVI file has changed; please reopen it"},
  };
  options.Chinese = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform.Clear();
    ASSERT_EQ(ScanAndSize([](DviWriter& w) { w.FontNum(0).SetChar('A'); }), 0);
    Rewrite(c.body);
    EXPECT_EQ(InterpretPage(document, 0), 1);
    EXPECT_EQ(OnlyError(), c.english);
    ExpectClosed();
    EXPECT_EQ(InterpretPage(document, 0), 1);  // closed: nothing more happens
    EXPECT_EQ(platform.Boxes().size(), 1u);
  }
}

TEST_F(InterpreterTest, FileCutShortIsAnUnexpectedEnd) {
  options.Chinese = 0;
  ASSERT_EQ(ScanAndSize([](DviWriter& w) { w.FontNum(0).SetChar('A'); }), 0);
  std::vector<std::uint8_t> bytes = Build({Page{1, [](DviWriter& w) { w.FontNum(0).Right(Px); }}});
  bytes.resize(15 + 45 + 3);  // inside the right4 command
  document.File.Reader.Close();
  dir.Write("doc.dvi", bytes);
  EXPECT_EQ(InterpretPage(document, 0), 1);
  EXPECT_EQ(OnlyError(), "Unexpected end of DVI file");
  ExpectClosed();
}

// A page whose only command is a long special; `reach` sets its length to
// end exactly at the DVI data's end. The archive's member, right behind the
// data, holds an eop that a reader running past the data would take.
std::vector<std::uint8_t> ArchiveWithSpecialTo(const std::vector<std::uint8_t>& dvi, bool reach) {
  constexpr std::size_t LengthField = 15 + 45 + 1;  // preamble, bop, xxx4
  std::vector<std::uint8_t> patched = dvi;
  const std::uint32_t length = reach ? std::uint32_t(dvi.size() - (LengthField + 4)) : 0;
  for (int i = 0; i < 4; ++i) patched[LengthField + std::size_t(i)] = std::uint8_t(length >> (24 - 8 * i));
  return DbaWriter().SetDvi(patched).AddMember("A.BMF", {dvi_op::Eop, dvi_op::Eop}).Bytes();
}

TEST_F(InterpreterTest, PagesAreReadOnlyUpToTheEndOfAnArchivesDviData) {
  options.Chinese = 0;
  const std::vector<std::uint8_t> dvi = Build({Page{1, [](DviWriter& w) { w.Raw(dvi_op::Xxx1 + 3).Unsigned(0, 4); }}});
  const std::vector<std::uint8_t> reaching = ArchiveWithSpecialTo(dvi, true);
  ASSERT_EQ(reaching[DbaWriter().SetDvi(dvi).AddMember("A.BMF", {}).DviOffset() + dvi.size()], dvi_op::Eop);

  // The prescan reads the page first.
  EXPECT_EQ(Open(reaching, "doc.dba"), 0);
  EXPECT_EQ(PrescanDocument(document), 1);
  EXPECT_EQ(OnlyError(), "Unexpected end of DVI file");
  ExpectClosed();

  // The interpreter reads it after the file has been reopened.
  platform.Clear();
  ASSERT_EQ(Open(ArchiveWithSpecialTo(dvi, false), "doc.dba"), 0);
  ASSERT_EQ(PrescanDocument(document), 0);
  ASSERT_EQ(InterpretPage(document, 0), 0);
  document.File.Reader.Close();
  dir.Write("doc.dba", reaching);
  EXPECT_EQ(InterpretPage(document, 0), 1);
  EXPECT_EQ(OnlyError(), "Unexpected end of DVI file");
  ExpectClosed();
}

TEST_F(InterpreterTest, MessagesFollowTheLanguage) {
  ASSERT_EQ(OpenAndScan([](DviWriter& w) { w.Pop(); }), 0);
  EXPECT_EQ(InterpretPage(document, 0), 1);
  EXPECT_EQ(OnlyError(), "DVI堆栈下溢");
  EXPECT_EQ(platform.Boxes().front().caption, "错误信息");
}

TEST_F(InterpreterTest, ParameterTableCoversEveryOpcode) {
  struct Case {
    int first, last, bytes;
  };
  const std::vector<Case> cases = {
      {0, 127, 0},    {128, 128, 1},  {131, 131, 4},  {132, 132, 8},  {133, 133, 1},  {136, 136, 4},
      {137, 137, 8},  {138, 138, 0},  {139, 139, 44}, {140, 142, 0},  {143, 143, 1},  {146, 146, 4},
      {147, 147, 0},  {148, 148, 1},  {152, 152, 0},  {156, 156, 4},  {157, 157, 1},  {161, 161, 0},
      {165, 165, 4},  {166, 166, 0},  {170, 170, 4},  {171, 234, 0},  {235, 235, 1},  {238, 238, 4},
      {239, 239, 1},  {242, 242, 4},  {243, 243, 13}, {246, 246, 16}, {247, 255, -1},
  };
  for (const Case& c : cases)
    for (int op = c.first; op <= c.last; ++op) EXPECT_EQ(DviParameterBytes[op], c.bytes) << op;
}

}  // namespace
}  // namespace zerevuviv
