// zerevuviv-render -j N: the same files and the same messages as -j 1,
// failures included.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "support/DviWriter.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"

namespace zerevuviv {
namespace {

// All runs go through here, so the two sides of a comparison get the same fixed options ahead of
// their own.
test::ProcessResult Render(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {test::BinDir() + "/zerevuviv-render", "-e", "--verbose"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return test::RunProcess(argv, {"ZEREVUVIVOPTS="});
}

// Every file of a directory by name, with its bytes.
std::map<std::string, std::vector<std::uint8_t>> FilesIn(const std::string& dir) {
  // The map is ordered by name, so comparing two directories does not depend on the order in which
  // readdir lists them. A directory that cannot be opened gives an empty map.
  std::map<std::string, std::vector<std::uint8_t>> files;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return files;
  while (const dirent* entry = ::readdir(d)) {
    const std::string name = entry->d_name;
    struct stat info;
    // The check for regular files drops the entries for the directory itself and its parent, and
    // also a directory that a test has put in a page's place.
    if (::stat((dir + "/" + name).c_str(), &info) == 0 && S_ISREG(info.st_mode))
      files[name] = ReadFileBytes(dir + "/" + name);
  }
  ::closedir(d);
  return files;
}

// Pages of rules, each drawn differently, with an em:line between points
// that are never defined on every third page (the renderer warns), and on
// page `broken` (from 1) a pop without its push (it cannot be read).
std::vector<std::uint8_t> RulePages(int pages, int broken) {
  DviWriter w;
  w.Preamble();
  for (int p = 1; p <= pages; ++p) {
    w.BeginPage({p});
    // The position and rule size come from remainders of the page number, so that a page written
    // under the wrong name shows up. Page 1 goes right by 13 points, page 8 by 8 * 13 % 40 = 24.
    w.Down(655360 * (p % 7 + 1)).Right(65536 * (p * 13 % 40));
    w.SetRule(65536 * (p % 5 + 1), 655360 * (p % 3 + 2));
    w.Push().Down(1310720).SetRule(40000, 3000000).Pop();
    // Of twelve pages this takes 3 and 9. Page 3 comes before the failing pages 5 and 7 of the
    // tests, so the warning appears in failing runs as well.
    if (p % 6 == 3) w.Special("em:line 7,8");
    if (p == broken) w.Pop();
    w.EndPage();
  }
  w.Postamble();
  w.PostPost();
  return w.Bytes();
}

struct TRun {
  test::ProcessResult result;
  std::map<std::string, std::vector<std::uint8_t>> files;
};

// The run's files in dir/out; its messages name that directory "OUT".
TRun RenderInto(const TempDir& dir, const std::string& out, const std::vector<std::string>& arguments) {
  TRun run;
  run.result = Render(arguments);
  run.files = FilesIn(dir.File(out));
  const std::string path = dir.File(out);
  // Each thread count writes to its own directory, and messages naming it could never be equal.
  // Once the path is replaced, standard error can be compared as a whole.
  for (std::size_t at; (at = run.result.err.find(path)) != std::string::npos;) run.result.err.replace(at, path.size(), "OUT");
  return run;
}

TEST(ParallelRender, PagesOnSeveralThreadsWriteWhatOneThreadWritesAndSayTheSame) {
  struct Case {
    const char* what;
    int broken;          // page that cannot be read, 0: none
    bool blockedFile;    // page 5's file name is taken by a directory
    int exitCode;
    std::size_t files;   // written by -j 1
  };
  // The run ends at the first page that fails: a broken page 7 leaves pages 1 to 6, a blocked page
  // 5 leaves 1 to 4. With more threads, later pages may be under way by then, and they must not
  // leave files behind.
  const std::vector<Case> cases = {
      {"every page written", 0, false, 0, 12},
      {"page 7 cannot be read", 7, false, 1, 6},
      {"page 5 cannot be written", 0, true, 1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string dvi = dir.Write("rules.dvi", RulePages(12, c.broken));
    std::map<int, TRun> runs;
    for (const int threads : {1, 2, 5}) {
      const std::string out = "j" + std::to_string(threads);
      dir.MakeDir(out);
      // The %02d in the output name makes page 5 p05.png, and a directory of that name cannot be
      // opened for writing.
      if (c.blockedFile) dir.MakeDir(out + "/p05.png");
      runs[threads] = RenderInto(dir, out, {"-j", std::to_string(threads), "-Z0.5", "--output=" + dir.File(out + "/p%02d.png"), dvi});
    }
    const TRun& serial = runs[1];
    EXPECT_EQ(serial.result.exitCode, c.exitCode) << serial.result.err;
    EXPECT_EQ(serial.files.size(), c.files);
    EXPECT_NE(serial.result.err.find("em:point 7 undefined, line ignored."), std::string::npos) << serial.result.err;
    for (const int threads : {2, 5}) {
      SCOPED_TRACE("-j " + std::to_string(threads));
      EXPECT_EQ(runs[threads].result.exitCode, serial.result.exitCode);
      EXPECT_EQ(runs[threads].result.err, serial.result.err);
      // Comparing inside EXPECT_TRUE keeps a failure from printing the bytes of every image; the
      // two file counts are shown instead.
      EXPECT_TRUE(runs[threads].files == serial.files) << runs[threads].files.size() << " files against " << serial.files.size();
    }
  }
}

TEST(ParallelRender, TheSampleComesOutTheSameOnEveryThreadCount) {
  const std::string sample = test::BinDir() + "/../examples/sample.dvi";
  struct stat info;
  if (::stat(sample.c_str(), &info) != 0) GTEST_SKIP() << sample << " is missing: run scripts/setup";
  TempDir dir;
  for (const char* zoom : {"-Z0.2", "-Z1"}) {
    SCOPED_TRACE(zoom);
    std::map<int, TRun> runs;
    for (const int threads : {1, 4}) {
      // zoom + 2 skips the "-Z", giving names such as 0.2-j4, so both zooms can share one
      // temporary directory.
      const std::string out = std::string(zoom + 2) + "-j" + std::to_string(threads);
      dir.MakeDir(out);
      runs[threads] = RenderInto(dir, out, {"-j" + std::to_string(threads), zoom, "--output=" + dir.File(out + "/p%d.png"), sample});
    }
    ASSERT_EQ(runs[1].result.exitCode, 0) << runs[1].result.err;
    EXPECT_EQ(runs[1].files.size(), 5u);
    EXPECT_EQ(runs[4].result.exitCode, 0);
    EXPECT_EQ(runs[4].result.err, runs[1].result.err);
    EXPECT_TRUE(runs[4].files == runs[1].files);
  }
  // The thread count is given joined as -j1 and apart as -j 4, so both spellings are covered.
  const test::ProcessResult info1 = Render({"-j1", "--info", sample});
  const test::ProcessResult info4 = Render({"-j", "4", "--info", sample});
  ASSERT_EQ(info1.exitCode, 0) << info1.err;
  EXPECT_FALSE(info1.out.empty());
  EXPECT_EQ(info4.out, info1.out);
  EXPECT_EQ(info4.err, info1.err);
}

TEST(ParallelRender, TheThreadCountIsChecked) {
  TempDir dir;
  const std::string dvi = dir.Write("rules.dvi", RulePages(2, 0));
  // The counts lie below the range (0, -3), above it (1025, 2000), or are not plain digits: a
  // sign, trailing text or nothing. After the bare -j comes --info, which is no number either.
  for (const char* bad : {"-j0", "-jx", "--jobs=", "--jobs=2000", "-j", "-j1025", "-j+2", "--jobs=-3", "--jobs=2x"}) {
    SCOPED_TRACE(bad);
    const test::ProcessResult result = Render({bad, "--info", dvi});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("invalid thread count"), std::string::npos) << result.err;
  }
  // The same document with a good count succeeds, so the refusals above are due to the count
  // alone.
  EXPECT_EQ(Render({"--jobs=3", "--info", dvi}).exitCode, 0);
}

}  // namespace
}  // namespace zerevuviv
