// The text of real documents compiled here: LaTeX articles in T1 and OT1
// (accents, ligatures, quotes and dashes), one with mathematics, a plain TeX
// document in Chinese through cctex (zitis, two sizes, symbols) and a LaTeX
// document with the CJK package's Unicode subfonts. zerevuviv-render's
// --text must give every word and character of the source in order, and
// --find must find each word, one of them across a hyphenated line end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "support/Json.h"
#include "support/PkTree.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"
#include "support/TexTools.h"

namespace zerevuviv {
namespace {

const char* const Paragraph = R"(The Größe of a naïve fiancée is official: fluffy waffles, “quoted” words and
‘single’ ones, dashes 1–2 and yes—no, a café in Århus, Ærø and Œuvre, Łódź and façade.
)";

// The words of the paragraph as the page must give them.
const std::vector<std::string> ParagraphWords = {
    "The", "Größe", "of", "a", "naïve", "fiancée", "is", "official:", "fluffy", "waffles,", "“quoted”", "words",
    "and", "‘single’", "ones,", "dashes", "1–2", "and", "yes—no,", "a", "café", "in", "Århus,", "Ærø", "and",
    "Œuvre,", "Łódź", "and", "façade."};

// Long words in a narrow column: TeX breaks some of them with a hyphen.
const char* const Narrow = R"(\par\begin{minipage}{3.2cm}
Characteristically incomprehensible administrative representatives
internationalised extraordinarily unquestionable responsibilities.
\end{minipage}
)";
const std::vector<std::string> NarrowWords = {
    "Characteristically", "incomprehensible", "administrative", "representatives", "internationalised",
    "extraordinarily", "unquestionable", "responsibilities."};

const char* const Mathematics = R"(\documentclass{article}
\begin{document}
Inline $\alpha+\beta=\gamma$ and $x^2\le\infty$, then
\[ \sum_{i=1}^{n} a_i \int_0^1 f(t)\,dt \]
\end{document}
)";

const char* const CjkDocument = R"(\documentclass{article}
\usepackage{CJKutf8}
\begin{document}
\begin{CJK}{UTF8}{gbsn}
中文文字排版，汉字“测试”。
\end{CJK}
\end{document}
)";

const char* const CctexDocument = R"(\input cctex.tex
\nopagenumbers \parindent=0pt
\ccnormal\ziti{A}啊亍。中国\par
\cclarge\zitichar{K}文字排版，蓠\par
\ccnormal\pushziti\ziti{c}齐摺\popziti 齐 Latin words\par
≤∞←↓ぁァΑ\par
\bye
)";

// One JSON object per line.
std::vector<test::JsonValue> JsonLines(const std::string& text) {
  std::vector<test::JsonValue> values;
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string::npos; start = end + 1, end = text.find('\n', start))
    values.push_back(test::ParseJson(text.substr(start, end - start)));
  return values;
}

class PageTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"latex", "tex", "mktexpk"})
      if (!test::HaveProgram(program)) GTEST_SKIP() << program << " of TeX Live";
    // The fonts these documents need beyond the shared ones are made here.
    pkTemplate_ = test::PrivatePkTree(dir_.Path());
  }

  std::string CompileArticle(const std::string& name, const std::string& preamble, const std::string& body) {
    std::string log;
    const std::string dvi = test::CompileLatex(dir_.Path(), name,
                                               "\\documentclass{article}\n\\usepackage[utf8]{inputenc}\n" + preamble +
                                                   "\\begin{document}\n" + body + "\\end{document}\n",
                                               &log);
    EXPECT_FALSE(dvi.empty()) << log;
    return dvi;
  }

  test::ProcessResult Render(const std::string& action, const std::string& dvi,
                             const std::vector<std::string>& environment = {}) const {
    std::vector<std::string> env = {"ZEREVUVIVOPTS="};
    env.insert(env.end(), environment.begin(), environment.end());
    return test::RunProcess({test::BinDir() + "/zerevuviv-render", "-e", "-P" + pkTemplate_, action, dvi}, env);
  }

  // Every word in order: each after the one before, separated as printed.
  static void ExpectWordsInOrder(const std::string& text, const std::vector<std::string>& words) {
    std::size_t at = 0;
    for (const std::string& word : words) {
      const std::size_t found = text.find(word, at);
      ASSERT_NE(found, std::string::npos) << "\"" << word << "\" after position " << at << " of:\n" << text;
      at = found + word.size();
    }
  }

  TempDir dir_;
  std::string pkTemplate_;
};

