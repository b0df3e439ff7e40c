// The sample's Chinese text, compiled by real TeX, loaded as the viewer
// loads it: ziti A drawn from the outline fonts hzfont makes from AR PL
// UMing, compared with FreeType's own rendering of each character in the
// same cell; then ziti A assigned to the TrueType face AR PL UMing, where
// every glyph must be FreeType's monochrome rendering, pixel for pixel.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "dvi/ChineseText.h"
#include "writers/FaceOutlines.h"
#include "fonts/FontLoading.h"
#include "fonts/TrueTypeAssignments.h"
#include "fonts/TrueTypeGlyphs.h"
#include "platform/FreeTypeRasterizer.h"
#include "platform/Gb2312Decoder.h"
#include "support/DviPixels.h"
#include "support/PkTree.h"
#include "support/ProcessRunner.h"
#include "platform/HeadlessPlatform.h"
#include "session/DocumentSession.h"
#include "support/TempDir.h"

namespace zerevuviv {
namespace {

const char* const UmingPath = "/usr/share/fonts/truetype/arphic/uming.ttc";
constexpr int ZitiA = 1;
constexpr int SlotALevel1 = 2;

// Rows of '*' and '.' of a bitmap in glyph layout.
std::vector<std::string> Rows(const TGlyphBitmap& bitmap, int width, int height) {
  std::vector<std::string> rows(std::size_t(height), std::string(std::size_t(width), '.'));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (bitmap[std::size_t(y) * GlyphRowBytes(width) + std::size_t(x / 8)] & (0x80 >> (x % 8)))
        rows[std::size_t(y)][std::size_t(x)] = '*';
  return rows;
}

// The nominal cell of a ccfnt font at 600 dpi in pixels: its design size
// wide and, from the checksum cctex writes, as high.
int NominalCell(const TCcFontDef& font) {
  EXPECT_EQ(font.designSize % 65536, 0) << "whole points";
  return test::PointsToPixels(int(font.designSize / 65536), 600);
}

// FreeType's monochrome picture of `character` at em pixels emWidth x
// emHeight, drawn into a width x height cell with its origin at (originX,
// originY) (the baseline's left end, y downward). `shiftTop` moves the em's
// top onto a pixel edge as the outline fonts place it.
std::vector<std::string> FreeTypePicture(FT_Face face, char32_t character, int emWidth, int emHeight, int width,
                                         int height, int originX, double originY, FT_Int32 flags) {
  std::vector<std::string> rows(std::size_t(height), std::string(std::size_t(width), '.'));
  FT_Set_Pixel_Sizes(face, FT_UInt(emWidth), FT_UInt(emHeight));
  const int baseline = int(std::ceil(originY));
  FT_Vector shift = {0, FT_Pos(std::lround((baseline - originY) * 64))};
  FT_Set_Transform(face, nullptr, &shift);
  if (FT_Load_Char(face, FT_ULong(character), flags) != 0) return rows;
  if (face->glyph->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0)
    return rows;
  const FT_Bitmap& bitmap = face->glyph->bitmap;
  for (unsigned j = 0; j < bitmap.rows; ++j)
    for (unsigned i = 0; i < bitmap.width; ++i) {
      const int x = originX + face->glyph->bitmap_left + int(i), y = baseline - face->glyph->bitmap_top + int(j);
      if ((bitmap.buffer[j * unsigned(bitmap.pitch) + i / 8] >> (7 - i % 8)) & 1 && x >= 0 && x < width && y >= 0 &&
          y < height)
        rows[std::size_t(y)][std::size_t(x)] = '*';
    }
  return rows;
}

class ChineseGlyphsAgainstFreeType : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!std::filesystem::exists(UmingPath)) return;
    dir_ = new TempDir;
    const std::string root = ZEREVUVIV_SOURCE_DIR, bin = test::BinDir();
    const std::string tfm = dir_->File("tfm"), fonts = dir_->File("HZFONTS");
    const std::vector<std::vector<std::string>> steps = {
        {"bash", root + "/scripts/make-cctfm", "-d", tfm, "10", "20"},
        {bin + "/cctex", "-e", "-o", dir_->File("chinese.tex"), root + "/examples/sample-chinese.tex"},
        {bin + "/hzfont", "-e", "-o", fonts, "--symbols", "SYMBOL.HZ", "--level1", "UMING1.HZ", "--level2",
         "UMING2.HZ", "--ccfonts-def", "--slot", "A", UmingPath},
        // The sample also sets text in ziti C.
        {bin + "/hzfont", "-e", "-o", fonts, "--level1", "UKAI1.HZ", "--level2", "UKAI2.HZ", "--ccfonts-def", "--slot",
         "C", "/usr/share/fonts/truetype/arphic/ukai.ttc"},
    };
    for (const auto& step : steps) {
      const test::ProcessResult result = test::RunProcess(step);
      if (result.exitCode != 0) {
        failure_ = step[0] + " failed: " + result.err;
        return;
      }
    }
    dir_->Write("doc.tex", std::string("\\documentclass{article}\\input cctex.tex\n"
                                       "\\begin{document}\\input chinese.tex\n\\end{document}\n"));
    const test::ProcessResult tex =
        test::RunProcess({"latex", "-interaction=nonstopmode", "-halt-on-error", "doc.tex"},
                         {"TEXINPUTS=" + dir_->Path() + ":" + root + "/examples//:", "TFMFONTS=" + tfm + "//:"},
                         dir_->Path());
    if (tex.exitCode != 0) failure_ = "latex failed: " + tex.out;
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  void SetUp() override {
    if (!std::filesystem::exists(UmingPath)) GTEST_SKIP() << "AR PL UMing is not installed";
    ASSERT_TRUE(failure_.empty()) << failure_;
    options_.FontDir = dir_->File("HZFONTS/");
    // The Latin fonts come from a copy of the build's PK tree, made by makepk if missing.
    options_.PkPathTemplate = test::PrivatePkTree(dir_->Path());
    ASSERT_EQ(FT_Init_FreeType(&library_), 0);
    ASSERT_EQ(FT_New_Face(library_, UmingPath, 0, &face_), 0);
  }
  void TearDown() override {
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
  }

