// Pages with PostScript graphics rendered by zerevuviv-render at 300 dpi 1:1
// and compared pixel by pixel with dvips followed by Ghostscript, after
// alignment: a LaTeX article with two EPS figures (written here) and colour,
// and a Beamer talk with a TikZ picture. The ink agrees within 2 pixels each
// way and the reference's coloured pixels are matched in colour, on every
// page.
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

// A bar chart: filled bars in three colours, a frame, a curve and a label.
const char* const ChartEps = R"(%!PS-Adobe-3.0 EPSF-3.0
%%BoundingBox: 0 0 200 120
%%EndComments
0.8 0.1 0.1 setrgbcolor 20 10 30 80 rectfill
0.1 0.6 0.2 setrgbcolor 70 10 30 50 rectfill
0.1 0.2 0.8 setrgbcolor 120 10 30 100 rectfill
0 setgray 2 setlinewidth 5 5 moveto 195 5 lineto 195 115 lineto 5 115 lineto closepath stroke
0.9 0.5 0 setrgbcolor 3 setlinewidth 10 20 moveto 60 110 120 0 190 90 curveto stroke
0 setgray /Helvetica-Bold findfont 14 scalefont setfont 150 95 moveto (Bars) show
showpage
)";

// A disc and a ring, scaled by graphicx to a given width.
const char* const DiscEps = R"(%!PS-Adobe-2.0 EPSF-2.0
%%BoundingBox: 10 10 110 110
0.6 0.2 0.8 setrgbcolor 60 60 45 0 360 arc fill
1 1 0 setrgbcolor 8 setlinewidth 60 60 25 0 360 arc stroke
)";

const char* const Article = R"(\documentclass{article}
\usepackage[dvipsnames]{xcolor}
\usepackage{graphicx}
\begin{document}
\section*{Figures}
Text before the first figure, \textcolor{red}{some in red}.
\begin{center}\includegraphics{chart.eps}\end{center}
Text between the figures, and \colorbox{yellow}{a yellow box}.
\begin{center}\includegraphics[width=4cm]{disc.eps}\quad\includegraphics[angle=30,width=3cm]{chart.eps}\end{center}
Text after them.
\newpage
\fcolorbox{black}{SkyBlue}{A second page} with the disc again: \includegraphics[height=1cm]{disc.eps}.
\end{document}
)";

const char* const Talk = R"(\documentclass{beamer}
\usepackage{tikz}
\begin{document}
\begin{frame}{A title}
\begin{itemize}\item One \item Two\end{itemize}
\end{frame}
\begin{frame}{A picture}
\begin{center}
\begin{tikzpicture}
\fill[blue!30] (0,0) rectangle (3,2);
\draw[red,very thick] (0,0) -- (3,2);
\draw[green!50!black,thick] (1.5,1) circle (0.8);
\node[fill=yellow,draw] at (1.5,1) {Node};
\end{tikzpicture}
\end{center}
\end{frame}
\end{document}
)";

class PostScriptAgainstDvips : public ::testing::Test {
 protected:
  std::string Compile(const std::string& name, const char* source) {
    std::string log;
    const std::string dvi = test::CompileLatex(dir_.Path(), name, source, &log);
    EXPECT_FALSE(dvi.empty()) << log;
    return dvi;
  }

  void RenderOurs(const std::string& dvi, const std::string& prefix) {
    // An inch of margin, as dvips leaves: Beamer's pages start an inch above and left of the DVI origin.
    const test::ProcessResult result = test::RunProcess({test::BinDir() + "/zerevuviv-render", "-R300", "-Z1", "-B300px:300px",
                                                         "-P" + test::PrivatePkTree(dir_.Path()),
                                                         "--output=" + dir_.File(prefix + "%d.png"), dvi},
                                                        {"ZEREVUVIVOPTS="});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err.find("PostScript"), std::string::npos) << result.err;
  }

  void RenderTheirs(const std::string& dvi, const std::string& prefix) {
    const std::string ps = dir_.File(prefix + ".ps");
    test::ProcessResult result =
        test::RunProcess({"dvips", "-q", "-D300", "-o", ps, dvi},
                         {"TEXMFVAR=" + dir_.File("texmf-var"), "TEXPICTS=" + dir_.Path() + ":"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    result = test::RunProcess({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r300",
                               "-dTextAlphaBits=1", "-dGraphicsAlphaBits=1", "-dUseFastColor=true",
                               "-sOutputFile=" + dir_.File(prefix + "%d.png"), ps});
    ASSERT_EQ(result.exitCode, 0) << result.err;
  }

  test::RgbImage Load(const std::string& name) {
    test::RgbImage image;
    EXPECT_TRUE(test::ReadPngRgb(dir_.File(name), image)) << name;
    return image;
  }

  void ExpectPagesAgree(const std::string& ours, const std::string& theirs, int pages) {
    for (int page = 1; page <= pages; ++page) {
      SCOPED_TRACE(ours + " page " + std::to_string(page));
      const std::string n = std::to_string(page);
      // Both put the DVI origin one inch from the top-left corner.
      const test::ColourAgreement a = test::CompareColour(Load(ours + n + ".png"), Load(theirs + n + ".png"), 0, 0);
      std::printf("%s page %d: shift %d,%d; dark %ld / %ld, ours near theirs %.4f, theirs near ours %.4f; "
                  "%ld coloured pixels, %.4f matched\n",
                  ours.c_str(), page, a.shiftX, a.shiftY, a.oursDark, a.theirsDark, a.oursNearTheirs,
                  a.theirsNearOurs, a.theirsColoured, a.colouredMatched);
      test::ExpectColourAgreement(a);
    }
  }

  TempDir dir_;
};

TEST_F(PostScriptAgainstDvips, ArticleWithTwoEpsFiguresAgreesOnEveryPage) {
  dir_.Write("chart.eps", ChartEps);
  dir_.Write("disc.eps", DiscEps);
  const std::string dvi = Compile("article", Article);
  ASSERT_FALSE(dvi.empty());
  RenderOurs(dvi, "ours-");
  RenderTheirs(dvi, "theirs-");
  ExpectPagesAgree("ours-", "theirs-", 2);
}

TEST_F(PostScriptAgainstDvips, BeamerTalkWithATikzPictureAgreesOnEveryPage) {
  const std::string dvi = Compile("talk", Talk);
  ASSERT_FALSE(dvi.empty());
  RenderOurs(dvi, "talk-ours-");
  RenderTheirs(dvi, "talk-theirs-");
  ExpectPagesAgree("talk-ours-", "talk-theirs-", 2);
}

// A figure that is missing is named, the rest of the page drawn.
TEST_F(PostScriptAgainstDvips, MissingFigureIsNamedAndThePageDrawn) {
  dir_.Write("disc.eps", DiscEps);
  const std::string dvi = Compile("missing", R"(\documentclass{article}
\usepackage{graphicx}
\begin{document}
Before. \includegraphics{disc.eps} After.
\end{document}
)");
  ASSERT_FALSE(dvi.empty());
  ASSERT_EQ(std::remove(dir_.File("disc.eps").c_str()), 0);
  const test::ProcessResult result = test::RunProcess(
      {test::BinDir() + "/zerevuviv-render", "-e", "-R300", "-Z1", "-P" + test::PrivatePkTree(dir_.Path()),
       "--output=" + dir_.File("m-%d.png"), dvi},
      {"ZEREVUVIVOPTS="});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.err.find("disc.eps"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("page 1"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace zerevuviv
