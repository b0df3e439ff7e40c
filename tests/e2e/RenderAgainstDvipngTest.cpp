// Pages rendered by zerevuviv-render compared pixel by pixel with dvipng's
// rendering of the same DVI file from the same PK files, aligned on the DVI
// origin: at 600 dpi 1:1, and at 120 dpi (600 dpi fonts shrunk five times)
// against zoom 0.2 with grey levels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "support/ImageAgreement.h"
#include "support/PkTree.h"
#include "support/PngReader.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"
#include "support/TexTools.h"

namespace zerevuviv {
namespace {

const char* const ComparedSource = R"(\documentclass{article}
\begin{document}
\section{Rendering}
Text in several fonts: roman, \textit{italic}, \textbf{bold}, \textsl{slanted},
\textsc{Small Caps}, \texttt{typewriter}, and {\small small} and {\large large} sizes.
Math: $\sum_{i=1}^n \alpha_i x^2 \le \sqrt{\int_0^1 f(t)\,dt}$.
\par\noindent\rule{4cm}{0.4pt}\quad\rule{1pt}{1cm}\quad\rule{2cm}{3mm}
\begin{equation} \left( \frac{a+b}{c} \right)^2 = \prod_{k=1}^{m} y_k \end{equation}
\newpage
A second page, with a footnote.\footnote{The footnote.}
\end{document}
)";

using test::Agreement;
using test::Compare;

// Grey levels of our picture that are not on the ramp 255, 238, ..., 0.
long GreysOffTheRamp(const test::GreyImage& image) {
  long off = 0;
  for (std::uint8_t g : image.grey) off += g % 17 != 0;
  return off;
}

class RenderAgainstDvipng : public ::testing::Test {
 protected:
  void SetUp() override {
    pkTemplate_ = test::PrivatePkTree(dir_.Path());
    std::string log;
    dvi_ = test::CompileLatex(dir_.Path(), "page", ComparedSource, &log);
    ASSERT_FALSE(dvi_.empty()) << log;
  }

  // Our pages, with the PK files of the test's own tree, which dvipng is
  // given next (the first run also makes what the tree lacks).
  void RenderOurs(const std::string& zoom, const std::string& prefix) {
    const test::ProcessResult result =
        test::RunProcess({test::BinDir() + "/zerevuviv-render", "-R600", zoom, "-B0px:0px", "-P" + pkTemplate_,
                          "--output=" + dir_.File(prefix + "%d.png"), dvi_},
                         {"ZEREVUVIVOPTS="});
    ASSERT_EQ(result.exitCode, 0) << result.err;
  }

  // kpathsea's names <font>.<dpi>pk for every PK file of our tree, so that
  // dvipng uses exactly those.
  std::string LinkPkFiles() {
    const std::string links = dir_.MakeDir("pk");
    const std::string pixel = dir_.File("PIXEL");
    test::RunProcess({"sh", "-c",
                      "for f in \"$0\"/DPI*/*.PK; do d=${f%/*}; d=${d##*/DPI}; n=${f##*/}; "
                      "ln -sf \"$f\" \"$1/${n%.PK}.${d}pk\"; done",
                      pixel, links});
    return links;
  }

  void RenderTheirs(const std::string& resolution, const std::string& shrink, const std::string& prefix) {
    const std::string links = LinkPkFiles();
    const test::ProcessResult result = test::RunProcess(
        {"dvipng", "--freetype0", "-q", "-D", resolution, "-Q", shrink, "-O", "0in,0in", "-T", "8.5in,11in", "-o",
         dir_.File(prefix + "%d.png"), dvi_},
        {"MKTEXPK=0", "TEXMFVAR=" + dir_.File("texmf-var"), "PKFONTS=" + links + ":"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    ASSERT_EQ(result.err.find("not found"), std::string::npos) << result.err;
  }

  test::GreyImage Load(const std::string& name) {
    test::GreyImage image;
    EXPECT_TRUE(test::ReadPngGrey(dir_.File(name), image)) << name;
    return image;
  }

  TempDir dir_;
  std::string pkTemplate_;
  std::string dvi_;
};

// Residual differences at 600 dpi: dvipng, like dvitype, keeps each
// character within a few pixels of the rounded DVI position but otherwise
// advances by the glyph's own pixel width (drift correction), while we round
// every character's DVI position on its own. So some characters stand one
// pixel apart, which turns their edge pixels into mismatches (about 5% of the
// dark pixels of text at 10 pt, whose strokes are 4 to 8 pixels wide), but
// every dark pixel of one picture has ink of the other next to it.
TEST_F(RenderAgainstDvipng, AtFullSizeThePixelsAgree) {
  RenderOurs("-Z1", "ours-");
  RenderTheirs("600", "1", "theirs-");
  for (int page = 1; page <= 2; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    const Agreement a = Compare(Load("ours-" + std::to_string(page) + ".png"),
                                Load("theirs-" + std::to_string(page) + ".png"));
    std::printf("600 dpi page %d: %ld dark pixels, overlap %.4f, ours near theirs %.5f, theirs near ours %.5f, "
                "ink ratio %.3f\n",
                page, a.darkPixels, a.overlap, a.oursNearTheirs, a.theirsNearOurs, a.inkRatio);
    test::ExpectAgreement(a, test::SamePkFilesAtFullSize);
  }
}

// Residual differences at zoom 0.2: we place a shrunk item at the rounded-up
// view position of its corner and make its size the rounded-up share of the
// font pixels, so items stand up to one view pixel right of and below
// dvipng's and come out slightly larger; we show 16 grey levels where dvipng
// shows 26. Pixel-exact overlap is therefore low, but every clearly dark
// pixel of one picture has ink of the other within one pixel, the total ink
// agrees within a quarter, and every grey is one of the ramp's.
TEST_F(RenderAgainstDvipng, AtZoomPointTwoGreyLevelsAgree) {
  RenderOurs("-Z0.2", "small-ours-");
  RenderTheirs("120", "5", "small-theirs-");
  for (int page = 1; page <= 2; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    const test::GreyImage ours = Load("small-ours-" + std::to_string(page) + ".png");
    const Agreement a = Compare(ours, Load("small-theirs-" + std::to_string(page) + ".png"));
    std::printf("zoom 0.2 page %d: %ld dark pixels, overlap %.4f, ours near theirs %.5f, theirs near ours %.5f, "
                "ink ratio %.3f\n",
                page, a.darkPixels, a.overlap, a.oursNearTheirs, a.theirsNearOurs, a.inkRatio);
    EXPECT_GT(a.darkPixels, 300);
    EXPECT_GE(a.oursNearTheirs, 0.97);  // a rounded-up size and position may add up to two pixels
    EXPECT_GE(a.theirsNearOurs, 0.97);
    EXPECT_NEAR(a.inkRatio, 1.0, 0.25);
    EXPECT_EQ(GreysOffTheRamp(ours), 0);
  }
}

}  // namespace
}  // namespace zerevuviv
