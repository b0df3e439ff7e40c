// makepk's command line and what it hands to mktexpk, run against a stand-in
// mktexpk on PATH that records its arguments and makes a tiny file that
// starts like a PK file (or fails, by the font's name).
#include <gtest/gtest.h>

#include <algorithm>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "support/DviWriter.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"
#include "support/TexTools.h"

namespace zerevuviv {
namespace {

// TeX counts font sizes in scaled points, 65536 to the point. With a design size of TenPoints,
// TenPoints as scale means unmagnified, and TwelvePoints means 12/10, so a 600 dpi run needs that
// font at 720 dpi.
constexpr std::uint32_t TenPoints = 10 * 65536;
constexpr std::uint32_t TwelvePoints = 12 * 65536;

// Writes one "key=value ..." line per call into $FAKE_MKTEXPK_LOG.
const char* const FakeMktexpk = R"SH(#!/bin/sh
argc=$#
while [ $# -gt 1 ]; do
  case "$1" in
    --mfmode) mode="$2" ;;
    --bdpi) bdpi="$2" ;;
    --mag) mag="$2" ;;
    --dpi) dpi="$2" ;;
    --destdir) dest="$2" ;;
    *) break ;;
  esac
  shift 2
done
name="$1"
printf 'name=%s mode=%s bdpi=%s mag=%s dpi=%s dest=%s argc=%s pwd=%s texmfvar=%s tmpdir=%s\n' \
  "$name" "$mode" "$bdpi" "$mag" "$dpi" "$dest" "$argc" "$(pwd)" "$TEXMFVAR" "$TMPDIR" >> "$FAKE_MKTEXPK_LOG"
case "$name" in
  fail*) echo "fake mktexpk: cannot make $name" >&2; exit 1 ;;
  nofile*) exit 0 ;;
  junk*) printf 'junk' > "$dest/$name.${dpi}pk"; exit 0 ;;
  slow*) sleep 60 & echo "sleeper=$!" >> "$FAKE_MKTEXPK_LOG"; wait; exit 0 ;;
esac
printf '\367\131fake' > "$dest/$name.${dpi}pk"
echo "$dest/$name.${dpi}pk"
)SH";

// Writes its arguments as one line into $FAKE_PS2PK_LOG and a PK file of
// no characters (10 pt, checksum 1) as the last one.
const char* const FakePs2pk = R"SH(#!/bin/sh
echo "$*" >> "$FAKE_PS2PK_LOG"
for last; do :; done
printf '\367\131\000\000\240\000\000\000\000\000\001\000\000\000\000\000\000\000\000\365' > "$last"
)SH";

using TCall = std::map<std::string, std::string>;

// The design size is fixed at ten points, so the scale alone sets a font's magnification in these
// tests; a test that expects 720 dpi at 600 passes TwelvePoints.
DviFont Font(std::uint32_t number, const std::string& name, std::uint32_t scale = TenPoints) {
  DviFont font;
  font.number = number;
  font.name = name;
  font.scale = scale;
  font.designSize = TenPoints;
  return font;
}

