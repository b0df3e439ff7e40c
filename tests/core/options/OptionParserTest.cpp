/*
 * Checks how ParseOptions fills a TViewerOptions from its sources and what it answers to a bad
 * token. The sources are read in a fixed order: the options variable, the INI file beside the
 * program, the user's own INI file, then the command line, so a later one overrides an earlier
 * one. The fixture gives each test a fresh directory and clears the environment, so that no
 * setting of the machine leaks in. Parse runs the parser on options_ and returns its message, or
 * nothing on success. The table tests reset options_ for each case and compare the result with the
 * defaults plus the changes that the case names.
 */
#include "options/OptionParser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace zerevuviv {
namespace {

// Unsets the three variables the parser reads and restores them afterwards.
class TEnvironmentGuard {
 public:
  // Each value is copied, because the pointer getenv returns need not survive later changes to the
  // environment. An unset variable is kept apart from an empty one, which matters for the font
  // paths: an empty CCPKPATH still replaces the default.
  TEnvironmentGuard() {
    for (const char* name : Names) {
      const char* value = std::getenv(name);
      saved_.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
  }
  ~TEnvironmentGuard() {
    // Entry i of saved_ belongs to Names[i], as the constructor pushed one entry for each name in
    // order.
    for (std::size_t i = 0; i < saved_.size(); ++i) {
      if (saved_[i]) {
        setenv(Names[i], saved_[i]->c_str(), 1);
      } else {
        unsetenv(Names[i]);
      }
    }
  }

 private:
  static constexpr const char* Names[] = {"ZEREVUVIVOPTS", "CCPKPATH", "CCHZPATH", "XDG_CONFIG_HOME"};
  std::vector<std::optional<std::string>> saved_;
};

// The program lies in a fresh directory, with or without an INI file there.
class ParseOptionsTest : public ::testing::Test {
 protected:
  // The parser takes its default font directories and the place of the INI file from this path, so
  // the program file itself need not exist.
  std::string ProgramPath() const { return dir_.Path() + "/zerevuviv.EXE"; }
  std::string IniPath() const { return dir_.Path() + "/zerevuviv.INI"; }
  // The name is relative to the temporary directory, so a test can also write the user's file,
  // below config, or one in another letter case.
  void WriteIni(const std::string& text, const std::string& name = "zerevuviv.INI") { dir_.Write(name, text); }

  std::optional<std::string> Parse(const std::vector<std::string>& arguments) {
    // argv holds bare pointers into program_ and the arguments, which both outlive the call. The
    // program path comes first, as in main, so the arguments start at index 1.
    std::vector<const char*> argv = {program_.c_str()};
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    return ParseOptions(options_, static_cast<int>(argv.size()), argv.data());
  }

  // What ParseOptions gives with no source at all, for comparison.
  TViewerOptions Defaults() const {
    // Starts from the struct's own defaults and adds the two paths that depend on the program's
    // directory.
    TViewerOptions options;
    options.FontDir = dir_.Path() + "/HZFONTS";
    options.PkPathTemplate = dir_.Path() + "/PIXEL/DPI$d";
    return options;
  }

