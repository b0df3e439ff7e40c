// cctex: turns a UTF-8 TeX source with Chinese characters into TeX input
// for the ccfnt fonts (see examples/cctex.tex for the macros).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>

#include "ChineseTexConverter.h"
#include "messages/Message.h"
#include "platform/FileReplacement.h"

using namespace zerevuviv;

namespace {

constexpr int ExitProblem = 1;
constexpr int ExitBadOption = 2;
// With 25 problems, 20 are listed and the last 5 appear as a number.
constexpr std::size_t ProblemsShown = 20;  // the rest is counted, not listed

struct TCctexArguments {
  bool english = false;
  bool help = false;
  std::string input;   // empty or "-": standard input
  std::string output;  // empty: standard output
};

TMessage Usage() {
  return TMessage(
      "用法: cctex [-e] [-o 输出文件] [输入文件]\n"
      "把UTF-8编码的TeX源文件中的汉字(GB2312字符)转换成ccfnt字库的字符.\n"
      "没有输入文件或为\"-\"时读标准输入; 没有 -o 时写标准输出.\n"
      "  -e  英文信息\n",
      "usage: cctex [-e] [-o OUTPUT] [INPUT]\n"
      "Turns the Chinese (GB2312) characters of a UTF-8 TeX source into characters of the ccfnt fonts.\n"
      "Reads standard input without INPUT or with \"-\"; writes standard output without -o.\n"
      "  -e  messages in English\n");
}

std::optional<TMessage> ParseArguments(int argc, char** argv, TCctexArguments& arguments) {
  // The language is settled in a pass of its own, so that an error in an early argument is already
  // reported in English when -e comes later.
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "-e") == 0 || std::strcmp(argv[i], "-E") == 0) arguments.english = true;
  // A separate flag, because an input given as an empty string could not be told from none by
  // looking at the name.
  bool haveInput = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "-e" || argument == "-E") continue;
    if (argument == "--help") {
      // The scan goes on after --help, so an invalid argument behind it is still an error and wins
      // over the help text.
      arguments.help = true;
    } else if (argument == "-o") {
      if (i + 1 == argc) return TMessage("-o 后面缺输出文件名", "-o needs an output file name");
      // The next argument is taken as the name whatever it looks like; with several -o the last
      // one counts.
      arguments.output = argv[++i];
    } else if (argument.size() > 1 && argument[0] == '-') {
      // A lone "-" does not come here: its size is 1, so it passes on as the name for standard
      // input.
      return FormatPair("非法参数 \"%s\"", "Invalid argument \"%s\"", argument.c_str());
    } else if (haveInput) {
      return FormatPair("多余的输入文件 \"%s\"", "More than one input file (\"%s\")", argument.c_str());
    } else {
      arguments.input = argument;
      haveInput = true;
    }
  }
  return std::nullopt;
}

// A read error (a directory, a device that fails) is reported, never thrown.
bool ReadInput(const std::string& name, std::string& text) {
  // The stream buffer iterators below read past the stream object, which therefore cannot turn an
  // exception from the buffer into a bad state; it has to be caught here.
  try {
    if (name.empty() || name == "-") {
      char block[4096];
      std::size_t got = 0;
      while ((got = std::fread(block, 1, sizeof block, stdin)) > 0) text.append(block, got);
      // fread returns 0 both at the end and on an error; only ferror tells them apart.
      return !std::ferror(stdin);
    }
    std::ifstream in(name, std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
  } catch (const std::ios_base::failure&) {
    return false;
  }
}

// Through a fresh file beside the target and a rename, so that a failed
// write leaves an existing output file as it was.
bool WriteOutput(const std::string& name, const std::string& text) {
  // The flush belongs to the check: buffered text may fail to reach a full disk only at this
  // point. An empty text counts as written.
  if (name.empty()) return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
  return ReplaceFileContents(name, text);
}

TMessage Describe(const TConversionProblem& problem) {
  if (problem.kind == TConversionProblem::InvalidUtf8)
    return FormatPair("第%d行第%d列: 字节0x%02X不是UTF-8编码", "line %d, column %d: byte 0x%02X is not UTF-8",
                      problem.line, problem.column, problem.byte);
  // U+%04X pads to four digits and lets longer values through: U+00E9, U+1F600.
  return FormatPair("第%d行第%d列: 字符\"%s\" (U+%04X) 不在GB2312字符集中",
                    "line %d, column %d: character \"%s\" (U+%04X) is not in GB2312", problem.line, problem.column,
                    problem.character.c_str(), unsigned(problem.codePoint));
}

// For messages only; ReadInput makes the same test on the raw name.
std::string InputName(const std::string& input) { return input.empty() || input == "-" ? "<stdin>" : input; }

void ReportProblems(const std::string& input, const std::vector<TConversionProblem>& problems, bool chinese) {
  const std::string name = InputName(input);
  for (std::size_t i = 0; i < problems.size() && i < ProblemsShown; ++i)
    std::fprintf(stderr, "cctex: %s: %s\n", name.c_str(), Describe(problems[i]).Text(chinese).c_str());
  if (problems.size() > ProblemsShown)
    std::fprintf(stderr, "cctex: %s\n",
                 FormatPair("另有%zu处错误", "%zu more problems", problems.size() - ProblemsShown).Text(chinese).c_str());
  // This holds because main calls ReportProblems before it would write anything, and then returns.
  std::fprintf(stderr, "cctex: %s\n",
               TMessage("没有写输出文件.", "Nothing was written.").Text(chinese).c_str());
}

}  // namespace

// Reads all, converts all, and only then writes. The exit status is 2 for a bad command line, 1
// for a failure to read, convert or write, and 0 otherwise.
int main(int argc, char** argv) {
  TCctexArguments arguments;
  if (const auto problem = ParseArguments(argc, argv, arguments)) {
    // Usable even though parsing failed, since ParseArguments looks for -e before it can return a
    // problem.
    const bool chinese = !arguments.english;
    std::fprintf(stderr, "cctex: %s\n%s", problem->Text(chinese).c_str(), Usage().Text(chinese).c_str());
    return ExitBadOption;
  }
  const bool chinese = !arguments.english;
  if (arguments.help) {
    std::fputs(Usage().Text(chinese).c_str(), stdout);
    return 0;
  }
  std::string text;
  if (!ReadInput(arguments.input, text)) {
    std::fprintf(stderr, "cctex: %s\n",
                 FormatPair("打不开输入文件 \"%s\"", "Cannot read input file \"%s\"", InputName(arguments.input).c_str())
                     .Text(chinese)
                     .c_str());
    return ExitProblem;
  }
  TConversion conversion;
  // The converter throws when iconv offers no conversion from UTF-8 to GB2312. That text comes
  // from the exception and is not translated.
  try {
    conversion = ConvertToTex(text);
  } catch (const std::runtime_error& error) {
    std::fprintf(stderr, "cctex: %s\n", error.what());
    return ExitProblem;
  }
  // Characters with a problem are left out of conversion.tex, so the text has gaps and must not be
  // written.
  if (!conversion.problems.empty()) {
    ReportProblems(arguments.input, conversion.problems, chinese);
    return ExitProblem;
  }
  // The input has been read to its end by now, so the output may bear the same name as the input.
  if (!WriteOutput(arguments.output, conversion.tex)) {
    std::fprintf(stderr, "cctex: %s\n",
                 FormatPair("写输出文件 \"%s\" 失败", "Cannot write output file \"%s\"",
                            arguments.output.empty() ? "<stdout>" : arguments.output.c_str())
                     .Text(chinese)
                     .c_str());
    return ExitProblem;
  }
  return 0;
}
