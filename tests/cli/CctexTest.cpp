// cctex: which TeX input each kind of character becomes, and that input it
// cannot convert is reported with its place and writes nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "support/ProcessRunner.h"
#include "support/TempDir.h"

namespace zerevuviv {
namespace {

// Yields an empty string when the file cannot be opened, and reads in binary so that line ends are
// compared exactly.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class CctexTest : public ::testing::Test {
 protected:
  // Adds no language option, unlike Convert(), so each caller decides whether messages come in
  // English.
  test::ProcessResult Cctex(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv = {test::BinDir() + "/cctex"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return test::RunProcess(argv);
  }
  // Saves the text as in.tex and passes it as the last argument. Without -o among the options, the
  // converted text arrives on standard output.
  test::ProcessResult Convert(const std::string& text, const std::vector<std::string>& options = {"-e"}) const {
    std::vector<std::string> arguments = options;
    arguments.push_back(dir_.Write("in.tex", text));
    return Cctex(arguments);
  }

  TempDir dir_;
};

struct MappingCase {
  const char* what;
  const char* input;     // UTF-8
  // Each GB2312 byte appears with its high bit removed: B0 A1 becomes 30 21 and is written
  // ^^30^^21. A byte that would then be one of TeX's special characters is written with \char
  // instead, and the space after its hexadecimal digits ends the number.
  const char* expected;  // TeX input
};

// The GB2312 codes are those of the standard's table: 啊 B0A1 opens the
// level-1 characters, 亍 D8A1 the level-2 ones.
const std::vector<MappingCase> MappingCases = {
    {"level-1 character", "啊", R"({\cc ^^30^^21})"},
    {"level-1 character", "中", R"({\cc ^^56^^50})"},
    {"level-2 character", "亍", R"({\cc ^^58^^21})"},
    {"symbol, # as second byte", "。", R"({\cc ^^21\char"23 })"},
    {"full-width letter, # as first byte", "ａ", R"({\cc \char"23 ^^61})"},
    {"pinyin letter, & as second byte", "é", R"({\cc ^^28\char"26 })"},
    {"$ as first byte", "ぁ", R"({\cc \char"24 ^^21})"},
    {"% as first byte", "ァ", R"({\cc \char"25 ^^21})"},
    {"& as first byte", "Α", R"({\cc \char"26 ^^21})"},
    {"\\ as first byte", "堋", R"({\cc \char"5C ^^21})"},
    {"\\ as second byte", "≤", R"({\cc ^^21\char"5C })"},
    {"^ as first byte", "蕖", R"({\cc \char"5E ^^21})"},
    {"^ as second byte", "∞", R"({\cc ^^21\char"5E })"},
    {"_ as first byte", "摺", R"({\cc \char"5F ^^21})"},
    {"_ as second byte", "龠", R"({\cc ^^59\char"5F })"},
    {"{ as second byte", "←", R"({\cc ^^21\char"7B })"},
    {"} as second byte", "↓", R"({\cc ^^21\char"7D })"},
    {"~ as second byte", "〓", R"({\cc ^^21\char"7E })"},
    {"ASCII with TeX's special characters", "\\par{x}$a^2_i$ 50% #1 & ~\n",
     "\\par{x}$a^2_i$ 50% #1 & ~\n"},
    {"one group per run, ASCII outside", "x中国y", R"(x{\cc ^^56^^50\ccbreak ^^39^^7a}y)"},
    {"no break before punctuation", "中。国", R"({\cc ^^56^^50^^21\char"23 \ccbreak ^^39^^7a})"},
    {"a control word before a run keeps its name", "\\bf中", R"(\bf{\cc ^^56^^50})"},
    {"a line end between Chinese makes no space", "中  \n  国", "{\\cc ^^56^^50%  \n  \\ccbreak ^^39^^7a}"},
    {"nor before punctuation", "中\n，", "{\\cc ^^56^^50%\n\\char\"23 ^^2c}"},
    {"a blank line stays a paragraph end", "中\n\n国", "{\\cc ^^56^^50}\n\n{\\cc ^^39^^7a}"},
    {"a line end before ASCII stays a space", "中\nx", "{\\cc ^^56^^50}\nx"},
    {"CR LF line ends", "中\r\n国", "{\\cc ^^56^^50%\r\n\\ccbreak ^^39^^7a}"},
};

TEST_F(CctexTest, EachCharacterBecomesItsCcfntBytes) {
  for (const MappingCase& c : MappingCases) {
    SCOPED_TRACE(c.what);
    const test::ProcessResult result = Convert(c.input);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // Compares the whole output, so an added final newline, a lost CR or a second group around one
    // run would fail. The percent sign in the line-end cases is there to stop TeX from turning the
    // line end into a space.
    EXPECT_EQ(result.out, c.expected);
  }
}