  // The order of these members matters. The guard comes first, so it saves and clears the
  // variables before userDir_ sets XDG_CONFIG_HOME, and it is destroyed last, which puts the old
  // value back. program_ and userDir_ both use dir_ and so must follow it.
  TEnvironmentGuard environment_;
  TempDir dir_;
  std::string program_ = ProgramPath();
  TViewerOptions options_;
  // The user's own options file: none unless a test writes one.
  const int userDir_ = setenv("XDG_CONFIG_HOME", (dir_.Path() + "/config").c_str(), 1);
};

// The user's options file is read after the one beside the program and
// before the command line; a bad option in it names it.
TEST_F(ParseOptionsTest, TheUsersOptionsFileComesAfterTheProgramsAndBeforeTheCommandLine) {
  // The user's file names no resolution, so the 300 given here must survive: the files are merged
  // option by option and the second does not replace the first as a whole.
  WriteIni("-Z0.5 -R300\n");
  WriteIni("-Z0.25 -e\n", "config/zerevuviv/zerevuviv.INI");
  ASSERT_FALSE(Parse({}).has_value());
  EXPECT_DOUBLE_EQ(options_.Zoom, 0.25);
  EXPECT_EQ(options_.ResX, 300);
  EXPECT_EQ(options_.Chinese, 0);
  ASSERT_FALSE(Parse({"-Z0.125"}).has_value());
  EXPECT_DOUBLE_EQ(options_.Zoom, 0.125);
  // The -e stands before the bad token so that the message comes out in English.
  WriteIni("-e -K\n", "config/zerevuviv/zerevuviv.INI");
  const std::optional<std::string> problem = Parse({});
  ASSERT_TRUE(problem.has_value());
  EXPECT_EQ(*problem, "Invalid option \"-K\" in the initialization file\n\"" + dir_.Path() +
                          "/config/zerevuviv/zerevuviv.INI\".");
}

void ExpectSameLength(const TLength& actual, const TLength& expected, const char* name) {
  EXPECT_DOUBLE_EQ(actual.value, expected.value) << name;
  EXPECT_EQ(actual.unit, expected.unit) << name;
}

// Compares field by field, so a case also fails when an option changes something it should leave
// alone. A new option field needs a line here, or such a change goes unnoticed.
void ExpectSameOptions(const TViewerOptions& actual, const TViewerOptions& expected) {
  EXPECT_EQ(actual.Chinese, expected.Chinese);
  EXPECT_EQ(actual.FontDir, expected.FontDir);
  EXPECT_EQ(actual.PkPathTemplate, expected.PkPathTemplate);
  EXPECT_EQ(actual.PictureDirs, expected.PictureDirs);
  EXPECT_EQ(actual.DviName, expected.DviName);
  EXPECT_EQ(actual.MagOverride, expected.MagOverride);
  EXPECT_EQ(actual.PageList, expected.PageList);
  EXPECT_EQ(actual.OddEven, expected.OddEven);
  EXPECT_EQ(actual.UseSequenceNumbers, expected.UseSequenceNumbers);
  EXPECT_DOUBLE_EQ(actual.ResX, expected.ResX);
  EXPECT_DOUBLE_EQ(actual.ResY, expected.ResY);
  EXPECT_DOUBLE_EQ(actual.Gamma, expected.Gamma);
  ExpectSameLength(actual.BorderX, expected.BorderX, "BorderX");
  ExpectSameLength(actual.BorderY, expected.BorderY, "BorderY");
  EXPECT_DOUBLE_EQ(actual.Zoom, expected.Zoom);
  EXPECT_EQ(actual.EditorTemplate, expected.EditorTemplate);
}

TEST_F(ParseOptionsTest, NoSourceKeepsEveryDefault) {
  EXPECT_EQ(Parse({}), std::nullopt);
  // The values are written out instead of taken from Defaults(), which starts from TViewerOptions
  // itself and would follow a changed default without notice.
  EXPECT_EQ(options_.Chinese, 1);
  EXPECT_EQ(options_.FontDir, dir_.Path() + "/HZFONTS");
  EXPECT_EQ(options_.PkPathTemplate, dir_.Path() + "/PIXEL/DPI$d");
  EXPECT_FALSE(options_.DviName.has_value());
  EXPECT_EQ(options_.MagOverride, 0);
  EXPECT_EQ(options_.PageList, "");
  EXPECT_EQ(options_.OddEven, 0);
  EXPECT_EQ(options_.UseSequenceNumbers, 0);
  EXPECT_EQ(options_.ResX, 600);
  EXPECT_EQ(options_.ResY, 600);
  EXPECT_EQ(options_.Gamma, 1.0);
  ExpectSameLength(options_.BorderX, {1.0, UnitCm}, "BorderX");
  ExpectSameLength(options_.BorderY, {1.0, UnitCm}, "BorderY");
  EXPECT_EQ(options_.Zoom, 0.2);
}

struct ValidCase {
  std::vector<std::string> arguments;
  std::function<void(TViewerOptions&)> change;  // from the defaults; nothing else may differ
};

// A zoom above 1 is a divisor: -Z4 gives 1/4 = 0.25, while -Z0.5 is taken as it stands. An empty
// value has no common rule: it keeps the earlier -M or -^ but resets -U to 0 and clears -N and -F.
// Numbers too large for -V and -M are held at the limits of 16 and 32 bits.
TEST_F(ParseOptionsTest, ValidCommandLineOptions) {
  // Longer than the 255 characters kept of a value. On the command line the option letter does not
  // count towards them, so 255 letters stay, while a file token keeps 253 after its "-P".
  const std::string longText(300, 'q');
  const std::vector<ValidCase> cases = {
      {{"-R300"}, [](TViewerOptions& o) { o.ResX = o.ResY = 300; }},
      {{"-R300:"}, [](TViewerOptions& o) { o.ResX = o.ResY = 300; }},
      {{"-R300:600"}, [](TViewerOptions& o) { o.ResX = 300, o.ResY = 600; }},
      {{"-r150.5"}, [](TViewerOptions& o) { o.ResX = o.ResY = 150.5; }},
      {{"-R"}, [](TViewerOptions&) {}},
      {{"-Z5"}, [](TViewerOptions& o) { o.Zoom = 0.2; }},
      {{"-Z0.2"}, [](TViewerOptions& o) { o.Zoom = 0.2; }},
      {{"-Z4"}, [](TViewerOptions& o) { o.Zoom = 0.25; }},
      {{"-Z0.5x"}, [](TViewerOptions& o) { o.Zoom = 0.5; }},  // the leading number counts
      {{"-Z1"}, [](TViewerOptions& o) { o.Zoom = 1; }},
      {{"-B2mm:0.5in"}, [](TViewerOptions& o) { o.BorderX = {2, 6}, o.BorderY = {0.5, 3}; }},
      {{"-BPX:px"}, [](TViewerOptions& o) { o.BorderX = {1, UnitPx}, o.BorderY = {1, UnitPx}; }},
      {{"-B2:3"}, [](TViewerOptions& o) { o.BorderX = {2, UnitCm}, o.BorderY = {3, UnitCm}; }},
      {{"-B2mm:"}, [](TViewerOptions& o) { o.BorderX = {2, 6}, o.BorderY = {1, UnitCm}; }},
      {{"-B0pt:0"}, [](TViewerOptions& o) { o.BorderX = {0, 1}, o.BorderY = {0, UnitCm}; }},
      {{"-B"}, [](TViewerOptions&) {}},
      {{"-U"}, [](TViewerOptions&) {}},
      {{"-U2"}, [](TViewerOptions& o) { o.OddEven = 2; }},
      {{"-U1", "-U"}, [](TViewerOptions&) {}},  // empty gives 0
      {{"-V1"}, [](TViewerOptions& o) { o.UseSequenceNumbers = 1; }},
      {{"-V99999"}, [](TViewerOptions& o) { o.UseSequenceNumbers = 32767; }},
      {{"-e"}, [](TViewerOptions& o) { o.Chinese = 0; }},
      {{"-E"}, [](TViewerOptions& o) { o.Chinese = 0; }},
      {{"-!", "-T12", "-Xabc", "-A", "-G", "-H", "-#", "-&", "-@", "-"}, [](TViewerOptions&) {}},
      {{"-M1200"}, [](TViewerOptions& o) { o.MagOverride = 1200; }},
      {{"-M-500"}, [](TViewerOptions& o) { o.MagOverride = -500; }},
      {{"-M1200", "-M"}, [](TViewerOptions& o) { o.MagOverride = 1200; }},  // empty: ignored
      {{"-M1200", "-Mabc"}, [](TViewerOptions&) {}},                         // no digits: 0
      {{"-M99999999999"}, [](TViewerOptions& o) { o.MagOverride = std::numeric_limits<std::int32_t>::max(); }},
      {{"-N1-3,5"}, [](TViewerOptions& o) { o.PageList = "1-3,5"; }},
      {{"-N1-3", "-N"}, [](TViewerOptions&) {}},  // empty clears the list
      {{"-Nx y"}, [](TViewerOptions& o) { o.PageList = "x y"; }},  // an argument is one token
      {{"-P/pk/$d"}, [](TViewerOptions& o) { o.PkPathTemplate = "/pk/$d"; }},
      {{"-I/hz"}, [](TViewerOptions& o) { o.FontDir = "/hz"; }},
      {{"-F/pics:/home/u/figures"}, [](TViewerOptions& o) { o.PictureDirs = "/pics:/home/u/figures"; }},
      {{"-f/pics", "-F"}, [](TViewerOptions&) {}},  // empty: the document's directory alone
      {{"-^2.2"}, [](TViewerOptions& o) { o.Gamma = 2.2; }},
      {{"-^-1"}, [](TViewerOptions& o) { o.Gamma = -1; }},
      {{"-^2", "-^"}, [](TViewerOptions& o) { o.Gamma = 2; }},
      // Arguments longer than an option text: paths and lists are cut.
      {{"-P" + longText}, [&](TViewerOptions& o) { o.PkPathTemplate = longText.substr(0, 255); }},
      {{"-I" + longText}, [&](TViewerOptions& o) { o.FontDir = longText.substr(0, 255); }},
      {{"-N" + longText}, [&](TViewerOptions& o) { o.PageList = longText.substr(0, 255); }},
  };
  for (const ValidCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    // Without a fresh struct, options set by the previous case would still be there and fail the
    // comparison.
    options_ = TViewerOptions();
    EXPECT_EQ(Parse(c.arguments), std::nullopt);
    TViewerOptions expected = Defaults();
    c.change(expected);
    ExpectSameOptions(options_, expected);
  }
}

// ".DVI" is added when no point follows the last directory separator, so "paper." stays as it is.
// Names are not held to 255 characters: the long one has 305 and becomes 309 with its extension.
TEST_F(ParseOptionsTest, DocumentNames) {
  const std::string longName = "/tmp/" + std::string(300, 'n');
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"paper"}, "paper.DVI"},
      {{"paper.dba"}, "paper.dba"},
      {{"..\\paper"}, "..\\paper.DVI"},
      {{"../paper"}, "../paper.DVI"},
      {{"/home/a.b/paper"}, "/home/a.b/paper.DVI"},  // a point in a directory is no extension
      {{"paper."}, "paper."},
      {{"my paper"}, "my paper.DVI"},
      {{"first", "-R300", "second.dvi"}, "second.dvi"},  // the last one wins
      {{longName}, longName + ".DVI"},                     // kept whole: the user named that file
  };
  for (const auto& [arguments, name] : cases) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    options_ = TViewerOptions();
    EXPECT_EQ(Parse(arguments), std::nullopt);
    EXPECT_EQ(options_.DviName, name);
  }
}

