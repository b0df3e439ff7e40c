// zerevuviv-render's TrueType commands write the assignment file beside the
// program; each test runs a copy of the program in a directory of its own so
// that the build's file is never touched.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <thread>

#include "support/DviWriter.h"
#include "support/HeldLock.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"

namespace zerevuviv {
namespace {

// GoogleTest builds a new fixture for each test, so each has its own directory, its own copy of
// the program and, beside it, its own assignment file. A test starts with no assignments, whatever
// ran before it.
class TrueTypeCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = dir_.File("zerevuviv-render");
    // cp carries the execute permission over, which writing the bytes to a new file would not. A
    // fatal failure in SetUp keeps the test's body from running without a program.
    ASSERT_EQ(test::RunProcess({"cp", test::BinDir() + "/zerevuviv-render", program_}).exitCode, 0);
  }
  // Starts the copy, not the built program, with English messages. It changes no member, so
  // several threads may call it at once, as SimultaneousAssignmentsAreAllKept does.
  test::ProcessResult Run(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {program_, "-e"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return test::RunProcess(argv, {"ZEREVUVIVOPTS="});
  }
  bool FileExists() {
    struct stat info;
    return ::stat(dir_.File("zerevuviv.FNT").c_str(), &info) == 0;
  }
  TempDir dir_;
  std::string program_;
};

TEST_F(TrueTypeCommands, ListShowsTwentySevenLinesAndAssignmentsSurviveARestart) {
  test::ProcessResult list = Run({"--list-truetype"});
  ASSERT_EQ(list.exitCode, 0) << list.err;
  // Newlines are counted, so the last line has to end with one too.
  EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 27);
  // Listing alone must not create the assignment file.
  EXPECT_FALSE(FileExists());

  // The ziti is given in lower case and listed below as A.
  ASSERT_EQ(Run({"--assign-truetype=a:AR PL UMing CN"}).exitCode, 0);
  EXPECT_TRUE(FileExists());
  list = Run({"--list-truetype"});  // a new run reads the file again
  EXPECT_NE(list.out.find("\\ziti{A}: AR PL UMing CN, mag=1.0000"), std::string::npos) << list.out;

  // Options combine in one run. The list that counts is the next run's, which shows that the
  // removal reached the file and not just this process.
  ASSERT_EQ(Run({"--remove-truetype=A", "--list-truetype"}).exitCode, 0);
  list = Run({"--list-truetype"});
  EXPECT_EQ(list.out.find("AR PL UMing"), std::string::npos) << list.out;
}

// Another program keeps the assignment file's directory locked: the change
// is refused in the user's language after the lock's wait, the file as it was.
TEST_F(TrueTypeCommands, AnAssignmentWhileAnotherProgramKeepsTheLockIsRefusedAsLocked) {
  // Made before the lock is taken, so there is a file to compare and an assignment of B for the
  // second run to try to remove.
  ASSERT_EQ(Run({"--assign-truetype=B:AR PL UKai CN"}).exitCode, 0);
  const std::vector<std::uint8_t> saved = ReadFileBytes(dir_.File("zerevuviv.FNT"));
  // Held until the end of the test, so both runs below meet the lock.
  const test::THeldDirectoryLock other(dir_.Path());
  ASSERT_TRUE(other.Held());
  const std::string file = dir_.File("zerevuviv.FNT");
  const test::ProcessResult english = Run({"--assign-truetype=a:AR PL UMing CN"});
  EXPECT_EQ(english.exitCode, 1);
  EXPECT_NE(english.err.find("\"" + file + "\" is locked by another program; nothing was saved"), std::string::npos)
      << english.err;
  // Goes round Run, which would add -e, to see the message in the default language.
  const test::ProcessResult chinese =
      test::RunProcess({program_, "--remove-truetype=B"}, {"ZEREVUVIVOPTS="});
  EXPECT_EQ(chinese.exitCode, 1);
  EXPECT_NE(chinese.err.find("文件\"" + file + "\"被另一个程序锁住, 未保存"), std::string::npos) << chinese.err;
  EXPECT_EQ(ReadFileBytes(file), saved);
}

TEST_F(TrueTypeCommands, BadRequestsChangeNothing) {
  ASSERT_EQ(Run({"--assign-truetype=B:AR PL UKai CN"}).exitCode, 0);
  const std::vector<std::uint8_t> saved = ReadFileBytes(dir_.File("zerevuviv.FNT"));
  struct Case {
    std::string option;
    std::string message;
  };
  // In turn: an unknown face, no face at all, a digit for the ziti, two letters, no ziti, and a
  // letter with a colon after it. The last is refused although B is assigned.
  const std::vector<Case> cases = {
      {"--assign-truetype=A:No Such Face At All", "No TrueType face named"},
      {"--assign-truetype=A:", "No TrueType face named"},
      {"--assign-truetype=1:AR PL UMing CN", "Invalid ziti"},
      {"--assign-truetype=AB:AR PL UMing CN", "Invalid ziti"},
      {"--remove-truetype=", "Invalid ziti"},
      {"--remove-truetype=B:", "Invalid ziti"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    const test::ProcessResult result = Run({c.option});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    // Compared after each case. B's assignment is in the file, so a request that emptied or
    // rewrote it would show.
    EXPECT_EQ(ReadFileBytes(dir_.File("zerevuviv.FNT")), saved);
  }
}

// Runs for every ziti at once: each run's assignment is in the file at the end.
TEST_F(TrueTypeCommands, SimultaneousAssignmentsAreAllKept) {
  // Sized before the threads start: each writes only its own element, and the vector is not moved
  // while they run.
  std::vector<test::ProcessResult> results(26);
  std::vector<std::thread> runs;
  // A run that saved a list it had read before another run's save would drop that other
  // assignment. z is captured by value because the loop goes on changing it.
  for (int z = 0; z < 26; ++z)
    runs.emplace_back([&, z] { results[std::size_t(z)] = Run({std::string("--assign-truetype=") + char('A' + z) + ":AR PL UMing CN"}); });
  // The results and the final list may be read only once each run has ended.
  for (std::thread& run : runs) run.join();
  const std::string list = Run({"--list-truetype"}).out;
  for (int z = 0; z < 26; ++z) {
    SCOPED_TRACE(z);
    EXPECT_EQ(results[std::size_t(z)].exitCode, 0) << results[std::size_t(z)].err;
    EXPECT_NE(list.find(std::string("\\ziti{") + char('A' + z) + "}: AR PL UMing CN"), std::string::npos) << list;
  }
}

TEST_F(TrueTypeCommands, InfoNamesTheZitisDrawnFromTrueType) {
  ASSERT_EQ(Run({"--assign-truetype=A:AR PL UMing CN"}).exitCode, 0);
  // With an empty font list, --info needs no PK file, so the test depends on the assignment alone.
  const std::string dvi = dir_.Write("doc.dvi", MakeDvi({{1}}, {}));
  const test::ProcessResult info = Run({"--info", dvi});
  ASSERT_EQ(info.exitCode, 0) << info.err;
  // The text is matched exactly: mag is the number 1 here, where the list prints 1.0000.
  EXPECT_NE(info.out.find("{\"ziti\": \"A\", \"face\": \"AR PL UMing CN\", \"mag\": 1}"), std::string::npos)
      << info.out;
}

}  // namespace
}  // namespace zerevuviv