// stat follows symbolic links, so a link to a regular file counts as a file here and a dangling
// link does not. A test that cares about the link itself has to ask is_symlink as well.
bool IsFile(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsDirectory(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Gone, or a zombie waiting for whoever adopted it.
bool ProcessGone(pid_t pid) {
  // Signal 0 delivers nothing and only asks whether the process exists.
  if (::kill(pid, 0) != 0) return true;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string pidField, command, state;
  // The stat line starts with the pid, the command in parentheses and the state letter. Splitting
  // at blanks works as long as the command has none, as with sleep. If the process ends between
  // kill and this read, the state stays empty and the answer is false; a caller that polls gets
  // true the next time.
  stat >> pidField >> command >> state;
  return state == "Z";
}

class MakepkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string fake = dir_.Write("fakebin/mktexpk", std::string(FakeMktexpk));
    ASSERT_EQ(::chmod(fake.c_str(), 0755), 0);
    const std::string fakePs2pk = dir_.Write("fakebin/ps2pk", std::string(FakePs2pk));
    ASSERT_EQ(::chmod(fakePs2pk.c_str(), 0755), 0);
    // TMPDIR points here, so the directory has to exist before makepk runs. The termination test
    // later removes it to show that it is empty.
    dir_.MakeDir("tmp");
    ASSERT_TRUE(IsFile(Makepk())) << "build the makepk program first";
  }

  static std::string Makepk() { return test::BinDir() + "/makepk"; }
  // Where makepk makes its scratch tree.
  std::string TmpRoot() const { return dir_.Path() + "/tmp"; }
  // The $d stays as it is for makepk to replace with a font's dpi. PkFile spells the result: for
  // cmr10 at 600 dpi, PIXEL/DPI600/cmr10.PK. The two must agree, or tests would look for fonts in
  // the wrong place.
  std::string Template(const std::string& tree = "PIXEL") const { return dir_.Path() + "/" + tree + "/DPI$d/"; }
  std::string PkFile(int dpi, const std::string& name, const std::string& tree = "PIXEL") const {
    return dir_.Path() + "/" + tree + "/DPI" + std::to_string(dpi) + "/" + name + ".PK";
  }
  // Every call writes the same doc.dvi, so the returned path stands for this document only until
  // the next call. The default for used is the largest size_t, more than the length of any font
  // list.
  std::string Document(const std::vector<DviFont>& fonts, std::uint32_t mag = 1000,
                       std::size_t used = std::size_t(-1)) const {
    return dir_.Write("doc.dvi", MakeDviUsingFonts(fonts, used, mag));
  }

  // The stand-in mktexpk first on PATH (or, with `path`, only that PATH).
  std::vector<std::string> Environment(const char* path = nullptr) const {
    const char* inherited = std::getenv("PATH");
    const std::string searchPath = path ? path : dir_.Path() + "/fakebin:" + (inherited ? inherited : "/usr/bin:/bin");
    return {"PATH=" + searchPath, "FAKE_MKTEXPK_LOG=" + dir_.File("calls.txt"),
            "FAKE_PS2PK_LOG=" + dir_.File("ps2pk.txt"), "TMPDIR=" + TmpRoot()};
  }
  // The program's own path goes in front as argv[0]; the tests list only what follows it.
  test::ProcessResult Run(const std::vector<std::string>& arguments, const char* path = nullptr) const {
    std::vector<std::string> argv = {Makepk()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return test::RunProcess(argv, Environment(path));
  }
  // The viewer's command line for `document` with the test's template.
  test::ProcessResult RunAsViewer(const std::string& document, const std::string& resolution = "-R600.00x600.00",
                                  const std::string& mag = "-M1000", const std::string& tree = "PIXEL") const {
    return Run({"-C", "-E", "-Q", resolution, mag, "-P" + Template(tree), document});
  }

  // The calls of the stand-in since the last TakeCalls.
  std::vector<TCall> TakeCalls() const {
    std::vector<TCall> calls;
    std::ifstream log(dir_.File("calls.txt"));
    for (std::string line; std::getline(log, line);) {
      std::istringstream fields(line);
      TCall call;
      for (std::string field; fields >> field;) {
        const std::size_t equals = field.find('=');
        // A field without an equals sign gives npos, and npos + 1 wraps to 0, so the whole field
        // becomes both key and value and nothing throws.
        call[field.substr(0, equals)] = field.substr(equals + 1);
      }
      calls.push_back(call);
    }
    // The log goes away once read, so a test that runs makepk several times sees only the calls of
    // its latest runs. Reading twice gives an empty list the second time.
    std::remove(dir_.File("calls.txt").c_str());
    return calls;
  }

  TempDir dir_;
};

TEST_F(MakepkTest, BadArgumentsExitWithStatusTwoAndSayWhy) {
  // The document is a good one, so in each case that names it once the argument is the only thing
  // to complain about.
  const std::string dvi = Document({Font(0, "cmr10")});
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  // The numbers tried are zero, negative, missing, followed by other text, or too large:
  // 99999999999 does not even fit in 32 bits. The last two cases leave out -E and expect Chinese
  // messages; the very last also puts the bad option after the document, so options are checked
  // there too.
  const std::vector<Case> cases = {
      {{"-E"}, "No DVI file named"},
      {{"-E", dvi, dvi}, "Only one document can be named; \"" + dvi + "\" is one too many"},
      {{"-E", "-R0", dvi}, "Invalid resolution \"-R0\""},
      {{"-E", "-R-300", dvi}, "Invalid resolution \"-R-300\""},
      {{"-E", "-R600y600", dvi}, "Invalid resolution \"-R600y600\""},
      {{"-E", "-R600x0", dvi}, "Invalid resolution \"-R600x0\""},
      {{"-E", "-R40000", dvi}, "Invalid resolution \"-R40000\""},
      {{"-E", "-R", dvi}, "Invalid resolution \"-R\""},
      {{"-E", "-M", dvi}, "Invalid magnification \"-M\""},
      {{"-E", "-M-1000", dvi}, "Invalid magnification \"-M-1000\""},
      {{"-E", "-M1000x", dvi}, "Invalid magnification \"-M1000x\""},
      {{"-E", "-M99999999999", dvi}, "Invalid magnification \"-M99999999999\""},
      {{"-E", "-L0", dvi}, "Invalid font bound \"-L0\" (expected -L64, values 1 to 32767)"},
      {{"-E", "-Lx", dvi}, "Invalid font bound \"-Lx\" (expected -L64, values 1 to 32767)"},
      {{"-E", "-P/fonts/pk/", dvi}, "Invalid PK font path \"-P/fonts/pk/\" (substring \"$d\" not found)"},
      {{"-E", "-X", dvi}, "Invalid argument \"-X\""},
      {{"-E", "-Qx", dvi}, "Invalid argument \"-Qx\""},
      {{"-E", "--dpi", dvi}, "Invalid argument \"--dpi\""},
      {{"-E", "-", dvi}, "Invalid argument \"-\""},
      {{"-R0", dvi}, "分辨率参数不正确 \"-R0\""},
      {{dvi, "-Z"}, "非法参数 \"-Z\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const test::ProcessResult result = Run(c.arguments);
    EXPECT_EQ(result.exitCode, 2);
    // rfind with position 0 can match only at the start, so this is a test for a prefix; anything
    // may follow the message.
    EXPECT_EQ(result.err.rfind("makepk: " + c.message, 0), 0u) << result.err;
  }
  // One look at the log after the loop covers all the runs, since nothing in the loop empties it.
  EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(MakepkTest, HelpPrintsTheUsageInEitherLanguage) {
  // Help goes to standard output with status 0, unlike the argument errors, which go to standard
  // error with status 2.
  const test::ProcessResult english = Run({"-E", "--help"});
  EXPECT_EQ(english.exitCode, 0);
  EXPECT_EQ(english.out.rfind("Usage: makepk [-C] [-E] [-Q]", 0), 0u) << english.out;
  const test::ProcessResult chinese = Run({"--help"});
  EXPECT_EQ(chinese.exitCode, 0);
  EXPECT_EQ(chinese.out.rfind("用法: makepk", 0), 0u) << chinese.out;
}

// Resolution and magnification decide the dpi of each font, the device's
// resolution the metafont mode; a font at another dpi is the mode's base
// resolution magnified.
TEST_F(MakepkTest, ModeBaseAndMagnificationFollowResolutionAndFontSize) {
  // mag is the -M option and documentMag the magnification written in the DVI file; the cases set
  // them apart to show which one counts. The second group of strings is what mktexpk has to
  // receive.
  struct Case {
    std::string resolution, mag;
    std::uint32_t scale, documentMag;
    std::string mode, bdpi, magnification, dpi;
  };
  // The magnification reads whole+rest/base: 720 dpi on base 600 is 1+120/600, and 150 on base 300
  // is 0+150/300. -M0 takes the document's own magnification, so 2000 gives 600 * 2000 / 1000 =
  // 1200 dpi, while -M1000 overrides it and stays at 600. Resolutions without a mode of their own
  // use another base: 500 goes to 600 and 250 to 240. With two different resolutions, 360x720, the
  // first one counts.
  const std::vector<Case> cases = {
      {"-R300", "-M1000", TenPoints, 1000, "cx", "300", "1+0/300", "300"},
      {"-R600.00x600.00", "-M1000", TenPoints, 1000, "ljfour", "600", "1+0/600", "600"},
      {"-R1200:1200", "-M1000", TenPoints, 1000, "ljfzzz", "1200", "1+0/1200", "1200"},
      {"-R600", "-M1000", TwelvePoints, 1000, "ljfour", "600", "1+120/600", "720"},
      {"-R600", "-M1200", TenPoints, 1000, "ljfour", "600", "1+120/600", "720"},
      {"-R600", "-M0", TenPoints, 2000, "ljfour", "600", "2+0/600", "1200"},
      {"-R600", "-M1000", TenPoints, 2000, "ljfour", "600", "1+0/600", "600"},
      {"-R300", "-M1000", 5 * 65536, 1000, "cx", "300", "0+150/300", "150"},
      {"-R500", "-M1000", TenPoints, 1000, "ljfour", "600", "0+500/600", "500"},
      {"-R250", "-M1000", TenPoints, 1000, "canonlbp", "240", "1+10/240", "250"},
      {"-R360x720", "-M1000", TenPoints, 1000, "epstylus", "360", "1+0/360", "360"},
  };
  int tree = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.resolution + " " + c.mag + " scale " + std::to_string(c.scale));
    const std::string dvi = Document({Font(0, "cmr10", c.scale)}, c.documentMag);
    // Several cases need cmr10 at the same dpi. In a shared tree the later ones would find the
    // earlier file and mktexpk would not be called, so each case gets a tree of its own.
    const std::string treeName = "T" + std::to_string(++tree);
    const test::ProcessResult result = RunAsViewer(dvi, c.resolution, c.mag, treeName);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::vector<TCall> calls = TakeCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].at("name"), "cmr10");
    EXPECT_EQ(calls[0].at("mode"), c.mode);
    EXPECT_EQ(calls[0].at("bdpi"), c.bdpi);
    EXPECT_EQ(calls[0].at("mag"), c.magnification);
    EXPECT_EQ(calls[0].at("dpi"), c.dpi);
    EXPECT_EQ(calls[0].at("argc"), "11");  // five options with values and the name, nothing else
    EXPECT_TRUE(IsFile(PkFile(std::stoi(c.dpi), "cmr10", treeName)));
  }
}

