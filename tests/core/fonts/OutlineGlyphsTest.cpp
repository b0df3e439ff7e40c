// Chinese glyphs loaded from outline font files the way the viewer opens a
// document: OpenDocument, the prescan and LoadFonts with a FontDir made by
// the outline font writer.
#include "fonts/OutlineGlyphs.h"

#include <cstdio>
#include <functional>

#include "FontFixture.h"
#include "dvi/ChineseText.h"
#include "fonts/SlotFonts.h"
#include "fonts/TrueTypeGlyphs.h"
#include "platform/FreeTypeRasterizer.h"
#include "support/OutlineFontWriter.h"

namespace zerevuviv {
namespace {

// A 16 pt Chinese font: at 72 dpi its cell is 16 x 16 pixels, one pixel per
// unit of the 16-unit design grid.
constexpr std::uint32_t CcDesignSize = 16u << 16;  // DVI units
constexpr std::uint32_t CcChecksum = 16u << 20;    // height in points, 20 fraction bits

const OutlineGlyph Square = {OutlineContour{{2, 3}, {LineTo(9, 3), LineTo(9, 12), LineTo(2, 12)}}};
const OutlineGlyph Triangle = {OutlineContour{{8, 1}, {LineTo(14, 14), LineTo(2, 14)}}};

// Columns x0..x1 of rows y0..y1 inked in a width x height glyph.
GlyphArt BoxArt(int width, int height, int x0, int y0, int x1, int y1) {
  GlyphArt art(std::size_t(height), std::string(std::size_t(width), '.'));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) art[std::size_t(y)][std::size_t(x)] = '*';
  return art;
}

// One page with the Chinese font 1 selected; `body` writes its characters.
std::vector<std::uint8_t> ChineseDocument(const std::function<void(DviWriter&)>& body) {
  DviWriter w;
  w.Preamble();
  w.BeginPage({1});
  w.FontDef(1, "ccfnt16", CcChecksum, CcDesignSize, CcDesignSize);
  w.FontNum(1);
  body(w);
  w.EndPage();
  w.Postamble();
  w.FontDef(1, "ccfnt16", CcChecksum, CcDesignSize, CcDesignSize);
  w.PostPost();
  return w.Bytes();
}

// Ziti A: its level-1 characters 1601 and 1602, the symbol 0101 and the
// level-2 character 5601.
void ZitiACharacters(DviWriter& w) {
  w.Special("ZiTi=A");
  w.SetChar(48).SetChar(33).SetChar(48).SetChar(34);
  w.SetChar(33).SetChar(33);
  w.SetChar(88).SetChar(33);
}

class OutlineGlyphsTest : public TFontFixture {
 protected:
  OutlineGlyphsTest() {
    options.ResX = options.ResY = 72;
    document.Page.CurrentZiti = 0;
  }

  std::string FontPath(const std::string& name) const { return dir.File("HZFONTS/" + name); }
  void WriteFont(const std::string& name, const OutlineFontWriter& w) {
    dir.MakeDir("HZFONTS");
    ASSERT_TRUE(w.WriteFile(FontPath(name)));
  }
  void WriteDefinition(const std::string& text) { dir.Write("HZFONTS/ccfonts.def", text); }

  // The fonts of ziti A: level 1 in kind 1, symbols in kind 2, level 2 in
  // kind 3 drawn 1.5 times larger.
  void WriteZitiAFonts() {
    WriteFont("KAI.HZ", OutlineFontWriter(TOutlineKind::KeyIndexed, 16, 16).AddGlyph(0, Square).AddGlyph(1, Triangle));
    WriteFont("SYM.HZ", OutlineFontWriter(TOutlineKind::KeyFixed, 16, 16).AddGlyph(0, Square));
    WriteFont("KAI2.HZ", OutlineFontWriter(TOutlineKind::TreeIndexed, 16, 16).AddGlyph(0, Square));
    WriteDefinition(SlotFontsDefinition({{"USER.HZ", 1}, {"SYM.HZ", 1}, {"KAI.HZ", 1}, {"KAI2.HZ", 1.5}}));
  }

