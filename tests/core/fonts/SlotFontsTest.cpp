// "ccfonts.def", the slots' glyph sizes, the user font's name and the
// opening of a slot's outline font with its failures.
#include "fonts/SlotFonts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/DocumentError.h"
#include "dvi/DviDocument.h"
#include "support/OutlineFontWriter.h"
#include "support/ScriptedPlatform.h"
#include "support/TempDir.h"

namespace zerevuviv {
namespace {

// What one slot must hold after parsing. The scale is in ten-thousandths, so 12000 stands for 1.2.
struct TSlotExpectation {
  std::size_t slot;
  std::string fileName;
  int scale;
};

// Names and numbers are taken in turn, with any white space between them. A scale counts only
// strictly between 0.5 and 2: 0.51 gives 5100 and 1.99 gives 19900, while 0.5, 2.0, -1 and 3 fall
// back to 10000. Names are cut after 12 characters, and a last name without a number is dropped.
TEST(SlotFontsParseTest, PairsFillTheSlotsInOrder) {
  struct Case {
    const char* text;
    std::vector<TSlotExpectation> slots;  // every other slot has no file and scale 10000
  };
  const std::vector<Case> cases = {
      {"USER.HZ 1.0\nSYM.HZ 1.2\n", {{0, "USER.HZ", 10000}, {1, "SYM.HZ", 12000}}},
      {"A 1 B 1.5\tC 0.7", {{0, "A", 10000}, {1, "B", 15000}, {2, "C", 7000}}},
      {"A 0.5 B 2.0 C 0.51 D 1.99 E 1.05 F -1 G 3",
       {{0, "A", 10000}, {1, "B", 10000}, {2, "C", 5100}, {3, "D", 19900}, {4, "E", 10500}, {5, "F", 10000},
        {6, "G", 10000}}},
      {"ABCDEFGHIJKLMNOP.HZ 1", {{0, "ABCDEFGHIJKL", 10000}}},
      {"A 12e-1 B 1.2E+0 C .8", {{0, "A", 12000}, {1, "B", 12000}, {2, "C", 8000}}},
      // The token where a number should be is read again as the next name.
      {"A x 1.2 B 1.1", {{1, "x", 12000}, {2, "B", 11000}}},
      {"A 1 B", {{0, "A", 10000}}},
      // hzfont's placeholder for a slot it left empty names no file.
      {"- 1 SYM.HZ 1 - 1.2 K.HZ 1", {{1, "SYM.HZ", 10000}, {2, "", 12000}, {3, "K.HZ", 10000}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const TSlotFontTable table = ParseSlotFonts(c.text);
    // The whole table is walked, not just the listed slots, so a pair stored in a wrong slot is
    // noticed too.
    for (std::size_t s = 0; s < table.size(); ++s) {
      SCOPED_TRACE(s);
      TSlotExpectation expected{s, "", 10000};
      for (const TSlotExpectation& e : c.slots)
        if (e.slot == s) expected = e;
      EXPECT_EQ(table[s].fileName, expected.fileName);
      EXPECT_EQ(table[s].scale, expected.scale);
    }
  }
}

// Sixty pairs are offered to a table of 54. The last slot, 53, must hold the 54th pair, F53.HZ,
// and the six pairs after it must be ignored.
TEST(SlotFontsParseTest, ReadsNoMoreThanFiftyFourPairs) {
  std::string text;
  for (int k = 0; k < 60; ++k) text += "F" + std::to_string(k) + ".HZ 1.1\n";
  const TSlotFontTable table = ParseSlotFonts(text);
  EXPECT_EQ(table[0].fileName, "F0.HZ");
  EXPECT_EQ(table[53].fileName, "F53.HZ");
  EXPECT_EQ(table[53].scale, 11000);
}

// Only a dot behind the last slash or backslash starts an extension. In /tex.d/paper the dot
// belongs to the directory, so .PZ is appended, while paper.x.dvi loses just its last part and
// becomes paper.x.PZ.
TEST(UserFontPathTest, TheExtensionOfTheLastComponentBecomesPZ) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/tex/paper.dvi", "/tex/paper.PZ"},   {"/tex/paper", "/tex/paper.PZ"},
      {"/tex.d/paper", "/tex.d/paper.PZ"},   {"C:\\TEX\\PAPER", "C:\\TEX\\PAPER.PZ"},
      {"paper.x.dvi", "paper.x.PZ"},         {"./paper", "./paper.PZ"},
      {"C:\\TEX.D\\PAPER", "C:\\TEX.D\\PAPER.PZ"},
  };
  for (const auto& [document, user] : cases) {
    SCOPED_TRACE(document);
    EXPECT_EQ(UserFontPath(document), user);
  }
}

// Gives each test a document with two Chinese fonts, cells of 24x24 and 10x20, and an empty font
// directory. Failures come back as a return value from Run and as the text of the last message box
// on the scripted platform.
class SlotFontsTest : public ::testing::Test {
 protected:
  SlotFontsTest() {
    // The message texts in these tests are the English ones.
    options.Chinese = 0;
    // The slash at the end matters, because file names are appended to FontDir directly, as the
    // expected messages show.
    options.FontDir = dir.MakeDir("HZFONTS") + "/";
    TCcFontDef large, small;
    large.width = large.height = 24;
    small.width = 10;
    small.height = 20;
    document.Fonts.CcFonts = {large, small};
    document.File.FileName = dir.File("paper.dvi");
  }