// Links planted in the PK tree are not written through: one at the name of
// a temporary makepk once used (the font's name, ".part" and makepk's pid,
// which a shell that execs it knows), one dangling at a font's own name.
// Each font is installed as a file of its own.
TEST_F(MakepkTest, LinksPlantedInTheTreeAreNotWrittenThrough) {
  const std::string dvi = Document({Font(0, "cmr10"), Font(1, "cmbx10")});
  const std::string victim = dir_.Write("victim", "precious");
  // The directory has to be there before the run, because both links are placed in it first.
  const std::string pkDir = dir_.MakeDir("PIXEL/DPI600");
  ASSERT_EQ(::symlink(dir_.File("nowhere").c_str(), (pkDir + "/cmbx10.PK").c_str()), 0);
  // sh -c hands the arguments after the script to it as $0, $1 and so on: here the victim, the PK
  // directory, makepk, the template and the document. $$ is the shell's pid and exec keeps it, so
  // the link carries the pid makepk itself will have. The template's $d survives because the shell
  // does not expand the contents of a parameter again.
  const test::ProcessResult result = test::RunProcess(
      {"sh", "-c", "ln -s \"$0\" \"$1/cmr10.PK.part$$\" && exec \"$2\" -E -Q -R600 -M1000 \"-P$3\" \"$4\"", victim,
       pkDir, Makepk(), Template(), dvi},
      Environment());
  ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_EQ(ReadFileBytes(victim), std::vector<std::uint8_t>({'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'}));
  // The target of the dangling link must not have come into being, which is what opening the link
  // for writing would do.
  EXPECT_FALSE(std::filesystem::exists(dir_.File("nowhere")));
  for (const char* name : {"cmr10", "cmbx10"}) {
    SCOPED_TRACE(name);
    // Both checks are needed: IsFile follows links and would accept a link to a regular file,
    // while is_symlink looks at the name itself.
    EXPECT_FALSE(std::filesystem::is_symlink(PkFile(600, name)));
    EXPECT_TRUE(IsFile(PkFile(600, name)));
    const std::vector<std::uint8_t> bytes = ReadFileBytes(PkFile(600, name));
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 247);
  }
}