  // Opens the document as the page view does.
  void Load(TDocumentSession& session) {
    ASSERT_EQ(session.LoadDocument(dir_->File("doc.dvi")), 0);
    ASSERT_GT(session.Document().Fonts.ZitiSlots[SlotALevel1].Count(), 40u);
  }

  char32_t CharacterOf(int slot, const TCjkGlyph& glyph) {
    return decoder_.Decode(unsigned(GbCode(GbSequenceNumber(slot, glyph.code))));
  }

  static TempDir* dir_;
  static std::string failure_;
  THeadlessPlatform platform_;
  TViewerOptions options_;
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  TGb2312Decoder decoder_;
};

TempDir* ChineseGlyphsAgainstFreeType::dir_ = nullptr;
std::string ChineseGlyphsAgainstFreeType::failure_;

TEST_F(ChineseGlyphsAgainstFreeType, OutlineGlyphsOfZitiAFollowFreeType) {
  TDocumentSession session(platform_, options_, test::BinDir() + "/zerevuviv.EXE");
  TDviDocument& document = session.Document();
  ASSERT_NO_FATAL_FAILURE(Load(session));
  TFaceOutlines outlines;
  ASSERT_FALSE(outlines.Open(UmingPath, 0));
  const TDesignMapping mapping = outlines.Mapping(256);
  long both = 0, either = 0, theirs = 0, ours = 0, oursNear = 0;
  int glyphs = 0;
  for (const TCjkGlyph& glyph : document.Fonts.ZitiSlots[SlotALevel1].glyphs) {
    // hzfont's ccfonts.def gives the slot scale 1: the nominal cell.
    const int side = NominalCell(document.Fonts.CcFonts[glyph.sizeIndex]);
    const TCellSize cell{std::int16_t(side), std::int16_t(side)};
    SCOPED_TRACE("code " + std::to_string(glyph.code) + " cell " + std::to_string(cell.width));
    ASSERT_EQ(glyph.bitmap.size(), GlyphBytes(cell.width, cell.height));
    const auto mine = Rows(glyph.bitmap, cell.width, cell.height);
    // The em square fills the cell; its top lies `top` font units above the baseline.
    const double baseline = mapping.top / mapping.unitsPerEm * cell.height;
    const auto reference = FreeTypePicture(face_, CharacterOf(SlotALevel1, glyph), cell.width, cell.height,
                                           cell.width, cell.height, 0, baseline,
                                           FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_NO_HINTING);
    for (int y = 0; y < cell.height; ++y)
      for (int x = 0; x < cell.width; ++x) {
        const bool o = mine[std::size_t(y)][std::size_t(x)] == '*', t = reference[std::size_t(y)][std::size_t(x)] == '*';
        both += o && t;
        either += o || t;
        theirs += t;
        ours += o;
        bool near = false;
        for (int dy = -1; dy <= 1 && !near; ++dy)
          for (int dx = -1; dx <= 1 && !near; ++dx) {
            const int nx = x + dx, ny = y + dy;
            near = nx >= 0 && ny >= 0 && nx < cell.width && ny < cell.height &&
                   reference[std::size_t(ny)][std::size_t(nx)] == '*';
          }
        oursNear += o && near;
      }
    ++glyphs;
  }
  const double iou = double(both) / double(either), covered = double(both) / double(theirs);
  const double near = double(oursNear) / double(ours);
  std::printf("ziti A from hzfont outlines vs FreeType, %d glyphs: ink IoU %.4f, %.4f of FreeType's ink is ours, "
              "%.4f of ours within a pixel of FreeType's\n",
              glyphs, iou, covered, near);
  // The scan converter inks every pixel an edge passes through, FreeType
  // only those whose centre is inside, so our strokes are up to a pixel
  // bolder (at 83 and 166 pixels a stroke is 5 to 15 pixels wide, so the
  // union loses less than at small sizes); FreeType's ink must be ours and
  // ours must lie next to FreeType's.
  EXPECT_GE(iou, 0.75);
  EXPECT_GE(covered, 0.97);
  EXPECT_GE(near, 0.98);
}

