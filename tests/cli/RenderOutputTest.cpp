// zerevuviv-render --output: one PNG per selected page, named by pattern.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "support/DviWriter.h"
#include "support/PkWriter.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"

namespace zerevuviv {
namespace {

// Puts -e into every command, so the tests can compare English messages. A test that needs the
// default language builds its own argument list, as
// NoPageThroughTheFilterIsAFailureInTheUsersLanguage does.
test::ProcessResult Render(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {test::BinDir() + "/zerevuviv-render", "-e"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return test::RunProcess(argv, {"ZEREVUVIVOPTS="});
}

// Compares the first four bytes of the PNG signature and asks for more than its eight bytes, so a
// file holding the signature alone does not pass. The size is tested first, which keeps the
// indexing inside a short or empty file. The image itself is not decoded.
bool IsPng(const std::string& path) {
  const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
  return bytes.size() > 8 && bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G';
}

// True for a file of any kind, a directory included. stat follows symbolic links, so a link whose
// target is gone counts as absent.
bool Exists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

TEST(RenderOutput, WritesOneFilePerSelectedPageNumberedByPosition) {
  TempDir dir;
  // \count0 1, 2, 3, 4; odd pages only with -U1 gives positions 1 and 3.
  const std::string dvi = dir.Write("doc.dvi", MakeDvi({{1}, {2}, {3}, {4}}));
  // %03d pads the position to three digits, 1 becoming 001. A page that is left out keeps its
  // number, so the second file is page-003 and not page-002.
  const test::ProcessResult result = Render({"-U1", "--output=" + dir.File("page-%03d.png"), dvi});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(IsPng(dir.File("page-001.png")));
  EXPECT_FALSE(Exists(dir.File("page-002.png")));
  EXPECT_TRUE(IsPng(dir.File("page-003.png")));
  EXPECT_FALSE(Exists(dir.File("page-004.png")));
}

// The output never replaces what the document reads, under any name, nor
// goes anywhere but into a regular file.
TEST(RenderOutput, TheOutputNeverReplacesTheInput) {
  TempDir dir;
  const std::string dvi = dir.Write("doc.dvi", MakeDvi({{1}}));
  DbaWriter archive;
  // The empty second argument is the font list: the archive's document needs no PK file.
  archive.SetDvi(MakeDvi({{1}}, {}));
  const std::string dba = dir.Write("doc.dba", archive.Bytes());
  PkWriter font;
  PkCharacter a;
  a.code = 'A';
  a.art = {"**", "**"};
  font.Preamble().Character(a).Post();
  // The font has to lie where the -P option below looks: $d in "PIXEL/DPI$d" becomes the
  // resolution, here 600. MakeDvi's usual document uses cmr10, so this file is one of its inputs.
  const std::string pk = dir.Write("PIXEL/DPI600/cmr10.PK", font.Bytes());
  // Two more names for the document. The symbolic link leads to it by another path, the hard link
  // is the same file under a second name; comparing path strings would notice neither.
  ASSERT_EQ(::symlink(dvi.c_str(), dir.File("link.png").c_str()), 0);
  ASSERT_EQ(::link(dvi.c_str(), dir.File("hard.png").c_str()), 0);
  dir.MakeDir("folder.png");
  const struct {
    // The reason also chooses the form of the message: one that begins with "is " belongs to "The
    // output ... not written", another to "Cannot write". An empty reason leaves the system's
    // wording after the colon open.
    std::string output, document, reason;
  } cases[] = {
      {dvi, dvi, "is the document itself"},
      {dir.File("link.png"), dvi, "is the document itself"},
      {dir.File("hard.png"), dvi, "is the document itself"},
      {dba, dba, "is the document itself"},
      {pk, dvi, "is a font file the document reads"},
      {dir.File("folder.png"), dvi, ""},
      {"/dev/null", dvi, "/dev/null: not a regular file"},
  };
  // Taken before the first run, so each later comparison is with the untouched inputs.
  const std::vector<std::uint8_t> dviBytes = ReadFileBytes(dvi), dbaBytes = ReadFileBytes(dba),
                                  pkBytes = ReadFileBytes(pk);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    const test::ProcessResult result = Render({"-P" + dir.File("PIXEL/DPI$d"), "--output=" + c.output, c.document});
    EXPECT_EQ(result.exitCode, 1);
    // rfind with position 0 can match only at the start, so this asks whether the reason begins
    // with "is ".
    const std::string message = c.reason.rfind("is ", 0) == 0
                                    ? "The output \"" + c.output + "\" " + c.reason + ": not written"
                                    : "Cannot write \"" + c.output + "\": " + c.reason;
    EXPECT_NE(result.err.find(message), std::string::npos) << result.err;
    // All three inputs are compared after each case, not just the one named as output, so damage
    // to another file shows as well.
    EXPECT_EQ(ReadFileBytes(dvi), dviBytes);
    EXPECT_EQ(ReadFileBytes(dba), dbaBytes);
    EXPECT_EQ(ReadFileBytes(pk), pkBytes);
  }
}

// Names from the document reach the terminal without their control bytes:
// a font named with a title-setting sequence, whose PK file is damaged.
TEST(RenderOutput, MessagesCarryNoTerminalControls) {
  TempDir dir;
  // A hex escape runs on for as long as hex digits follow. Here "]" and "y" end the two escapes,
  // so the name holds exactly the bytes 0x1B and 0x07 among plain characters.
  const std::string name = "x\x1b]0;owned\x07y";
  dir.Write("PIXEL/DPI600/" + name + ".PK", std::vector<std::uint8_t>{1, 2, 3});
  DviFont font;
  font.name = name;
  const std::string dvi = dir.Write("doc.dvi", MakeDvi({{1}}, {font}));
  // The first element is spelled out as std::string because a braced list in a range-for needs
  // elements of one type, and the second is already a string.
  for (const std::string& action : {std::string("--info"), "--output=" + dir.File("p%d.png")}) {
    SCOPED_TRACE(action);
    const test::ProcessResult result = Render({"-P" + dir.File("PIXEL/DPI$d"), "--verbose", action, dvi});
    EXPECT_EQ(result.exitCode, 1);
    // Each control byte appears as four visible characters, a backslash, x and two upper-case hex
    // digits, while the rest of the name stays readable. The two checks after this one make sure
    // the raw bytes are nowhere in the message stream.
    EXPECT_NE(result.err.find("x\\x1B]0;owned\\x07y.PK"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find('\x1b'), std::string::npos);
    EXPECT_EQ(result.err.find('\x07'), std::string::npos);
  }
}

// A document of about a hundred bytes whose font checksum is 0 sets a
// character that a sound cmr10.PK lacks: the file is no damaged one and is
// kept, byte for byte; the character is blank, the reason said, the page drawn.
TEST(RenderOutput, ASoundFontFileLackingACharacterIsKept) {
  TempDir dir;
  PkWriter font;
  PkCharacter b;
  b.code = 'B';
  b.art = {"**", "**"};
  font.Preamble().Character(b).Post();
  const std::string pk = dir.Write("PIXEL/DPI600/cmr10.PK", font.Bytes());
  const std::string dvi = dir.Write("doc.dvi", MakeDvi({{1}}));  // cmr10 with checksum 0, setting "A"
  const test::ProcessResult result = Render({"-P" + dir.File("PIXEL/DPI$d"), "--output=" + dir.File("p%d.png"), dvi});
  EXPECT_NE(result.err.find("undefined character(s) found"), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find("deleted"), std::string::npos) << result.err;
  // Read again after the run and compared with the writer's own bytes, so a rewritten file would
  // fail as surely as a deleted one.
  EXPECT_EQ(ReadFileBytes(pk), font.Bytes());
  EXPECT_TRUE(IsPng(dir.File("p1.png")));
}

TEST(RenderOutput, PatternsThatCannotNameEveryPageAreRefused) {
  TempDir dir;
  const std::string dvi = dir.Write("doc.dvi", MakeDvi({{1}, {2}}));
  struct Case {
    std::string pattern;
    std::string message;
  };
  // %s takes no number, and %5d would pad with spaces where the accepted %03d pads with zeros.
  // "page.png" is a sound name in itself, but two pages are selected and the second would
  // overwrite the first.
  const std::vector<Case> cases = {
      {"page-%s.png", "Invalid output name"},
      {"page-%5d.png", "Invalid output name"},
      {"page.png", "needs a %d for the page number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    const test::ProcessResult result = Render({"--output=" + dir.File(c.pattern), dvi});
    // A refused pattern ends with 1, unlike a bad option value such as --answer=maybe, which ends
    // with 2.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  }
  // One selected page may be written to a plain name; "%%" is a percent sign.
  EXPECT_EQ(Render({"-N2", "--output=" + dir.File("only.png"), dvi}).exitCode, 0);
  EXPECT_TRUE(IsPng(dir.File("only.png")));
  EXPECT_EQ(Render({"--output=" + dir.File("100%%-%d.png"), dvi}).exitCode, 0);
  // The pattern "100%%-%d.png" gives "100%-2.png" for the second page.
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
    // An empty string would still reach the program as an argument, so nothing is pushed when the
    // default language is wanted.
    if (!c.language.empty()) argv.push_back(c.language);
    // The document's pages are numbered 1 and 2, so the range 7 to 9 is well formed and matches
    // neither.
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
  // No step makes missing-dir, so the page file cannot be created; the run has to report that
  // instead of ending with status 0.
  const test::ProcessResult result = Render({"--output=" + dir.File("missing-dir/p%d.png"), dvi});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("Cannot write"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace zerevuviv
