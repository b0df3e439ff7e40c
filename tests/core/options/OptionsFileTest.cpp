#include "options/OptionsFile.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "messages/Message.h"
#include "support/HeldLock.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"

namespace zerevuviv {
namespace {

using namespace std::string_literals;

TViewerOptions DialogSettings() {
  TViewerOptions options;
  options.ResX = options.ResY = 360;
  options.Gamma = 1.25;
  options.PkPathTemplate = "/fonts/PIXEL/DPI$d";
  options.FontDir = "/fonts/HZFONTS";
  return options;
}

const std::string NewSettingsLines = "-R360.00\n-^1.2500\n-P/fonts/PIXEL/DPI$d\n-I/fonts/HZFONTS\n";

struct RewriteCase {
  const char* what;
  std::string oldText;
  std::string keptLines;  // what comes before the four new lines
};

TEST(RewrittenOptionsText, KeepsOtherOptionsOnePerLineAndDropsTheRest) {
  const std::string longOption = "-N" + std::string(3000, '1');
  const std::vector<RewriteCase> cases = {
      {"no old file", "", ""},
      {"document name dropped", "-Z0.5 -R300 file.dvi\n", "-Z0.5\n"},
      {"old values of the four dropped, either case", "-R300:600 -r180 -^2 -P/a -p/b -I/c -i/d -e\n", "-e\n"},
      {"comment words dropped, an option in a comment kept", "% old settings: -B2mm:0.5in\n-U1\n",
       "-B2mm:0.5in\n-U1\n"},
      {"tabs, CR LF and NUL separate words", "-Z5\t-e\r\n-N1:5\0-V1"s, "-Z5\n-e\n-N1:5\n-V1\n"},
      {"a lone dash is a word of its own", "- -M1000", "-\n-M1000\n"},
      {"a word is kept whole however long", longOption + " -e", longOption + "\n-e\n"},
      {"no line feed at the end", "-Z0.25", "-Z0.25\n"},
      {"the editor's line kept whole", "-e --editor=gvim --remote +%l \"%f\"  \r\n-Z0.5\n",
       "-e\n--editor=gvim --remote +%l \"%f\"\n-Z0.5\n"},
  };
  for (const RewriteCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RewrittenOptionsText(c.oldText, DialogSettings()), c.keptLines + NewSettingsLines);
  }
}

TEST(OptionsBackupPath, ReplacesTheLastThreeCharacters) {
  EXPECT_EQ(OptionsBackupPath("/opt/zerevuviv.INI"), "/opt/zerevuviv.$$$");
  EXPECT_EQ(OptionsBackupPath("ab"), "$$$");
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Lines of `text` that begin with `prefix`.
int LinesStartingWith(const std::string& text, const std::string& prefix) {
  std::istringstream lines(text);
  int count = 0;
  for (std::string line; std::getline(lines, line);) count += line.rfind(prefix, 0) == 0;
  return count;
}

class SaveOptionsFileTest : public ::testing::Test {
 protected:
  std::string Ini() const { return dir_.File("zerevuviv.INI"); }
  TempDir dir_;
};

TEST_F(SaveOptionsFileTest, RewritesTheFileAndLeavesNoBackup) {
  dir_.Write("zerevuviv.INI", "% my settings\n-Z0.5 -R300 paper.dvi\n");
  dir_.Write("zerevuviv.$$$", "stale backup");
  chmod(Ini().c_str(), 0640);
  ASSERT_EQ(SaveOptionsFile(DialogSettings(), Ini()), 0);
  EXPECT_EQ(ReadAll(Ini()), "-Z0.5\n" + NewSettingsLines);
  struct stat status {};
  ASSERT_EQ(stat(Ini().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);  // the file keeps its permissions
  // Nothing else is left in the directory: no backup, no temporary.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.Path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"zerevuviv.INI"});
}

TEST_F(SaveOptionsFileTest, SavingAgainKeepsEachOfTheFourOnce) {
  dir_.Write("zerevuviv.INI", "-e -R300\n");
  TViewerOptions options = DialogSettings();
  ASSERT_EQ(SaveOptionsFile(options, Ini()), 0);
  options.Gamma = -1;
  ASSERT_EQ(SaveOptionsFile(options, Ini()), 0);
  const std::string text = ReadAll(Ini());
  for (const char* prefix : {"-R", "-^", "-P", "-I", "-e"}) {
    SCOPED_TRACE(prefix);
    EXPECT_EQ(LinesStartingWith(text, prefix), 1);
  }
  EXPECT_NE(text.find("-^-1.0000\n"), std::string::npos);
}

TEST_F(SaveOptionsFileTest, CreatesAMissingFileAndWritesTheOneFoundWithoutRegardToCase) {
  ASSERT_EQ(SaveOptionsFile(DialogSettings(), Ini()), 0);
  EXPECT_EQ(ReadAll(Ini()), NewSettingsLines);

  TempDir other;
  other.Write("ZereVuviv.ini", "-e\n");
  ASSERT_EQ(SaveOptionsFile(DialogSettings(), other.File("zerevuviv.INI")), 0);
  EXPECT_EQ(ReadAll(other.File("ZereVuviv.ini")), "-e\n" + NewSettingsLines);
  EXPECT_FALSE(std::filesystem::exists(other.File("zerevuviv.INI")));
}

TEST_F(SaveOptionsFileTest, ALinkedFileStaysALink) {
  const std::string real = dir_.Write("settings/real.INI", "-e\n");
  std::filesystem::create_symlink(real, Ini());
  ASSERT_EQ(SaveOptionsFile(DialogSettings(), Ini()), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(Ini()));
  EXPECT_EQ(ReadAll(real), "-e\n" + NewSettingsLines);
}

TEST_F(SaveOptionsFileTest, ADirectoryInTheWayFails) {
  dir_.MakeDir("zerevuviv.INI");
  dir_.Write("zerevuviv.INI/keep", "x");
  EXPECT_EQ(SaveOptionsFile(DialogSettings(), Ini()), 1);
  EXPECT_EQ(ReadAll(dir_.File("zerevuviv.INI/keep")), "x");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.Path()), {}), 1);
}

