// The windowless platform: boxes and answers on standard error, progress
// only when asked for, programs started without a shell.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "platform/FileAccess.h"
#include "platform/HeadlessPlatform.h"
#include "support/TempDir.h"

namespace zerevuviv {
namespace {

// Everything written to a temporary stream, read back.
std::string Contents(std::FILE* stream) {
  // A stream that was just written needs a flush or a seek before it may be read. Rewinding also
  // means that each call returns everything since the stream was made, not just the latest output.
  std::fflush(stream);
  std::rewind(stream);
  std::string text;
  char buffer[256];
  // Reading on to end of file matters: only there may writing follow reading without a seek, and
  // the progress test writes again after its first look.
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, stream)) > 0) text.append(buffer, n);
  return text;
}

TEST(HeadlessPlatform, BoxesGoToTheStreamAsCaptionAndText) {
  std::FILE* err = std::tmpfile();
  THeadlessPlatform platform(err);
  EXPECT_EQ(platform.MessageBox("Cannot open", "Error message", TBoxIcon::Information, TBoxButtons::Ok),
            TBoxAnswer::Ok);
  EXPECT_EQ(platform.MessageBox("Notice without caption", "", TBoxIcon::None, TBoxButtons::Ok), TBoxAnswer::Ok);
  EXPECT_EQ(Contents(err), "Error message: Cannot open\nNotice without caption\n");
  std::fclose(err);
}

TEST(HeadlessPlatform, QuestionsGetTheChosenAnswerWhichIsPrinted) {
  std::FILE* err = std::tmpfile();
  THeadlessPlatform platform(err);
  // No answer has been set yet, so this fixes yes as the default.
  EXPECT_EQ(platform.MessageBox("Go on?", "Warning", TBoxIcon::Question, TBoxButtons::YesNo), TBoxAnswer::Yes);
  platform.SetAnswer(false);
  EXPECT_EQ(platform.MessageBox("Again?", "Warning", TBoxIcon::Question, TBoxButtons::YesNo), TBoxAnswer::No);
  EXPECT_EQ(Contents(err), "Warning: Go on?\nyes\nWarning: Again?\nno\n");
  std::fclose(err);
}

TEST(HeadlessPlatform, ProgressIsShownOnlyWhenVerbose) {
  std::FILE* err = std::tmpfile();  // not a terminal
  THeadlessPlatform platform(err);
  platform.SetTitle("Scanning page 1");
  EXPECT_EQ(platform.Title(), "Scanning page 1");
  EXPECT_EQ(Contents(err), "");
  platform.SetVerbose(true);
  platform.SetTitle("Scanning page 2");
  // The whole stream holds just this line: the title set while quiet was remembered but is not
  // printed later.
  EXPECT_EQ(Contents(err), "Scanning page 2\n");
  std::fclose(err);
}

TEST(HeadlessPlatform, StartProgramGivesWinExecStyleResults) {
  TempDir dir;
  std::FILE* err = std::tmpfile();
  THeadlessPlatform platform(err);
  // As with WinExec, a result above 31 means the program started; 2 stands for file not found and
  // 5 for access denied. An empty argument list counts as not found.
  EXPECT_GE(platform.StartProgram({"/bin/true"}), 32);
  EXPECT_EQ(platform.StartProgram({dir.File("missing")}), 2);
  const std::string notExecutable = dir.Write("plain", std::string("data"));
  EXPECT_EQ(platform.StartProgram({notExecutable}), 5);
  EXPECT_EQ(platform.StartProgram({}), 2);
  // The arguments arrive as they are, with no shell to interpret them.
  const std::string marker = dir.File("made; rm -rf x");
  EXPECT_GE(platform.StartProgram({"/usr/bin/touch", marker}), 32);
  struct stat info;
  // The file is looked for straight after the call, so StartProgram must have waited for touch to
  // end. A shell would have split the name at the semicolon and blanks.
  EXPECT_EQ(::stat(marker.c_str(), &info), 0);
  std::fclose(err);
}

TEST(HeadlessPlatform, StartProgramStopsAProgramThatRunsTooLong) {
  std::FILE* err = std::tmpfile();
  THeadlessPlatform platform(err);
  platform.SetProgramTimeout(1);
  // The program did start, so the result is still a success; that it was stopped shows only on the
  // stream.
  EXPECT_GE(platform.StartProgram({"/bin/sleep", "30"}), 32);
  EXPECT_NE(Contents(err).find("did not finish within 1 seconds"), std::string::npos);
  std::fclose(err);
}

TEST(FileAccess, NamesAreFoundWithoutRegardToCase) {
  TempDir dir;
  dir.Write("Paper.Dvi", std::string("x"));
  EXPECT_EQ(ResolveFileName(dir.File("Paper.Dvi")), dir.File("Paper.Dvi"));
  // The answer is the spelling on disk, not the one asked for.
  EXPECT_EQ(ResolveFileName(dir.File("PAPER.DVI")), dir.File("Paper.Dvi"));
  EXPECT_EQ(ResolveFileName(dir.File("paper.dv")), "");
  // Two names that match equally are ambiguous: neither is taken.
  dir.Write("twin.pk", std::string("a"));
  dir.Write("TWIN.pk", std::string("b"));
  EXPECT_EQ(ResolveFileName(dir.File("Twin.PK")), "");
  // An exact match wins before case is ignored, so the twin does not make it ambiguous.
  EXPECT_EQ(ResolveFileName(dir.File("twin.pk")), dir.File("twin.pk"));
  // A directory is not a file.
  dir.MakeDir("sub");
  EXPECT_EQ(ResolveFileName(dir.File("sub")), "");
}

TEST(FileAccess, StampsNoticeARewriteWithinTheSameSecond) {
  TempDir dir;
  const std::string path = dir.Write("doc.dvi", std::string("first"));
  TFileStamp before, after;
  ASSERT_TRUE(ReadFileStamp(path, before));
  // Both times stay in the same second and move on by one nanosecond. From 999999999 the next
  // value would be out of range, so it becomes 0, which still differs.
  struct timespec times[2] = {{before.mtimeSeconds, before.mtimeNanoseconds + 1 < 1000000000 ? before.mtimeNanoseconds + 1 : 0},
                              {before.mtimeSeconds, before.mtimeNanoseconds + 1 < 1000000000 ? before.mtimeNanoseconds + 1 : 0}};
  dir.Write("doc.dvi", std::string("other"));  // same length
  // Set after the write, which gives the file a new time of its own. A stamp of length and whole
  // seconds alone would now compare equal to the first.
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  ASSERT_TRUE(ReadFileStamp(path, after));
  EXPECT_EQ(before.length, after.length);
  EXPECT_NE(before, after);
  EXPECT_FALSE(ReadFileStamp(dir.File("absent"), after));
}

}  // namespace
}  // namespace zerevuviv