TEST_F(MakepkTest, MakesMissingFontsIntoTheTemplateOnceInAPrivateScratchTree) {
  // Fonts 0 and 3 agree in name and size, and font 2 differs from them only in size, so four
  // definitions come down to three files.
  const std::string dvi = Document({Font(0, "cmr10"), Font(1, "cmbx10"), Font(2, "cmr10", TwelvePoints),
                                    Font(3, "cmr10")});  // the same font and size twice: made once
  const test::ProcessResult first = Run({"-E", "-R600.00x600.00", "-M1000", "-P" + Template(), dvi});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_NE(first.out.find("makepk: all 3 PK fonts of \"" + dvi + "\" exist (3 made now)"), std::string::npos)
      << first.out;
  const std::vector<TCall> calls = TakeCalls();
  ASSERT_EQ(calls.size(), 3u);
  for (const TCall& call : calls) {
    SCOPED_TRACE(call.at("name") + " " + call.at("dpi"));
    const std::string scratch = call.at("pwd");
    EXPECT_EQ(scratch.rfind(TmpRoot() + "/makepk-", 0), 0u) << scratch;
    EXPECT_EQ(call.at("dest").rfind(scratch + "/", 0), 0u);
    EXPECT_EQ(call.at("texmfvar").rfind(scratch + "/", 0), 0u);
    EXPECT_EQ(call.at("tmpdir").rfind(scratch + "/", 0), 0u);
    EXPECT_FALSE(IsDirectory(scratch)) << "the scratch tree is removed at the end";
  }
  // The 12 pt cmr10 belongs in the 720 directory, 600 * 12 / 10, beside the same name in the 600
  // one.
  for (const auto& [dpi, name] : std::vector<std::pair<int, std::string>>{{600, "cmr10"}, {600, "cmbx10"}, {720, "cmr10"}}) {
    SCOPED_TRACE(name + " " + std::to_string(dpi));
    const std::vector<std::uint8_t> bytes = ReadFileBytes(PkFile(dpi, name));
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 247);
    EXPECT_EQ(bytes[1], 89);
  }

  // This run names neither resolution nor magnification and still finds all three fonts, so the
  // defaults lead to the same 600 and 720 dpi as the options of the first run.
  const test::ProcessResult second = Run({"-E", "-P" + Template(), dvi});
  EXPECT_EQ(second.exitCode, 0) << second.err;
  EXPECT_NE(second.out.find("(0 made now)"), std::string::npos) << second.out;
  EXPECT_TRUE(TakeCalls().empty());
}

