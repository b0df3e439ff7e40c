// Type 1 fonts drawn by FreeType from their font files instead of PK files
// made first. A Latin Modern article in T1 and OT1 with math: every glyph
// lies within one pixel of ps2pk's glyph of the same font at the same size
// (the PK files makepk makes), and the page within two pixels of dvipng's
// FreeType page, both ways. Map lines of our own: re-encoding, slant and
// extension drawn as dvipng draws them; a missing Type 1 file leaves the
// font to makepk.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>

#include "fonts/TypeOneFonts.h"
#include "platform/HeadlessPlatform.h"
#include "platform/TexFontFinder.h"
#include "session/DocumentSession.h"
#include "support/Json.h"
#include "support/PngReader.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"
#include "support/TexTools.h"

namespace zerevuviv {
namespace {

using test::JsonValue;

const char* const Article = R"(\documentclass{article}
\usepackage[OT1,T1]{fontenc}\usepackage{lmodern}
\begin{document}
Cork: Caf\'e, na\"ive, \v{C}esk\'y, gar\c{c}on, \AA{}ngstr\"om, \guillemotleft fi, fl, ffi\guillemotright{}
--- \textit{italic}, \textbf{bold}, \textsc{Small Caps}, \textsl{slanted}, {\small small}, {\large large}.

{\fontencoding{OT1}\selectfont OT1: Stra\ss e, \oe uvre, \AE sop, fi, ffl, ``quotes'' --- \textit{italic \& bold}
\textbf{ABCxyz 0123}.}

Math: $\sum_{i=1}^n \alpha_i x^2 \le \sqrt{\int_0^1 f(t)\,dt}$, $\mathcal{F}\otimes\nabla\Omega$ and
\begin{equation} \left( \frac{a+b}{c} \right)^2 = \prod_{k=1}^{m} y_k \Bigl\{ \biggl[ x \biggr] \Bigr\} \end{equation}
\end{document}
)";

bool HaveTools() {
  for (const char* program : {"latex", "dvipng", "mktexpk", "ps2pk", "kpsewhich"})
    if (!test::HaveProgram(program)) return false;
  return true;
}

bool InkAt(const TPkGlyph& g, int x, int y) {
  if (x < 0 || y < 0 || x >= g.width || y >= g.height) return false;
  return (g.bitmap[std::size_t(y) * GlyphRowBytes(g.width) + std::size_t(x / 8)] & (0x80 >> (x % 8))) != 0;
}

long Ink(const TPkGlyph& g) {
  long ink = 0;
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x) ink += InkAt(g, x, y);
  return ink;
}

// Ink of glyph `a` that has no ink of `b` within one pixel, both placed at
// their reference points.
long InkAwayFrom(const TPkGlyph& a, const TPkGlyph& b) {
  const auto ink = InkAt;
  long away = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      if (!ink(a, x, y)) continue;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx)
          near = ink(b, x - a.hoff + b.hoff + dx, y - a.voff + b.voff + dy);
      away += !near;
    }
  return away;
}

// The share of dark pixels of `a` with some ink of `b` within `reach` pixels.
double NearShare(const test::GreyImage& a, const test::GreyImage& b, int reach) {
  long dark = 0, near = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      if (a.At(x, y) >= 128) continue;
      ++dark;
      bool found = false;
      for (int dy = -reach; dy <= reach && !found; ++dy)
        for (int dx = -reach; dx <= reach && !found; ++dx) found = b.At(x + dx, y + dy) < 224;
      near += found;
    }
  return dark ? double(near) / double(dark) : 0;
}

class TypeOneFreeType : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!HaveTools()) return;
    dir_ = new TempDir;
    std::string log;
    dvi_ = test::CompileLatex(dir_->Path(), "doc", Article, &log);
    if (dvi_.empty()) failure_ = "latex failed:\n" + log;
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    if (!HaveTools()) GTEST_SKIP() << "TeX Live's latex, dvipng, mktexpk, ps2pk";
    ASSERT_TRUE(failure_.empty()) << failure_;
  }

  test::ProcessResult Render(const std::vector<std::string>& arguments, std::vector<std::string> environment = {}) {
    std::vector<std::string> argv = {test::BinDir() + "/zerevuviv-render", "-e", "-R600",
                                     "-P" + dir_->File("PIXEL/DPI$d")};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    environment.push_back("ZEREVUVIVOPTS=");
    return test::RunProcess(argv, environment);
  }

  static TempDir* dir_;
  static std::string dvi_, failure_;
};