TEST_F(ParseOptionsTest, InvalidOptionsInBothLanguages) {
  // Several of these lie close to accepted forms. "-R" alone is ignored but "-R:" is refused,
  // "-B2cm" fails for want of the colon that "-B2mm:" has, and -U takes 0 to 2 only. A border may
  // be 0 but not negative.
  const std::vector<std::string> invalid = {
      "-R0",       "-R-300",    "-R300x", "-R300:0", "-R:", "-Z0",   "-Z",    "-Z-5",     "-Zabc",
      "-B-1cm:1cm", "-B2ft:1cm", "-B2cm",  "-B1:-1",  "-U3", "-U-1",  "-^abc", "-Q",       "-y",
  };
  for (const std::string& token : invalid) {
    SCOPED_TRACE(token);
    options_ = TViewerOptions();
    EXPECT_EQ(Parse({token}), "非法可选项 \"" + token + "\"(出现在命令行中)");
    // The reset makes the second call start in Chinese again, so the English message can come only
    // from the -E before the token.
    options_ = TViewerOptions();
    EXPECT_EQ(Parse({"-E", token}), "Invalid option \"" + token + "\" in the command line.");
  }
}

TEST_F(ParseOptionsTest, InvalidOptionStopsTheReadingAndEarlierOnesStay) {
  // The tokens after -Q are valid, yet neither the zoom nor the document name may be set: options
  // are applied one by one as they are read, and an error undoes nothing.
  EXPECT_EQ(Parse({"-R300", "-E", "-Q", "-Z0.5", "paper"}), "Invalid option \"-Q\" in the command line.");
  TViewerOptions expected = Defaults();
  expected.ResX = expected.ResY = 300;
  expected.Chinese = 0;
  ExpectSameOptions(options_, expected);
}

