// zerevuviv-render's command line: its own options, the viewer's options
// with their messages and exit status, failures of the document.
#include <gtest/gtest.h>

#include "support/DviWriter.h"
#include "support/Json.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"

namespace zerevuviv {
namespace {

// Each call starts a fresh process, so two runs share nothing but the files in the test's
// directory. No -e is added here: messages come in Chinese unless the test passes that option
// itself.
test::ProcessResult Render(const std::vector<std::string>& arguments) {
  // The program's path goes first because it is argv[0]; the test's arguments follow in the order
  // given.
  std::vector<std::string> argv = {test::BinDir() + "/zerevuviv-render"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  // An empty options variable keeps the caller's settings out of the test.
  return test::RunProcess(argv, {"ZEREVUVIVOPTS="});
}

TEST(RenderCommandLine, InvalidViewerOptionsExitWithStatusTwoInEitherLanguage) {
  TempDir dir;
  const std::string dvi = dir.Write("doc.dvi", MakeDvi());
  // The loop variable is a std::string made from each literal, because the expected messages below
  // are joined with +, which does not compile for two plain character pointers.
  for (const std::string option : {"-R0", "-Z0", "-U3", "-B2cm"}) {
    SCOPED_TRACE(option);
    const test::ProcessResult chinese = Render({"--info", option, dvi});
    EXPECT_EQ(chinese.exitCode, 2);
    EXPECT_NE(chinese.err.find("错误信息: "), std::string::npos) << chinese.err;
    EXPECT_NE(chinese.err.find("非法可选项 \"" + option + "\"(出现在命令行中)"), std::string::npos) << chinese.err;
    // A refused command line leaves standard output empty, so a caller that parses the JSON from
    // there gets nothing at all rather than a part of it.
    EXPECT_TRUE(chinese.out.empty());

    const test::ProcessResult english = Render({"--info", "-e", option, dvi});
    EXPECT_EQ(english.exitCode, 2);
    EXPECT_NE(english.err.find("Error message: "), std::string::npos) << english.err;
    EXPECT_NE(english.err.find("Invalid option \"" + option + "\" in the command line."), std::string::npos)
        << english.err;
  }
}

TEST(RenderCommandLine, OwnOptionsAreCheckedAndHelpPrintsUsage) {
  const test::ProcessResult help = Render({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--info"), std::string::npos);
  // The test writes no x.dvi, and a missing document ends with status 1, as
  // BrokenDocumentsFailWithStatusOneAndTheirMessage shows. Status 2 therefore means that the
  // option was refused before the document counted.
  EXPECT_EQ(Render({"--no-such-option", "x.dvi"}).exitCode, 2);
  EXPECT_EQ(Render({"--dump-page=x", "x.dvi"}).exitCode, 2);
  EXPECT_EQ(Render({"--info"}).exitCode, 2);  // no document
}

TEST(RenderCommandLine, APageIndexIsDigitsAloneUpTo65535) {
  TempDir dir;
  const std::string dvi = dir.Write("doc.dvi", MakeDvi({{1}}));
  // A lenient parser such as atoi would take several of these: "" as 0, "+1" and " 1" as 1, "1x"
  // as 1. 65536 is one above the limit, and the twenty digits overflow even 64 bits, so a value
  // that wraps round must not slip through as a small index.
  for (const char* bad : {"", "-1", "+1", " 1", "1x", "65536", "99999999999999999999"}) {
    SCOPED_TRACE(bad);
    const test::ProcessResult result = Render({std::string("--dump-page=") + bad, dvi});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("invalid page index"), std::string::npos) << result.err;
  }
  // The index counts from 0, so 0 is the one page this document has.
  const test::ProcessResult first = Render({"--dump-page=0", dvi});
  EXPECT_EQ(first.exitCode, 0) << first.err;
  EXPECT_NE(first.out.find("ItemPageEnd"), std::string::npos);
}

TEST(RenderCommandLine, ViewerOptionsKeepTheirMeaning) {
  TempDir dir;
  const std::string dvi = dir.Write("doc.dvi", MakeDvi({{1}, {2}, {3}}));
  // "-N2:" is a range without an upper end: it selects page 2 and those after it.
  const test::ProcessResult result = Render({"--info", "-R300", "-M2000", "-N2:", dvi});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const test::JsonValue info = test::ParseJson(result.out);
  EXPECT_EQ(info["mag"].Int(), 2000);
  // 300 dots an inch over 72.27 points an inch and 65536 units a point, doubled by the
  // magnification of 2000 (1000 is natural size): 2 * 4.1511 / 65536, about 0.0001267 pixels a
  // unit. The value is that small, so the tolerance has to be far smaller still.
  EXPECT_NEAR(info["pixels_per_unit_x"].number, 2 * 300.0 / 72.27 / 65536, 1e-12);
  // A page outside the range is still listed, with its flag false, so the array's index stays the
  // page's position counted from 0.
  EXPECT_FALSE(info["pages"][0]["selected"].boolean);
  EXPECT_TRUE(info["pages"][1]["selected"].boolean);
  EXPECT_TRUE(info["pages"][2]["selected"].boolean);
}

TEST(RenderCommandLine, DocumentNamedWithoutExtensionGetsDvi) {
  TempDir dir;
  dir.Write("paper.dvi", MakeDvi());
  // The file is paper.dvi; the name becomes paper.DVI and is found without regard to case.
  const test::ProcessResult result = Render({"--info", dir.File("paper")});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // The report gives the name as it was built, with .DVI, and not the spelling on the disk.
  EXPECT_EQ(test::ParseJson(result.out)["file"].text, dir.File("paper.DVI"));
}

TEST(RenderCommandLine, BrokenDocumentsFailWithStatusOneAndTheirMessage) {
  TempDir dir;
  std::vector<std::uint8_t> valid = MakeDvi();
  // The postamble stands at the end of a DVI file, so the first half of one has lost it. The cast
  // to long gives the iterator a signed offset.
  std::vector<std::uint8_t> truncated(valid.begin(), valid.begin() + long(valid.size() / 2));
  std::vector<std::uint8_t> random(300);
  // Fixed bytes that only look random, so that a failure repeats: 0, then 7919 % 251 = 138, then
  // 25, and so on. As 251 is prime, the sequence starts again only after 251 bytes.
  for (std::size_t i = 0; i < random.size(); ++i) random[i] = std::uint8_t(i * 7919 % 251);
  struct Case {
    std::string name;
    std::vector<std::uint8_t> bytes;
    // Empty where the wording is left open: the search below then asks for the "Error message: "
    // prefix alone.
    std::string english;
  };
  const std::vector<Case> cases = {
      {"empty.dvi", {}, ""},
      {"truncated.dvi", truncated, ""},
      {"random.dvi", random, "Invalid DVI file"},
      {"text.dvi", std::vector<std::uint8_t>({'h', 'e', 'l', 'l', 'o', '\n'}), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Write(c.name, c.bytes);
    const test::ProcessResult result = Render({"--info", "-e", path});
    // Status 1 stands for a document that fails, 2 for a command line that is refused; scripts can
    // tell the two apart.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("Error message: " + c.english), std::string::npos) << result.err;
    EXPECT_TRUE(result.out.empty());
  }
  // This run has no -e, so the message is looked for in Chinese.
  const test::ProcessResult missing = Render({"--info", dir.File("absent.dvi")});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("打不开DVI文件或非法文件类型"), std::string::npos) << missing.err;
}

TEST(RenderCommandLine, AnswerOptionTakesYesOrNoOnly) {
  TempDir dir;
  const std::string dvi = dir.Write("doc.dvi", MakeDvi());
  EXPECT_EQ(Render({"--answer=no", "--info", dvi}).exitCode, 0);
  EXPECT_EQ(Render({"--answer=yes", "--info", dvi}).exitCode, 0);
  // The document is the same sound one as above, so status 2 comes from the answer's value alone.
  EXPECT_EQ(Render({"--answer=maybe", "--info", dvi}).exitCode, 2);
}

TEST(RenderCommandLine, VerboseShowsProgressOnStandardError) {
  TempDir dir;
  const std::string dvi = dir.Write("doc.dvi", MakeDvi({{1}}, {DviFont{}}, 1000, "hello comment"));
  const test::ProcessResult quiet = Render({"--info", dvi});
  // Only standard error is searched: the comment is also a field of the JSON on standard output,
  // with or without --verbose.
  EXPECT_EQ(quiet.err.find("hello comment"), std::string::npos);
  const test::ProcessResult verbose = Render({"--verbose", "--info", dvi});
  EXPECT_NE(verbose.err.find(dvi + ": 'hello comment'"), std::string::npos) << verbose.err;
  // Progress and JSON go to separate streams, so the output still parses as a whole when --verbose
  // is on.
  EXPECT_EQ(test::ParseJson(verbose.out)["comment"].text, "hello comment");
}

}  // namespace
}  // namespace zerevuviv