  // Runs `body` as a document operation: 0, or 1 after its failure.
  template <class Body>
  int Run(Body&& body) {
    return RunDocumentOperation(document, std::forward<Body>(body));
  }
  void WriteDefinition(const std::string& text) { dir.Write("HZFONTS/ccfonts.def", text); }
  // The glyph count can serve as a mark: files written with different counts can be told apart
  // once one of them is open.
  std::string WriteFont(const std::string& path, int glyphs = 1) {
    OutlineFontWriter w(TOutlineKind::KeyIndexed, 16, 16);
    w.SetCount(glyphs);
    return dir.Write(path, w.Bytes());
  }

  // The order of these members matters: they are built from top to bottom, the messenger takes the
  // platform and the options, and the document takes the options and the messenger.
  TempDir dir;
  TViewerOptions options;
  ScriptedPlatform platform;
  TMessenger messenger{platform, options};
  TDviDocument document{options, messenger};
};

// Sizes go to the nearest pixel: 24 x 1.05 = 25.2 gives 25, and 3 x 0.51 = 1.53 gives 2. The upper
// end is held at 32767, which 32767 x 1.99 would pass by far.
TEST_F(SlotFontsTest, SlotGlyphSizesScaleTheCellAndAreAtLeastOnePixel) {
  struct Case {
    int scale, width, height, w, h;
  };
  const std::vector<Case> cases = {
      {10000, 24, 24, 24, 24}, {10500, 24, 24, 25, 25}, {6000, 1, 1, 1, 1},
      {12000, 10, 20, 12, 24}, {5100, 1, 3, 1, 2},      {19900, 32767, 32767, 32767, 32767},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scale << " " << c.width << "x" << c.height);
    document.Settings.SlotFonts[4].scale = std::int16_t(c.scale);
    const TGlyphSize size = SlotGlyphSize(document.Settings, 4, c.width, c.height);
    EXPECT_EQ(size.width, c.w);
    EXPECT_EQ(size.height, c.h);
    // The function object made from the settings must agree with the direct call.
    const TGlyphSize viaFunction = SlotGlyphSizeOf(document.Settings)(4, c.width, c.height);
    EXPECT_EQ(viaFunction.width, c.w);
  }
}

// Slot 2 has scale 1.5, so the 24x24 cell becomes 36 wide and the 10x20 cell 15x30. Slot 53 has no
// line in the file and still gets a cell, at the unscaled width of 24.
TEST_F(SlotFontsTest, ReadingTheDefinitionsFillsTheSlotCellSizes) {
  WriteDefinition("USER.HZ 1\nSYM.HZ 1\nKAI.HZ 1.5\n");
  ASSERT_EQ(Run([&] { ReadSlotFonts(document); }), 0) << platform.LastBoxText();
  EXPECT_EQ(document.Settings.SlotFonts[2].fileName, "KAI.HZ");
  // Has to hold before the entries are indexed: 54 slots for each of the two fonts.
  ASSERT_EQ(document.Fonts.SlotCellSizes.size(), 54u * 2);
  // Entry slot * fonts + font.
  EXPECT_EQ(document.Fonts.SlotCellSizes[2 * 2 + 0].width, 36);
  EXPECT_EQ(document.Fonts.SlotCellSizes[2 * 2 + 1].width, 15);
  EXPECT_EQ(document.Fonts.SlotCellSizes[2 * 2 + 1].height, 30);
  EXPECT_EQ(document.Fonts.SlotCellSizes[1 * 2 + 1].height, 20);
  EXPECT_EQ(document.Fonts.SlotCellSizes[53 * 2 + 0].width, 24);
}

// No definition file is written here. The failure must both show its message and leave the
// document closed.
TEST_F(SlotFontsTest, AMissingDefinitionFileClosesTheDocument) {
  document.IsOpen = true;
  EXPECT_EQ(Run([&] { ReadSlotFonts(document); }), 1);
  EXPECT_FALSE(document.IsOpen);
  EXPECT_EQ(platform.LastBoxText(), "**Error : file \"" + options.FontDir + "ccfonts.def\" not found.");
}

// A font must lie directly in the font directory. ../out.HZ and sub/KAI.HZ do exist on disk but
// are refused with code 1, as the missing file is, while a file that is present but holds no font
// gives code 4.
TEST_F(SlotFontsTest, OpeningASlotFontReportsWhatIsWrong) {
  WriteFont("HZFONTS/KAI.HZ");
  dir.Write("HZFONTS/BAD.HZ", std::string("not an outline font"));
  WriteFont("out.HZ");
  WriteFont("HZFONTS/sub/KAI.HZ");
  // The three dashes use up slots 0 to 2, so KAI.HZ lands in slot 3 and sub/KAI.HZ in slot 7.
  WriteDefinition("- 1\n- 1\n- 1 KAI.HZ 1 BAD.HZ 1 MISSING.HZ 1 ../out.HZ 1 sub/KAI.HZ 1");
  ASSERT_EQ(Run([&] { ReadSlotFonts(document); }), 0);
  // "-" is hzfont's mark of an empty slot: ziti A has no level-1 font.
  struct Case {
    int slot;
    std::string message;  // empty: opens
  };
  const std::string& d = options.FontDir;
  const std::vector<Case> cases = {
      {3, ""},
      {1, "Undefined font (ziti=@)."},
      {2, "Undefined font (ziti=A)."},
      {4, "FONTDRV: cannot open font \"" + d + "BAD.HZ\", error code=4."},
      {5, "FONTDRV: cannot open font \"" + d + "MISSING.HZ\", error code=1."},
      {6, "FONTDRV: cannot open font \"" + d + "../out.HZ\", error code=1."},
      {7, "FONTDRV: cannot open font \"" + d + "sub/KAI.HZ\", error code=1."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    // Drops the previous case's message, so that a font that opens can be checked to have shown
    // none.
    platform.Clear();
    document.IsOpen = true;
    EXPECT_EQ(Run([&] { OpenSlotFont(document, c.slot); }), c.message.empty() ? 0 : 1);
    EXPECT_EQ(platform.LastBoxText(), c.message);
    EXPECT_EQ(document.Loader.OutlineFont.IsOpen(), c.message.empty());
    // Closed after each case, since otherwise a font left open would make the next failing case
    // look as if it had opened.
    document.Loader.OutlineFont.Close();
  }
}

// The document is paper.dvi, so its user font is paper.PZ in the same directory. Until that file
// exists, slot 0 falls back to the name from the definition file.
TEST_F(SlotFontsTest, SlotZeroPrefersTheUserFontBesideTheDocument) {
  WriteFont("HZFONTS/USER.HZ", 5);
  WriteDefinition("USER.HZ 1\n");
  ASSERT_EQ(Run([&] { ReadSlotFonts(document); }), 0);
  ASSERT_EQ(Run([&] { OpenSlotFont(document, 0); }), 0);
  EXPECT_EQ(document.Loader.OutlineFont.OpenedPath(), options.FontDir + "USER.HZ");
  WriteFont("PAPER.PZ", 7);  // found without regard to case
  // The font from the first call is still open here; opening the slot again must replace it.
  ASSERT_EQ(Run([&] { OpenSlotFont(document, 0); }), 0);
  EXPECT_EQ(document.Loader.OutlineFont.OpenedPath(), dir.File("PAPER.PZ"));
  EXPECT_EQ(document.Loader.OutlineFont.Count(), 7);
  // Without a name for slot 0 the user font alone serves it.
  document.Settings.SlotFonts[0].fileName.clear();
  // An empty name alone would mean an undefined font, but the user font is enough for slot 0 to
  // open.
  ASSERT_EQ(Run([&] { OpenSlotFont(document, 0); }), 0);
  EXPECT_EQ(document.Loader.OutlineFont.Count(), 7);
}

}  // namespace
}  // namespace zerevuviv