TEST_F(ParseOptionsTest, MessageLanguageIsThatOfTheMomentTheTokenIsMet) {
  // The -E stands too late: reading stops at -Q while the language is still Chinese.
  EXPECT_EQ(Parse({"-Q", "-E"}), "非法可选项 \"-Q\"(出现在命令行中)");
}

TEST_F(ParseOptionsTest, IniFileLinesAndComments) {
  // 302 characters in all. The first token takes 255 of them, "-N" and 253 digits, and the other
  // 47 become a token of their own.
  const std::string tooLongWord = "-N" + std::string(300, '1');
  // Blanks, tabs, line ends and a NUL all part tokens, and "%" opens a comment only at the start
  // of a line. The row with the NUL gives its length, 11, since a plain literal would end at the
  // NUL. The editor's template takes the rest of its line but loses the blank at the end, and the
  // next line is read as usual.
  const std::vector<std::pair<std::string, std::function<void(TViewerOptions&)>>> cases = {
      {"-R300 -Z0.5 -e\n", [](TViewerOptions& o) { o.ResX = o.ResY = 300, o.Zoom = 0.5, o.Chinese = 0; }},
      {"% -R300 -Q whatever\n-Z0.5\n", [](TViewerOptions& o) { o.Zoom = 0.5; }},
      {"-R300\r\n\t-Z0.5\r\n", [](TViewerOptions& o) { o.ResX = o.ResY = 300, o.Zoom = 0.5; }},
      {"-N1%2", [](TViewerOptions& o) { o.PageList = "1%2"; }},
      {"-F/srv/figures\n", [](TViewerOptions& o) { o.PictureDirs = "/srv/figures"; }},  // "%" inside a line belongs to the token
      {std::string("-R300\0-Z0.5", 11), [](TViewerOptions& o) { o.ResX = o.ResY = 300, o.Zoom = 0.5; }},
      // A comment line longer than one piece is still a comment as a whole.
      {"%" + std::string(3000, 'x') + " -Q\n-R300\n", [](TViewerOptions& o) { o.ResX = o.ResY = 300; }},
      // The editor's template is the rest of its line, blanks and all.
      {"-e --editor=emacsclient -n +%l:%c '%f' \n-Z0.5\n",
       [](TViewerOptions& o) { o.Chinese = 0, o.EditorTemplate = "emacsclient -n +%l:%c '%f'", o.Zoom = 0.5; }},
      {"--editor=vim\n-Z0.5", [](TViewerOptions& o) { o.EditorTemplate = "vim", o.Zoom = 0.5; }},
      // A token that crosses the end of a piece stays whole.
      {std::string(2045, ' ') + "-R300\n", [](TViewerOptions& o) { o.ResX = o.ResY = 300; }},
      // A token longer than 255 characters is cut; its rest is the next token.
      {tooLongWord, [](TViewerOptions& o) {
         // The rest does not begin with "-", so it is taken as a document name and gets the
         // extension.
         o.PageList = std::string(253, '1');
         o.DviName = std::string(47, '1') + ".DVI";
       }},
  };
  for (const auto& [text, change] : cases) {
    SCOPED_TRACE(::testing::PrintToString(text.substr(0, 40)));
    WriteIni(text);
    options_ = TViewerOptions();
    EXPECT_EQ(Parse({}), std::nullopt);
    TViewerOptions expected = Defaults();
    change(expected);
    ExpectSameOptions(options_, expected);
  }
}

