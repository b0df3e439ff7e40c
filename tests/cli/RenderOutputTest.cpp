// zerevuviv-render --output: one PNG per selected page, named by pattern.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "support/DviWriter.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"

namespace zerevuviv {
namespace {

test::ProcessResult Render(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {test::BinDir() + "/zerevuviv-render", "-e"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return test::RunProcess(argv, {"ZEREVUVIVOPTS="});
}

bool IsPng(const std::string& path) {
  const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
  return bytes.size() > 8 && bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G';
}

bool Exists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

TEST(RenderOutput, WritesOneFilePerSelectedPageNumberedByPosition) {
  TempDir dir;
  // \count0 1, 2, 3, 4; odd pages only with -U1 gives positions 1 and 3.
  const std::string dvi = dir.Write("doc.dvi", MakeDvi({{1}, {2}, {3}, {4}}));
  const test::ProcessResult result = Render({"-U1", "--output=" + dir.File("page-%03d.png"), dvi});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(IsPng(dir.File("page-001.png")));
  EXPECT_FALSE(Exists(dir.File("page-002.png")));
  EXPECT_TRUE(IsPng(dir.File("page-003.png")));
  EXPECT_FALSE(Exists(dir.File("page-004.png")));
}

TEST(RenderOutput, PatternsThatCannotNameEveryPageAreRefused) {
  TempDir dir;
  const std::string dvi = dir.Write("doc.dvi", MakeDvi({{1}, {2}}));
  struct Case {
    std::string pattern;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"page-%s.png", "Invalid output name"},
      {"page-%5d.png", "Invalid output name"},
      {"page.png", "needs a %d for the page number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    const test::ProcessResult result = Render({"--output=" + dir.File(c.pattern), dvi});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  }
  // One selected page may be written to a plain name; "%%" is a percent sign.
  EXPECT_EQ(Render({"-N2", "--output=" + dir.File("only.png"), dvi}).exitCode, 0);
  EXPECT_TRUE(IsPng(dir.File("only.png")));
  EXPECT_EQ(Render({"--output=" + dir.File("100%%-%d.png"), dvi}).exitCode, 0);
  EXPECT_TRUE(IsPng(dir.File("100%-2.png")));
}

TEST(RenderOutput, NoPageThroughTheFilterIsAFailureInTheUsersLanguage) {
  TempDir dir;
  const std::string dvi = dir.Write("doc.dvi", MakeDvi({{1}, {2}}));
  struct Case {
    std::string language;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{{"-e", "No page selected"}, {"", "没有选中的页号"}}) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> argv = {test::BinDir() + "/zerevuviv-render"};
    if (!c.language.empty()) argv.push_back(c.language);
    argv.insert(argv.end(), {"-N7:9", "--output=" + dir.File("p%d.png"), dvi});
    const test::ProcessResult result = test::RunProcess(argv, {"ZEREVUVIVOPTS="});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_FALSE(Exists(dir.File("p1.png")));
  }
}

TEST(RenderOutput, AnUnwritableFileIsReported) {
  TempDir dir;
  const std::string dvi = dir.Write("doc.dvi", MakeDvi());
  const test::ProcessResult result = Render({"--output=" + dir.File("missing-dir/p%d.png"), dvi});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("Cannot write"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace zerevuviv
