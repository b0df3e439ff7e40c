// A LaTeX article in colour (xcolor's \textcolor, \colorbox, \fcolorbox,
// \pagecolor, a colour group running over a page break) rendered by
// zerevuviv-render at 300 dpi 1:1 and compared pixel by pixel with dvips
// followed by Ghostscript, after alignment: the ink within 2 pixels each
// way, and the reference's coloured pixels matched in colour. Ghostscript
// turns cmyk into rgb without a colour profile (-dUseFastColor), as
// PostScript defines it and as we do.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/ColourAgreement.h"
#include "support/PkTree.h"
#include "support/PngReader.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"
#include "support/TexTools.h"

namespace zerevuviv {
namespace {

const char* const ColourArticle = R"(\documentclass{article}
\usepackage[dvipsnames]{xcolor}
\usepackage{color}
\begin{document}
\section*{Colour}
Black text, \textcolor{red}{red text}, \textcolor{blue}{blue with \textcolor{ForestGreen}{green}
inside} and black again. \textcolor[rgb]{0.6,0.2,0.8}{An rgb purple}, \textcolor[gray]{0.5}{a grey},
\textcolor[cmyk]{0,0.6,1,0}{a cmyk orange} and \textcolor[hsb]{0.55,0.9,0.8}{an hsb blue}.

\colorbox{yellow}{A yellow box} and \fcolorbox{black}{SkyBlue}{a framed SkyBlue box} and
\fcolorbox{Maroon}{white}{\textcolor{Maroon}{framed in maroon}}.

\noindent\textcolor{Orange}{\rule{4cm}{6mm}}\quad\rule{2cm}{6mm}\quad\colorbox{Lavender}{\rule{0pt}{8mm}\hspace{3cm}}

{\color{NavyBlue} A navy paragraph that runs over the page break.
\par\vspace*{\fill}\newpage
It is still navy on the second page.} And black after it.
\pagecolor{yellow!15}
\textcolor{red}{Red on a coloured page,} \colorbox{white}{a white box on it}.
\end{document}
)";

class ColourAgainstDvips : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string log;
    dvi_ = test::CompileLatex(dir_.Path(), "colour", ColourArticle, &log);
    ASSERT_FALSE(dvi_.empty()) << log;
  }

  void RenderOurs() {
    const test::ProcessResult result = test::RunProcess(
        {test::BinDir() + "/zerevuviv-render", "-R300", "-Z1", "-B0px:0px", "-P" + test::PrivatePkTree(dir_.Path()),
         "--output=" + dir_.File("ours-%d.png"), dvi_},
        {"ZEREVUVIVOPTS="});
    ASSERT_EQ(result.exitCode, 0) << result.err;
  }

  void RenderTheirs() {
    const std::string ps = dir_.File("colour.ps");
    test::ProcessResult result = test::RunProcess({"dvips", "-q", "-o", ps, dvi_}, {"TEXMFVAR=" + dir_.File("texmf-var")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    result = test::RunProcess({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r300",
                               "-dTextAlphaBits=1", "-dGraphicsAlphaBits=1", "-dUseFastColor=true",
                               "-sOutputFile=" + dir_.File("theirs-%d.png"), ps});
    ASSERT_EQ(result.exitCode, 0) << result.err;
  }

  test::RgbImage Load(const std::string& name) {
    test::RgbImage image;
    EXPECT_TRUE(test::ReadPngRgb(dir_.File(name), image)) << name;
    return image;
  }

  TempDir dir_;
  std::string dvi_;
};

TEST_F(ColourAgainstDvips, EveryPageAgreesInInkAndColour) {
  RenderOurs();
  RenderTheirs();
  for (int page = 1; page <= 2; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    const std::string n = std::to_string(page);
    EXPECT_EQ(test::PngColourType(dir_.File("ours-" + n + ".png")), 2);
    // dvips puts the DVI origin one inch from the paper's top-left corner.
    const test::ColourAgreement a = test::CompareColour(Load("ours-" + n + ".png"), Load("theirs-" + n + ".png"), 300, 300);
    std::printf("page %d: shift %d,%d; dark %ld / %ld, ours near theirs %.4f, theirs near ours %.4f; "
                "%ld coloured pixels, %.4f matched\n",
                page, a.shiftX, a.shiftY, a.oursDark, a.theirsDark, a.oursNearTheirs, a.theirsNearOurs,
                a.theirsColoured, a.colouredMatched);
    test::ExpectColourAgreement(a);
  }
  // The paper of page 2, which is too pale to count as coloured above.
  std::uint8_t ours[3], theirs[3];
  Load("ours-2.png").At(2, 2, ours);
  Load("theirs-2.png").At(302, 302, theirs);
  EXPECT_EQ(ours[2], 217);  // yellow!15: 255, 255, 0.85 x 255
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(ours[c], theirs[c], 2) << c;
}

}  // namespace
}  // namespace zerevuviv
