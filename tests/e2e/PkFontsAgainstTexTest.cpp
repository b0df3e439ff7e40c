// Real TeX documents with fonts made by makepk: every glyph equals what
// pktype reads from the same PK file, every character stands where
// dvitype's h and v put it, and a reload reads only what changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "dvi/PageInterpreter.h"
#include "fonts/FontLoading.h"
#include "options/OptionParser.h"
#include "platform/HeadlessPlatform.h"
#include "session/DocumentSession.h"
#include "support/DviPixels.h"
#include "support/PkTree.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"
#include "support/TexTools.h"

namespace zerevuviv {
namespace {

const char* const ArticleSource = R"(\documentclass{article}
\font\big=cmr10 scaled 1200
\begin{document}
\section{Glyphs}
Plain text with ligatures: office, affluent; \textit{italic}, \textbf{bold},
\texttt{typewriter} and math $\sum_{i=1}^n x_i^2 = \sqrt{y}$.
\newpage
{\big Magnified} and {\small small} text, a rule \rule{2cm}{0.4pt}.
\end{document}
)";

// The rows of a glyph bitmap as '*' and '.'.
std::vector<std::string> BitmapRows(const TPkGlyph& glyph) {
  std::vector<std::string> rows;
  const std::size_t rowBytes = GlyphRowBytes(glyph.width);
  for (int y = 0; y < glyph.height; ++y) {
    std::string row;
    for (int x = 0; x < glyph.width; ++x)
      row += (glyph.bitmap[std::size_t(y) * rowBytes + std::size_t(x / 8)] & (0x80 >> (x % 8))) ? '*' : '.';
    rows.push_back(row);
  }
  return rows;
}

// A document opened as the page view opens it, with fonts from `pkTemplate`
// and the generator (if any) beside `programDir`.
struct OpenedDocument {
  OpenedDocument(const std::string& programDir, const std::string& pkTemplate)
      : session(platform, options, programDir + "/zerevuviv.EXE") {
    options.PkPathTemplate = pkTemplate;
    platform.SetVerbose(false);
  }
  int Load(const std::string& dvi) { return session.LoadDocument(dvi); }
  THeadlessPlatform platform;
  TViewerOptions options;
  TDocumentSession session;
  TDviDocument& document = session.Document();
};

class PkFontsAgainstTex : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string log;
    dvi_ = test::CompileLatex(dir_.Path(), "article", ArticleSource, &log);
    ASSERT_FALSE(dvi_.empty()) << log;
  }
  TempDir dir_;
  std::string dvi_;
};

TEST_F(PkFontsAgainstTex, EveryGlyphEqualsWhatPktypeReads) {
  OpenedDocument opened(test::BinDir(), test::PrivatePkTree(dir_.Path()));
  ASSERT_EQ(opened.Load(dvi_), 0) << "fonts could not be loaded (makepk beside " << test::BinDir() << ")";
  const TDviDocument& document = opened.document;
  std::size_t compared = 0;
  for (std::size_t font = 0; font < document.Fonts.PkFonts.size(); ++font) {
    if (document.Fonts.PkGlyphs.CountOf(font) == 0) continue;
    SCOPED_TRACE(document.Fonts.PkFonts[font].name);
    ASSERT_FALSE(document.Fonts.PkPaths[font].empty());
    const test::PktypeReport pktype =
        test::RunPktype(document.Fonts.PkPaths[font], document.Fonts.PkFonts[font].name,
                        FontDpi(document.Fonts.PkFonts[font], document.File.Mag, document.options.ResX));
    ASSERT_TRUE(pktype.error.empty()) << pktype.error;
    std::map<int, const test::PktypeGlyph*> byCode;
    for (const test::PktypeGlyph& g : pktype.glyphs) byCode.emplace(g.code, &g);  // first occurrence wins
    for (std::uint32_t r = document.Fonts.PkGlyphs.Begin(font); r < document.Fonts.PkGlyphs.End(font); ++r) {
      const TPkGlyph& glyph = document.Fonts.PkGlyphs.glyphs[r];
      SCOPED_TRACE("code " + std::to_string(glyph.code));
      ASSERT_TRUE(byCode.count(glyph.code));
      const test::PktypeGlyph& expected = *byCode[glyph.code];
      EXPECT_EQ(glyph.hoff, expected.hoff);
      EXPECT_EQ(glyph.voff, expected.voff);
      if (expected.width > 0 && expected.height > 0) {
        EXPECT_EQ(glyph.width, expected.width);
        EXPECT_EQ(glyph.height, expected.height);
        EXPECT_EQ(BitmapRows(glyph), expected.rows);
      }
      // TeX's unit is the scaled point, so the advance is the TFM width scaled by s / 2^20.
      const double advance = double(expected.tfmWidth) * document.Fonts.PkFonts[font].scale / 1048576.0;
      EXPECT_NEAR(glyph.advance, advance, 1.0);
      ++compared;
    }
  }
  std::printf("compared %zu glyphs with pktype\n", compared);
  EXPECT_GT(compared, 40u);
}

