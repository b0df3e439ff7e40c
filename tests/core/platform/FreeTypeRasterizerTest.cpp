/*
 * Compares the rasteriser with FreeType driven directly: the tests render a character themselves,
 * from the file fontconfig lists for the family, and set it beside what the rasteriser returns,
 * both as rows of '*' and '.'. The fixture finds that file before each test and skips the test
 * when the font is not installed. A test turns a TLogFont into a font, asks GetGlyphOutline for a
 * size and then for the bits, and unpacks them so that a mismatch can be read. One test goes a
 * layer higher and checks where TTrueTypeFont puts the same glyph in its cell.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "fonts/TrueTypeGlyphs.h"
#include "platform/FreeTypeRasterizer.h"

namespace zerevuviv {
namespace {

const std::string Uming = "AR PL UMing CN";
// Each byte is the row or cell number plus 0xA0: 0xB0 - 0xA0 = 16 and 0xA1 - 0xA0 = 1. The
// rasteriser is asked by this code and FreeType by the Unicode value below, so the two must stay
// the same character.
constexpr unsigned GbA = 0xB0A1;       // 啊, row 16 cell 1
constexpr char32_t UnicodeA = 0x554A;

using Art = std::vector<std::string>;

// The file fontconfig lists for a family, found without the code under test.
bool FamilyFile(const std::string& family, std::string& file, int& index) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, nullptr);
  FcConfig* config = FcInitLoadConfigAndFonts();
  // Listing returns only fonts that carry the family name, where matching would offer the nearest
  // substitute. A missing font therefore shows as an empty set, and the fixture can skip.
  FcFontSet* fonts = FcFontList(config, pattern, objects);
  bool found = false;
  if (fonts != nullptr && fonts->nfont > 0) {
    FcChar8* path = nullptr;
    found = FcPatternGetString(fonts->fonts[0], FC_FILE, 0, &path) == FcResultMatch;
    // The string belongs to the pattern inside the set, so it is copied before the set is
    // destroyed.
    if (found) file = reinterpret_cast<const char*>(path);
    // The index picks the face within a collection file; a font that states none is read as face
    // 0.
    if (FcPatternGetInteger(fonts->fonts[0], FC_INDEX, 0, &index) != FcResultMatch) index = 0;
  }
  if (fonts != nullptr) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return found;
}

// FreeType's own monochrome rendering of one character, as art with its
// bitmap origin, and the face's descent at that size.
struct Reference {
  Art art;
  // Pixels from the glyph origin right to the first column, and from the baseline up to the first
  // row.
  int left = 0, top = 0;
  int descent = 0;
};

bool RenderReference(const std::string& file, int index, int pixels, char32_t character, Reference& reference) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return false;
  FT_Face face = nullptr;
  // The chain stops at the first failure, so face may still be null at the cleanup. Width 0 means
  // the same as the height, giving a square em. Embedded bitmaps are kept out so that the outline
  // is what gets rendered, and the mono load target hints it for the mono render that follows.
  bool ok = FT_New_Face(library, file.c_str(), index, &face) == 0 && FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels)) == 0 &&
            FT_Load_Char(face, character, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO) == 0 &&
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) == 0;
  if (ok) {
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    for (unsigned y = 0; y < bitmap.rows; ++y) {
      std::string row;
      // The leftmost pixel is the highest bit: x = 10 is byte 1 with mask 0x80 >> 2 = 0x20. The
      // pitch is taken as positive, with rows running from the top down.
      for (unsigned x = 0; x < bitmap.width; ++x)
        row += (bitmap.buffer[y * unsigned(bitmap.pitch) + x / 8] & (0x80 >> (x % 8))) ? '*' : '.';
      reference.art.push_back(row);
    }
    reference.left = face->glyph->bitmap_left;
    reference.top = face->glyph->bitmap_top;
    // The descender is negative and in 64ths of a pixel; adding 63 rounds up. A descender of -200
    // gives 263 >> 6 = 4 rows for 3.125 pixels.
    reference.descent = int((-face->size->metrics.descender + 63) >> 6);
  }
  if (face != nullptr) FT_Done_Face(face);
  FT_Done_FreeType(library);
  return ok;
}

// A black box image (rows padded to 4 bytes) as art; padding bits must be 0.
Art ImageArt(const std::vector<std::uint8_t>& image, const TGlyphMetrics& metrics) {
  Art art;
  const std::size_t rowBytes = GlyphOutlineRowBytes(metrics.gmBlackBoxX);
  for (std::uint32_t y = 0; y < metrics.gmBlackBoxY; ++y) {
    std::string row;
    // The loop runs over the padding too. For a width of 22 the row has 4 bytes, and ink at x = 22
    // .. 31 adds a '!', making the row longer than any reference row so that the comparison fails.
    for (std::uint32_t x = 0; x < rowBytes * 8; ++x) {
      const bool ink = image[y * rowBytes + x / 8] & (0x80 >> (x % 8));
      if (x < metrics.gmBlackBoxX)
        row += ink ? '*' : '.';
      else if (ink)
        row += '!';
    }
    art.push_back(row);
  }
  return art;
}

TLogFont LogFont(const std::string& face, int height, int width, int weight = 400, bool italic = false) {
  TLogFont logFont;
  logFont.SetFaceName(face);
  logFont.lfHeight = std::int16_t(height);
  logFont.lfWidth = std::int16_t(width);
  logFont.lfWeight = std::int16_t(weight);
  logFont.lfItalic = italic ? 1 : 0;
  return logFont;
}

// The image of a character as the rasteriser gives it.
bool Outline(TRasterFont& font, unsigned code, TGlyphMetrics& metrics, std::vector<std::uint8_t>& image) {
  // Without a buffer the call only reports the size; an error and an empty image both count as
  // failure here. The second call must return the same size.
  const long size = font.GetGlyphOutline(code, metrics, 0, nullptr);
  if (size <= 0) return false;
  image.assign(std::size_t(size), 0xFF);  // padding must be written, not left over
  return font.GetGlyphOutline(code, metrics, image.size(), image.data()) == size;
}

class FreeTypeRasterizerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so the tests can rely on file and index
    // being set.
    if (!FamilyFile(Uming, file, index)) GTEST_SKIP() << "fonts-arphic-uming is not installed";
  }
  std::string file;
  int index = 0;
  TFreeTypeRasterizer rasterizer;
};

TEST_F(FreeTypeRasterizerTest, GivesFreeTypesMonochromeRenderingOfAGb2312Character) {
  Reference reference;
  ASSERT_TRUE(RenderReference(file, index, 24, UnicodeA, reference));
  // Two empty images would compare equal and prove nothing.
  ASSERT_FALSE(reference.art.empty());

  // Height 24 with width 12 asks for a 24 x 24 em, the size the reference was rendered at.
  auto font = rasterizer.CreateFontIndirect(LogFont(Uming, 24, 12));
  ASSERT_TRUE(font);
  TGlyphMetrics metrics;
  std::vector<std::uint8_t> image;
  ASSERT_TRUE(Outline(*font, GbA, metrics, image));
  EXPECT_EQ(image.size(), GlyphOutlineRowBytes(metrics.gmBlackBoxX) * metrics.gmBlackBoxY);
  EXPECT_EQ(ImageArt(image, metrics), reference.art);
  EXPECT_EQ(metrics.gmptGlyphOrigin.x, reference.left);
  EXPECT_EQ(metrics.gmptGlyphOrigin.y, reference.top);
  EXPECT_EQ(font->GetTextMetrics().tmDescent, reference.descent);
  EXPECT_GT(reference.descent, 0);
}

TEST_F(FreeTypeRasterizerTest, GlyphIsPlacedInTheTrueTypeCell) {
  Reference reference;
  ASSERT_TRUE(RenderReference(file, index, 24, UnicodeA, reference));
  TTrueTypeAssignments assignments;
  ASSERT_TRUE(ChosenLogFont(Uming, 400, false, assignments.TrueTypeFonts[1].logFont));
  assignments.TrueTypeFonts[1].mag = 1.0;
  TTrueTypeFont font(&assignments, rasterizer);
  ASSERT_EQ(font.SelectTrueTypeFont(1, 24, 24), 0);
  // The 24 pixel em has a border of one pixel on each side: 24 + 2 = 26.
  ASSERT_EQ(font.CellWidth(), 26);
  ASSERT_EQ(font.CellHeight(), 26);
  const TGlyphBitmap glyph = font.RenderTrueTypeGlyph(GbA);
  ASSERT_EQ(glyph.size(), GlyphBytes(26, 26));

  // The reference drawn at column left + 1 and at its baseline, descent rows
  // above the bottom of the em square that starts at row 1.
  const int x0 = reference.left + 1, y0 = 26 - reference.top - reference.descent - 1;
  // With top 20 and descent 4, for example, y0 = 26 - 20 - 4 - 1 = 1, the first row of the em
  // square. Reference ink that falls outside the cell is expected to be cut off.
  Art expected(26, std::string(26, '.'));
  for (int y = 0; y < int(reference.art.size()); ++y)
    for (int x = 0; x < int(reference.art[std::size_t(y)].size()); ++x)
      if (reference.art[std::size_t(y)][std::size_t(x)] == '*' && y0 + y >= 0 && y0 + y < 26 && x0 + x >= 0 &&
          x0 + x < 26)
        expected[std::size_t(y0 + y)][std::size_t(x0 + x)] = '*';
  Art actual(26, std::string(26, '.'));
  for (int y = 0; y < 26; ++y)
    for (int x = 0; x < 26; ++x)
      if (glyph[std::size_t(y) * GlyphRowBytes(26) + std::size_t(x) / 8] & (0x80 >> (x % 8))) actual[std::size_t(y)][std::size_t(x)] = '*';
  EXPECT_EQ(actual, expected);
  // An ideograph fills most of its em square: ink reaches within two pixels
  // of each side of the square (rows and columns 1 .. 24).
  int top = 26, bottom = -1, left = 26, right = -1;
  for (int y = 0; y < 26; ++y)
    for (int x = 0; x < 26; ++x)
      if (actual[std::size_t(y)][std::size_t(x)] == '*') {
        top = std::min(top, y), bottom = std::max(bottom, y);
        left = std::min(left, x), right = std::max(right, x);
      }
  // For a blank glyph the bounds keep their starting values, such as top 26 and bottom -1, and
  // these checks fail.
  EXPECT_LE(top, 3);
  EXPECT_GE(bottom, 22);
  EXPECT_LE(left, 3);
  EXPECT_GE(right, 22);
}

TEST_F(FreeTypeRasterizerTest, CodesWithoutACharacter) {
  auto font = rasterizer.CreateFontIndirect(LogFont(Uming, 24, 12));
  ASSERT_TRUE(font);
  struct Case {
    unsigned code;
    long result;
  };
  // The last code has GbA in its low 16 bits: it must be refused, not cut down to a valid
  // character.
  const std::vector<Case> cases = {
      {0xA2A1, GlyphOutlineError},  // row 2 cell 1: unassigned in GB2312
      {0x4141, GlyphOutlineError},  // not a two-byte GB2312 code
      {0x1B0A1, GlyphOutlineError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    TGlyphMetrics metrics;
    EXPECT_EQ(font->GetGlyphOutline(c.code, metrics, 0, nullptr), c.result);
  }
  TGlyphMetrics metrics;
  const long size = font->GetGlyphOutline(GbA, metrics, 0, nullptr);
  ASSERT_GT(size, 0);
  // A buffer one byte short must give an error, not part of an image.
  std::vector<std::uint8_t> small(std::size_t(size - 1));
  EXPECT_EQ(font->GetGlyphOutline(GbA, metrics, small.size(), small.data()), GlyphOutlineError);
}

TEST_F(FreeTypeRasterizerTest, NamesThatMatchNoFaceGiveNoFont) {
  // "AR PL" is only the beginning of the installed family's name, and a partial name must not
  // match. Creating a font and matching a face have to agree on each name.
  for (const std::string& name : {std::string(), std::string("No Such Face At All"), std::string("AR PL")}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(rasterizer.CreateFontIndirect(LogFont(name, 24, 12)));
    TFaceMatch match;
    EXPECT_FALSE(rasterizer.MatchFace(name, 400, false, match));
  }
  // fontconfig compares family names without regard to case and blanks.
  EXPECT_TRUE(rasterizer.CreateFontIndirect(LogFont("ar pl uming cn", 24, 12)));
  EXPECT_TRUE(rasterizer.CreateFontIndirect(LogFont("ARPLUMingCN", 24, 12)));
}

// Styles the face lacks are synthesised: an italic leans, a bold has more ink.
TEST_F(FreeTypeRasterizerTest, MissingStylesAreSynthesised) {
  auto upright = rasterizer.CreateFontIndirect(LogFont(Uming, 48, 24));
  auto italic = rasterizer.CreateFontIndirect(LogFont(Uming, 48, 24, 400, true));
  auto bold = rasterizer.CreateFontIndirect(LogFont(Uming, 48, 24, 700));
  ASSERT_TRUE(upright && italic && bold);
  TGlyphMetrics m1, m2, m3;
  std::vector<std::uint8_t> i1, i2, i3;
  ASSERT_TRUE(Outline(*upright, GbA, m1, i1));
  ASSERT_TRUE(Outline(*italic, GbA, m2, i2));
  ASSERT_TRUE(Outline(*bold, GbA, m3, i3));
  EXPECT_GT(m2.gmBlackBoxX, m1.gmBlackBoxX);
  // Whole bytes are counted, padding included. Outline fills the buffer with ones beforehand, so
  // the count is right only if the rasteriser clears the padding.
  auto ink = [](const std::vector<std::uint8_t>& image) {
    int count = 0;
    for (std::uint8_t b : image) count += __builtin_popcount(b);
    return count;
  };
  EXPECT_GT(ink(i3), ink(i1) * 3 / 2);
}

// The em square follows lfHeight and twice lfWidth.
TEST_F(FreeTypeRasterizerTest, WidthScalesTheEmHorizontally) {
  // Width 20 gives a 40 x 40 em, width 40 one 80 wide, and width 0 lets the width follow the
  // height.
  auto square = rasterizer.CreateFontIndirect(LogFont(Uming, 40, 20));
  auto wide = rasterizer.CreateFontIndirect(LogFont(Uming, 40, 40));
  auto byHeight = rasterizer.CreateFontIndirect(LogFont(Uming, 40, 0));
  ASSERT_TRUE(square && wide && byHeight);
  TGlyphMetrics m1, m2, m3;
  std::vector<std::uint8_t> i1, i2, i3;
  ASSERT_TRUE(Outline(*square, GbA, m1, i1));
  ASSERT_TRUE(Outline(*wide, GbA, m2, i2));
  ASSERT_TRUE(Outline(*byHeight, GbA, m3, i3));
  // Ink should come close to doubling; asking for more than one and a half times leaves room for
  // hinting and rounding. A box of 37 must grow beyond 55.
  EXPECT_GT(m2.gmBlackBoxX, m1.gmBlackBoxX * 3 / 2);
  EXPECT_EQ(ImageArt(i3, m3), ImageArt(i1, m1));
}

}  // namespace
}  // namespace zerevuviv
