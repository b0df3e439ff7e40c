/*
 * Checks how PK font files are located and loaded, and how a reload reuses glyphs of the previous
 * document. Most loading tests write PK files into a temporary directory, build a DVI document as
 * bytes, pass it to OpenAndLoad and then compare the state left in the document, the glyph art and
 * the window titles. For a reload, SetGlyphsAside must run before the next OpenAndLoad, which
 * looks among the set-aside bitmaps first, and ReleaseSetAsideGlyphs drops the leftovers
 * afterwards. The Chinese set-aside list is tested without files, on records built in memory.
 */
#include "fonts/FontLoading.h"

#include <cstdio>

#include <unistd.h>

#include "FontFixture.h"
#include "fonts/PkFont.h"

namespace zerevuviv {
namespace {

// OldArt and NewArt are both 4 x 3 and differ just in the four corners, so comparing a loaded
// glyph with them tells which version of a file it came from, while its size gives no hint.
const GlyphArt OldArt = {
    "****",
    "*..*",
    "****",
};
const GlyphArt NewArt = {
    ".**.",
    "*..*",
    ".**.",
};

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

using FontLoadingTest = TFontFixture;

// Preparing the template removes one trailing separator, and expansion then replaces the first
// "$d" or "$D". So "/fonts/$x$d//" first loses one slash and becomes "/fonts/$x300/": "$x" is
// passed over and the other slash stays.
TEST(PkTemplateTest, ExpandsTheFirstDollarDAndKeepsEverythingElse) {
  struct Case {
    std::string options, expanded;  // the options' template, expanded for 300 dpi
  };
  const std::vector<Case> cases = {
      {"/fonts/DPI$d/", "/fonts/DPI300"},
      {"C:\\FONTS\\DPI$D\\", "C:\\FONTS\\DPI300"},
      {"/fonts/$d/pk$d/", "/fonts/300/pk$d"},
      {"/fonts/$x$d//", "/fonts/$x300/"},
      {"$d", "300"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const std::string expandedTemplate = ExpandedPkTemplateOf(c.options);
    ASSERT_NE(FindDpiPlace(expandedTemplate), std::string::npos);
    EXPECT_EQ(ExpandPkTemplate(expandedTemplate, 300), c.expanded);
  }
  // The letter must directly follow the dollar sign: a dollar at the end, "d$" and "$ d" do not
  // count as a place for the resolution.
  for (const char* none : {"", "/fonts/DPI", "/fonts/$", "/fonts/d$/", "/fonts/$ d"}) {
    SCOPED_TRACE(none);
    EXPECT_EQ(FindDpiPlace(ExpandedPkTemplateOf(none)), std::string::npos);
  }
  // The template here is already without a trailing separator; PkFilePath adds the separator and
  // the upper-case extension itself.
  EXPECT_EQ(PkFilePath("/fonts/DPI$d", 601, "cmr10"), "/fonts/DPI601/cmr10.PK");
}

TEST_F(FontLoadingTest, LeavesTheOptionsAsTheyWereAndPreparesTheLoaderStorage) {
  options.PkPathTemplate = dir.Path() + "/PIXEL/DPI$d";
  options.FontDir = dir.Path() + "/HZFONTS";
  WritePk("cmr10", {PkChar('A', OldArt)});
  ASSERT_EQ(OpenAndLoad(MakeFontDocument({TFontUse()})), 0) << platform.LastBoxText();
  // The prepared template is stored in the loader, so the user's options must come through the
  // load unchanged.
  EXPECT_EQ(options.PkPathTemplate, dir.Path() + "/PIXEL/DPI$d");
  EXPECT_EQ(options.FontDir, dir.Path() + "/HZFONTS");
  EXPECT_EQ(document.Loader.ExpandedPkTemplate, dir.Path() + "/PIXEL/DPI$d");
  // Without Chinese fonts: the small work area and no outline index.
  EXPECT_EQ(document.Loader.OutlineWorkArea.size(), 16384u);
  EXPECT_TRUE(document.Loader.OutlineIndex.empty());
  EXPECT_TRUE(document.Loader.GlyphBuffer.empty());
  EXPECT_EQ(document.Loader.GlyphBufferSize, 8192u);

  TFontSetup chinese;
  chinese.WritePk("cmr10", {PkChar('A', OldArt)});
  chinese.dir.Write("HZFONTS/ccfonts.def", std::string());  // read whenever there are Chinese fonts
  // "ccfonts.def" is found in a FontDir without a separator at its end.
  ASSERT_EQ(chinese.OpenAndLoad(MakeFontDocument({TFontUse()}, 1000, {"ccfnt24"})), 0)
      << chinese.platform.LastBoxText();
  EXPECT_EQ(chinese.options.FontDir, chinese.dir.Path() + "/HZFONTS");
  EXPECT_EQ(chinese.document.Loader.OutlineWorkArea.size(), 65520u);
  // 15044 bytes are 3761 entries of 4 bytes.
  EXPECT_EQ(chinese.document.Loader.OutlineIndex.size() * 4, 15044u);
}

TEST_F(FontLoadingTest, TemplateWithoutDollarDFailsBeforeAnyFontFileIsTouched) {
  options.PkPathTemplate = dir.Path() + "/PIXEL/DPI";
  // This three-byte file lies exactly where a template without "$d" would lead, so a loader that
  // carried on regardless would run into it.
  const std::string damaged = dir.Write("PIXEL/DPI/cmr10.PK", std::vector<std::uint8_t>{1, 2, 3});
  EXPECT_EQ(OpenAndLoad(MakeFontDocument({TFontUse()})), 1);
  EXPECT_FALSE(document.IsOpen);
  EXPECT_EQ(platform.LastBoxText(), "Invalid PK font path (substring \"$d!\" not found)!");
  EXPECT_TRUE(Exists(damaged));
  EXPECT_TRUE(platform.Starts().empty());
  // The template is rejected before a path has been built for any font, not just before the first
  // file is opened.
  EXPECT_TRUE(document.Fonts.PkPaths.empty());
}

// The result is scale / designSize * mag / 1000 * resX, rounded and kept within the signed 16-bit
// range. For 786432 / 655360 = 1.2 at 600 dpi that is 720. Sizes are in 1/65536 point, so 655360
// is 10 pt. With a design size of 0 the sign of the scale decides which limit is returned.
TEST_F(FontLoadingTest, FontDpiFollowsSizeMagnificationAndResolution) {
  struct Case {
    std::int32_t scale, designSize;
    std::uint32_t mag;
    double resX;
    int dpi;
  };
  const std::vector<Case> cases = {
      {655360, 655360, 1000, 600, 600},
      {655360, 655360, 1200, 600, 720},
      {786432, 655360, 1000, 600, 720},   // 12 pt of a 10 pt design
      {717619, 655360, 1000, 300, 328},   // 10.95 pt: 328.4995 rounds down
      {655360, 655360, 2000, 300, 600},
      {655360, 655360, 0, 600, 0},
      {655360, 0, 1000, 600, 32767},      // a damaged design size stays defined
      {-655360, 0, 1000, 600, -32768},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scale << "/" << c.designSize << " mag " << c.mag << " @" << c.resX);
    TPkFontDef font;
    font.scale = c.scale;
    font.designSize = c.designSize;
    // The inputs are put straight into the document, so no DVI or PK file is needed; each case
    // replaces the font list with a single font.
    document.Fonts.PkFonts = {font};
    document.File.Mag = c.mag;
    options.ResX = c.resX;
    EXPECT_EQ(FontDpi(document.Fonts.PkFonts[0], document.File.Mag, document.options.ResX), c.dpi);
  }
}

TEST_F(FontLoadingTest, ProgressShowsEachFontWithItsPointSize) {
  struct Case {
    std::int16_t chinese;
    std::string text;
  };
  for (const Case& c : std::vector<Case>{{0, "Loading font cmr10 at 12pt"}, {1, "装载字库 cmr10 at 12pt"}}) {
    SCOPED_TRACE(c.text);
    TFontSetup setup;
    setup.options.Chinese = c.chinese;
    // Magnification 1200 turns 600 dpi into 720, so the file has to be written for 720 dpi to be
    // found. The same factor makes the 10 pt font appear as 12pt in the title.
    setup.WritePk("cmr10", {PkChar('A', OldArt)}, 720);
    ASSERT_EQ(setup.OpenAndLoad(MakeFontDocument({TFontUse()}, 1200)), 0) << setup.platform.LastBoxText();
    const std::vector<std::string>& titles = setup.platform.Titles();
    // Titles are filled with blanks up to 60 bytes; the English text has 26 and gets 34 blanks. A
    // text of 60 or more would stay as it is, and the check keeps the unsigned subtraction from
    // wrapping.
    const std::string padded = c.text + std::string(c.text.size() < 60 ? 60 - c.text.size() : 0, ' ');
    const auto shown = std::find(titles.begin(), titles.end(), padded);
    ASSERT_NE(shown, titles.end());
    // The search stops at the shown title and returns that position when nothing is found, so
    // inequality means an empty title came earlier.
    EXPECT_NE(std::find(titles.begin(), shown, std::string()), shown);  // cleared first
  }
}

TEST_F(FontLoadingTest, GlyphBufferGrowsForTheLargerOfBothOrientations) {
  // 5000 x 9 needs 5625 bytes, but 9 x 5000 would need 10000.
  GlyphArt wide(9, std::string(5000, '.'));
  // One pixel per row, moved 555 columns each time (row 8 has it at 4440), makes each row
  // different, so swapped or shifted rows are noticed.
  for (int row = 0; row < 9; ++row) wide[std::size_t(row)][std::size_t(row * 555)] = '*';
  WritePk("cmr10", {PkChar('A', OldArt), PkChar('W', wide)});
  ASSERT_EQ(OpenAndLoad(MakeFontDocument({{"cmr10", {'A', 'W'}}})), 0) << platform.LastBoxText();
  // Rows are rounded up to whole bytes: 9 pixels take 2 bytes, times 5000 rows is 10000, more than
  // the initial 8192. The stored bitmap still has just the 625 * 9 = 5625 bytes of its real
  // orientation.
  EXPECT_EQ(document.Loader.GlyphBufferSize, 10000u);
  EXPECT_EQ(Art(0, 'W'), wide);
  EXPECT_EQ(Art(0, 'A'), OldArt);
  EXPECT_EQ(Glyph(0, 'W')->bitmap.size(), 5625u);

  document.Loader.GlyphBuffer.assign({0xF0, 0x0F, 0xAA, 0x55});
  // The copied length follows from the size, not from the buffer: 12 x 2 takes 2 bytes for each of
  // 2 rows, 3 x 1 takes a single byte.
  EXPECT_EQ(CopyGlyph(document.Loader, document.Settings, 12, 2), (TGlyphBitmap{0xF0, 0x0F, 0xAA, 0x55}));
  EXPECT_EQ(CopyGlyph(document.Loader, document.Settings, 3, 1), (TGlyphBitmap{0xF0}));
}

// A reload opens the changed document again; glyphs of unchanged fonts come
// from the old document, not from their files.
class ReloadTest : public TFontFixture {
 protected:
  // Bitmaps have to be set aside before OpenAndLoad replaces the document's fonts. The release
  // follows whatever the result, so a failed load leaves no set-aside glyphs for the next one.
  int Reload(const std::vector<std::uint8_t>& dvi) {
    SetGlyphsAside(document);
    const int result = OpenAndLoad(dvi);
    ReleaseSetAsideGlyphs(document.SetAside);
    return result;
  }
};

TEST_F(ReloadTest, UnchangedFontsOpenNoFile) {
  const std::string cmr10 = WritePk("cmr10", {PkChar('A', OldArt), PkChar('B', NewArt)});
  const std::vector<std::uint8_t> dvi = MakeFontDocument({{"cmr10", {'A', 'B'}}});
  ASSERT_EQ(OpenAndLoad(dvi), 0) << platform.LastBoxText();
  // Copied as a number, because the reload replaces the glyph record it is read from.
  const std::int32_t advance = Glyph(0, 'A')->advance;
  // With the file gone, the set-aside glyphs are the one remaining source for the art expected
  // below.
  ASSERT_EQ(std::remove(cmr10.c_str()), 0);

  ASSERT_EQ(Reload(dvi), 0) << platform.LastBoxText();
  EXPECT_EQ(Art(0, 'A'), OldArt);
  EXPECT_EQ(Art(0, 'B'), NewArt);
  EXPECT_EQ(Glyph(0, 'A')->advance, advance);
  EXPECT_EQ(Glyph(0, 'A')->scaledImage, nullptr);
  // An empty path marks a font for which no file had to be looked up.
  EXPECT_EQ(document.Fonts.PkPaths[0], "");
  EXPECT_TRUE(platform.Starts().empty());
  EXPECT_TRUE(document.SetAside.SetAsidePkFonts.empty());
}

TEST_F(ReloadTest, AnAddedCharacterOpensOnlyItsFont) {
  const std::string cmr10 = WritePk("cmr10", {PkChar('A', OldArt)});
  WritePk("cmbx10", {PkChar('A', OldArt)});
  ASSERT_EQ(OpenAndLoad(MakeFontDocument({{"cmr10", {'A'}}, {"cmbx10", {'A'}}})), 0) << platform.LastBoxText();
  // Opening cmr10 again would now fail, so a successful reload shows that its file was not needed.
  ASSERT_EQ(std::remove(cmr10.c_str()), 0);
  // The new file would give a different 'A': the old one must be kept.
  const std::string cmbx10 = WritePk("cmbx10", {PkChar('A', NewArt), PkChar('B', NewArt)});

  ASSERT_EQ(Reload(MakeFontDocument({{"cmr10", {'A'}}, {"cmbx10", {'A', 'B'}}})), 0) << platform.LastBoxText();
  EXPECT_EQ(Art(0, 'A'), OldArt);
  EXPECT_EQ(Art(1, 'A'), OldArt);
  // The two sources are merged per character: 'A' stays as set aside, and just the missing 'B' is
  // read from the new file.
  EXPECT_EQ(Art(1, 'B'), NewArt);
  EXPECT_EQ(document.Fonts.PkPaths[0], "");
  EXPECT_EQ(document.Fonts.PkPaths[1], cmbx10);
}

TEST_F(ReloadTest, GlyphsAreTakenOnlyBySameNameAndResolution) {
  struct Case {
    std::string what, before, after;
    std::int32_t magOverride;  // of the reload
    int dpi;                   // at which the reloaded font is looked for
  };
  // The first two cases have one name as the beginning of the other, in both directions, so
  // comparing just a prefix would wrongly match. In the third the name is equal but the override
  // 2000 raises 600 dpi to 1200.
  const std::vector<Case> cases = {
      {"cmr10 then cmr1", "cmr10", "cmr1", 0, 600},
      {"cmr1 then cmr10", "cmr1", "cmr10", 0, 600},
      {"same name, doubled magnification", "cmr10", "cmr10", 2000, 1200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TFontSetup setup;
    setup.WritePk(c.before, {PkChar('A', OldArt)});
    ASSERT_EQ(setup.OpenAndLoad(MakeFontDocument({{c.before, {'A'}}})), 0) << setup.platform.LastBoxText();
    setup.WritePk(c.after, {PkChar('A', NewArt)}, c.dpi);

    // The steps of Reload are written out because each case has its own setup, and the override
    // must change between setting aside and opening.
    SetGlyphsAside(setup.document);
    setup.options.MagOverride = c.magOverride;
    ASSERT_EQ(setup.OpenAndLoad(MakeFontDocument({{c.after, {'A'}}})), 0) << setup.platform.LastBoxText();
    ReleaseSetAsideGlyphs(setup.document.SetAside);
    EXPECT_EQ(setup.Art(0, 'A'), NewArt);
    EXPECT_EQ(setup.document.Fonts.PkPaths[0], setup.PkPath(c.after, c.dpi));
  }
}

TEST_F(ReloadTest, SetAsideRecordsLeaveTheOldDocumentWithoutBitmaps) {
  WritePk("cmr10", {PkChar('A', OldArt), PkChar('B', NewArt)});
  ASSERT_EQ(OpenAndLoad(MakeFontDocument({{"cmr10", {'A', 'B'}}})), 0) << platform.LastBoxText();
  SetGlyphsAside(document);
  ASSERT_EQ(document.SetAside.SetAsidePkFonts.size(), 1u);
  // This reference points into the set-aside list and is valid only until the release below
  // empties it.
  const TSetAsidePkFont& kept = document.SetAside.SetAsidePkFonts[0];
  EXPECT_EQ(kept.name, "cmr10");
  EXPECT_EQ(kept.dpi, 600);
  ASSERT_EQ(kept.glyphs.size(), 2u);
  EXPECT_EQ(kept.glyphs[0].code, 'A');
  EXPECT_EQ(ArtFromBitmap(kept.glyphs[0].bitmap.data(), kept.glyphs[0].width, kept.glyphs[0].height), OldArt);
  // The bitmaps are moved, not copied: the old glyph records remain, but have nothing left to
  // draw.
  EXPECT_TRUE(Glyph(0, 'A')->bitmap.empty());
  EXPECT_TRUE(Glyph(0, 'B')->bitmap.empty());
  ReleaseSetAsideGlyphs(document.SetAside);
  EXPECT_TRUE(document.SetAside.SetAsidePkFonts.empty());
}

// The set-aside Chinese list is ordered by slot and code ascending, then by
// width and height descending; a lookup finds each entry exactly once.
TEST(SetAsideCjkTest, TakesEachEntryOnceByBisection) {
  TViewerOptions options;
  ScriptedPlatform platform;
  TMessenger messenger(platform, options);
  TDviDocument document(options, messenger);
  struct Key {
    int slot, code, width, height;
  };
  // Neighbours often differ in one part of the key, such as {2, 7, 24, 24} and {2, 7, 24, 22},
  // where the height alone decides, so the lookup has to compare all four parts in the list's
  // order.
  const std::vector<Key> keys = {
      {1, 5, 24, 24}, {1, 5, 20, 20}, {2, 0, 24, 24}, {2, 7, 24, 24},
      {2, 7, 24, 22}, {3, 1, 30, 30}, {5, 9, 24, 24}, {53, 3007, 1, 1},
  };
  // Each prefix of the sorted keys is itself sorted, so lengths 1 to 8 take the bisection through
  // different midpoints and both ends.
  for (std::size_t size = 1; size <= keys.size(); ++size) {
    SCOPED_TRACE(testing::Message() << size << " entries");
    document.SetAside.SetAsideCjkGlyphs.clear();
    for (std::size_t k = 0; k < size; ++k) {
      TSetAsideCjkGlyph entry;
      entry.slot = std::uint16_t(keys[k].slot);
      entry.code = std::uint16_t(keys[k].code);
      entry.width = std::int16_t(keys[k].width);
      entry.height = std::int16_t(keys[k].height);
      // The mark k + 1 is unique within the list and identifies the entry a lookup returned.
      entry.bitmap = {std::uint8_t(k + 1)};
      document.SetAside.SetAsideCjkGlyphs.push_back(entry);
    }
    // These keys fall before the first entry, into gaps and after the last one; {1, 5, 22, 22},
    // for example, belongs between the sizes 24 and 20.
    const std::vector<Key> absent = {{0, 0, 24, 24}, {1, 5, 22, 22}, {2, 7, 24, 23}, {2, 7, 25, 24},
                                     {4, 0, 1, 1},   {53, 3008, 1, 1}, {54, 0, 1, 1}};
    // Absent keys are tried first: a false match would also take away a bitmap that the loop below
    // expects to find.
    for (const Key& key : absent)
      EXPECT_TRUE(TakeSetAsideCjkGlyph(document.SetAside, key.slot, key.code, key.width, key.height).empty())
          << key.slot << "/" << key.code << "/" << key.width << "/" << key.height;
    for (std::size_t k = 0; k < size; ++k) {
      const Key& key = keys[k];
      EXPECT_EQ(TakeSetAsideCjkGlyph(document.SetAside, key.slot, key.code, key.width, key.height),
                TGlyphBitmap{std::uint8_t(k + 1)})
          << k;
      // Taking hands over the bitmap, so a second lookup returns the same empty result as a key
      // that was never there.
      EXPECT_TRUE(TakeSetAsideCjkGlyph(document.SetAside, key.slot, key.code, key.width, key.height).empty()) << k;
    }
  }
  document.SetAside.SetAsideCjkGlyphs.clear();
  EXPECT_TRUE(TakeSetAsideCjkGlyph(document.SetAside, 1, 5, 24, 24).empty());
}

TEST(SetAsideCjkTest, SetsChineseGlyphsAsideUnderTheirSlotGlyphSize) {
  TViewerOptions options;
  ScriptedPlatform platform;
  TMessenger messenger(platform, options);
  TDviDocument document(options, messenger);
  TCcFontDef large, small;
  large.width = large.height = 30;
  small.width = 24;
  small.height = 20;
  // A glyph's sizeIndex selects from this list: 0 means 30 x 30, 1 means 24 x 20.
  document.Fonts.CcFonts = {large, small};
  document.Fonts.ZitiSlots.resize(ZitiSlotCount);
  auto record = [](std::uint16_t code, std::uint8_t sizeIndex, std::uint8_t mark) {
    TCjkGlyph glyph;
    glyph.code = code;
    glyph.sizeIndex = sizeIndex;
    glyph.bitmap = {mark};
    return glyph;
  };
  document.Fonts.ZitiSlots[2].glyphs.push_back(record(3, 0, 1));
  document.Fonts.ZitiSlots[2].glyphs.push_back(record(3, 1, 2));
  document.Fonts.ZitiSlots[2].glyphs.push_back(record(9, 1, 3));
  document.Fonts.ZitiSlots[5].glyphs.push_back(record(0, 0, 4));

  // Without the slots' glyph sizes nothing Chinese is set aside.
  SetGlyphsAside(document);
  EXPECT_TRUE(document.SetAside.SetAsideCjkGlyphs.empty());
  // With no size function the bitmap must also stay in the document, not be moved out and lost.
  EXPECT_EQ(document.Fonts.ZitiSlots[2].glyphs[0].bitmap, TGlyphBitmap{1});

  // Slot 2 gets glyphs one pixel wider and two higher than the font's size, other slots keep it.
  // Entries are filed under the enlarged size, so 24 x 20 in slot 2 is found as 25 x 22 and no
  // longer as 24 x 20.
  const TSlotGlyphSize larger = [](int slot, int width, int height) {
    return slot == 2 ? TGlyphSize{width + 1, height + 2} : TGlyphSize{width, height};
  };
  SetGlyphsAside(document, larger);
  ASSERT_EQ(document.SetAside.SetAsideCjkGlyphs.size(), 4u);
  for (const TZitiSlot& slot : document.Fonts.ZitiSlots)
    for (const TCjkGlyph& glyph : slot.glyphs) EXPECT_TRUE(glyph.bitmap.empty());
  EXPECT_TRUE(TakeSetAsideCjkGlyph(document.SetAside, 2, 3, 24, 20).empty());
  EXPECT_EQ(TakeSetAsideCjkGlyph(document.SetAside, 2, 3, 25, 22), TGlyphBitmap{2});
  EXPECT_EQ(TakeSetAsideCjkGlyph(document.SetAside, 2, 3, 31, 32), TGlyphBitmap{1});
  EXPECT_EQ(TakeSetAsideCjkGlyph(document.SetAside, 2, 9, 25, 22), TGlyphBitmap{3});
  // Slot 5 is not enlarged, so its glyph is found under the plain 30 x 30 of font 0.
  EXPECT_EQ(TakeSetAsideCjkGlyph(document.SetAside, 5, 0, 30, 30), TGlyphBitmap{4});
  ReleaseSetAsideGlyphs(document.SetAside);
  EXPECT_TRUE(document.SetAside.SetAsideCjkGlyphs.empty());
}

}  // namespace
}  // namespace zerevuviv
