// Virtual fonts in a document: found through TeX Live's search when a font
// has no PK file, their base fonts loaded like any PK font, their
// characters placed from their packets, damaged ones refused; and PK files
// that TeX Live's trees already hold.
#include "fonts/VirtualFonts.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <map>

#include "core/fonts/FontFixture.h"
#include "dvi/DviScale.h"
#include "dvi/PageInterpreter.h"
#include "fonts/PkFont.h"
#include "platform/TexFontFinder.h"
#include "support/VfWriter.h"

namespace zerevuviv {
namespace {

// TeX Live's search as a table: VF files by font name, PK files by name and dpi.
class TFakeTexFonts : public TTexFontFinder {
 public:
  std::string FindPk(const std::string& name, int dpi) override {
    ++pkQueries;
    const auto found = pk.find(name + "@" + std::to_string(dpi));
    return found == pk.end() ? std::string() : found->second;
  }
  std::string FindVf(const std::string& name) override {
    ++vfQueries[name];
    const auto found = vf.find(name);
    return found == vf.end() ? std::string() : found->second;
  }
  std::map<std::string, std::string> vf, pk;
  int pkQueries = 0;
  std::map<std::string, int> vfQueries;
};

std::vector<std::uint8_t> Packet(const std::function<void(DviWriter&)>& commands) {
  DviWriter w;
  commands(w);
  return w.Bytes();
}

constexpr std::int32_t TwentyPoints = 20 * 65536;
const GlyphArt Square = {"***", "***", "***"};

class VirtualFontsTest : public TFontFixture {
 protected:
  VirtualFontsTest() { document.Settings.TexFonts = &texFonts; }

  // "vt": local font 0 "base" at half the size, local font 7 "wide" at the
  // full size. 'a' sets A and B of base; 'b' moves inside a push, sets C of
  // wide, pops and sets a rule; 'c' moves by w and puts A.
  void WriteVirtualFont() {
    VfWriter vf;
    vf.Preamble(0, 10u << 20).FontDef(0, "base", 1u << 19).FontDef(7, "wide", 1u << 20);
    vf.Character('a', 1 << 19, Packet([](DviWriter& w) { w.SetChar('A').SetChar('B'); }));
    vf.Character('b', 1 << 20, Packet([](DviWriter& w) {
      w.Push().Right(1 << 19).Down(-(1 << 18)).FontNum(7).SetChar('C').Pop().SetRule(1 << 16, 1 << 17);
    }));
    vf.Character('c', 3 << 18, Packet([](DviWriter& w) { w.W(1 << 18).W0().Put('A'); }));
    vf.Post();
    texFonts.vf["vt"] = dir.Write("texlive/vt.vf", vf.Bytes());
    // base at 10 pt (600 dpi), wide at 20 pt of a 10 pt design (1200 dpi).
    WritePk("base", {PkChar('A', Square), PkChar('B', Square)});
    WritePk("wide", {PkChar('C', Square)}, 1200);
  }

  // One page in "vt" at 20 pt: set a, set b, put c, then a rule that marks h.
  std::vector<std::uint8_t> VirtualDocument(const std::vector<std::uint32_t>& codes = {'a', 'b'}) {
    DviWriter w;
    w.Preamble();
    w.BeginPage({1});
    w.FontDef(0, "vt", 0, TwentyPoints, 655360);
    w.FontNum(0);
    for (std::uint32_t c : codes) w.SetChar(c);
    w.Put('c').SetRule(1, 1);
    w.EndPage();
    w.Postamble();
    w.FontDef(0, "vt", 0, TwentyPoints, 655360);
    w.PostPost();
    return w.Bytes();
  }

  int FontNamed(const std::string& name) const {
    for (std::size_t f = 0; f < document.Fonts.PkFonts.size(); ++f)
      if (document.Fonts.PkFonts[f].name == name) return int(f);
    return -1;
  }

