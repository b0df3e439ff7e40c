// Real TeX documents with fonts made by makepk: every glyph equals what
// pktype reads from the same PK file, every character stands where
// dvitype's h and v put it, and a reload reads only what changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "dvi/DviScale.h"
#include "dvi/PageInterpreter.h"
#include "fonts/FontLoading.h"
#include "options/OptionParser.h"
#include "platform/HeadlessPlatform.h"
#include "session/DocumentSession.h"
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

std::string DefaultPkTemplate() { return test::BinDir() + "/PIXEL/DPI$d"; }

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
  OpenedDocument opened(test::BinDir(), DefaultPkTemplate());
  ASSERT_EQ(opened.Load(dvi_), 0) << "fonts could not be loaded (makepk beside " << test::BinDir() << ")";
  const TDviDocument& document = opened.document;
  std::size_t compared = 0;
  for (std::size_t font = 0; font < document.PkFonts.size(); ++font) {
    if (document.PkGlyphs.CountOf(font) == 0) continue;
    SCOPED_TRACE(document.PkFonts[font].name);
    ASSERT_FALSE(document.PkPaths[font].empty());
    const test::PktypeReport pktype =
        test::RunPktype(document.PkPaths[font], document.PkFonts[font].name, FontDpi(document, font));
    ASSERT_TRUE(pktype.error.empty()) << pktype.error;
    std::map<int, const test::PktypeGlyph*> byCode;
    for (const test::PktypeGlyph& g : pktype.glyphs) byCode.emplace(g.code, &g);  // first occurrence wins
    for (std::uint32_t r = document.PkGlyphs.Begin(font); r < document.PkGlyphs.End(font); ++r) {
      const TPkGlyph& glyph = document.PkGlyphs.glyphs[r];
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
      const double advance = double(expected.tfmWidth) * document.PkFonts[font].scale / 1048576.0;
      EXPECT_NEAR(glyph.advance, advance, 1.0);
      ++compared;
    }
  }
  std::printf("compared %zu glyphs with pktype\n", compared);
  EXPECT_GT(compared, 40u);
}

TEST_F(PkFontsAgainstTex, EveryCharacterStandsWhereDvitypePutsIt) {
  OpenedDocument opened(test::BinDir(), DefaultPkTemplate());
  ASSERT_EQ(opened.Load(dvi_), 0);
  TDviDocument& document = opened.document;
  const auto dvitype = test::RunDvitypeCharacters(dvi_);
  ASSERT_EQ(dvitype.size(), document.PageCount);
  std::size_t placed = 0;
  for (int page = 0; page < document.PageCount; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    ASSERT_EQ(InterpretPage(document, page), 0);
    std::vector<TDisplayItem> chars;
    for (const TDisplayItem& item : document.DisplayList)
      if (item.type == ItemPkChar) chars.push_back(item);
    ASSERT_EQ(chars.size(), dvitype[std::size_t(page)].size());
    for (std::size_t i = 0; i < chars.size(); ++i) {
      const test::DvitypeChar& expected = dvitype[std::size_t(page)][i];
      const TPkGlyph& glyph = document.PkGlyphs.glyphs[chars[i].ref];
      SCOPED_TRACE("character " + std::to_string(i) + " code " + std::to_string(expected.code));
      EXPECT_EQ(glyph.code, expected.code);
      EXPECT_EQ(chars[i].x, ScaleToPixels(expected.h, ScaleRound, document.FixedX) - glyph.hoff);
      EXPECT_EQ(chars[i].y, ScaleToPixels(expected.v, ScaleRound, document.FixedY) - glyph.voff);
      EXPECT_EQ(chars[i].base, glyph.voff);
    }
    placed += chars.size();
  }
  std::printf("placed %zu characters as dvitype does\n", placed);
  EXPECT_GT(placed, 100u);
}

TEST_F(PkFontsAgainstTex, ReloadAfterAddingOneCharacterReadsOnlyThatFont) {
  // A private PK tree and no generator: a font file that is needed and
  // missing makes the loading fail.
  OpenedDocument first(test::BinDir(), DefaultPkTemplate());
  ASSERT_EQ(first.Load(dvi_), 0);
  const std::string pkDir = dir_.MakeDir("PIXEL/DPI600");
  dir_.MakeDir("PIXEL/DPI720");
  for (const std::string& path : first.document.PkPaths)
    if (!path.empty())
      test::RunProcess({"cp", path, path.find("DPI720") != std::string::npos ? dir_.File("PIXEL/DPI720/") : pkDir});

  OpenedDocument viewer(dir_.Path(), dir_.File("PIXEL/DPI$d"));
  ASSERT_EQ(viewer.Load(dvi_), 0);
  // TeX runs again: the bold text gains a "Q", which it did not use before.
  std::string source = ArticleSource;
  source.replace(source.find("\\textbf{bold}"), 13, "\\textbf{boldQ}");
  ASSERT_FALSE(test::CompileLatex(dir_.Path(), "article", source).empty());
  for (const std::string& path : viewer.document.PkPaths)
    if (!path.empty() && path.find("cmbx10") == std::string::npos) std::remove(path.c_str());

  ASSERT_EQ(viewer.session.ReloadIfChanged(), TReloadResult::Reloaded) << "a font other than cmbx10 was read again";
  for (std::size_t font = 0; font < viewer.document.PkFonts.size(); ++font) {
    const bool isBold = viewer.document.PkFonts[font].name == "cmbx10";
    SCOPED_TRACE(viewer.document.PkFonts[font].name);
    EXPECT_EQ(!viewer.document.PkPaths[font].empty(), isBold && viewer.document.PkGlyphs.CountOf(font) > 0);
    for (std::uint32_t r = viewer.document.PkGlyphs.Begin(font); r < viewer.document.PkGlyphs.End(font); ++r)
      EXPECT_FALSE(viewer.document.PkGlyphs.glyphs[r].bitmap.empty());
  }
}

}  // namespace
}  // namespace zerevuviv
