// hzfont: its command line, the files it makes from a real face, the
// ccfonts.def that several runs add up to, and failures that leave nothing
// half-written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <unistd.h>

#include "fonts/OutlineFont.h"
#include "fonts/SlotFonts.h"
#include "support/HeldLock.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"

namespace zerevuviv {
namespace {

// Tests that need real glyphs are skipped when these collections are not installed. Elsewhere the
// path only fills the place of a font argument, in runs that have to fail anyway. A suffix such as
// :0 picks one face of the collection.
const char* const UmingPath = "/usr/share/fonts/truetype/arphic/uming.ttc";
const char* const UkaiPath = "/usr/share/fonts/truetype/arphic/ukai.ttc";

// A missing file reads as empty text, which differs from every expected definition below.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The order of a directory listing is unspecified, so the callers compare the result only with an
// empty list or a single name. Sort it before comparing more.
std::vector<std::string> DirectoryNames(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  return names;
}

class HzfontTest : public ::testing::Test {
 protected:
  // Asks for English with -e, because the tests search for English message texts.
  test::ProcessResult Hzfont(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv = {test::BinDir() + "/hzfont", "-e"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return test::RunProcess(argv);
  }
  // Requires both collections, so a test that uses just one of them is skipped as well when the
  // other is absent.
  static bool HaveArphic() { return std::filesystem::exists(UmingPath) && std::filesystem::exists(UkaiPath); }
  TempDir dir_;
};

TEST_F(HzfontTest, BadCommandLinesAreUsageErrors) {
  const std::string out = dir_.MakeDir("out");
  struct Case {
    std::vector<std::string> arguments;
    const char* message;
  };
  // Each entry holds one mistake. THIRTEENCHARS is one character longer than the 12 of an 8.3
  // name, and @ is the character just before A. Grids of 16, 64 and 256 occur in the tests below,
  // so 8 and 257 lie outside on either side.
  const std::vector<Case> cases = {
      {{}, "No font file given."},
      {{UmingPath}, "Nothing to make"},
      {{"-k", "4", "--level1", "A.HZ", UmingPath}, "Invalid font kind \"4\""},
      {{"-g", "257", "--level1", "A.HZ", UmingPath}, "Invalid design grid \"257\""},
      {{"-g", "8", "--level1", "A.HZ", UmingPath}, "Invalid design grid \"8\""},
      {{"--level1", "THIRTEENCHARS", UmingPath}, "Unsuitable file name \"THIRTEENCHARS\""},
      {{"--level1", "../A.HZ", UmingPath}, "Unsuitable file name"},
      {{"--level1", "A B", UmingPath}, "Unsuitable file name"},
      {{"--level1", "A.HZ", "--slot", "A", UmingPath}, "--slot needs --ccfonts-def."},
      {{"--level1", "A.HZ", "--ccfonts-def", "--slot", "@", UmingPath}, "Invalid ziti \"@\""},
      {{"--symbols", "S.HZ", "--ccfonts-def", "--slot", "A", UmingPath}, "--slot needs --level1 or --level2."},
      {{"--level1", "A.HZ", "--ccfonts-def", UmingPath}, "--ccfonts-def needs --slot or --symbols."},
      {{"--level1", "A.HZ", "-x", UmingPath}, "Unknown option \"-x\""},
      {{"--level1", "A.HZ", UmingPath, UkaiPath}, "Extra argument"},
      {{"--level1"}, "Option --level1 needs a value."},
  };
  for (const Case& c : cases) {
    // The output directory is given in every case, even the one with no other argument, so
    // whatever a refused run might write would be found there afterwards.
    std::vector<std::string> arguments = {"-o", out};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    SCOPED_TRACE(c.message);
    const test::ProcessResult result = Hzfont(arguments);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("Try hzfont --help."), std::string::npos);
  }
  // Checked once after the loop, since every case shared this directory: none of them may have
  // created a font or a definition file.
  EXPECT_TRUE(DirectoryNames(out).empty());
  const test::ProcessResult help = Hzfont({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("Usage: hzfont"), std::string::npos);
}

TEST_F(HzfontTest, AFontThatCannotBeReadFailsAndKeepsTheDefinitions) {
  const std::string out = dir_.MakeDir("out");
  const std::string definition = dir_.Write("out/ccfonts.def", "USER.HZ 1\nSYM.HZ 1.2\n");
  const std::string notAFont = dir_.Write("font.ttf", "this is not a font");
  // Three ways to fail: no such file, a file that is no font, and a face number that does not
  // exist. The last gives the same message when the collection is not installed, so the test needs
  // no skip.
  for (const std::string& font : {dir_.File("missing.ttf"), notAFont, std::string(UmingPath) + ":99"}) {
    SCOPED_TRACE(font);
    const test::ProcessResult result = Hzfont({"-o", out, "--symbols", "S.HZ", "--ccfonts-def", font});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("Cannot read font file"), std::string::npos) << result.err;
  }
  // The definitions are the only file left, so neither S.HZ nor a temporary file remains after the
  // failures.
  EXPECT_EQ(DirectoryNames(out), std::vector<std::string>{"ccfonts.def"});
  EXPECT_EQ(ReadText(definition), "USER.HZ 1\nSYM.HZ 1.2\n");
  // An output directory that cannot be made.
  const test::ProcessResult result = Hzfont({"-o", notAFont + "/sub", "--level1", "A.HZ", UmingPath});
  // The parent of the requested directory is a regular file, so it cannot be created. This run
  // also happens where the font is not installed, and there the directory has to be tried before
  // the font is opened.
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("Cannot create directory"), std::string::npos) << result.err;
}

// Two runs, one per face, fill the slots of ziti A and B; what was there
// before (a scale) survives.
TEST_F(HzfontTest, RunsAddUpToOneDefinitionFile) {
  if (!HaveArphic()) GTEST_SKIP() << "AR PL UMing / UKai are not installed";
  const std::string out = dir_.MakeDir("HZFONTS");
  // Occupies the first slot with a scale other than 1, so that a run which rebuilt the file from
  // nothing would be noticed.
  dir_.Write("HZFONTS/ccfonts.def", "MINE.PZ 1.5\n");
  test::ProcessResult result = Hzfont({"-o", out, "-k", "1", "--symbols", "SYMBOL.HZ", "--level1", "MING1.HZ",
                                       "--level2", "MING2.HZ", "--ccfonts-def", "--slot", "A",
                                       std::string(UmingPath) + ":0"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // The slot letter is lower case and must count as C. Its pair is slots 6 and 7, which leaves
  // slots 4 and 5 of ziti B empty between the two runs.
  result = Hzfont({"-o", out, "-k", "2", "--level1", "KAI1.HZ", "--level2", "KAI2.HZ", "--ccfonts-def", "--slot",
                   "c", UkaiPath});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::string definition = ReadText(out + "/ccfonts.def");
  // Ziti B's slots keep their places with hzfont's mark of an empty slot,
  // which the reader takes for no file.
  EXPECT_NE(definition.find("MING2.HZ 1\n- 1\n- 1\nKAI1.HZ"), std::string::npos) << definition;
  const TSlotFontTable slots = ParseSlotFonts(definition);
  // The position is the slot number: 0 is the user's font, 1 the symbols, then two slots per ziti,
  // level 1 before level 2. Scales are held times 10000, so 1.5 reads back as 15000.
  const std::vector<std::pair<std::string, int>> want = {
      {"MINE.PZ", 15000}, {"SYMBOL.HZ", 10000}, {"MING1.HZ", 10000}, {"MING2.HZ", 10000},
      {"", 10000},        {"", 10000},          {"KAI1.HZ", 10000},  {"KAI2.HZ", 10000},
  };
  // Goes through the whole table, not just the eight expected entries: each later slot must have
  // no file name and a scale of 10000.
  for (std::size_t s = 0; s < slots.size(); ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(slots[s].fileName, s < want.size() ? want[s].first : std::string());
    EXPECT_EQ(slots[s].scale, s < want.size() ? want[s].second : 10000);
  }
  // Every file opens in the core reader with its range's count and kind.
  const std::vector<std::tuple<std::string, int, int>> files = {
      {"SYMBOL.HZ", 1410, 1}, {"MING1.HZ", 3760, 1}, {"MING2.HZ", 3008, 1}, {"KAI1.HZ", 3760, 2}, {"KAI2.HZ", 3008, 2}};
  // The counts are whole rows of 94 codes: 15 rows make 1410, 40 make 3760 and 32 make 3008.
  for (const auto& [name, count, kind] : files) {
    SCOPED_TRACE(name);
    std::vector<std::uint32_t> index;
    TOutlineFont font(index);
    ASSERT_EQ(font.Open(out + "/" + name), 0);
    EXPECT_EQ(font.Count(), count);
    EXPECT_EQ(int(font.Kind()), kind);  // the header byte -k asked for
    // Neither run gave -g, so this is the default grid.
    EXPECT_EQ(font.DesignWidth(), 256);
  }
}

TEST_F(HzfontTest, ALinkPlantedAtATemporaryNameIsNotWrittenThrough) {
  if (!HaveArphic()) GTEST_SKIP() << "AR PL UMing / UKai are not installed";
  const std::string victim = dir_.Write("victim", "precious");
  const std::string out = dir_.MakeDir("HZFONTS");
  // Both the font and the definition file are written under a temporary name first, so a link is
  // planted at each of the two.
  for (const char* name : {"SYM.HZ.part", "ccfonts.def.part"})
    ASSERT_EQ(::symlink(victim.c_str(), (out + "/" + name).c_str()), 0);
  const test::ProcessResult result = Hzfont({"-o", out, "--symbols", "SYM.HZ", "--ccfonts-def", UmingPath});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(ReadText(victim), "precious");
  // The run succeeded and put the font in the symbol slot, which is the second line. The first
  // slot has no font and gets the mark for an empty one.
  EXPECT_EQ(ReadText(out + "/ccfonts.def"), "- 1\nSYM.HZ 1\n");
}

// Another program keeps the directory locked: ccfonts.def is not written and
// the run says the file is locked.
TEST_F(HzfontTest, ADefinitionFileKeptLockedByAnotherProgramIsNotWritten) {
  if (!HaveArphic()) GTEST_SKIP() << "AR PL UMing / UKai are not installed";
  const std::string out = dir_.MakeDir("HZFONTS");
  dir_.Write("HZFONTS/ccfonts.def", "MINE.PZ 1.5\n");
  // Holds the lock until the end of the test, so it covers the whole run of the program. The
  // assertion after it matters, because without the lock the run would simply succeed.
  const test::THeldDirectoryLock other(out);
  ASSERT_TRUE(other.Held());
  const test::ProcessResult result = Hzfont({"-o", out, "--symbols", "SYM.HZ", "--ccfonts-def", UmingPath});
  EXPECT_NE(result.exitCode, 0);
  // Searches both output streams joined together, so the test does not depend on which of them
  // carries the message.
  EXPECT_NE((result.out + result.err).find("\"" + out + "/ccfonts.def\" is locked by another program; nothing was saved"),
            std::string::npos)
      << result.out << result.err;
  EXPECT_EQ(ReadText(out + "/ccfonts.def"), "MINE.PZ 1.5\n");
}

// Runs for different zitis at once, as a set-up script might start them:
// every run's entries are in the file at the end.
TEST_F(HzfontTest, SimultaneousRunsKeepEveryEntry) {
  if (!HaveArphic()) GTEST_SKIP() << "AR PL UMing / UKai are not installed";
  const std::string out = dir_.MakeDir("HZFONTS");
  // Gives the letters A to X, each a ziti of its own, so no two runs claim the same slot and every
  // entry must survive.
  constexpr int Runs = 24;
  // Sized before the threads start, so each thread stores into its own element and no lock or
  // reallocation is involved.
  std::vector<test::ProcessResult> results(Runs);
  std::vector<std::thread> runs;
  for (int r = 0; r < Runs; ++r) {
    // The run number is captured by value because the loop goes on changing it. The rest is
    // captured by reference and stays alive until the joins below.
    runs.emplace_back([&, r] {
      const std::string letter(1, char('A' + r));
      results[std::size_t(r)] = Hzfont({"-o", out, "-g", "16", "--level2", "L" + letter + ".HZ", "--ccfonts-def",
                                        "--slot", letter, UmingPath});
    });
  }
  // Every thread must have finished before the definition file and the results are read.
  for (std::thread& run : runs) run.join();
  const TSlotFontTable slots = ParseSlotFonts(ReadText(out + "/ccfonts.def"));
  for (int r = 0; r < Runs; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(results[std::size_t(r)].exitCode, 0) << results[std::size_t(r)].err;
    // Level 2 is the second slot of a ziti's pair: A is run 0 and uses slot 3, X is run 23 and
    // uses slot 49. A run that wrote back an outdated copy of the file would leave another run's
    // slot empty.
    EXPECT_EQ(slots[std::size_t(2 * (r + 1) + 1)].fileName, "L" + std::string(1, char('A' + r)) + ".HZ");
  }
}

TEST_F(HzfontTest, AUserFontHasTheLevelOneLayout) {
  if (!HaveArphic()) GTEST_SKIP() << "AR PL UMing / UKai are not installed";
  const std::string pz = dir_.File("PAPER.PZ");
  // The user font is given by its full path, so this run needs no -o.
  const test::ProcessResult result = Hzfont({"-g", "64", "--user-font", pz, UkaiPath});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  std::vector<std::uint32_t> index;
  TOutlineFont font(index);
  ASSERT_EQ(font.Open(pz), 0);
  EXPECT_EQ(font.Count(), 3760);
  EXPECT_EQ(font.Kind(), TOutlineKind::TreeIndexed);
  EXPECT_EQ(font.DesignWidth(), 64);
  // The first glyph must have real outline data; together with the empty last glyph below, this
  // shows that glyphs are stored at the right positions.
  EXPECT_GT(font.RecordLength(0), 10);   // 啊
  // Unassigned: the end of the glyph alone.
  ASSERT_EQ(font.BeginGlyph(3759, 24, 24), 0);
  TOutlineStep step;
  // 3759 is the last index of the 3760. The code has no character, yet opening the glyph succeeds,
  // and the very first step already reports its end.
  ASSERT_EQ(font.NextPoint(step), 0);
  EXPECT_EQ(step.event, TOutlineEvent::GlyphEnd);
  EXPECT_EQ(DirectoryNames(dir_.Path()), std::vector<std::string>{"PAPER.PZ"});  // nothing else, no partial file
}

}  // namespace
}  // namespace zerevuviv