TEST_F(ParseOptionsTest, IniFileFoundWithoutRegardToCase) {
  // The fixture's directory holds no other INI file, so the resolution can come only from this
  // one, even where file names differ by case.
  WriteIni("-R300\n", "ZEREVUVIV.ini");
  EXPECT_EQ(Parse({}), std::nullopt);
  EXPECT_EQ(options_.ResX, 300);
}

TEST_F(ParseOptionsTest, InvalidTokenOfTheIniFileNamesTheFile) {
  // Without -e the message is Chinese and stays on one line; the English one breaks the line
  // before the file's path.
  WriteIni("-R300\n-Q\n");
  EXPECT_EQ(Parse({}), "非法可选项 \"-Q\"(出现在文件\"" + IniPath() + "\"中)");
  options_ = TViewerOptions();
  WriteIni("-e -Q\n");
  EXPECT_EQ(Parse({}), "Invalid option \"-Q\" in the initialization file\n\"" + IniPath() + "\".");
}

TEST_F(ParseOptionsTest, VariableTokensCountAsTheFilesWhenOneExists) {
  // The same bad token is reported twice. With no INI file it counts as part of the command line;
  // once a file exists that file is named, though its own text is valid.
  setenv("ZEREVUVIVOPTS", "-E -Q", 1);
  EXPECT_EQ(Parse({}), "Invalid option \"-Q\" in the command line.");
  options_ = TViewerOptions();
  WriteIni("-R300\n");
  EXPECT_EQ(Parse({}), "Invalid option \"-Q\" in the initialization file\n\"" + IniPath() + "\".");
  EXPECT_EQ(options_.ResX, 600);  // the variable is read before the file
}