TempDir* TypeOneFreeType::dir_ = nullptr;
std::string TypeOneFreeType::dvi_, TypeOneFreeType::failure_;

TEST_F(TypeOneFreeType, EveryGlyphLiesWithinOnePixelOfPs2pksGlyph) {
  // ps2pk's glyphs: the PK files makepk makes for the document.
  const test::ProcessResult made = Render({"--type1=pk", "--info", dvi_});
  ASSERT_EQ(made.exitCode, 0) << made.err;

  THeadlessPlatform platform;
  TViewerOptions options;
  options.Chinese = 0;
  options.PkPathTemplate = dir_->File("PIXEL/DPI$d");
  TDocumentSession freeType(platform, options, test::BinDir() + "/zerevuviv.EXE");
  freeType.Document().Settings.TexFonts = &KpathseaFonts();
  ASSERT_EQ(freeType.LoadDocument(dvi_), 0);
  TDocumentSession ps2pk(platform, options, test::BinDir() + "/zerevuviv.EXE");
  ps2pk.Document().Settings.TexFonts = &KpathseaFonts();
  ps2pk.Document().Settings.PreferPkFiles = true;
  ASSERT_EQ(ps2pk.LoadDocument(dvi_), 0);

  const TFontTables& ours = freeType.Document().Fonts;
  const TFontTables& theirs = ps2pk.Document().Fonts;
  ASSERT_EQ(ours.PkFonts.size(), theirs.PkFonts.size());
  int fonts = 0, glyphs = 0;
  long farPixels = 0;
  bool t1 = false, ot1 = false, math = false;
  for (std::size_t f = 0; f < ours.PkFonts.size(); ++f) {
    if (f >= ours.PkGlyphs.FontCount() || ours.PkGlyphs.CountOf(f) == 0) continue;
    const std::string& name = ours.PkFonts[f].name;
    SCOPED_TRACE(name);
    ASSERT_EQ(ours.PkSources[f], TPkFontSource::TypeOne);
    ASSERT_EQ(theirs.PkSources[f], TPkFontSource::PkFile);
    t1 |= name.rfind("ec-", 0) == 0;
    ot1 |= name.rfind("rm-", 0) == 0;
    math |= name.rfind("lmsy", 0) == 0 || name.rfind("lmex", 0) == 0;
    ++fonts;
    for (std::uint32_t k = ours.PkGlyphs.Begin(f); k < ours.PkGlyphs.End(f); ++k) {
      const TPkGlyph& a = ours.PkGlyphs.glyphs[k];
      const TPkGlyph& b = theirs.PkGlyphs.glyphs[k];
      SCOPED_TRACE("character " + std::to_string(a.code));
      ASSERT_EQ(a.code, b.code);
      EXPECT_EQ(a.advance, b.advance);
      // The two rasterisers fill an edge pixel differently (ps2pk's
      // stems come out a pixel bolder now and then): at most one ink pixel
      // in 200 of a glyph may lie further off. Measured: 3 pixels of the
      // 899 of ec-lmr9's "m", none elsewhere.
      const long away = InkAwayFrom(a, b), awayTheirs = InkAwayFrom(b, a);
      EXPECT_LE(away * 200, Ink(a)) << away << " of " << Ink(a);
      EXPECT_LE(awayTheirs * 200, Ink(b)) << awayTheirs << " of " << Ink(b);
      farPixels += away + awayTheirs;
      ++glyphs;
    }
  }
  EXPECT_TRUE(t1 && ot1 && math);
  std::printf("%d fonts, %d glyphs compared with ps2pk's, %ld ink pixels more than one pixel off\n", fonts,
              glyphs, farPixels);
  EXPECT_GT(glyphs, 100);
}