TEST_F(CctexTest, ReadsStandardInputAndWritesTheOutputFile) {
  const std::string input = dir_.Write("doc.utf8", "\\ziti{A}中。\n");
  const std::string output = dir_.File("doc.tex");
  // The shell is needed for the input redirection. The program path arrives as $0, the output as
  // $1 and the input as $2, each quoted so that a space in a path does no harm.
  const test::ProcessResult result =
      test::RunProcess({"sh", "-c", "exec \"$0\" -o \"$1\" < \"$2\"", test::BinDir() + "/cctex", output, input});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "");
  // The last newline has no Chinese after it, so it stays as it is, without a percent sign before
  // it. ASCII in front of the run stays outside the group.
  EXPECT_EQ(ReadFile(output), "\\ziti{A}{\\cc ^^56^^50^^21\\char\"23 }\n");
}

TEST_F(CctexTest, ALinkPlantedAtTheTemporaryNameIsNotWrittenThrough) {
  const std::string victim = dir_.Write("victim", "precious");
  const std::string output = dir_.File("doc.tex");
  // The link must exist before the run starts. If the program opened this name and followed it,
  // the converted text would land in the victim file.
  ASSERT_EQ(::symlink(victim.c_str(), (output + ".cctex-part").c_str()), 0);
  const test::ProcessResult result = Cctex({"-e", "-o", output, dir_.Write("doc.utf8", "中\n")});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(ReadFile(victim), "precious");
  // Shows that real output was produced; without this check, a run that wrote nothing would also
  // leave the victim intact.
  EXPECT_NE(ReadFile(output).find("\\cc"), std::string::npos);
}

// One input may hold several faults, so the messages form a list, and their order on standard
// error is not checked.
struct ProblemCase {
  const char* what;
  const char* input;
  std::vector<std::string> messages;  // each must appear on standard error
};

TEST_F(CctexTest, UnconvertibleInputIsReportedAndNothingWritten) {
  // Columns count characters, not bytes: 中 takes three bytes in UTF-8, yet the character after it
  // is in column 2. A byte that is not UTF-8 takes one column of its own, so E4 and B8 of a cut
  // sequence are reported at columns 1 and 2. C0 AF is a two-byte form of the slash, and ED A0 80
  // would be U+D800.
  const std::vector<ProblemCase> cases = {
      {"character outside GB2312", "中€", {"line 1, column 2: character \"€\" (U+20AC) is not in GB2312"}},
      {"CJK character outside GB2312", "ab\n 丂", {"line 2, column 2: character \"丂\" (U+4E02) is not in GB2312"}},
      {"every problem is listed",
       "\xff中\n\xe4\xb8\n丂",
       {"line 1, column 1: byte 0xFF is not UTF-8", "line 2, column 1: byte 0xE4 is not UTF-8",
        "line 2, column 2: byte 0xB8 is not UTF-8", "line 3, column 1: character \"丂\" (U+4E02) is not in GB2312"}},
      {"overlong UTF-8", "\xc0\xaf", {"line 1, column 1: byte 0xC0 is not UTF-8"}},
      {"UTF-8 of a surrogate", "\xed\xa0\x80", {"line 1, column 1: byte 0xED is not UTF-8"}},
  };
  for (const ProblemCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Written afresh for every case, so a run that damaged the file cannot affect the verdict on
    // the next one.
    const std::string output = dir_.Write("out.tex", "previous contents");
    const test::ProcessResult result = Convert(c.input, {"-e", "-o", output});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    for (const std::string& message : c.messages) EXPECT_NE(result.err.find(message), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("Nothing was written."), std::string::npos) << result.err;
    EXPECT_EQ(ReadFile(output), "previous contents");
  }
}

TEST_F(CctexTest, MessagesAreChineseUnlessEnglishIsAsked) {
  // The empty list replaces the default -e, which makes this the run without a language option.
  const test::ProcessResult result = Convert("€", {});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("第1行第1列: 字符\"€\" (U+20AC) 不在GB2312字符集中"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("没有写输出文件."), std::string::npos) << result.err;
}

// Mistakes in the arguments give status 2 and the usage text, while the unreadable file at the end
// gives status 1.
TEST_F(CctexTest, BadArgumentsExitWithStatusTwo) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"-e", "-x"}, "Invalid argument \"-x\""},
      {{"-e", "-o"}, "-o needs an output file name"},
      {{"-e", "a.tex", "b.tex"}, "More than one input file (\"b.tex\")"},
  };
  for (const auto& [arguments, message] : cases) {
    SCOPED_TRACE(message);
    // Calls the program directly, as these cases need no input file: a.tex and b.tex are never
    // created, and the complaint has to be about the arguments.
    const test::ProcessResult result = Cctex(arguments);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find(message), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("usage: cctex"), std::string::npos) << result.err;
  }
  const test::ProcessResult missing = Cctex({"-e", dir_.File("missing.tex")});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("Cannot read input file"), std::string::npos) << missing.err;
}

}  // namespace
}  // namespace zerevuviv