// Runs SaveOptionsFile in a child process under `prepare` (which may lower
// limits or drop privileges there) and returns its result.
int SaveInChild(const std::string& path, void (*prepare)()) {
  const pid_t child = fork();
  if (child == 0) {
    prepare();
    _exit(SaveOptionsFile(DialogSettings(), path));
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A write that fails part way (the file size limit stands in for a full
// disk) and a directory the user may not write: the old file stays byte for
// byte and nothing is left beside it.
TEST_F(SaveOptionsFileTest, AFailedSaveLeavesTheOldFileAsItWas) {
  const std::string old = "% comment\n-Z0.5 -R300 paper.dvi\n" + std::string(40, ' ') + "\n";
  struct FailureCase {
    const char* what;
    void (*prepare)();
  };
  const std::vector<FailureCase> cases = {
      {"the write runs out of room",
       [] {
         signal(SIGXFSZ, SIG_IGN);
         const rlimit limit{16, 16};
         setrlimit(RLIMIT_FSIZE, &limit);
       }},
      {"the directory is not writable",
       [] {
         // As root, only another user is refused a directory of mode 755.
         if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(99);
       }},
  };
  chmod(dir_.Path().c_str(), 0755);
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    dir_.Write("zerevuviv.INI", old);
    chmod(Ini().c_str(), 0666);  // only the directory refuses
    if (geteuid() != 0) chmod(dir_.Path().c_str(), 0555);
    EXPECT_EQ(SaveInChild(Ini(), c.prepare), 1);
    chmod(dir_.Path().c_str(), 0755);
    EXPECT_EQ(ReadAll(Ini()), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.Path()), {}), 1);
  }
}

// A directory this user may write into but not read cannot be locked: the
// save is refused, since another program's save at the same time could undo
// it or be undone.
TEST_F(SaveOptionsFileTest, ASaveThatCannotTakeTheLockIsRefused) {
  const std::string old = "-e -R300\n";
  dir_.Write("zerevuviv.INI", old);
  chmod(Ini().c_str(), 0666);
  chmod(dir_.Path().c_str(), 0333);
  const std::string ini = Ini();
  const int result = test::RunAsOrdinaryUser([&ini] { return SaveOptionsFile(DialogSettings(), ini); });
  chmod(dir_.Path().c_str(), 0755);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(ReadAll(Ini()), old);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.Path()), {}), 1);
}

// Another program keeps the directory locked: the save is refused as locked
// after the lock's wait, and nothing is written.
TEST_F(SaveOptionsFileTest, ASaveWhileAnotherProgramKeepsTheLockIsRefusedAsLocked) {
  const std::string old = "-e -R300\n";
  dir_.Write("zerevuviv.INI", old);
  const test::THeldDirectoryLock other(dir_.Path());
  ASSERT_TRUE(other.Held());
  EXPECT_EQ(SaveOptionsFile(DialogSettings(), Ini()), OptionsFileLocked);
  EXPECT_EQ(ReadAll(Ini()), old);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.Path()), {}), 1);
  const TMessage said = LockedFileMessage(Ini());
  EXPECT_EQ(said.english, "\"" + Ini() + "\" is locked by another program; nothing was saved");
  EXPECT_EQ(said.chinese, "文件\"" + Ini() + "\"被另一个程序锁住, 未保存");
}

}  // namespace
}  // namespace zerevuviv