TEST_F(TypeOneFreeType, ThePageLiesWithinTwoPixelsOfDvipngsFreeTypePage) {
  const test::ProcessResult info = Render({"--info", dvi_}, {"TEXMFVAR=" + dir_->File("no-var")});
  ASSERT_EQ(info.exitCode, 0) << info.err;
  const JsonValue fonts = test::ParseJson(info.out);
  for (const JsonValue& font : fonts["pk_fonts"].items)
    if (font["glyphs"].Int() > 0) EXPECT_EQ(font["source"].text, "type1") << font["name"].text;

  const test::ProcessResult ours = Render({"-Z1", "-B0px:0px", "--output=" + dir_->File("ours.png"), dvi_});
  ASSERT_EQ(ours.exitCode, 0) << ours.err;
  const test::ProcessResult theirs = test::RunProcess(
      {"dvipng", "-D", "600", "-Q", "1", "-O", "0in,0in", "-T", "8.5in,11in", "-o", dir_->File("theirs.png"), dvi_},
      {"MKTEXPK=0", "PKFONTS=" + dir_->MakeDir("no-pk") + "//"});
  ASSERT_EQ(theirs.exitCode, 0) << theirs.err;
  test::GreyImage mine, peer;
  ASSERT_TRUE(test::ReadPngGrey(dir_->File("ours.png"), mine));
  ASSERT_TRUE(test::ReadPngGrey(dir_->File("theirs.png"), peer));
  const double oursNear = NearShare(mine, peer, 2), theirsNear = NearShare(peer, mine, 2);
  std::printf("within 2 px: ours near dvipng's %.5f, dvipng's near ours %.5f\n", oursNear, theirsNear);
  EXPECT_GE(oursNear, 0.9999);
  EXPECT_GE(theirsNear, 0.9999);
}


// Map lines of our own in a map directory searched first: Latin Modern
// Roman as it is, slanted, extended and re-encoded (A and B, a and b
// swapped), drawn as dvipng draws the same lines; and one whose Type 1
// file is missing, which makepk makes with ps2pk from its ps2pk.map line.
class TypeOneMapLines : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTools() || !test::HaveProgram("tex")) GTEST_SKIP() << "TeX Live's tex, dvipng, mktexpk, ps2pk";
    const std::string tfm = Lookup("ec-lmr10.tfm"), enc = Lookup("lm-ec.enc");
    ASSERT_FALSE(tfm.empty() || enc.empty());
    for (const char* name : {"mylmr", "myslant", "myextend", "myswap", "mymissing"})
      ASSERT_EQ(test::RunProcess({"cp", tfm, dir_.File(std::string(name) + ".tfm")}).exitCode, 0);
    dir_.Write("swap.enc", Swapped(test::RunProcess({"cat", enc}).out));
    const std::string lm = "LMRoman10-Regular \" enclmec ReEncodeFont \" <lm-ec.enc <lmr10.pfb\n";
    const std::string lines =
        "mylmr " + lm +
        "myslant LMRoman10-Regular \" .25 SlantFont enclmec ReEncodeFont \" <lm-ec.enc <lmr10.pfb\n"
        "myextend LMRoman10-Regular \" 1.4 ExtendFont enclmec ReEncodeFont \" <lm-ec.enc <lmr10.pfb\n"
        "myswap LMRoman10-Regular \" swapped ReEncodeFont \" <swap.enc <lmr10.pfb\n";
    dir_.Write("psfonts.map", lines + "mymissing LMRoman10-Regular \" enclmec ReEncodeFont \" <lm-ec.enc <absent.pfb\n");
    // dvipng reads ps2pk.map, and makepk takes its line after psfonts.map's.
    dir_.Write("ps2pk.map", lines + "mymissing " + lm);
    environment_ = {"TEXFONTMAPS=" + dir_.Path() + ":", "TFMFONTS=" + dir_.Path() + ":", "ENCFONTS=" + dir_.Path() + ":",
                    "ZEREVUVIVOPTS="};
  }

  static std::string Lookup(const std::string& file) {
    const std::string out = test::RunProcess({"kpsewhich", file}).out;
    return out.substr(0, out.find('\n'));
  }

  // lm-ec.enc named "swapped", with the names of A and B, a and b exchanged.
  static std::string Swapped(std::string text) {
    text.replace(text.find("/enclmec"), 8, "/swapped");
    for (const char* pair : {"AB", "ab"}) {
      const std::string first = std::string("\n/") + pair[0] + "\n", second = std::string("\n/") + pair[1] + "\n";
      const std::size_t at = text.find(first), other = text.find(second);
      text.replace(other, second.size(), first);
      text.replace(at, first.size(), second);
    }
    return text;
  }

  std::string Compile(const std::string& body) {
    dir_.Write("doc.tex", body + "\\bye\n");
    const test::ProcessResult tex =
        test::RunProcess({"tex", "-interaction=nonstopmode", "-halt-on-error", "doc.tex"}, environment_, dir_.Path());
    EXPECT_EQ(tex.exitCode, 0) << tex.out;
    return dir_.File("doc.dvi");
  }

  test::ProcessResult Render(const std::string& dvi, const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {test::BinDir() + "/zerevuviv-render", "-e", "-R600",
                                     "-P" + dir_.File("PIXEL/DPI$d")};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    argv.push_back(dvi);
    return test::RunProcess(argv, environment_);
  }

  TempDir dir_;
  std::vector<std::string> environment_;
};