TEST_F(ParseOptionsTest, CommandLineWinsOverIniFileOverVariable) {
  // A null variable or ini means that this source is absent. Each source gives a different
  // resolution, so the number found tells which one won.
  const struct {
    const char* variable;
    const char* ini;
    std::vector<std::string> arguments;
    double resolution;
  } cases[] = {
      {"-R100", nullptr, {}, 100},
      {"-R100", "-R200\n", {}, 200},
      {"-R100", "-R200\n", {"-R300"}, 300},
      {nullptr, "-R200\n", {"-R300"}, 300},
      {"-R100", nullptr, {"-R300"}, 300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    // A new directory for each case, so that an INI file written for one is not found by the next.
    TempDir other;
    program_ = other.Path() + "/zerevuviv.EXE";
    if (c.ini != nullptr) other.Write("zerevuviv.INI", std::string(c.ini));
    // The environment guard works once for the whole test, so a case without the variable must
    // unset what the previous case left.
    if (c.variable != nullptr) {
      setenv("ZEREVUVIVOPTS", c.variable, 1);
    } else {
      unsetenv("ZEREVUVIVOPTS");
    }
    options_ = TViewerOptions();
    EXPECT_EQ(Parse(c.arguments), std::nullopt);
    // A single number after -R sets both directions, so both must come from the winning source.
    EXPECT_EQ(options_.ResX, c.resolution);
    EXPECT_EQ(options_.ResY, c.resolution);
  }
}

TEST_F(ParseOptionsTest, VariableTokensAreCutLikeTheFiles) {
  // "-I" and 260 letters make 262 characters. The first 255 give a font directory of 253 letters,
  // the other 7 become the document name, and the token after the tab is still read.
  setenv("ZEREVUVIVOPTS", ("  -I" + std::string(260, 'd') + "\t-R300 ").c_str(), 1);
  EXPECT_EQ(Parse({}), std::nullopt);
  EXPECT_EQ(options_.FontDir, std::string(253, 'd'));
  EXPECT_EQ(options_.DviName, std::string(7, 'd') + ".DVI");
  EXPECT_EQ(options_.ResX, 300);
}

TEST_F(ParseOptionsTest, FontPathVariables) {
  // 301 characters, of which 255 are kept. The table holds pointers into this string, so it must
  // outlive the loop.
  const std::string longPath = "/" + std::string(300, 'p');
  // An empty expected path next to a null variable stands for the default, and next to a variable
  // that is set it means empty. The options -P and -I override the variables.
  const struct {
    const char* pkPath;
    const char* hzPath;
    std::vector<std::string> arguments;
    std::string expectedPk, expectedHz;
  } cases[] = {
      {"/tex/pk/$d", "/tex/hz", {}, "/tex/pk/$d", "/tex/hz"},
      {"/tex/pk/$d", nullptr, {}, "/tex/pk/$d", ""},
      {nullptr, "/tex/hz", {"-I/mine"}, "", "/mine"},
      {"/tex/pk/$d", nullptr, {"-P/mine/$d"}, "/mine/$d", ""},
      {longPath.c_str(), longPath.c_str(), {}, longPath.substr(0, 255), longPath.substr(0, 255)},
      {"", nullptr, {}, "", ""},  // set but empty still replaces
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    // Both variables are set or unset in every round, as values from the round before would
    // otherwise remain.
    if (c.pkPath != nullptr) {
      setenv("CCPKPATH", c.pkPath, 1);
    } else {
      unsetenv("CCPKPATH");
    }
    if (c.hzPath != nullptr) {
      setenv("CCHZPATH", c.hzPath, 1);
    } else {
      unsetenv("CCHZPATH");
    }
    options_ = TViewerOptions();
    EXPECT_EQ(Parse(c.arguments), std::nullopt);
    // In the second row only CCPKPATH is set, so the template comes from it while FontDir must
    // keep its default: neither variable affects the other's path.
    EXPECT_EQ(options_.PkPathTemplate, c.expectedPk.empty() && c.pkPath == nullptr ? Defaults().PkPathTemplate
                                                                                  : c.expectedPk);
    EXPECT_EQ(options_.FontDir, c.expectedHz.empty() && c.hzPath == nullptr ? Defaults().FontDir : c.expectedHz);
  }
}

TEST_F(ParseOptionsTest, ProgramWithoutDirectoryUsesBareDefaults) {
  // Without a directory in the program path the defaults get no prefix, not even a separator, so
  // they are relative to the current directory. Defaults() does not fit here, since it puts the
  // temporary directory in front.
  program_ = "zerevuviv.EXE";
  EXPECT_EQ(Parse({}), std::nullopt);
  EXPECT_EQ(options_.FontDir, "HZFONTS");
  EXPECT_EQ(options_.PkPathTemplate, "PIXEL/DPI$d");
}

}  // namespace
}  // namespace zerevuviv