// A Type 1 font of TeX Live's map files without a metafont source is drawn
// by ps2pk at its TFM file's design size, with the map line's font file,
// encoding, slant and extension, and gets the TFM file's checksum and
// design size; a metafont font still goes to mktexpk.
TEST_F(MakepkTest, TypeOneFontsOfTheMapFilesGoToPs2pkAtTheirDesignSize) {
  // The fonts are looked up in the installed TeX tree, and tftopl supplies the facts the result is
  // compared with, so without these two programs there is nothing to test against.
  for (const char* program : {"kpsewhich", "tftopl"})
    if (!test::HaveProgram(program)) GTEST_SKIP() << program;
  const std::string dvi = Document({Font(0, "ec-lmr17"), Font(1, "pbkdo8r"), Font(2, "pcrr8rn", TwelvePoints),
                                    Font(3, "cmr10")});
  const test::ProcessResult result = RunAsViewer(dvi);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::vector<TCall> calls = TakeCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].at("name"), "cmr10");

  std::ifstream log(dir_.File("ps2pk.txt"));
  std::vector<std::string> lines;
  // The last argument is the output file, whose path changes from run to run; cutting at the last
  // blank leaves the part that can be compared.
  for (std::string line; std::getline(log, line);) lines.push_back(line.substr(0, line.rfind(' ')));
  // The fonts are made side by side, in no fixed order.
  std::sort(lines.begin(), lines.end());
  // The list is in sorted order, to match the sorted log. The size after -P comes from the TFM
  // file, not from the DVI file, where all four fonts claim ten points. Magnification goes into -X
  // instead: the 12 pt pcrr8rn is drawn at 10 points with 720 over 600.
  const std::vector<std::string> expected = {
      "-v -X600 -R600 -P10.000000 -S.167 -e8r.enc ubkd8a.pfb",
      "-v -X600 -R600 -P17.279999 -elm-ec.enc lmr17.pfb",
      "-v -X720 -R600 -P10.000000 -E.85 -e8r.enc ucrr8a.pfb",
  };
  EXPECT_EQ(lines, expected);
  for (const auto& [dpi, name] : std::vector<std::pair<int, std::string>>{{600, "ec-lmr17"}, {600, "pbkdo8r"},
                                                                          {720, "pcrr8rn"}}) {
    SCOPED_TRACE(name);
    const test::TfmFacts tfm = test::RunTftopl(name);
    ASSERT_TRUE(tfm.ok);
    const std::vector<std::uint8_t> bytes = ReadFileBytes(PkFile(dpi, name));
    ASSERT_EQ(bytes.size(), 20u);
    // PK files store their words with the highest byte first.
    auto word = [&](std::size_t at) {
      return std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 | std::uint32_t(bytes[at + 2]) << 8 |
             bytes[at + 3];
    };
    EXPECT_NEAR(word(3) / 1048576.0, tfm.designSizePoints, 1e-6);
    EXPECT_EQ(word(7), tfm.checksum);
  }
}

