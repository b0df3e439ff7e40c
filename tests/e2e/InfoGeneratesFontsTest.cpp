// zerevuviv-render on a TeX document whose PK fonts do not exist yet: the
// first run starts makepk once, which makes every font; the second run
// finds them all and starts nothing.
#include <gtest/gtest.h>

#include "support/Json.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"
#include "support/TexTools.h"

namespace zerevuviv {
namespace {

std::size_t Occurrences(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

TEST(InfoGeneratesFonts, FirstRunMakesEveryMissingFontOnceSecondRunStartsNothing) {
  TempDir dir;
  std::string log;
  const std::string dvi = test::CompileLatex(dir.Path(), "doc",
                                             "\\documentclass{article}\\begin{document}"
                                             "Text, \\textbf{bold}, \\textit{italic}, $x+y^2$."
                                             "\\end{document}\n",
                                             &log);
  ASSERT_FALSE(dvi.empty()) << log;
  const std::string pkTemplate = "-P" + dir.File("PIXEL/DPI$d");
  // TeX Live ships some of these fonts at 600 dpi, none at 300.
  const std::vector<std::string> command = {test::BinDir() + "/zerevuviv-render", "-e", "-R300", pkTemplate, "--info",
                                            dvi};

  const test::ProcessResult first = test::RunProcess(command, {"ZEREVUVIVOPTS="});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(Occurrences(first.err, "to generate missing PK fonts"), 1u) << first.err;
  const test::JsonValue info = test::ParseJson(first.out);
  ASSERT_GE(info["pk_fonts"].items.size(), 4u);
  for (const test::JsonValue& font : info["pk_fonts"].items) {
    SCOPED_TRACE(font["name"].text);
    if (font["glyphs"].Int() == 0) continue;
    ASSERT_EQ(font["path"].kind, test::JsonValue::String);
    EXPECT_EQ(font["path"].text,
              dir.File("PIXEL/DPI" + std::to_string(font["dpi"].Int()) + "/" + font["name"].text + ".PK"));
  }

  const test::ProcessResult second = test::RunProcess(command, {"ZEREVUVIVOPTS="});
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(Occurrences(second.err, "makepk"), 0u) << second.err;
  EXPECT_EQ(test::ParseJson(second.out)["pk_fonts"].items.size(), info["pk_fonts"].items.size());
}

}  // namespace
}  // namespace zerevuviv