// Computer Modern in T1 (EC fonts) and OT1 (accents set over letters),
// and Times: virtual fonts over Type 1 fonts in TeX Base 1 encoding (8r.enc).
TEST_F(PageTextTest, LatexArticlesInT1Ot1AndTimesGiveEveryWordInOrder) {
  const std::vector<std::pair<const char*, const char*>> articles = {
      {"T1", "\\usepackage[T1]{fontenc}\n"},
      {"OT1", "\\usepackage[OT1]{fontenc}\n"},
      {"Times", "\\usepackage[T1]{fontenc}\\usepackage{mathptmx}\n"},
  };
  for (const auto& [name, preamble] : articles) {
    SCOPED_TRACE(name);
    if (std::string(name) == "Times" && !test::HaveProgram("ps2pk")) continue;
    const std::string dvi = CompileArticle(std::string("article-") + name, preamble, std::string(Paragraph) + Narrow);
    ASSERT_FALSE(dvi.empty());
    const test::ProcessResult text = Render("--text=0", dvi);
    ASSERT_EQ(text.exitCode, 0) << text.err;
    ExpectWordsInOrder(text.out, ParagraphWords);
    EXPECT_EQ(text.out.find("\xEF\xBF\xBD"), std::string::npos) << "no replacement characters:\n" << text.out;
    EXPECT_EQ(text.out.find("ﬁ"), std::string::npos);

    // A word that a hyphen breaks is found whole, in two boxes.
    ASSERT_NE(text.out.find("-\n"), std::string::npos) << "the narrow column breaks a word:\n" << text.out;
    int broken = 0;
    for (const std::string& word : NarrowWords) {
      const test::ProcessResult found = Render("--find=" + word, dvi);
      ASSERT_EQ(found.exitCode, 0) << found.err;
      const std::vector<test::JsonValue> matches = JsonLines(found.out);
      ASSERT_EQ(matches.size(), 1u) << word << ":\n" << found.out;
      EXPECT_EQ(matches[0]["page"].Int(), 0);
      EXPECT_LT(matches[0]["left"].Int(), matches[0]["right"].Int());
      EXPECT_LT(matches[0]["top"].Int(), matches[0]["bottom"].Int());
      if (matches[0]["boxes"].items.size() == 2) ++broken;
    }
    EXPECT_GE(broken, 1) << "a word found across the line end";
    // Small letters find the capital too; a capital finds only itself.
    EXPECT_EQ(JsonLines(Render("--find=größe", dvi).out).size(), 1u);
    EXPECT_EQ(JsonLines(Render("--find=GRÖSSE", dvi).out).size(), 0u);
    EXPECT_EQ(JsonLines(Render("--find=and", dvi).out).size(), 4u);
  }
}

TEST_F(PageTextTest, MathematicsGivesItsSymbolsInOrder) {
  std::string log;
  const std::string dvi = test::CompileLatex(dir_.Path(), "math", Mathematics, &log);
  ASSERT_FALSE(dvi.empty()) << log;
  const test::ProcessResult text = Render("--text=0", dvi);
  ASSERT_EQ(text.exitCode, 0) << text.err;
  ExpectWordsInOrder(text.out, {"Inline", "α", "+", "β", "=", "γ", "and", "x", "2", "≤", "∞", "then"});
  ExpectWordsInOrder(text.out, {"∑", "a", "∫", "f(t)", "dt"});
}

TEST_F(PageTextTest, ChineseThroughCctexGivesEveryCharacterInOrder) {
  for (const char* program : {"pltotf"})
    if (!test::HaveProgram(program)) GTEST_SKIP() << program;
  const std::string tfmDir = dir_.File("texmf/fonts/tfm");
  ASSERT_EQ(test::RunProcess({"bash", std::string(ZEREVUVIV_SOURCE_DIR) + "/scripts/make-cctfm", "-d", tfmDir, "10", "20"})
                .exitCode,
            0);
  const test::ProcessResult converted = test::RunProcess(
      {test::BinDir() + "/cctex", "-e", "-o", dir_.File("cc.tex"), dir_.Write("cc.utf8", CctexDocument)});
  ASSERT_EQ(converted.exitCode, 0) << converted.err;
  const test::ProcessResult tex = test::RunProcess(
      {"tex", "-interaction=nonstopmode", "-halt-on-error", "cc.tex"},
      {"TEXINPUTS=.:" + std::string(ZEREVUVIV_SOURCE_DIR) + "/examples//:", "TFMFONTS=" + tfmDir + "//:"}, dir_.Path());
  ASSERT_EQ(tex.exitCode, 0) << tex.out;
  const test::ProcessResult text = Render("--text=0", dir_.File("cc.dvi"), {"TFMFONTS=" + tfmDir + "//:"});
  ASSERT_EQ(text.exitCode, 0) << text.err;
  EXPECT_EQ(text.out, "啊亍。中国\n文字排版，蓠\n齐摺齐 Latin words\n≤∞←↓ぁァΑ\n");
  const std::vector<test::JsonValue> found =
      JsonLines(Render("--find=中国文字", dir_.File("cc.dvi"), {"TFMFONTS=" + tfmDir + "//:"}).out);
  ASSERT_EQ(found.size(), 1u) << "found across the line end";
  EXPECT_EQ(found[0]["boxes"].items.size(), 2u);
}

TEST_F(PageTextTest, CjkPackageUnicodeSubfontsGiveEveryCharacterInOrder) {
  if (test::RunProcess({"kpsewhich", "CJKutf8.sty"}).exitCode != 0 || !test::HaveProgram("ps2pk"))
    GTEST_SKIP() << "the CJK package";
  std::string log;
  const std::string dvi = test::CompileLatex(dir_.Path(), "cjk", CjkDocument, &log);
  ASSERT_FALSE(dvi.empty()) << log;
  const test::ProcessResult text = Render("--text=0", dvi);
  ASSERT_EQ(text.exitCode, 0) << text.err;
  EXPECT_NE(text.out.find("中文文字排版，汉字“测试”。"), std::string::npos) << text.out;
  EXPECT_EQ(JsonLines(Render("--find=汉字", dvi).out).size(), 1u);
}

}  // namespace
}  // namespace zerevuviv