TEST_F(TypeOneMapLines, SlantExtendAndEncodingAreDrawnAsDvipngDrawsThem) {
  const std::string dvi = Compile(
      "\\nopagenumbers\\font\\a=mylmr \\font\\s=myslant \\font\\e=myextend \\font\\r=myswap\n"
      "\\a ABab Hello \\par \\s ABab Hello \\par \\e ABab Hello \\par \\r ABab Hello \\par\n");
  const test::ProcessResult info = Render(dvi, {"--info"});
  ASSERT_EQ(info.exitCode, 0) << info.err;
  const JsonValue fonts = test::ParseJson(info.out);
  int typeOne = 0;
  for (const JsonValue& font : fonts["pk_fonts"].items) typeOne += font["source"].text == "type1";
  EXPECT_EQ(typeOne, 4);

  ASSERT_EQ(Render(dvi, {"-Z1", "-B0px:0px", "--output=" + dir_.File("ours.png")}).exitCode, 0);
  std::vector<std::string> environment = environment_;
  environment.insert(environment.end(), {"MKTEXPK=0", "PKFONTS=" + dir_.MakeDir("no-pk") + "//"});
  const test::ProcessResult theirs = test::RunProcess(
      {"dvipng", "-D", "600", "-Q", "1", "-O", "0in,0in", "-T", "8.5in,11in", "-o", dir_.File("theirs.png"), dvi},
      environment);
  ASSERT_EQ(theirs.exitCode, 0) << theirs.err;
  test::GreyImage mine, peer;
  ASSERT_TRUE(test::ReadPngGrey(dir_.File("ours.png"), mine));
  ASSERT_TRUE(test::ReadPngGrey(dir_.File("theirs.png"), peer));
  const double oursNear = NearShare(mine, peer, 2), theirsNear = NearShare(peer, mine, 2);
  std::printf("map lines of our own, within 2 px: ours near dvipng's %.5f, dvipng's near ours %.5f\n", oursNear,
              theirsNear);
  EXPECT_GE(oursNear, 0.9999);
  EXPECT_GE(theirsNear, 0.9999);
}

TEST_F(TypeOneMapLines, AFontWhoseTypeOneFileIsMissingIsMadeByMakepk) {
  const std::string dvi = Compile("\\nopagenumbers\\font\\m=mymissing \\font\\a=mylmr \\m Hello \\a Hello\n");
  const test::ProcessResult info = Render(dvi, {"--info"});
  ASSERT_EQ(info.exitCode, 0) << info.err;
  const JsonValue fonts = test::ParseJson(info.out);
  std::map<std::string, std::string> sources;
  for (const JsonValue& font : fonts["pk_fonts"].items) {
    sources[font["name"].text] = font["source"].text;
    if (font["name"].text == "mymissing") EXPECT_EQ(font["path"].text, dir_.File("PIXEL/DPI600/mymissing.PK"));
  }
  EXPECT_EQ(sources["mymissing"], "pk");
  EXPECT_EQ(sources["mylmr"], "type1");
}

}  // namespace
}  // namespace zerevuviv