  TFakeTexFonts texFonts;
};

TEST_F(VirtualFontsTest, PacketsPlaceTheBaseCharactersWhereTheirCommandsPutThem) {
  WriteVirtualFont();
  ASSERT_EQ(OpenAndLoad(VirtualDocument()), 0) << platform.LastBoxText();
  ASSERT_EQ(document.Fonts.PkFonts.size(), 3u);
  EXPECT_TRUE(IsVirtualFont(document.Fonts, 0));
  const int base = FontNamed("base"), wide = FontNamed("wide");
  ASSERT_GE(base, 1);
  ASSERT_GE(wide, 1);
  EXPECT_EQ(document.Fonts.PkFonts[std::size_t(base)].scale, 655360);  // half of 20 pt
  EXPECT_EQ(document.Fonts.PkFonts[std::size_t(base)].definedBy, 0);
  EXPECT_EQ(FontDpi(document.Fonts.PkFonts[std::size_t(wide)], document.File.Mag, document.options.ResX), 1200);
  // The prescan asked for the base fonts' characters, not the virtual font's.
  EXPECT_EQ(document.Fonts.PkGlyphs.CountOf(0), 0u);
  EXPECT_EQ(document.Fonts.PkGlyphs.CountOf(std::size_t(base)), 2u);
  EXPECT_EQ(document.Fonts.PkGlyphs.CountOf(std::size_t(wide)), 1u);

  ASSERT_EQ(InterpretPage(document, 0), 0) << platform.LastBoxText();
  // A, B | C, rule | A (put) | the DVI rule | page end: exactly as counted.
  EXPECT_EQ(document.Page.DisplayList.Size(), document.Page.DisplayList.Capacity());
  const std::int32_t size = TwentyPoints;
  const std::int32_t advanceA = 327680;  // half of base's 10 pt
  const std::int32_t hB = ScaleFixWord(1 << 19, size);        // after 'a'
  const std::int32_t hC = hB + ScaleFixWord(1 << 20, size);   // after 'b'
  struct Expected {
    TItemType type;
    std::int32_t h, v;
    int width, height;
  };
  auto px = [&](std::int32_t h) { return ScaleToPixels(h, TScaleMode::Round, document.File.FixedX); };
  const int ruleHeight = ScaleToPixels(ScaleFixWord(1 << 16, size), TScaleMode::Ceil, document.File.FixedY);
  const std::vector<Expected> expected = {
      {TItemType::PkChar, 0, 0, 3, 3},
      {TItemType::PkChar, advanceA, 0, 3, 3},
      {TItemType::PkChar, hB + ScaleFixWord(1 << 19, size), -ScaleFixWord(1 << 18, size), 3, 3},
      {TItemType::Rule, hB, 0, ScaleToPixels(ScaleFixWord(1 << 17, size), TScaleMode::Ceil, document.File.FixedX),
       ruleHeight},
      {TItemType::PkChar, hC + 2 * ScaleFixWord(1 << 18, size), 0, 3, 3},
      {TItemType::Rule, hC, 0, 1, 1},  // put leaves h after 'c' where it was
  };
  ASSERT_EQ(document.Page.DisplayList.Size(), expected.size() + 1);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    const TDisplayItem& item = document.Page.DisplayList[i];
    EXPECT_EQ(item.type, expected[i].type);
    EXPECT_EQ(item.x, px(expected[i].h));
    EXPECT_EQ(item.y + item.base, ScaleToPixels(expected[i].v, TScaleMode::Round, document.File.FixedY));
    EXPECT_EQ(item.width, expected[i].width);
    EXPECT_EQ(item.height, expected[i].height);
  }
  // The characters are the base fonts' glyphs.
  EXPECT_EQ(document.Fonts.PkGlyphs.glyphs[document.Page.DisplayList[2].ref].code, 'C');
  EXPECT_EQ(FindPkGlyph(document.Fonts.PkGlyphs, std::size_t(wide), 'C'), std::int32_t(document.Page.DisplayList[2].ref));
}

TEST_F(VirtualFontsTest, AVirtualFontOverAVirtualFontExpandsBoth) {
  WriteVirtualFont();
  VfWriter outer;
  outer.Preamble().FontDef(0, "vt", 1u << 20);
  outer.Character('z', 1 << 20, Packet([](DviWriter& w) { w.Right(1 << 20).SetChar('a'); }));
  outer.Post();
  texFonts.vf["outer"] = dir.Write("texlive/outer.vf", outer.Bytes());
  DviWriter w;
  w.Preamble();
  w.BeginPage({1});
  w.FontDef(0, "outer", 0, TwentyPoints, 655360);
  w.FontNum(0).SetChar('z');
  w.EndPage();
  w.Postamble();
  w.FontDef(0, "outer", 0, TwentyPoints, 655360);
  w.PostPost();
  ASSERT_EQ(OpenAndLoad(w.Bytes()), 0) << platform.LastBoxText();
  ASSERT_EQ(InterpretPage(document, 0), 0) << platform.LastBoxText();
  ASSERT_EQ(document.Page.DisplayList.Size(), 3u);  // A, B, page end
  EXPECT_EQ(document.Page.DisplayList[0].x, ScaleToPixels(TwentyPoints, TScaleMode::Round, document.File.FixedX));
  EXPECT_EQ(document.Page.DisplayList[1].x,
            ScaleToPixels(TwentyPoints + 327680, TScaleMode::Round, document.File.FixedX));
}

TEST_F(VirtualFontsTest, DamagedOrMissingVirtualFontsCloseTheDocument) {
  WriteVirtualFont();
  struct Case {
    const char* what;
    std::function<void()> prepare;
    std::vector<std::uint32_t> codes;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"a bad preamble", [&] { texFonts.vf["vt"] = dir.Write("texlive/bad.vf", std::string("not a VF file")); },
       {'a'}, "bad.vf: Invalid VF file (bad preamble)"},
      {"a packet past the end",
       [&] {
         VfWriter vf;
         vf.Preamble().FontDef(0, "base").Raw(200).Raw('a').Unsigned(0, 3).Raw('A');
         texFonts.vf["vt"] = dir.Write("texlive/cut.vf", vf.Bytes());
       },
       {'a'}, "runs past the end of the file"},
      {"a font naming itself",
       [&] {
         VfWriter vf;
         vf.Preamble().FontDef(0, "vt").Character('a', 1, Packet([](DviWriter& w) { w.SetChar('a'); })).Post();
         texFonts.vf["vt"] = dir.Write("texlive/loop.vf", vf.Bytes());
       },
       {'a'}, "Virtual font \"vt\" nests too deeply or refers to itself"},
      {"a font naming itself smaller",
       [&] {
         VfWriter vf;
         vf.Preamble().FontDef(0, "vt", 1u << 19).Character('a', 1, Packet([](DviWriter& w) { w.SetChar('a'); })).Post();
         texFonts.vf["vt"] = dir.Write("texlive/shrink.vf", vf.Bytes());
       },
       {'a'}, "nests too deeply or refers to itself"},
      {"a character it lacks", [] {}, {'q'}, "has no character 113"},
      {"a base font without a file",
       [&] {
         VfWriter vf;
         const std::vector<std::uint8_t> setA = Packet([](DviWriter& w) { w.SetChar('A'); });
         vf.Preamble().FontDef(0, "nowhere").Character('a', 1, setA).Character('c', 1, setA).Post();
         texFonts.vf["vt"] = dir.Write("texlive/nowhere.vf", vf.Bytes());
       },
       {'a'}, "Cannot load \""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteVirtualFont();
    c.prepare();
    platform.Clear();
    const int failed = OpenAndLoad(VirtualDocument(c.codes)) != 0 || InterpretPage(document, 0) != 0;
    EXPECT_TRUE(failed);
    EXPECT_FALSE(document.IsOpen);
    EXPECT_NE(platform.LastBoxText().find(c.message), std::string::npos) << platform.LastBoxText();
  }
}

// A virtual font whose local fonts are itself at several sizes brings in
// fonts without end: each level multiplies them. Only the local fonts its
// packets use are read, and their chain stops at the nesting bound instead
// of reading virtual fonts for minutes before any other check.
TEST_F(VirtualFontsTest, AVirtualFontMultiplyingItselfIsRefusedAtTheFontBound) {
  VfWriter vf;
  vf.Preamble();
  constexpr std::uint32_t Sizes = 12;
  for (std::uint32_t k = 0; k < Sizes; ++k) vf.FontDef(k, "vt", (k + 2) << 20);
  vf.Character('a', 1 << 20, Packet([](DviWriter& w) { w.SetChar('a'); })).Post();
  texFonts.vf["vt"] = dir.Write("texlive/many.vf", vf.Bytes());
  EXPECT_NE(OpenAndLoad(VirtualDocument({'a'})), 0);
  EXPECT_FALSE(document.IsOpen);
  EXPECT_NE(platform.LastBoxText().find("Virtual font \"vt\" nests too deeply or refers to itself"), std::string::npos)
      << platform.LastBoxText();
}

// Packets over packets multiply: "outer" z sets 5000 "mid" a, each of
// which sets 5000 base A, so one z stands for 25 million glyphs. The page
// is refused before its display list is made, and each packet is walked
// once however often its character stands.
TEST_F(VirtualFontsTest, APageOfMoreItemsThanAListHoldsIsRefused) {
  WritePk("base", {PkChar('A', Square)});
  constexpr int Fanout = 5000;
  const auto repeated = [](std::uint32_t code) {
    return Packet([code](DviWriter& w) {
      for (int k = 0; k < Fanout; ++k) w.SetChar(code);
    });
  };
  VfWriter mid;
  mid.Preamble().FontDef(0, "base").Character('a', 1 << 20, repeated('A'), true).Post();
  texFonts.vf["mid"] = dir.Write("texlive/mid.vf", mid.Bytes());
  VfWriter outer;
  outer.Preamble().FontDef(0, "mid").Character('z', 1 << 20, repeated('a'), true).Post();
  texFonts.vf["outer"] = dir.Write("texlive/outer.vf", outer.Bytes());
  // Within the bound, a character counts its packet's items wherever it stands.
  ASSERT_EQ(OpenAndLoad(MakeFontDocument({TFontUse("mid", {'a', 'a', 'a'})})), 0) << platform.LastBoxText();
  EXPECT_EQ(document.Page.DisplayList.Capacity(), 3u * Fanout + 1);

  EXPECT_NE(OpenAndLoad(MakeFontDocument({TFontUse("outer", {'z'})})), 0);
  EXPECT_FALSE(document.IsOpen);
  EXPECT_NE(platform.LastBoxText().find("The virtual font characters of page 1 expand to more than 1048576 items"),
            std::string::npos)
      << platform.LastBoxText();
}

// Three VF files of a few hundred bytes: each character of a level sets
// 240 of the level below, so one DVI character stands for 13.8 million
// glyphs, under the items a page may hold. The packet items count against
// a budget per page and per document, as they are counted in the prescan.
TEST_F(VirtualFontsTest, PacketItemsHaveABudgetPerPageAndPerDocument) {
  WritePk("base", {PkChar('A', Square)});
  const auto level = [this](const std::string& name, const std::string& below, std::uint32_t code, int fanout) {
    VfWriter vf;
    vf.Preamble().FontDef(0, below);
    vf.Character(code + 1, 1 << 16, Packet([&](DviWriter& w) {
      for (int k = 0; k < fanout; ++k) w.SetChar(code);
    }), true);
    texFonts.vf[name] = dir.Write("texlive/" + name + ".vf", vf.Post().Bytes());
  };
  level("level1", "base", 'A', 240);
  level("level2", "level1", 'B', 240);
  level("level3", "level2", 'C', 240);
  const auto pages = [](const std::string& font, std::uint32_t code, int count, int perPage) {
    DviWriter w;
    w.Preamble();
    for (int p = 1; p <= count; ++p) {
      w.BeginPage({p});
      if (p == 1) w.FontDef(0, font, 0, 655360, 655360);
      w.FontNum(0);
      for (int k = 0; k < perPage; ++k) w.SetChar(code);
      w.EndPage();
    }
    w.Postamble();
    w.FontDef(0, font, 0, 655360, 655360);
    w.PostPost();
    return w.Bytes();
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> dvi;
    const char* refusal;  // null: opened
  };
  const Case cases[] = {
      {"30 pages of one character of 13.8 million glyphs", pages("level3", 'D', 30, 1),
       "The virtual font characters of page 1 expand to more than 1048576 items"},
      // 18 characters of 57,600 glyphs: 1,036,800 items a page.
      {"16 pages just inside the page's budget", pages("level2", 'C', 16, 18), nullptr},
      {"17 such pages: beyond the document's", pages("level2", 'C', 17, 18),
       "The virtual font characters of the document expand to more than 16777216 items"},
      {"a page of 19 such characters", pages("level2", 'C', 2, 19),
       "The virtual font characters of page 1 expand to more than 1048576 items"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int failed = OpenAndLoad(c.dvi);
    if (c.refusal == nullptr) {
      ASSERT_EQ(failed, 0) << platform.LastBoxText();
      EXPECT_EQ(document.Page.DisplayList.Capacity(), 18u * 240 * 240 + 1);
      continue;
    }
    EXPECT_NE(failed, 0);
    EXPECT_FALSE(document.IsOpen);
    EXPECT_NE(platform.LastBoxText().find(c.refusal), std::string::npos) << platform.LastBoxText();
  }
}

// A 3 GB sparse VF file is refused by its size before a byte of it is read.
TEST_F(VirtualFontsTest, AVfFileFarLargerThanAnyRealOneIsRefusedByItsSize) {
  const std::string huge = dir.Write("texlive/huge.vf", std::vector<std::uint8_t>{247, 202});
  ASSERT_EQ(::truncate(huge.c_str(), off_t(3) << 30), 0);
  texFonts.vf["huge"] = huge;
  EXPECT_NE(OpenAndLoad(MakeFontDocument({TFontUse("huge", {'a'})})), 0);
  EXPECT_FALSE(document.IsOpen);
  EXPECT_NE(platform.LastBoxText().find("\"" + huge + "\" is too large (3221225472 bytes"), std::string::npos)
      << platform.LastBoxText();
}

// A VF file of 4,000 local fonts of which a page uses one: only that one
// is looked for, and a name asked about once is not asked again. A packet
// that uses more fonts than any document does is refused.
TEST_F(VirtualFontsTest, LocalFontsAreLookedUpWhenAUsedPacketSetsThem) {
  WritePk("used", {PkChar('A', Square)});
  VfWriter vf;
  vf.Preamble();
  constexpr std::uint32_t Locals = 4000;
  for (std::uint32_t k = 0; k < Locals; ++k) vf.FontDef(k, "missing" + std::to_string(k));
  vf.FontDef(Locals, "used").FontDef(Locals + 1, "gone", 1u << 20).FontDef(Locals + 2, "gone", 2u << 20);
  vf.Character('a', 1 << 20, Packet([](DviWriter& w) {
    w.FontNum(Locals).SetChar('A').FontNum(Locals + 1).SetChar('A').FontNum(Locals + 2).SetChar('A');
  }));
  // 'b' sets a character of 1,100 of the missing fonts.
  vf.Character('b', 1 << 20, Packet([](DviWriter& w) {
    for (std::uint32_t k = 0; k < 1100; ++k) w.FontNum(k).SetChar('A');
  }), true);
  texFonts.vf["wide"] = dir.Write("texlive/wide.vf", vf.Post().Bytes());
  // gone, used at two sizes, is a virtual font of a rule.
  VfWriter gone;
  gone.Preamble().Character('A', 1 << 20, Packet([](DviWriter& w) { w.SetRule(1 << 16, 1 << 16); }));
  texFonts.vf["gone"] = dir.Write("texlive/gone.vf", gone.Post().Bytes());

  ASSERT_EQ(OpenAndLoad(MakeFontDocument({TFontUse("wide", {'a'})})), 0) << platform.LastBoxText();
  EXPECT_EQ(document.Fonts.PkFonts.size(), 1 + Locals + 3);
  // TeX Live's PK files of wide and of both sizes of gone, at three
  // resolutions each; used has its file in the PK tree.
  EXPECT_EQ(texFonts.pkQueries, 3 * 3);
  // wide, gone and used: the VF look-up comes before the dearer PK search,
  // and used, with its PK file, stays a PK font.
  EXPECT_EQ(texFonts.vfQueries.size(), 3u);
  EXPECT_EQ(texFonts.vfQueries["used"], 1);
  EXPECT_FALSE(IsVirtualFont(document.Fonts, 1 + Locals));
  EXPECT_EQ(texFonts.vfQueries["gone"], 1);
  EXPECT_TRUE(IsVirtualFont(document.Fonts, 2 + Locals));
  EXPECT_TRUE(IsVirtualFont(document.Fonts, 3 + Locals));
  ASSERT_NE(Glyph(1 + Locals, 'A'), nullptr);
  EXPECT_FALSE(Glyph(1 + Locals, 'A')->bitmap.empty());

  EXPECT_NE(OpenAndLoad(MakeFontDocument({TFontUse("wide", {'b'})})), 0);
  EXPECT_NE(platform.LastBoxText().find("Virtual fonts use more than 1024 fonts"), std::string::npos)
      << platform.LastBoxText();
}

TEST_F(VirtualFontsTest, APkFileComesBeforeAVirtualFont) {
  WriteVirtualFont();
  WritePk("vt", {PkChar('a', Square), PkChar('b', Square), PkChar('c', Square)}, 1200);
  ASSERT_EQ(OpenAndLoad(VirtualDocument()), 0) << platform.LastBoxText();
  EXPECT_FALSE(IsVirtualFont(document.Fonts, 0));
  EXPECT_EQ(document.Fonts.PkFonts.size(), 1u);
  EXPECT_EQ(document.Fonts.PkPaths[0], PkPath("vt", 1200));
}

TEST_F(VirtualFontsTest, AReloadKeepsTheBaseFontsGlyphs) {
  WriteVirtualFont();
  ASSERT_EQ(OpenAndLoad(VirtualDocument()), 0) << platform.LastBoxText();
  SetGlyphsAside(document);
  // Without their files the base glyphs can only come from the set-aside lists.
  ASSERT_EQ(std::remove(PkPath("base").c_str()), 0);
  ASSERT_EQ(std::remove(PkPath("wide", 1200).c_str()), 0);
  ASSERT_EQ(OpenAndLoad(VirtualDocument()), 0) << platform.LastBoxText();
  ReleaseSetAsideGlyphs(document.SetAside);
  EXPECT_TRUE(platform.Starts().empty());
  ASSERT_EQ(InterpretPage(document, 0), 0) << platform.LastBoxText();
  EXPECT_EQ(document.Page.DisplayList.Size(), 7u);
}

TEST_F(VirtualFontsTest, PkFilesOfTexLivesTreesAreUsedBeforeTheGenerator) {
  const std::string elsewhere = dir.MakeDir("texlive-pk");
  PkWriter pk;
  pk.Preamble();
  pk.Character(PkChar('A', Square));
  pk.Post();
  texFonts.pk["cmr10@601"] = dir.Write("texlive-pk/cmr10.601pk", pk.Bytes());
  ASSERT_EQ(OpenAndLoad(MakeFontDocument({TFontUse("cmr10", {'A'})})), 0) << platform.LastBoxText();
  EXPECT_TRUE(platform.Starts().empty());
  EXPECT_EQ(document.Fonts.PkPaths[0], elsewhere + "/cmr10.601pk");
  // The template's own file comes first.
  WritePk("cmr10", {PkChar('A', Square)}, 599);
  ASSERT_EQ(OpenAndLoad(MakeFontDocument({TFontUse("cmr10", {'A'})})), 0) << platform.LastBoxText();
  EXPECT_EQ(document.Fonts.PkPaths[0], PkPath("cmr10", 599));
}

}  // namespace
}  // namespace zerevuviv