  const TCjkGlyph& Record(int slot, int code) const {
    const TZitiSlot& s = document.Fonts.ZitiSlots.at(std::size_t(slot));
    const std::int32_t k = FindCjkGlyph(s, std::uint16_t(code), 0);
    EXPECT_GE(k, 0) << "slot " << slot << " code " << code;
    return s.glyphs.at(std::size_t(std::max(k, 0)));
  }
  GlyphArt CjkArt(int slot, int code, int width, int height) const {
    const TCjkGlyph& record = Record(slot, code);
    if (record.bitmap.size() != GlyphBytes(width, height)) return GlyphArt{"size " + std::to_string(record.bitmap.size())};
    return ArtFromBitmap(record.bitmap.data(), width, height);
  }
  bool TitleStartsWith(const std::string& text) const {
    for (const std::string& title : platform.Titles())
      if (title.compare(0, text.size(), text) == 0) return true;
    return false;
  }
};

TEST_F(OutlineGlyphsTest, EverySlotDrawsItsGlyphsFromItsOutlineFont) {
  WriteZitiAFonts();
  ASSERT_EQ(OpenAndLoad(ChineseDocument(ZitiACharacters)), 0) << platform.LastBoxText();
  ASSERT_EQ(document.Fonts.CcFonts.size(), 1u);
  ASSERT_EQ(document.Fonts.CcFonts[0].width, 16);
  ASSERT_EQ(document.Fonts.CcFonts[0].height, 16);

  const GlyphArt square = BoxArt(16, 16, 2, 3, 9, 12);
  EXPECT_EQ(CjkArt(2, 0, 16, 16), square);
  EXPECT_EQ(CjkArt(1, 0, 16, 16), square);  // the same glyph from a kind 2 file
  const GlyphArt triangle = CjkArt(2, 1, 16, 16);
  EXPECT_EQ(triangle[1], "........*.......");
  EXPECT_EQ(triangle[14], "..*************.");
  // Scale 1.5: the cell is drawn at 24 x 24, design unit x at pixel x * 24 div 16.
  EXPECT_EQ(CjkArt(3, 0, 24, 24), BoxArt(24, 24, 3, 4, 13, 18));
  EXPECT_EQ(SlotCellSize(document.Fonts, 3, 0).width, 24);
  EXPECT_EQ(SlotCellSize(document.Fonts, 2, 0).width, 16);

  EXPECT_FALSE(document.Loader.OutlineFont.IsOpen());
  EXPECT_TRUE(platform.Boxes().empty());
  EXPECT_TRUE(TitleStartsWith("Loading font KAI.HZ - 0    (code=1601)"));
  EXPECT_TRUE(TitleStartsWith("Loading font KAI2.HZ - 0    (code=5601)"));
  EXPECT_TRUE(document.Loader.GlyphBuffer.empty());
}

// CloseDocument gives the document fresh parts: its files are closed and
// its tables and buffers freed, while the ziti in force, the settings and
// the set-aside glyphs stay; the fresh outline font reads the storage's own
// index, so the next document draws the same glyphs.
TEST_F(OutlineGlyphsTest, AfterAnUnloadTheFreshPartsLoadTheSameGlyphsAgain) {
  WriteZitiAFonts();
  const std::vector<std::uint8_t> dvi = ChineseDocument(ZitiACharacters);
  ASSERT_EQ(OpenAndLoad(dvi), 0) << platform.LastBoxText();
  const GlyphArt kind1 = CjkArt(2, 1, 16, 16), kind2 = CjkArt(1, 0, 16, 16), kind3 = CjkArt(3, 0, 24, 24);
  document.Settings.GlyphMemoryLimit = 1 << 20;
  document.SetAside.SetAsideCjkGlyphs.resize(2);
  ASSERT_EQ(document.Loader.OutlineFont.Open(FontPath("KAI.HZ")), 0);
  const std::uint8_t ziti = document.Page.CurrentZiti;
  ASSERT_EQ(ziti, 1);  // the page set ziti A

  session.UnloadDocument();
  EXPECT_FALSE(document.IsOpen);
  EXPECT_FALSE(document.File.Reader.IsOpen());
  EXPECT_TRUE(document.File.FileName.empty());
  EXPECT_EQ(document.File.Mag, std::uint32_t(options.MagOverride));
  EXPECT_TRUE(document.Fonts.ZitiSlots.empty());
  EXPECT_TRUE(document.Fonts.CcFonts.empty());
  EXPECT_TRUE(document.Page.Stack.empty());
  EXPECT_FALSE(document.Loader.OutlineFont.IsOpen());
  EXPECT_FALSE(document.Loader.PkReader.IsOpen());
  EXPECT_TRUE(document.Loader.OutlineIndex.empty());
  EXPECT_TRUE(document.Loader.OutlineWorkArea.empty());
  EXPECT_EQ(document.Loader.GlyphBufferSize, 8192u);
  EXPECT_EQ(document.Loader.GlyphMemory, 0u);
  EXPECT_EQ(document.Page.CurrentZiti, ziti);
  EXPECT_EQ(document.Settings.GlyphMemoryLimit, std::size_t(1) << 20);
  EXPECT_EQ(document.Settings.SlotFonts[2].fileName, "KAI.HZ");
  EXPECT_EQ(document.SetAside.SetAsideCjkGlyphs.size(), 2u);

  document.SetAside = TSetAsideGlyphs();
  document.Page.CurrentZiti = 0;
  ASSERT_EQ(OpenAndLoad(dvi), 0) << platform.LastBoxText();
  EXPECT_EQ(CjkArt(2, 1, 16, 16), kind1);
  EXPECT_EQ(CjkArt(1, 0, 16, 16), kind2);
  EXPECT_EQ(CjkArt(3, 0, 24, 24), kind3);
  EXPECT_EQ(document.Loader.OutlineIndex.size() * 4, 15044u);
}

TEST_F(OutlineGlyphsTest, TheUserFontServesZitiZeroLevelOneCharacters) {
  WriteFont("USER.HZ", OutlineFontWriter(TOutlineKind::KeyIndexed, 16, 16).AddGlyph(0, Triangle));
  WriteDefinition("USER.HZ 1\n");
  const std::vector<std::uint8_t> dvi = ChineseDocument([](DviWriter& w) { w.SetChar(48).SetChar(33); });
  ASSERT_EQ(OpenAndLoad(dvi), 0) << platform.LastBoxText();
  EXPECT_EQ(CjkArt(0, 0, 16, 16)[1], "........*.......");
  EXPECT_TRUE(TitleStartsWith("Loading user font - 0    (code=1601)"));

  // A PAPER.PZ beside the document takes precedence over the named file.
  TFontSetup second;
  second.options.ResX = second.options.ResY = 72;
  second.document.Page.CurrentZiti = 0;
  second.dir.MakeDir("HZFONTS");
  ASSERT_TRUE(OutlineFontWriter(TOutlineKind::KeyIndexed, 16, 16)
                  .AddGlyph(0, Triangle)
                  .WriteFile(second.dir.File("HZFONTS/USER.HZ")));
  ASSERT_TRUE(OutlineFontWriter(TOutlineKind::TreeIndexed, 16, 16)
                  .AddGlyph(0, Square)
                  .WriteFile(second.dir.File("PAPER.PZ")));
  second.dir.Write("HZFONTS/ccfonts.def", std::string("USER.HZ 1\n"));
  ASSERT_EQ(second.OpenAndLoad(dvi, "paper.dvi"), 0) << second.platform.LastBoxText();
  const TCjkGlyph& record = second.document.Fonts.ZitiSlots[0].glyphs.at(0);
  EXPECT_EQ(ArtFromBitmap(record.bitmap.data(), 16, 16), BoxArt(16, 16, 2, 3, 9, 12));
}

TEST_F(OutlineGlyphsTest, ADamagedGlyphAsksAndKeepsWhatWasDrawn) {
  // Character 1601: the square's first three corners, then a byte outside
  // the command table. Only the corner (9, 3) has been drawn by then; the
  // edge below it waits for the fill.
  const std::vector<std::uint8_t> damaged = {0, 2, 3, 1, 7, 0, 1, 0, 9, 77};
  WriteFont("KAI.HZ",
            OutlineFontWriter(TOutlineKind::KeyIndexed, 16, 16).AddCommands(0, damaged).AddGlyph(1, Triangle));
  WriteDefinition("- 1 - 1 KAI.HZ 1");
  const std::vector<std::uint8_t> dvi =
      ChineseDocument([](DviWriter& w) { w.Special("ZiTi=A").SetChar(48).SetChar(33).SetChar(48).SetChar(34); });

  platform.QueueAnswer(true);
  ASSERT_EQ(OpenAndLoad(dvi), 0) << platform.LastBoxText();
  ASSERT_EQ(platform.Boxes().size(), 1u);
  EXPECT_EQ(platform.Boxes()[0].text,
            "Warning: failed to unpack the character. Error code=512, char code=1601\n\nContinue?");
  EXPECT_EQ(CjkArt(2, 0, 16, 16), BoxArt(16, 16, 9, 3, 9, 3));
  EXPECT_EQ(CjkArt(2, 1, 16, 16)[14], "..*************.");

  TFontSetup declined;
  declined.options.ResX = declined.options.ResY = 72;
  declined.document.Page.CurrentZiti = 0;
  declined.dir.MakeDir("HZFONTS");
  ASSERT_TRUE(OutlineFontWriter(TOutlineKind::KeyIndexed, 16, 16)
                  .AddCommands(0, damaged)
                  .WriteFile(declined.dir.File("HZFONTS/KAI.HZ")));
  declined.dir.Write("HZFONTS/ccfonts.def", std::string("- 1 - 1 KAI.HZ 1"));
  declined.platform.QueueAnswer(false);
  EXPECT_EQ(declined.OpenAndLoad(dvi), 1);
  EXPECT_FALSE(declined.document.IsOpen);
  EXPECT_EQ(declined.platform.Boxes().size(), 1u);  // the question, no further message
  EXPECT_FALSE(declined.document.Loader.OutlineFont.IsOpen());
}

TEST_F(OutlineGlyphsTest, FontFailuresCloseTheDocument) {
  struct Case {
    const char* what;
    std::string definition;  // empty: no ccfonts.def
    std::function<std::string(const std::string& fonts)> message;
  };
  const std::vector<Case> cases = {
      {"no definition file", "", [](const std::string& fonts) { return "**Error : file \"" + fonts + "ccfonts.def\" not found."; }},
      {"a slot without a file", "- 1 - 1\n", [](const std::string&) { return std::string("Undefined font (ziti=A)."); }},
      {"a file that is not an outline font", "- 1 - 1 ccfonts.def 1",
       [](const std::string& fonts) { return "FONTDRV: cannot open font \"" + fonts + "ccfonts.def\", error code=4."; }},
      {"a file outside the font directory", "- 1 - 1 ../paper.dvi 1",
       [](const std::string& fonts) { return "FONTDRV: cannot open font \"" + fonts + "../paper.dvi\", error code=1."; }},
  };
  const std::vector<std::uint8_t> dvi =
      ChineseDocument([](DviWriter& w) { w.Special("ZiTi=A").SetChar(48).SetChar(33); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TFontSetup setup;
    setup.options.ResX = setup.options.ResY = 72;
    setup.document.Page.CurrentZiti = 0;
    setup.dir.MakeDir("HZFONTS");
    if (!c.definition.empty()) setup.dir.Write("HZFONTS/ccfonts.def", c.definition);
    EXPECT_EQ(setup.OpenAndLoad(dvi), 1);
    EXPECT_FALSE(setup.document.IsOpen);
    EXPECT_EQ(setup.platform.LastBoxText(), c.message(setup.dir.File("HZFONTS/")));
  }
}

TEST_F(OutlineGlyphsTest, AReloadTakesBackEveryUnchangedGlyphWithoutOpeningAFont) {
  WriteZitiAFonts();
  const std::vector<std::uint8_t> dvi = ChineseDocument(ZitiACharacters);
  ASSERT_EQ(OpenAndLoad(dvi), 0) << platform.LastBoxText();
  const GlyphArt level2 = CjkArt(3, 0, 24, 24);
  const GlyphArt triangle = CjkArt(2, 1, 16, 16);

  SetGlyphsAside(document, SlotGlyphSizeOf(document.Settings));
  ASSERT_EQ(document.SetAside.SetAsideCjkGlyphs.size(), 4u);
  for (const char* name : {"KAI.HZ", "SYM.HZ", "KAI2.HZ"}) ASSERT_EQ(std::remove(FontPath(name).c_str()), 0);
  ASSERT_EQ(OpenAndLoad(dvi), 0) << platform.LastBoxText();
  ReleaseSetAsideGlyphs(document.SetAside);
  EXPECT_EQ(CjkArt(3, 0, 24, 24), level2);
  EXPECT_EQ(CjkArt(2, 1, 16, 16), triangle);
  EXPECT_EQ(CjkArt(1, 0, 16, 16), BoxArt(16, 16, 2, 3, 9, 12));

  // A changed scale is a different size: that glyph is drawn again.
  WriteFont("KAI2.HZ", OutlineFontWriter(TOutlineKind::TreeIndexed, 16, 16).AddGlyph(0, Triangle));
  WriteDefinition(SlotFontsDefinition({{"USER.HZ", 1}, {"SYM.HZ", 1}, {"KAI.HZ", 1}, {"KAI2.HZ", 1.25}}));
  SetGlyphsAside(document, SlotGlyphSizeOf(document.Settings));
  ASSERT_EQ(OpenAndLoad(dvi), 0) << platform.LastBoxText();
  ReleaseSetAsideGlyphs(document.SetAside);
  EXPECT_EQ(CjkArt(3, 0, 20, 20)[1], ".........**.........");
  EXPECT_EQ(CjkArt(2, 1, 16, 16), triangle);
}

// The viewer's reload goes through the session, which must set the Chinese
// glyphs aside under their slot sizes: with every outline file gone only
// glyphs taken back can be shown.
TEST_F(OutlineGlyphsTest, TheSessionsReloadKeepsChineseGlyphsWhoseFontsAreGone) {
  WriteZitiAFonts();
  ASSERT_EQ(OpenAndLoad(ChineseDocument(ZitiACharacters)), 0) << platform.LastBoxText();
  const GlyphArt level2 = CjkArt(3, 0, 24, 24);
  for (const char* name : {"KAI.HZ", "SYM.HZ", "KAI2.HZ"}) ASSERT_EQ(std::remove(FontPath(name).c_str()), 0);
  ASSERT_EQ(session.Reload(), TReloadResult::Reloaded) << platform.LastBoxText();
  EXPECT_EQ(CjkArt(3, 0, 24, 24), level2);
  EXPECT_EQ(CjkArt(1, 0, 16, 16), BoxArt(16, 16, 2, 3, 9, 12));
  EXPECT_TRUE(document.SetAside.SetAsideCjkGlyphs.empty());
  EXPECT_EQ(session.PageIndex(), 0);
}

TEST_F(OutlineGlyphsTest, ZitisDrawnByTrueTypeNeverOpenAnOutlineFont) {
  TFaceMatch match;
  if (!TFreeTypeRasterizer().MatchFace("AR PL UMing CN", 400, false, match))
    GTEST_SKIP() << "fonts-arphic-uming is not installed";
  TTrueTypeAssignments assignments;
  assignments.TrueTypeFonts[1].logFont.SetFaceName("AR PL UMing CN");
  assignments.TrueTypeFonts[1].logFont.lfWeight = 400;
  assignments.TrueTypeFonts[1].mag = 1.0;
  document.Settings.TrueTypeFonts = &assignments;
  // Ziti A's slots have no file: touching them would fail with "Undefined font".
  WriteDefinition("- 1 - 1\n");
  const std::vector<std::uint8_t> dvi =
      ChineseDocument([](DviWriter& w) { w.Special("ZiTi=A").SetChar(48).SetChar(33).SetChar(88).SetChar(33); });
  ASSERT_EQ(OpenAndLoad(dvi), 0) << platform.LastBoxText();
  EXPECT_TRUE(platform.Boxes().empty());
  const std::optional<TCellSize> cell = TrueTypeCell(document.Settings, 1, 16, 16);
  ASSERT_TRUE(cell.has_value());
  EXPECT_GT(cell->width, 16);
  // The slots draw at the TrueType cell, and the interpreter places them so.
  EXPECT_EQ(SlotCellSize(document.Fonts, 2, 0).width, cell->width);
  EXPECT_EQ(SlotCellSize(document.Fonts, 3, 0).height, cell->height);
  EXPECT_EQ(Record(2, 0).bitmap.size(), GlyphBytes(cell->width, cell->height));
  document.Settings.TrueTypeFonts = nullptr;
}

TEST_F(OutlineGlyphsTest, AFaceForZitiZeroLeavesTheUserFontToItsOutlineFile) {
  TFaceMatch match;
  if (!TFreeTypeRasterizer().MatchFace("AR PL UMing CN", 400, false, match))
    GTEST_SKIP() << "fonts-arphic-uming is not installed";
  TTrueTypeAssignments assignments;
  assignments.TrueTypeFonts[0].logFont.SetFaceName("AR PL UMing CN");
  assignments.TrueTypeFonts[0].logFont.lfWeight = 400;
  assignments.TrueTypeFonts[0].mag = 1.0;
  document.Settings.TrueTypeFonts = &assignments;
  WriteFont("USER.HZ", OutlineFontWriter(TOutlineKind::KeyIndexed, 16, 16).AddGlyph(0, Square));
  WriteDefinition("USER.HZ 1\n");
  // Under ziti "@": a level-1 character (the user font) and a symbol (the face).
  const std::vector<std::uint8_t> dvi =
      ChineseDocument([](DviWriter& w) { w.SetChar(48).SetChar(33).SetChar(33).SetChar(34); });
  ASSERT_EQ(OpenAndLoad(dvi), 0) << platform.LastBoxText();
  EXPECT_TRUE(platform.Boxes().empty());
  // Slot 0 draws at its ziti's TrueType cell, as the interpreter places it.
  const TCellSize cell = SlotCellSize(document.Fonts, 0, 0);
  EXPECT_GT(cell.width, 16);
  const TCjkGlyph& user = Record(0, 0);
  ASSERT_EQ(user.bitmap.size(), GlyphBytes(cell.width, cell.height));
  const GlyphArt art = ArtFromBitmap(user.bitmap.data(), cell.width, cell.height);
  EXPECT_EQ(art[0], std::string(std::size_t(cell.width), '.'));
  EXPECT_NE(art[std::size_t(cell.height / 2)].find('*'), std::string::npos);
  EXPECT_FALSE(Record(1, 1).bitmap.empty());  // the symbol, from the face
  document.Settings.TrueTypeFonts = nullptr;
}

}  // namespace
}  // namespace zerevuviv