// A map line of a font without a TFM file: no design size to draw it at, so
// the font is reported and nothing is run.
TEST_F(MakepkTest, ATypeOneFontWithoutTfmFileIsReported) {
  if (!test::HaveProgram("kpsewhich")) GTEST_SKIP() << "kpsewhich";
  // The line names the TFM name, the PostScript name and the font file, so the font counts as Type
  // 1 although no TFM file for it exists.
  dir_.Write("maps/psfonts.map", std::string("zzfont ZzFont <zzfont.pfb\n"));
  const std::string dvi = Document({Font(0, "zzfont")});
  std::vector<std::string> environment = Environment();
  // TEXFONTMAPS is the path on which TeX Live looks for map files; pointing it at this directory
  // makes the invented line the one that is found.
  environment.push_back("TEXFONTMAPS=" + dir_.File("maps"));
  const test::ProcessResult result =
      test::RunProcess({Makepk(), "-E", "-Q", "-P" + Template(), dvi}, environment);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("  zzfont at 600 dpi: no TFM file found for the Type 1 font zzfont (its design size is "
                            "needed)\n"),
            std::string::npos)
      << result.err;
  EXPECT_TRUE(TakeCalls().empty());
  EXPECT_FALSE(IsFile(dir_.File("ps2pk.txt")));
}

// The viewer's search: dpi - 1, dpi, dpi + 1, names without regard to case.
TEST_F(MakepkTest, AFontFoundAsTheViewerWouldFindItIsNotMadeAgain) {
  // The files differ from the wanted name in the case of the name or of the extension and lie one
  // dpi above and below 600. Two bytes are enough, since the fonts only have to be found.
  dir_.Write("PIXEL/DPI601/CMR10.pk", std::string("\367\131"));
  dir_.Write("PIXEL/DPI599/cmbx10.PK", std::string("\367\131"));
  dir_.Write("PIXEL/DPI602/cmti10.PK", std::string("\367\131"));  // two off: not the viewer's
  const std::string dvi = Document({Font(0, "cmr10"), Font(1, "cmbx10"), Font(2, "cmti10")});
  const test::ProcessResult result = RunAsViewer(dvi);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  const std::vector<TCall> calls = TakeCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].at("name"), "cmti10");
  EXPECT_TRUE(IsFile(PkFile(600, "cmti10")));
}

TEST_F(MakepkTest, HostileFontNamesNeverReachMktexpk) {
  // The names try path separators, a leading dash that mktexpk could read as an option, shell
  // syntax, a blank, a wildcard and a terminal escape sequence.
  const std::vector<std::string> hostile = {"../up", "sub/dir", "-dpi", "--destdir", "..", "a b", "x;y", "$(id)",
                                            "`id`", "c*", "\033[2J"};
  std::vector<DviFont> fonts = {Font(0, "cmr10")};
  // Number 0 belongs to cmr10, so the others start at 1. The good font is there to show that
  // refused names do not keep the rest from being made.
  for (std::size_t i = 0; i < hostile.size(); ++i) fonts.push_back(Font(std::uint32_t(i + 1), hostile[i]));
  const test::ProcessResult result = RunAsViewer(Document(fonts));
  EXPECT_EQ(result.exitCode, 1);
  const std::vector<TCall> calls = TakeCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].at("name"), "cmr10");
  EXPECT_TRUE(IsFile(PkFile(600, "cmr10")));
  EXPECT_NE(result.err.find("makepk: could not make these PK fonts:\n"), std::string::npos) << result.err;
  // The escape byte appears in the message as the four characters \x1B, so the expected text
  // differs from the name in the document.
  for (const std::string name : {"../up", "sub/dir", "-dpi", "x;y", "$(id)", "\\x1B[2J"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(result.err.find("  " + name + " at 600 dpi: the font name is refused as a file name\n"),
              std::string::npos)
        << result.err;
  }
  EXPECT_EQ(result.err.find('\033'), std::string::npos) << "control bytes are shown escaped";
  EXPECT_FALSE(IsDirectory(dir_.Path() + "/up"));
}