constexpr std::uint32_t Dpi = 600;  // the viewer's default resolution

// Interprets every page of `dvi` and compares each character with dvitype:
// its code, its pixel from dvitype's h and v, and its advance with the
// width dvitype adds to h.
void ExpectEveryCharacterWhereDvitypePutsIt(const std::string& dvi, std::size_t atLeast) {
  const TempDir fonts;
  OpenedDocument opened(test::BinDir(), test::PrivatePkTree(fonts.Path()));
  ASSERT_EQ(opened.Load(dvi), 0);
  TDviDocument& document = opened.document;
  const test::DvitypeUnits units = test::RunDvitypeUnits(dvi);
  ASSERT_TRUE(units.ok);
  ASSERT_EQ(opened.options.ResX, Dpi);
  ASSERT_EQ(opened.options.ResY, Dpi);
  const std::uint64_t factor = test::PixelFactor(units.num, units.den, units.mag, Dpi);
  EXPECT_EQ(document.File.FixedX, factor);
  EXPECT_EQ(document.File.FixedY, factor);
  const auto dvitype = test::RunDvitypeCharacters(dvi);
  ASSERT_EQ(dvitype.size(), document.File.PageCount);
  std::size_t placed = 0, misplaced = 0, wrongAdvance = 0;
  for (int page = 0; page < document.File.PageCount; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    ASSERT_EQ(InterpretPage(document, page), 0);
    std::vector<TDisplayItem> chars;
    for (const TDisplayItem& item : document.Page.DisplayList)
      if (item.type == TItemType::PkChar) chars.push_back(item);
    ASSERT_EQ(chars.size(), dvitype[std::size_t(page)].size());
    for (std::size_t i = 0; i < chars.size(); ++i) {
      const test::DvitypeChar& expected = dvitype[std::size_t(page)][i];
      const TPkGlyph& glyph = document.Fonts.PkGlyphs.glyphs[chars[i].ref];
      SCOPED_TRACE("character " + std::to_string(i) + " code " + std::to_string(expected.code));
      ASSERT_EQ(glyph.code, expected.code);
      const bool inPlace = chars[i].x == test::PixelOf(expected.h, factor) - glyph.hoff &&
                           chars[i].y == test::PixelOf(expected.v, factor) - glyph.voff && chars[i].base == glyph.voff;
      if (!inPlace && misplaced++ < 5)
        ADD_FAILURE() << "at (" << chars[i].x << ", " << chars[i].y << "), dvitype's h " << expected.h << " v "
                      << expected.v << " give (" << test::PixelOf(expected.h, factor) - glyph.hoff << ", "
                      << test::PixelOf(expected.v, factor) - glyph.voff << ")";
      if (expected.width != 0 && glyph.advance != expected.width && wrongAdvance++ < 5)
        ADD_FAILURE() << "advance " << glyph.advance << ", dvitype's width " << expected.width;
    }
    placed += chars.size();
  }
  std::printf("%zu characters compared with dvitype: %zu misplaced, %zu with another advance\n", placed, misplaced,
              wrongAdvance);
  EXPECT_EQ(misplaced, 0u);
  EXPECT_EQ(wrongAdvance, 0u);
  EXPECT_GE(placed, atLeast);
}

TEST_F(PkFontsAgainstTex, EveryCharacterStandsWhereDvitypePutsIt) {
  ExpectEveryCharacterWhereDvitypePutsIt(dvi_, 100);
}

