/*
 * Checks how Chinese characters become bitmaps drawn from TrueType faces, at two levels. The cell
 * tests drive TTrueTypeFont directly: a face is assigned to a ziti, selected for a nominal size
 * and rendered, and the bitmap is compared with text art. The loading tests put a document around
 * the same steps: a page is written and scanned, then the loader fills the bitmaps of the glyph
 * records that the page needs. Except in the last test, a fake rasteriser supplies the images, and
 * its lists of created fonts and fetched codes show what was asked for and in which order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "core/dvi/PageFixture.h"
#include "dvi/ChineseText.h"
#include "fonts/FontLoading.h"
#include "fonts/TrueTypeGlyphs.h"
#include "platform/FreeTypeRasterizer.h"
#include "support/PkWriter.h"

namespace zerevuviv {
namespace {

// A rasteriser that gives every character the same small image and records
// what it was asked.
class FakeRasterizer : public TGlyphRasterizer {
 public:
  // An entry is added even when the face turns out to be unknown, so the size counts attempts, not
  // successes.
  std::vector<TLogFont> created;     // every font created
  // Size queries are not recorded here. The order is the order of drawing, which the loading tests
  // compare exactly.
  std::vector<unsigned> rendered;    // every code whose image was fetched
  std::set<std::string> facesKnown{"Fake Song"};
  std::set<unsigned> missing;        // codes the face lacks
  GlyphArt art{"***", "*.*"};
  // With the default descent of 3 and a 26 x 26 cell this origin puts the image's top left corner
  // at column 3, row 2, the place the loading tests expect.
  TGlyphPoint origin{2, 20};
  int descent = 3;

  std::unique_ptr<TRasterFont> CreateFontIndirect(const TLogFont& logFont) override;
};

// Holds only a reference to its rasteriser, so the rasteriser must outlive it. Art, origin,
// descent and the set of lacking codes are read at each call, which lets a test change them after
// the font has been selected.
class FakeFont : public TRasterFont {
 public:
  explicit FakeFont(FakeRasterizer& owner) : owner_(owner) {}

  TTextMetric GetTextMetrics() const override {
    TTextMetric metric;
    metric.tmDescent = owner_.descent;
    return metric;
  }

  // Follows the two-step protocol of an outline query: a call without a buffer returns the byte
  // count, and a second call with one fills it. The metrics are set in both. Empty art needs 0
  // bytes, which stands for a character without ink, while a code in `missing` gives
  // GlyphOutlineError.
  long GetGlyphOutline(unsigned gbCode, TGlyphMetrics& metrics, std::size_t size, std::uint8_t* buffer) override {
    if (owner_.missing.count(gbCode) != 0) return GlyphOutlineError;
    const GlyphArt& art = owner_.art;
    metrics.gmBlackBoxX = std::uint32_t(ArtWidth(art));
    metrics.gmBlackBoxY = std::uint32_t(ArtHeight(art));
    metrics.gmptGlyphOrigin = owner_.origin;
    // Rows are laid out by GlyphOutlineRowBytes, so the reader must step by the same row length
    // and not by the pixel width.
    const std::size_t rowBytes = GlyphOutlineRowBytes(metrics.gmBlackBoxX);
    const long needed = long(rowBytes * metrics.gmBlackBoxY);
    if (buffer == nullptr || size == 0) return needed;
    owner_.rendered.push_back(gbCode);
    // The leftmost pixel is the highest bit of its byte: column 10 sets 0x80 >> 2 = 0x20 in byte 1
    // of the row. Bits are only ORed in, so the image comes out right only if the buffer arrives
    // zeroed.
    for (std::size_t y = 0; y < art.size(); ++y)
      for (std::size_t x = 0; x < art[y].size(); ++x)
        if (art[y][x] == '*') buffer[y * rowBytes + x / 8] |= std::uint8_t(0x80 >> (x % 8));
    return needed;
  }

 private:
  FakeRasterizer& owner_;
};

// Records the request before looking at the face name, so a refused face still leaves its entry in
// `created`. Null means that the face cannot be opened.
std::unique_ptr<TRasterFont> FakeRasterizer::CreateFontIndirect(const TLogFont& logFont) {
  created.push_back(logFont);
  if (facesKnown.count(logFont.FaceName()) == 0) return nullptr;
  return std::make_unique<FakeFont>(*this);
}

TTrueTypeAssignment Face(const std::string& name, double mag, bool italic = false) {
  TTrueTypeAssignment assignment;
  assignment.logFont.SetFaceName(name);
  assignment.logFont.lfItalic = italic ? 1 : 0;
  assignment.logFont.lfWeight = 400;
  assignment.mag = mag;
  return assignment;
}

// An empty art of width x height with the art `ink` drawn at (x, y).
GlyphArt ArtAt(int width, int height, const GlyphArt& ink, int x, int y) {
  // Ink outside the cell is dropped pixel by pixel, so x and y may be negative or lie past the far
  // edge. This gives the expected picture for glyphs that overhang their cell.
  GlyphArt art(std::size_t(height), std::string(std::size_t(width), '.'));
  for (int row = 0; row < int(ink.size()); ++row)
    for (int col = 0; col < int(ink[std::size_t(row)].size()); ++col)
      if (ink[std::size_t(row)][std::size_t(col)] == '*' && y + row >= 0 && y + row < height && x + col >= 0 &&
          x + col < width)
        art[std::size_t(y + row)][std::size_t(x + col)] = '*';
  return art;
}

// Runs each face through both entry points, TrueTypeFace for the cell size alone and
// SelectTrueTypeFont for the font itself, and demands the same cell from both. If they differed,
// characters would be placed for one size and drawn in another.
TEST(TrueTypeCellTest, CellAndEmSquareOfAFace) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    TTrueTypeAssignment face;
    int width, height;
    bool hasFace;
    int cellWidth, cellHeight;    // W x H
    int fontHeight, fontWidth;    // the logical font's height and width
    int offsetX, offsetY;         // of the em square in the cell
  };
  // The upright rows fit a cell a tenth larger than the magnified em, rounded: 24 gives 26.4 and
  // so 26, while 20 at mag 1.5 gives 30 and so 33. The italic row is half as wide again, 24 to 36.
  // The offset is half the spare room with halves rounded up: (28 - 25) / 2 = 1.5 gives 2. The
  // font width is half its height, 12.5 giving 13. Sizes stay between 1 and 32767.
  const std::vector<Case> cases = {
      {"upright", Face("Fake Song", 1.0), 24, 24, true, 26, 26, 24, 12, 1, 1},
      {"italic", Face("Fake Song", 1.0, true), 24, 24, true, 36, 26, 24, 12, 6, 1},
      {"mag 1.5", Face("Fake Song", 1.5), 24, 20, true, 40, 33, 30, 18, 2, 2},
      {"odd em", Face("Fake Song", 1.0), 25, 25, true, 28, 28, 25, 13, 2, 2},
      {"smallest", Face("Fake Song", 0.6), 1, 1, true, 1, 1, 1, 1, 0, 0},
      {"huge mag", Face("Fake Song", 1e9), 24, 24, true, 32767, 32767, 32767, 16384, 0, 0},
      {"mag -1", Face("Fake Song", -1.0), 24, 24, false, 0, 0, 0, 0, 0, 0},
      {"mag 0", Face("Fake Song", 0.0), 24, 24, false, 0, 0, 0, 0, 0, 0},
      {"mag NaN", Face("Fake Song", nan), 24, 24, false, 0, 0, 0, 0, 0, 0},
      {"empty face", Face("", 1.0), 24, 24, false, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTrueTypeAssignments assignments;
    assignments.TrueTypeFonts[3] = c.face;
    // Holds the nominal size on entry and is overwritten with the cell size when the ziti has a
    // face.
    TCellSize cell{std::int16_t(c.width), std::int16_t(c.height)};
    const auto face = TrueTypeFace(&assignments, 3, &cell);
    // Declared before the font that refers to it, so it is destroyed after it.
    FakeRasterizer rasterizer;
    TTrueTypeFont font(&assignments, rasterizer);
    const int selected = font.SelectTrueTypeFont(3, c.width, c.height);
    // A mag that is zero, negative or NaN, or an empty face name, counts as no face. Selection
    // then returns 1 without asking the rasteriser for anything.
    if (!c.hasFace) {
      EXPECT_FALSE(face);
      EXPECT_EQ(cell.width, c.width);  // left alone
      EXPECT_EQ(cell.height, c.height);
      EXPECT_EQ(selected, 1);
      EXPECT_TRUE(rasterizer.created.empty());
      continue;
    }
    ASSERT_TRUE(face);
    EXPECT_EQ(*face, "Fake Song");
    EXPECT_EQ(cell.width, c.cellWidth);
    EXPECT_EQ(cell.height, c.cellHeight);
    ASSERT_EQ(selected, 0);
    EXPECT_EQ(font.CellWidth(), c.cellWidth);
    EXPECT_EQ(font.CellHeight(), c.cellHeight);
    EXPECT_EQ(font.OffsetX(), c.offsetX);
    EXPECT_EQ(font.OffsetY(), c.offsetY);
    EXPECT_EQ(font.Descent(), 3);
    ASSERT_EQ(rasterizer.created.size(), 1u);
    const TLogFont& asked = rasterizer.created[0];
    EXPECT_EQ(asked.lfHeight, c.fontHeight);
    EXPECT_EQ(asked.lfWidth, c.fontWidth);
    EXPECT_EQ(asked.lfQuality, ProofQuality);
    EXPECT_EQ(asked.lfItalic, c.face.logFont.lfItalic);
    EXPECT_EQ(asked.lfWeight, 400);
  }
  // Without a table there is no face, and an index outside 0 to 26 is refused instead of being
  // used to read the table.
  EXPECT_FALSE(TrueTypeFace(nullptr, 1));
  TTrueTypeAssignments assignments;
  assignments.TrueTypeFonts[26] = Face("Fake Song", 1.0);
  EXPECT_TRUE(TrueTypeFace(&assignments, 26));
  EXPECT_FALSE(TrueTypeFace(&assignments, 27));
  EXPECT_FALSE(TrueTypeFace(&assignments, -1));
}

TEST(TrueTypeCellTest, GlyphSitsOnTheBaselineOfTheCentredEmSquare) {
  struct Case {
    const char* name;
    GlyphArt art;
    TGlyphPoint origin;
    int x, y;  // where the image's corner lands in the 26 x 26 cell
  };
  // For the first row, column 2 + 1 = 3 and row 26 - 20 - 3 - 1 = 2. In the second, column -3 + 1
  // = -2 and row 26 - 24 - 3 - 1 = -2, so two rows and two columns fall outside. The last image
  // covers columns -7 to 32 and must fill the whole width of the cell, which takes reading more
  // than four bytes of each source row.
  const std::vector<Case> cases = {
      // Column origin.x + 1; row 26 - origin.y - descent 3 - 1.
      {"inside", {"***", "*.*"}, {2, 20}, 3, 2},
      {"clipped at the top left", {"****", "*..*", "****"}, {-3, 24}, -2, -2},
      {"clipped at the bottom right", {"**", "**"}, {24, -3}, 25, 25},
      {"wider than 32 columns", {std::string(40, '*')}, {-8, 10}, -7, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTrueTypeAssignments assignments;
    assignments.TrueTypeFonts[1] = Face("Fake Song", 1.0);
    FakeRasterizer rasterizer;
    rasterizer.art = c.art;
    rasterizer.origin = c.origin;
    TTrueTypeFont font(&assignments, rasterizer);
    ASSERT_EQ(font.SelectTrueTypeFont(1, 24, 24), 0);
    const TGlyphBitmap glyph = font.RenderTrueTypeGlyph(0xB0A1);
    ASSERT_EQ(glyph.size(), GlyphBytes(26, 26));
    EXPECT_EQ(ArtFromBitmap(glyph.data(), 26, 26), ArtAt(26, 26, c.art, c.x, c.y));
  }
}

// An empty bitmap is the single answer for three different causes: no font selected, a code the
// face lacks, and a character without ink. Callers therefore cannot tell them apart from the
// result alone.
TEST(TrueTypeCellTest, NoImageGivesNoGlyph) {
  TTrueTypeAssignments assignments;
  assignments.TrueTypeFonts[1] = Face("Fake Song", 1.0);
  FakeRasterizer rasterizer;
  rasterizer.missing = {0xB0A2};
  TTrueTypeFont font(&assignments, rasterizer);
  EXPECT_TRUE(font.RenderTrueTypeGlyph(0xB0A1).empty());  // nothing selected yet
  ASSERT_EQ(font.SelectTrueTypeFont(1, 24, 24), 0);
  EXPECT_TRUE(font.RenderTrueTypeGlyph(0xB0A2).empty());
  rasterizer.art = {};  // a blank character: size 0
  EXPECT_TRUE(font.RenderTrueTypeGlyph(0xB0A1).empty());
  font.ReleaseTrueTypeFont();
  EXPECT_FALSE(font.Selected());
}

// Documents with Chinese characters whose zitis are drawn by the fake rasteriser.
class TrueTypeLoadingTest : public PageFixture {
 protected:
  // Font 0 is an ordinary TeX font, and fonts 1 and 2 are Chinese at 24 and 30 pixels. The
  // document gets pointers to the fixture's own members, so a test can still change assignments
  // and rasteriser after this.
  TrueTypeLoadingTest() {
    options.Chinese = 0;
    fonts = {Font{0, "cmr10"}, ChineseFont(1, 24, 24), ChineseFont(2, 30, 30)};
    document.Settings.TrueTypeFonts = &assignments;
    document.Settings.GlyphRasterizer = &rasterizer;
  }

  // Clears the platform's record first, so that titles and boxes checked afterwards come from this
  // load. Tests queue their answers before calling this and so rely on Clear leaving them in
  // place. Returns 0 on success and 1 when the user declines to go on.
  int Load() {
    platform.Clear();
    return RunDocumentOperation(document, [&] { LoadTrueTypeGlyphs(document); });
  }

  // A Chinese character in font `font` (1: 24 pixels, 2: 30 pixels).
  static Body Hanzi(std::vector<std::pair<int, int>> pairs, int font = 1, const std::string& ziti = "") {
    // Captures by copy because the page is written later, when the arguments are gone. Without a
    // ziti no special is written, and the one set earlier on the page stays in force. A pair holds
    // 7-bit codes: {48, 33} is 0xB0A1 once 0x80 is added to both, or QuWei 1601 once 32 is
    // subtracted.
    return [=](DviWriter& w) {
      if (!ziti.empty()) w.Special("ZiTi=" + ziti);
      w.FontNum(std::uint32_t(font));
      for (const auto& p : pairs) w.SetChar(std::uint32_t(p.first)).SetChar(std::uint32_t(p.second));
    };
  }

  // The record of (slot, code) in Chinese font `sizeIndex` (0: 30 pixels, 1: 24).
  const TCjkGlyph& Record(int slot, int code, int sizeIndex = 1) const {
    const TZitiSlot& s = document.Fonts.ZitiSlots[std::size_t(slot)];
    const std::int32_t k = FindCjkGlyph(s, std::uint16_t(code), std::uint8_t(sizeIndex));
    EXPECT_GE(k, 0) << "slot " << slot << " code " << code;
    // EXPECT_GE does not stop the test, so a failed lookup still needs an object that outlives the
    // call to refer to.
    static const TCjkGlyph none;
    return k < 0 ? none : s.glyphs[std::size_t(k)];
  }

  bool TitleShown(const std::string& text) const {
    for (const std::string& title : platform.Titles())
      if (title.find(text) != std::string::npos) return true;
    return false;
  }

  TTrueTypeAssignments assignments;
  FakeRasterizer rasterizer;
};

TEST_F(TrueTypeLoadingTest, DrawsBothSlotsOfAZitiInItsCell) {
  assignments.TrueTypeFonts[1] = Face("Fake Song", 1.0);
  // Level 2 (slot 3) before level 1 (slot 2) on the page, and a symbol (slot 1).
  ASSERT_EQ(OpenAndScan(Hanzi({{88, 33}, {48, 34}, {48, 33}, {33, 34}}, 1, "A")), 0);
  ASSERT_EQ(Load(), 0);
  // Glyphs are drawn by slot and then by code, not in page order: 0xD8A1 comes first on the page
  // but last here. The symbol 0xA1A2 is absent.
  EXPECT_EQ(rasterizer.rendered, (std::vector<unsigned>{0xB0A1, 0xB0A2, 0xD8A1}));
  // Slots 2 and 3 share one ziti and size, so one selection has to serve both.
  ASSERT_EQ(rasterizer.created.size(), 1u);
  EXPECT_EQ(rasterizer.created[0].lfHeight, 24);
  for (const auto& [slot, code] : std::vector<std::pair<int, int>>{{2, 0}, {2, 1}, {3, 0}}) {
    SCOPED_TRACE(slot * 10000 + code);
    const TCjkGlyph& record = Record(slot, code);
    ASSERT_EQ(record.bitmap.size(), GlyphBytes(26, 26));
    EXPECT_EQ(ArtFromBitmap(record.bitmap.data(), 26, 26), ArtAt(26, 26, rasterizer.art, 3, 2));
  }
  EXPECT_TRUE(Record(1, 1).bitmap.empty());  // the symbols belong to ziti "@"
  EXPECT_TRUE(TitleShown("Loading TrueType font `Fake Song' ..."));
  EXPECT_TRUE(platform.Boxes().empty());
}

// Entry 0 of the table covers the symbols. Of the three characters only {33, 34} is fetched: {33,
// 33} is the ideographic space, and {48, 33} without a ziti special falls into slot 0.
TEST_F(TrueTypeLoadingTest, ZitiZeroServesOnlySlotOneAndNeverTheIdeographicSpace) {
  assignments.TrueTypeFonts[0] = Face("Fake Song", 1.0);
  ASSERT_EQ(OpenAndScan(Hanzi({{33, 33}, {33, 34}, {48, 33}})), 0);
  ASSERT_EQ(Load(), 0);
  EXPECT_EQ(rasterizer.rendered, std::vector<unsigned>{0xA1A2});
  EXPECT_TRUE(Record(1, 0).bitmap.empty());   // row 1 cell 1
  EXPECT_FALSE(Record(1, 1).bitmap.empty());
  EXPECT_TRUE(Record(0, 0).bitmap.empty());   // the user font is not drawn from TrueType
}

// Answering yes leaves the glyph blank and carries on with the next one. Answering no makes the
// load fail and closes the document, with no second message.
TEST_F(TrueTypeLoadingTest, ACharacterTheFaceLacksAsksWhetherToGoOn) {
  for (const bool goOn : {true, false}) {
    SCOPED_TRACE(goOn);
    assignments.TrueTypeFonts[1] = Face("Fake Song", 1.0);
    rasterizer.missing = {0xB0A1};
    ASSERT_EQ(OpenAndScan(Hanzi({{48, 33}, {48, 34}}, 1, "A")), 0);
    platform.QueueAnswer(goOn);
    ASSERT_EQ(Load(), goOn ? 0 : 1);
    ASSERT_EQ(platform.Boxes().size(), 1u);  // the question, and no error after it
    EXPECT_NE(platform.Boxes()[0].text.find("Cannot load character (QuWei=1601)"), std::string::npos);
    EXPECT_EQ(platform.Boxes()[0].buttons, TBoxButtons::YesNo);
    if (goOn) {
      EXPECT_TRUE(Record(2, 0).bitmap.empty());  // a blank cell
      EXPECT_FALSE(Record(2, 1).bitmap.empty());
    } else {
      ExpectClosed();
    }
  }
}

TEST_F(TrueTypeLoadingTest, AFaceThatCannotBeSelectedAsksAndSkipsItsZiti) {
  for (const bool goOn : {true, false}) {
    SCOPED_TRACE(goOn);
    assignments.TrueTypeFonts[1] = Face("No Such Face", 1.0);
    assignments.TrueTypeFonts[2] = Face("Fake Song", 1.0);
    // The rasteriser is shared by both passes, so what the first one drew must be forgotten.
    rasterizer.rendered.clear();
    ASSERT_EQ(OpenAndScan({Page{1, Hanzi({{48, 33}, {48, 34}}, 1, "A")}, Page{2, Hanzi({{48, 33}}, 1, "B")}}), 0);
    platform.QueueAnswer(goOn);
    ASSERT_EQ(Load(), goOn ? 0 : 1);
    // Ziti A has two characters on the page, yet the question comes once, because it concerns the
    // face and not the glyph.
    ASSERT_EQ(platform.Boxes().size(), 1u);
    EXPECT_NE(platform.Boxes()[0].text.find("Cannot open TrueType font"), std::string::npos);
    if (goOn) {
      EXPECT_TRUE(Record(2, 0).bitmap.empty());
      EXPECT_TRUE(Record(2, 1).bitmap.empty());
      EXPECT_FALSE(Record(4, 0).bitmap.empty());  // ziti B still gets its glyph
      EXPECT_EQ(rasterizer.rendered, std::vector<unsigned>{0xB0A1});
    } else {
      ExpectClosed();
    }
  }
}

TEST_F(TrueTypeLoadingTest, EachNominalSizeSelectsTheFaceOnce) {
  assignments.TrueTypeFonts[1] = Face("Fake Song", 1.0);
  // The page uses the sizes in the order 24, 30, 24. Loading groups them, so two fonts are created
  // and not three, and 0xB0A1 is drawn once for each size.
  ASSERT_EQ(OpenAndScan({Page{1, [](DviWriter& w) {
                           Hanzi({{48, 33}}, 1, "A")(w);
                           Hanzi({{48, 33}, {88, 33}}, 2)(w);
                           Hanzi({{48, 34}}, 1)(w);
                         }}}),
            0);
  ASSERT_EQ(Load(), 0);
  ASSERT_EQ(rasterizer.created.size(), 2u);
  EXPECT_EQ(rasterizer.created[0].lfHeight, 30);  // CcFonts lists the larger font first
  EXPECT_EQ(rasterizer.created[1].lfHeight, 24);
  EXPECT_EQ(rasterizer.rendered, (std::vector<unsigned>{0xB0A1, 0xD8A1, 0xB0A1, 0xB0A2}));
  // An em of 30 pixels gets a cell of 33, as 24 gets 26.
  EXPECT_EQ(Record(2, 0, 0).bitmap.size(), GlyphBytes(33, 33));
  EXPECT_EQ(Record(3, 0, 0).bitmap.size(), GlyphBytes(33, 33));
  EXPECT_EQ(Record(2, 0, 1).bitmap.size(), GlyphBytes(26, 26));
}

TEST_F(TrueTypeLoadingTest, GlyphsSetAsideByAReloadAreTakenBack) {
  assignments.TrueTypeFonts[1] = Face("Fake Song", 1.0);
  ASSERT_EQ(OpenAndScan(Hanzi({{48, 33}, {48, 34}}, 1, "A")), 0);
  TSetAsideCjkGlyph kept;
  kept.slot = 2;
  kept.code = 0;
  kept.width = 26;
  kept.height = 26;
  // A byte pattern the fake never draws, so finding it in the record proves that the old bitmap
  // was reused. Slot, code and cell size all agree with what this load would produce.
  kept.bitmap = TGlyphBitmap(GlyphBytes(26, 26), 0xAA);
  document.SetAside.SetAsideCjkGlyphs.push_back(kept);
  ASSERT_EQ(Load(), 0);
  EXPECT_EQ(Record(2, 0).bitmap, kept.bitmap);
  EXPECT_EQ(rasterizer.rendered, std::vector<unsigned>{0xB0A2});
}

TEST_F(TrueTypeLoadingTest, ProgressIsShownForEverySixteenthGlyph) {
  assignments.TrueTypeFonts[1] = Face("Fake Song", 1.0);
  std::vector<std::pair<int, int>> pairs;
  // Twenty neighbouring characters, QuWei 1601 to 1620, enough to pass the sixteenth once but not
  // reach the thirty-second.
  for (int cell = 33; cell < 33 + 20; ++cell) pairs.push_back({48, cell});
  ASSERT_EQ(OpenAndScan(Hanzi(pairs, 1, "A")), 0);
  ASSERT_EQ(Load(), 0);
  EXPECT_EQ(rasterizer.rendered.size(), 20u);
  // The number shown counts from zero: the sixteenth glyph is number 15, cell 33 + 15 = 48, hence
  // code 1616. The title is padded to 60 columns, so the comparison needs the same padding.
  const std::string line = Format("%-60s", "Loading TrueType font `Fake Song' - 15   (code=1616)");
  EXPECT_NE(std::find(platform.Titles().begin(), platform.Titles().end(), line), platform.Titles().end());
  EXPECT_FALSE(TitleShown("- 14   "));
}

// Covers both ways of having nothing to do: no table at all, and a table whose only face is for a
// ziti that the page never selects. Neither may create a font or show a title.
TEST_F(TrueTypeLoadingTest, NothingHappensWithoutAssignments) {
  ASSERT_EQ(OpenAndScan(Hanzi({{48, 33}}, 1, "A")), 0);
  document.Settings.TrueTypeFonts = nullptr;
  ASSERT_EQ(Load(), 0);
  assignments.TrueTypeFonts[2] = Face("Fake Song", 1.0);  // a ziti the document does not use
  document.Settings.TrueTypeFonts = &assignments;
  ASSERT_EQ(Load(), 0);
  EXPECT_TRUE(rasterizer.created.empty());
  EXPECT_TRUE(Record(2, 0).bitmap.empty());
  EXPECT_TRUE(platform.Titles().empty());
}

// The whole loading as the viewer runs it: the TrueType ziti needs no
// outline font file, and the page places its characters in the TrueType cell.
TEST_F(TrueTypeLoadingTest, LoadFontsDrawsTrueTypeZitisAndPlacesThemInTheirCell) {
  assignments.TrueTypeFonts[1] = Face("Fake Song", 1.0);
  options.PkPathTemplate = dir.Path() + "/PIXEL/DPI$d";
  options.FontDir = dir.MakeDir("HZFONTS");
  dir.Write("HZFONTS/ccfonts.def", std::string());  // no slot has an outline file
  ASSERT_EQ(session.LoadDocument(dir.Write("doc.dvi", Build({Page{1, Hanzi({{48, 33}}, 1, "A")}}))), 0)
      << platform.LastBoxText();
  EXPECT_EQ(Record(2, 0).bitmap.size(), GlyphBytes(26, 26));
  // The 26 x 26 cell exceeds the nominal 24 x 24 by 2 in each direction, and half of that, 1, is
  // the shift to the left and up.
  const std::vector<TDisplayItem> items = Items();  // the page shown first
  ASSERT_EQ(items.size(), 2u);  // the character and the page end
  // Centred on the nominal 24 x 24 cell: one pixel up and to the left.
  EXPECT_EQ(items[0].type, TItemType::Hanzi);
  EXPECT_EQ(items[0].width, 26);
  EXPECT_EQ(items[0].height, 26);
  EXPECT_EQ(items[0].x, -1);
  EXPECT_EQ(items[0].y, -HanziBaseRows(document.File, 24) - 1);
}

// Without a rasteriser of its own the document draws with FreeType.
TEST_F(TrueTypeLoadingTest, DrawsWithFreeTypeByDefault) {
  TFaceMatch match;
  // The result depends on a font installed on the machine, so the test is skipped where the face
  // cannot be matched.
  if (!TFreeTypeRasterizer().MatchFace("AR PL UMing CN", 400, false, match)) GTEST_SKIP() << "fonts-arphic-uming is not installed";
  document.Settings.GlyphRasterizer = nullptr;
  assignments.TrueTypeFonts[1] = Face("AR PL UMing CN", 1.0);
  ASSERT_EQ(OpenAndScan(Hanzi({{48, 33}}, 1, "A")), 0);
  ASSERT_EQ(Load(), 0) << platform.LastBoxText();
  const TCjkGlyph& record = Record(2, 0);
  ASSERT_EQ(record.bitmap.size(), GlyphBytes(26, 26));
  // The exact shape depends on the installed font, so the test only asks for a plausible amount of
  // ink among the 676 pixels.
  int ink = 0;
  for (const std::string& row : ArtFromBitmap(record.bitmap.data(), 26, 26))
    ink += int(std::count(row.begin(), row.end(), '*'));
  EXPECT_GT(ink, 50);  // 啊 has many strokes
  EXPECT_TRUE(platform.Boxes().empty());
}

}  // namespace
}  // namespace zerevuviv