TEST_F(MakepkTest, FontsMktexpkCannotMakeAreReportedAndTheRestAreMade) {
  const std::string dvi =
      Document({Font(0, "failfont"), Font(1, "nofile"), Font(2, "junkfont"), Font(3, "cmr10")});
  const test::ProcessResult result = RunAsViewer(dvi);
  EXPECT_EQ(result.exitCode, 1);
  // All four fonts were tried, so one failure does not end the run.
  EXPECT_EQ(TakeCalls().size(), 4u);
  EXPECT_TRUE(IsFile(PkFile(600, "cmr10")));
  for (const char* name : {"failfont", "nofile", "junkfont"}) EXPECT_FALSE(IsFile(PkFile(600, name))) << name;
  // What mktexpk wrote to standard error follows the font's line, indented further.
  EXPECT_NE(result.err.find("  failfont at 600 dpi: mktexpk failed (exit status 1)\n"
                            "    fake mktexpk: cannot make failfont\n"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("  nofile at 600 dpi: mktexpk did not make nofile.600pk\n"), std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("  junkfont at 600 dpi: junkfont.600pk made by mktexpk is no PK file\n"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(result.err.find("cmr10"), std::string::npos) << result.err;
}

// The viewer's headless platform stops a generator that runs too long with
// SIGTERM; metafont must not run on, nor the scratch tree stay behind.
TEST_F(MakepkTest, TerminationStopsMktexpkWithItsChildrenAndRemovesTheScratchTree) {
  const std::string dvi = Document({Font(0, "slowfont"), Font(1, "cmr10")});
  // The program is spawned by hand because the test needs its pid while it is still running, to
  // send the signal.
  std::vector<std::string> argv = {Makepk(), "-E", "-Q", "-P" + Template(), dvi};
  std::vector<std::string> environment = Environment();
  // One maker at a time: cmr10 comes after the slow font, so a cmr10 file
  // can only come from a maker that went on after the termination.
  environment.push_back("ZEREVUVIV_THREADS=1");
  // posix_spawn gets the complete environment, so the test's own variables are copied in as well,
  // except for PATH and TMPDIR, which would otherwise stand there twice.
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    if (text.rfind("PATH=", 0) != 0 && text.rfind("TMPDIR=", 0) != 0) environment.push_back(text);
  }
  // These arrays point into the strings of argv and environment, so neither vector may change from
  // here until the spawn. Both arrays end with a null pointer, as exec requires.
  std::vector<char*> args, env;
  for (std::string& a : argv) args.push_back(a.data());
  for (std::string& e : environment) env.push_back(e.data());
  args.push_back(nullptr);
  env.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t makepk = 0;
  ASSERT_EQ(posix_spawn(&makepk, args[0], &actions, nullptr, args.data(), env.data()), 0);
  posix_spawn_file_actions_destroy(&actions);

  pid_t sleeper = 0;
  for (int i = 0; i < 500 && sleeper == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream log(dir_.File("calls.txt"));
    for (std::string line; std::getline(log, line);) {
      if (line.rfind("sleeper=", 0) == 0) sleeper = std::stoi(line.substr(8));
    }
  }
  ASSERT_NE(sleeper, 0) << "the stand-in never started";
  ::kill(makepk, SIGTERM);
  int status = 0;
  // Waiting here means the later checks look at what makepk left behind after its end. It has to
  // exit by itself with status 1; being killed by the signal would fail WIFEXITED.
  ASSERT_EQ(::waitpid(makepk, &status, 0), makepk);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  bool gone = false;
  // The sleeper is not a child of this process and cannot be waited for, so it is polled for up to
  // 100 * 20 ms, two seconds.
  for (int i = 0; i < 100 && !(gone = ProcessGone(sleeper)); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(gone) << "mktexpk's child " << sleeper << " still runs";
  // rmdir succeeds only on an empty directory, so this one call shows that nothing is left below
  // TMPDIR.
  EXPECT_EQ(::rmdir(TmpRoot().c_str()), 0) << "the scratch tree is left in " << TmpRoot();
  EXPECT_FALSE(IsFile(PkFile(600, "cmr10"))) << "nothing more is made after the termination";
}

// What one document can make mktexpk do: only the fonts its pages use, at
// most -L of them (the rest are named as left out), and nothing at all when
// its postamble defines a font number twice.
TEST_F(MakepkTest, OnlyUsedFontsAreMadeAndNoMoreThanTheBound) {
  // The order matters: used counts from the front of this list, and the bound keeps the first
  // fonts and leaves out the last ones.
  const std::vector<DviFont> fonts = {Font(0, "cmr10"), Font(1, "cmbx10"), Font(2, "cmti10"),
                                      Font(3, "cmr10", TwelvePoints)};
  struct Case {
    const char* what;
    std::size_t used;
    std::vector<std::string> options;
    std::vector<std::string> made;
    std::vector<std::string> leftOut;
  };
  const std::vector<Case> cases = {
      {"two of four used", 2, {}, {"cmr10 600", "cmbx10 600"}, {}},
      {"four used, at most three", 4, {"-L3"}, {"cmr10 600", "cmbx10 600", "cmti10 600"}, {"cmr10 at 720 dpi"}},
      {"four used, at most one", 4, {"-L1"}, {"cmr10 600"}, {"cmbx10 at 600 dpi", "cmti10 at 600 dpi",
                                                             "cmr10 at 720 dpi"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Fonts made by the case before would be found and not made again, so the tree is cleared
    // first.
    std::filesystem::remove_all(dir_.Path() + "/PIXEL");
    std::vector<std::string> arguments = {"-E", "-Q", "-P" + Template()};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back(Document(fonts, 1000, c.used));
    const test::ProcessResult result = Run(arguments);
    std::vector<std::string> made;
    for (const TCall& call : TakeCalls()) made.push_back(call.at("name") + " " + call.at("dpi"));
    // The fonts are made side by side, in no fixed order.
    std::vector<std::string> expected = c.made;
    std::sort(made.begin(), made.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(made, expected);
    // Fonts left out because of the bound count as a failure of the run, even though everything
    // that was tried got made.
    EXPECT_EQ(result.exitCode, c.leftOut.empty() ? 0 : 1) << result.err;
    // substr(2) cuts the "-L" off, so -L3 gives the 3 in the message. Reading options[0] is fine
    // here because each case with fonts left out has an option.
    for (const std::string& font : c.leftOut)
      EXPECT_NE(result.err.find("  " + font + ": more than " + c.options[0].substr(2) + " fonts in one run (-L)\n"),
                std::string::npos)
          << result.err;
  }

  // The page uses one font, but the postamble defines 3000. k % 256 returns to number 0 at k =
  // 256, this time with a scale of 655360 + 256 * 97, so the number stands for two different
  // sizes.
  DviWriter w;
  w.Preamble().BeginPage({1}).FontDef(0, "cmr10", 0, TenPoints, TenPoints).FontNum(0).SetChar('A').EndPage();
  w.Postamble();
  for (std::uint32_t k = 0; k < 3000; ++k) w.FontDef(k % 256, "cmr10", 0, TenPoints + k * 97, TenPoints);
  w.PostPost();
  const test::ProcessResult repeated = Run({"-E", "-Q", "-P" + Template(), dir_.Write("sizes.dvi", w.Bytes())});
  EXPECT_EQ(repeated.exitCode, 1);
  EXPECT_NE(repeated.err.find("Font no. 0 is defined twice in the postamble"), std::string::npos) << repeated.err;
  EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(MakepkTest, ChineseFontsAndTheDummyFontAreNoPkFonts) {
  // The names are told apart without regard to case, as CCFNTK24 shows. The exit status is 0, so
  // these fonts are not reported as missing either.
  const std::string dvi = Document({Font(0, "cmr10"), Font(1, "ccfnt12"), Font(2, "CCFNTK24"), Font(3, "ccdummy")});
  const test::ProcessResult result = RunAsViewer(dvi);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  const std::vector<TCall> calls = TakeCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].at("name"), "cmr10");
}

TEST_F(MakepkTest, WithoutMktexpkOrADocumentNothingIsMade) {
  const std::string dvi = Document({Font(0, "cmr10")});
  const test::ProcessResult noGenerator = Run({"-E", "-P" + Template(), dvi}, "/nonexistent");
  EXPECT_EQ(noGenerator.exitCode, 1);
  EXPECT_NE(noGenerator.err.find("  cmr10 at 600 dpi: mktexpk (TeX Live) not found on PATH\n"), std::string::npos)
      << noGenerator.err;

  const test::ProcessResult noDocument = Run({"-E", "-P" + Template(), dir_.File("missing.dvi")});
  EXPECT_EQ(noDocument.exitCode, 1);
  EXPECT_NE(noDocument.err.find("Cannot open DVI file or invalid file type."), std::string::npos) << noDocument.err;

  // The file begins with the two bytes of a DVI preamble, so it is the rest of the file that gives
  // it away.
  const std::string broken = dir_.Write("broken.dvi", std::string("\367\002 not a DVI file"));
  EXPECT_EQ(Run({"-E", "-P" + Template(), broken}).exitCode, 1);
  EXPECT_TRUE(TakeCalls().empty());
  // None of the three failed runs may leave so much as an empty PK tree.
  EXPECT_FALSE(IsDirectory(dir_.Path() + "/PIXEL"));
}

}  // namespace
}  // namespace zerevuviv