// LaTeX's own sample documents, as TeX Live ships them.
TEST(PkFontsAgainstTexSamples, EveryCharacterStandsWhereDvitypePutsIt) {
  for (const char* name : {"sample2e", "small2e", "lppl"}) {
    SCOPED_TRACE(name);
    const test::ProcessResult where = test::RunProcess({"kpsewhich", std::string(name) + ".tex"});
    if (where.exitCode != 0) GTEST_SKIP() << name << ".tex is not installed";
    TempDir dir;
    const test::ProcessResult copy =
        test::RunProcess({"cp", where.out.substr(0, where.out.find('\n')), dir.File(name) + ".tex"});
    ASSERT_EQ(copy.exitCode, 0) << copy.err;
    for (int run = 0; run < 2; ++run) {  // the second run has the references
      const test::ProcessResult latex =
          test::RunProcess({"latex", "-interaction=nonstopmode", std::string(name) + ".tex"}, {}, dir.Path());
      ASSERT_EQ(latex.exitCode, 0) << latex.out;
    }
    ExpectEveryCharacterWhereDvitypePutsIt(dir.File(name) + ".dvi", 700);
  }
}

// The benchmark's book: 305 pages of text in 16 fonts, with math.
TEST(PkFontsAgainstTexBook, EveryCharacterStandsWhereDvitypePutsIt) {
  TempDir dir;
  const test::ProcessResult book =
      test::RunProcess({"bash", std::string(ZEREVUVIV_SOURCE_DIR) + "/bench/make-book", dir.Path()});
  ASSERT_EQ(book.exitCode, 0) << book.out << book.err;
  ExpectEveryCharacterWhereDvitypePutsIt(dir.File("book.dvi"), 500000);
}

TEST_F(PkFontsAgainstTex, ReloadAfterAddingOneCharacterReadsOnlyThatFont) {
  // The fonts as the generator makes them, then copied to a tree of their
  // own without a generator: a font file that is needed and missing makes
  // the loading fail.
  OpenedDocument first(test::BinDir(), test::PrivatePkTree(dir_.MakeDir("generated")));
  ASSERT_EQ(first.Load(dvi_), 0);
  const std::string pkDir = dir_.MakeDir("PIXEL/DPI600");
  dir_.MakeDir("PIXEL/DPI720");
  for (const std::string& path : first.document.Fonts.PkPaths)
    if (!path.empty())
      test::RunProcess({"cp", path, path.find("DPI720") != std::string::npos ? dir_.File("PIXEL/DPI720/") : pkDir});

  OpenedDocument viewer(dir_.Path(), dir_.File("PIXEL/DPI$d"));
  ASSERT_EQ(viewer.Load(dvi_), 0);
  // TeX runs again: the bold text gains a "Q", which it did not use before.
  std::string source = ArticleSource;
  source.replace(source.find("\\textbf{bold}"), 13, "\\textbf{boldQ}");
  ASSERT_FALSE(test::CompileLatex(dir_.Path(), "article", source).empty());
  for (const std::string& path : viewer.document.Fonts.PkPaths)
    if (!path.empty() && path.find("cmbx10") == std::string::npos) std::remove(path.c_str());

  ASSERT_EQ(viewer.session.ReloadIfChanged(), TReloadResult::Reloaded) << "a font other than cmbx10 was read again";
  for (std::size_t font = 0; font < viewer.document.Fonts.PkFonts.size(); ++font) {
    const bool isBold = viewer.document.Fonts.PkFonts[font].name == "cmbx10";
    SCOPED_TRACE(viewer.document.Fonts.PkFonts[font].name);
    EXPECT_EQ(!viewer.document.Fonts.PkPaths[font].empty(), isBold && viewer.document.Fonts.PkGlyphs.CountOf(font) > 0);
    for (std::uint32_t r = viewer.document.Fonts.PkGlyphs.Begin(font); r < viewer.document.Fonts.PkGlyphs.End(font); ++r)
      EXPECT_FALSE(viewer.document.Fonts.PkGlyphs.glyphs[r].bitmap.empty());
  }
}

}  // namespace
}  // namespace zerevuviv
