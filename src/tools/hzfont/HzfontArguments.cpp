#include "HzfontArguments.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "fonts/SlotFonts.h"

namespace zerevuviv {

namespace {

constexpr int MinimumGrid = 16;  // coarser grids lose the strokes of a hanzi

bool ParseWhole(const std::string& text, int low, int high, int& value) {
  if (text.empty() || text.size() > 6) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  value = std::atoi(text.c_str());
  return value >= low && value <= high;
}

// A name that ccfonts.def can hold and FontDir + name can open: one path
// component without white space, at most 12 characters.
bool ValidSlotFileName(const std::string& name) {
  if (name.empty() || name.size() > SlotFontNameLength || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || std::isspace(static_cast<unsigned char>(c))) return false;
  return true;
}

// FONTFILE[:INDEX]: a trailing ":" and digits choose a face of a collection.
void SplitFaceIndex(const std::string& text, THzfontArguments& arguments) {
  arguments.fontFile = text;
  const std::size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return;
  int index = 0;
  if (!ParseWhole(text.substr(colon + 1), 0, 65535, index)) return;
  arguments.fontFile = text.substr(0, colon);
  arguments.faceIndex = index;
}

std::optional<TMessage> CheckCombination(const THzfontArguments& a) {
  if (a.fontFile.empty()) return TMessage("没有给出字体文件.", "No font file given.");
  if (a.symbols.empty() && a.level1.empty() && a.level2.empty() && a.userFont.empty())
    return TMessage("没有要生成的文件 (--symbols, --level1, --level2 或 --user-font).",
                    "Nothing to make (--symbols, --level1, --level2 or --user-font).");
  if (!a.zitis.empty() && !a.writeDefinition)
    return TMessage("--slot 需要 --ccfonts-def.", "--slot needs --ccfonts-def.");
  if (!a.zitis.empty() && a.level1.empty() && a.level2.empty())
    return TMessage("--slot 需要 --level1 或 --level2.", "--slot needs --level1 or --level2.");
  if (a.writeDefinition && a.zitis.empty() && a.symbols.empty())
    return TMessage("--ccfonts-def 需要 --slot 或 --symbols.", "--ccfonts-def needs --slot or --symbols.");
  return std::nullopt;
}

}  // namespace

std::optional<TMessage> ParseHzfontArguments(int argc, const char* const* argv, THzfontArguments& arguments) {
  for (int k = 1; k < argc; ++k)
    if (std::strcmp(argv[k], "-e") == 0) arguments.english = true;
  for (int k = 1; k < argc; ++k) {
    const std::string option = argv[k];
    const auto value = [&](std::string& into) -> std::optional<TMessage> {
      if (k + 1 >= argc) return FormatPair("选项 %s 缺少值.", "Option %s needs a value.", option.c_str());
      into = argv[++k];
      return std::nullopt;
    };
    const auto slotName = [&](std::string& into) -> std::optional<TMessage> {
      if (auto problem = value(into)) return problem;
      if (ValidSlotFileName(into)) return std::nullopt;
      return FormatPair("文件名\"%s\"不合适 (%s): 最多 12 个字符, 不含 \"/\" 和空白.",
                        "Unsuitable file name \"%s\" (%s): at most 12 characters, no \"/\" or white space.",
                        into.c_str(), option.c_str());
    };
    std::string text;
    if (option == "-e") continue;
    if (option == "--help" || option == "-h") {
      arguments.help = true;
      return std::nullopt;
    }
    if (option == "-k" || option == "-g") {
      if (auto problem = value(text)) return problem;
      const bool kind = option == "-k";
      int number = 0;
      if (!ParseWhole(text, kind ? 1 : MinimumGrid, kind ? 3 : OutlineMaxStepGrid, number))
        return kind ? FormatPair("字库类型\"%s\"无效 (1, 2 或 3).", "Invalid font kind \"%s\" (1, 2 or 3).",
                                 text.c_str())
                    : FormatPair("设计网格\"%s\"无效 (16 到 256).", "Invalid design grid \"%s\" (16 to 256).",
                                 text.c_str());
      if (kind)
        arguments.kind = TOutlineKind(number);
      else
        arguments.grid = number;
      continue;
    }
    std::optional<TMessage> problem;
    if (option == "-o") problem = value(arguments.outputDir);
    else if (option == "--symbols") problem = slotName(arguments.symbols);
    else if (option == "--level1") problem = slotName(arguments.level1);
    else if (option == "--level2") problem = slotName(arguments.level2);
    else if (option == "--user-font") problem = value(arguments.userFont);
    else if (option == "--ccfonts-def") arguments.writeDefinition = true;
    else if (option == "--slot") {
      problem = value(text);
      const char z = text.size() == 1 ? char(std::toupper(static_cast<unsigned char>(text[0]))) : 0;
      if (!problem && (z < 'A' || z > 'Z'))
        problem = FormatPair("字体\"%s\"无效 (A 到 Z).", "Invalid ziti \"%s\" (A to Z).", text.c_str());
      if (!problem) arguments.zitis.push_back(z);
    } else if (!option.empty() && option[0] == '-')
      problem = FormatPair("未知选项 \"%s\".", "Unknown option \"%s\".", option.c_str());
    else if (!arguments.fontFile.empty())
      problem = FormatPair("多余的参数 \"%s\".", "Extra argument \"%s\".", option.c_str());
    else
      SplitFaceIndex(option, arguments);
    if (problem) return problem;
  }
  return CheckCombination(arguments);
}

TMessage HzfontUsage() {
  return TMessage(
      "用法: hzfont [-e] [-k 类型] [-g 网格] [-o 目录] [--symbols 文件名] [--level1 文件名]\n"
      "             [--level2 文件名] [--ccfonts-def] [--slot Z]... [--user-font 文件.PZ]\n"
      "             字体文件[:序号]\n"
      "由 TrueType/OpenType 字体生成中文轮廓字库: 符号 (1-15 区), 一级汉字 (16-55 区),\n"
      "二级汉字 (56-87 区), 以及文档的用户字库 (.PZ). --ccfonts-def 把文件登记到\n"
      "目录中的 ccfonts.def (--slot Z: 字体 Z 的一级和二级汉字).\n"
      "  -k 类型   1, 2 或 3 (默认 3, 码树压缩)\n"
      "  -g 网格   设计网格 16 到 256 (默认 256)\n",
      "Usage: hzfont [-e] [-k KIND] [-g GRID] [-o DIR] [--symbols NAME] [--level1 NAME]\n"
      "              [--level2 NAME] [--ccfonts-def] [--slot Z]... [--user-font FILE.PZ]\n"
      "              FONTFILE[:INDEX]\n"
      "Makes Chinese outline font files from a TrueType/OpenType font: the symbols\n"
      "(rows 1-15), level-1 hanzi (rows 16-55), level-2 hanzi (rows 56-87), and a\n"
      "document's user font (.PZ). --ccfonts-def enters the files into DIR/ccfonts.def\n"
      "(--slot Z: the level-1 and level-2 files serve ziti Z).\n"
      "  -k KIND   1, 2 or 3 (default 3, code tree)\n"
      "  -g GRID   design grid of 16 to 256 units (default 256)\n");
}

}  // namespace zerevuviv
