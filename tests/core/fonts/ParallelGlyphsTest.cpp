// Chinese glyphs drawn on several threads: the same bitmaps, progress texts
// and questions as drawing them one after the other, and the first failure
// in the slot's order is the one reported.
#include <functional>
#include <string>
#include <vector>

#include "FontFixture.h"
#include "dvi/ChineseText.h"
#include "fonts/SlotFonts.h"
#include "fonts/TrueTypeGlyphs.h"
#include "platform/FreeTypeRasterizer.h"
#include "support/OutlineFontWriter.h"

namespace zerevuviv {
namespace {

constexpr std::uint32_t CcDesignSize = 16u << 16;  // 16 pt: a 16 x 16 cell at 72 dpi
constexpr std::uint32_t CcChecksum = 16u << 20;
constexpr int Level1Codes = 60;   // characters of ziti A level 1 the document sets
constexpr int Level1InFile = 57;  // the file ends before the last three
constexpr int Level2Codes = 20;

// A different shape for every code: a box and, for odd codes, a triangle in it.
OutlineGlyph ShapeOf(int code) {
  const int x0 = code % 5, y0 = code % 7, x1 = 8 + code % 7, y1 = 9 + code % 6;
  OutlineGlyph glyph = {OutlineContour{{x0, y0}, {LineTo(x1, y0), LineTo(x1, y1), LineTo(x0, y1)}}};
  if (code % 2 == 1) glyph.push_back(OutlineContour{{x0 + 2, y1 - 1}, {LineTo(x1 - 1, y1 - 1), LineTo(x0 + 4, y0 + 2)}});
  return glyph;
}

// Two damaged records: a command outside the table and a record cut short.
const std::vector<std::uint8_t> BadCommand = {0, 2, 3, 1, 7, 0, 1, 0, 9, 77};
const std::vector<std::uint8_t> CutShort = {0, 2, 3, 2, 7, 0, 0};

// Ziti A, 16 pt, level-1 codes 0 .. Level1Codes - 1 and level-2 codes
// 0 .. Level2Codes - 1, each twice.
std::vector<std::uint8_t> ManyCharacters() {
  DviWriter w;
  w.Preamble();
  w.BeginPage({1});
  w.FontDef(1, "ccfnt16", CcChecksum, CcDesignSize, CcDesignSize);
  w.FontNum(1);
  w.Special("ZiTi=A");
  for (int pass = 0; pass < 2; ++pass) {
    for (int code = 0; code < Level1Codes; ++code) w.SetChar(48 + code / 94).SetChar(33 + code % 94);
    for (int code = 0; code < Level2Codes; ++code) w.SetChar(88).SetChar(33 + code);
  }
  w.EndPage();
  w.Postamble();
  w.FontDef(1, "ccfnt16", CcChecksum, CcDesignSize, CcDesignSize);
  w.PostPost();
  return w.Bytes();
}

// What loading gave: every Chinese record's bitmap, the titles shown and the boxes.
struct TLoadResult {
  int status = -1;
  std::vector<TGlyphBitmap> bitmaps;
  std::vector<std::string> titles;
  std::vector<std::string> boxes;
};

TLoadResult Load(TFontSetup& setup, const std::vector<std::uint8_t>& dvi) {
  TLoadResult result;
  result.status = setup.OpenAndLoad(dvi);
  for (const TZitiSlot& slot : setup.document.Fonts.ZitiSlots)
    for (const TCjkGlyph& record : slot.glyphs) result.bitmaps.push_back(record.bitmap);
  result.titles = setup.platform.Titles();
  for (const ScriptedPlatform::Box& box : setup.platform.Boxes()) result.boxes.push_back(box.text);
  return result;
}

// A document of ziti A with its fonts: level 1 in kind 1 (two damaged
// records), level 2 in kind 3 drawn 1.5 times larger.
struct TOutlineSetup : TFontSetup {
  explicit TOutlineSetup(int threads) {
    options.ResX = options.ResY = 72;
    document.Page.CurrentZiti = 0;
    document.Settings.Threads = threads;
    dir.MakeDir("HZFONTS");
    OutlineFontWriter level1(TOutlineKind::KeyIndexed, 16, 16);
    level1.SetCount(Level1InFile);
    for (int code = 0; code < Level1InFile; ++code) level1.AddGlyph(code, ShapeOf(code));
    level1.AddCommands(5, BadCommand).AddCommands(40, CutShort);
    OutlineFontWriter level2(TOutlineKind::TreeIndexed, 16, 16);
    for (int code = 0; code < Level2Codes; ++code) level2.AddGlyph(code, ShapeOf(code + 3));
    EXPECT_TRUE(level1.WriteFile(dir.File("HZFONTS/KAI1.HZ")));
    EXPECT_TRUE(level2.WriteFile(dir.File("HZFONTS/KAI2.HZ")));
    dir.Write("HZFONTS/ccfonts.def", SlotFontsDefinition({{"-", 1}, {"-", 1}, {"KAI1.HZ", 1}, {"KAI2.HZ", 1.5}}));
  }
};

TEST(ParallelGlyphsTest, OutlineGlyphsOnSeveralThreadsAreThoseOfOneThread) {
  struct Case {
    const char* what;
    std::vector<bool> answers;  // to the questions, in order; Yes once they run out
    int status;
    std::size_t questions;
  };
  const std::vector<Case> cases = {
      {"every damaged glyph passed", {}, 0, 5},
      // Declining the first question reports nothing of the later glyphs,
      // although other threads may have drawn them already.
      {"the first damaged glyph declined", {false}, 1, 1},
      {"the second damaged glyph declined", {true, false}, 1, 2},
  };
  const std::vector<std::uint8_t> dvi = ManyCharacters();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TOutlineSetup serialSetup(1);
    for (bool answer : c.answers) serialSetup.platform.QueueAnswer(answer);
    const TLoadResult serial = Load(serialSetup, dvi);
    ASSERT_EQ(serial.status, c.status);
    ASSERT_EQ(serial.boxes.size(), c.questions);
    if (c.status == 0) {
      ASSERT_EQ(serial.bitmaps.size(), std::size_t(Level1Codes + Level2Codes));
      EXPECT_NE(serial.bitmaps[0], serial.bitmaps[1]);
    }
    for (const int threads : {2, 3, 8}) {
      SCOPED_TRACE("threads " + std::to_string(threads));
      TOutlineSetup parallelSetup(threads);
      for (bool answer : c.answers) parallelSetup.platform.QueueAnswer(answer);
      const TLoadResult parallel = Load(parallelSetup, dvi);
      EXPECT_EQ(parallel.status, serial.status);
      EXPECT_EQ(parallel.boxes, serial.boxes);
      EXPECT_EQ(parallel.titles, serial.titles);
      EXPECT_EQ(parallel.bitmaps, serial.bitmaps);  // nothing is kept of a declined load
      EXPECT_FALSE(parallelSetup.document.Loader.OutlineFont.IsOpen());
    }
  }
}

TEST(ParallelGlyphsTest, ACharacterTheFileLacksIsBlankNotTheGlyphDrawnBeforeIt) {
  const std::vector<std::uint8_t> dvi = ManyCharacters();
  for (const int threads : {1, 4}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    TOutlineSetup setup(threads);
    ASSERT_EQ(setup.OpenAndLoad(dvi), 0) << setup.platform.LastBoxText();
    const std::vector<TCjkGlyph>& level1 = setup.document.Fonts.ZitiSlots[2].glyphs;
    ASSERT_EQ(level1.size(), std::size_t(Level1Codes));
    EXPECT_NE(level1[Level1InFile - 1].bitmap, TGlyphBitmap(GlyphBytes(16, 16), 0));
    for (int code = Level1InFile; code < Level1Codes; ++code)
      EXPECT_EQ(level1[std::size_t(code)].bitmap, TGlyphBitmap(GlyphBytes(16, 16), 0)) << "code " << code;
    const std::vector<ScriptedPlatform::Box>& boxes = setup.platform.Boxes();
    ASSERT_EQ(boxes.size(), 5u);
    EXPECT_EQ(boxes[2].text, "Warning: failed to unpack the character. Error code=16, char code=1658\n\nContinue?");
  }
}

TEST(ParallelGlyphsTest, TrueTypeGlyphsOnSeveralThreadsAreThoseOfOneThread) {
  TFaceMatch match;
  if (!TFreeTypeRasterizer().MatchFace("AR PL UMing CN", 400, false, match))
    GTEST_SKIP() << "fonts-arphic-uming is not installed";
  TTrueTypeAssignments assignments;
  assignments.TrueTypeFonts[1].logFont.SetFaceName("AR PL UMing CN");
  assignments.TrueTypeFonts[1].logFont.lfWeight = 700;  // drawn with FreeType's synthetic bold
  assignments.TrueTypeFonts[1].mag = 1.0;
  const std::vector<std::uint8_t> dvi = ManyCharacters();
  auto load = [&](int threads) {
    TFontSetup setup;
    setup.options.ResX = setup.options.ResY = 72;
    setup.document.Page.CurrentZiti = 0;
    setup.document.Settings.Threads = threads;
    setup.document.Settings.TrueTypeFonts = &assignments;
    setup.dir.MakeDir("HZFONTS");
    setup.dir.Write("HZFONTS/ccfonts.def", std::string("- 1 - 1\n"));
    return Load(setup, dvi);
  };
  const TLoadResult serial = load(1);
  ASSERT_EQ(serial.status, 0) << (serial.boxes.empty() ? "" : serial.boxes.back());
  ASSERT_EQ(serial.bitmaps.size(), std::size_t(Level1Codes + Level2Codes));
  EXPECT_NE(serial.bitmaps[0], serial.bitmaps[1]);
  for (const int threads : {2, 6}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    const TLoadResult parallel = load(threads);
    EXPECT_EQ(parallel.status, 0);
    EXPECT_EQ(parallel.boxes, serial.boxes);
    EXPECT_EQ(parallel.titles, serial.titles);
    EXPECT_EQ(parallel.bitmaps, serial.bitmaps);
  }
}

}  // namespace
}  // namespace zerevuviv