TEST_F(ChineseGlyphsAgainstFreeType, TrueTypeGlyphsOfZitiAAreFreeTypesRendering) {
  TTrueTypeAssignments assignments;
  TLogFont logFont;
  ASSERT_TRUE(ChosenLogFont("AR PL UMing CN", 400, false, logFont));
  DefineTrueTypeFace(assignments, ZitiA, logFont);
  TDocumentSession session(platform_, options_, test::BinDir() + "/zerevuviv.EXE");
  TDviDocument& document = session.Document();
  document.Settings.TrueTypeFonts = &assignments;
  ASSERT_NO_FATAL_FAILURE(Load(session));
  TFreeTypeRasterizer rasterizer;
  TTrueTypeFont font(&assignments, rasterizer);
  int glyphs = 0;
  for (const TCjkGlyph& glyph : document.Fonts.ZitiSlots[SlotALevel1].glyphs) {
    const TCcFontDef& nominal = document.Fonts.CcFonts[glyph.sizeIndex];
    ASSERT_EQ(font.SelectTrueTypeFont(ZitiA, nominal.width, nominal.height), 0);
    // A face of size 1 that is not italic: the em square is the nominal
    // cell n, centred in a cell 10 % larger, (11 n + 5) / 10.
    const int em = NominalCell(nominal), side = (11 * em + 5) / 10, offset = (side - em + 1) / 2;
    SCOPED_TRACE("code " + std::to_string(glyph.code) + " cell " + std::to_string(side));
    ASSERT_EQ(font.CellWidth(), side);
    ASSERT_EQ(font.CellHeight(), side);
    ASSERT_EQ(font.OffsetX(), offset);
    ASSERT_EQ(font.OffsetY(), offset);
    const int emHeight = em, emWidth = 2 * ((em + 1) / 2);  // the face's em: twice the font's average width
    // The baseline stands the face's descent above the em square's bottom,
    // which lies the vertical offset above the cell's bottom.
    FT_Set_Pixel_Sizes(face_, FT_UInt(emWidth), FT_UInt(emHeight));
    const int baseline = side - offset - int((-face_->size->metrics.descender + 63) >> 6);
    const auto reference = FreeTypePicture(face_, CharacterOf(SlotALevel1, glyph), emWidth, emHeight, side, side,
                                           offset, baseline, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO);
    ASSERT_EQ(glyph.bitmap.size(), GlyphBytes(side, side));
    const auto mine = Rows(glyph.bitmap, side, side);
    EXPECT_TRUE(mine == reference) << "the glyph differs from FreeType's rendering";
    ++glyphs;
  }
  std::printf("ziti A from the TrueType face: %d glyphs compared with FreeType pixel for pixel\n", glyphs);
}

}  // namespace
}  // namespace zerevuviv
