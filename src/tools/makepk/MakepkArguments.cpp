#include "MakepkArguments.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "fonts/FontLoading.h"
#include "options/NumberParsing.h"

namespace zerevuviv {

namespace {

// FontDpi is a 16-bit number, so no resolution above it can name a PK file.
constexpr double MaxResolution = 32767;

// "600", "600:300", "600x300" or "600.00x600.00"; both values above 0.
bool ParseResolution(const char* text, double& x, double& y) {
  const char* separatorAt = std::strpbrk(text, "xX:");
  const char separator = separatorAt ? *separatorAt : ':';
  double first = 0;
  const int used = ParseNumber(text, separator, first);
  if (used == 0) return false;
  double second = first;
  if (text[used] != '\0' && ParseNumber(text + used, 0, second) == 0) return false;
  if (!(first > 0 && first <= MaxResolution && second > 0 && second <= MaxResolution)) return false;
  x = first;
  y = second;
  return true;
}

// Decimal digits only; 0 stands for the document's own magnification.
bool ParseMagnification(const char* text, std::int32_t& magnification) {
  if (*text == '\0') return false;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
  }
  errno = 0;
  const long long value = std::strtoll(text, nullptr, 10);
  if (errno != 0 || value > std::numeric_limits<std::int32_t>::max()) return false;
  magnification = static_cast<std::int32_t>(value);
  return true;
}

// 1 to 32767 in decimal digits.
bool ParseFontBound(const char* text, int& bound) {
  std::int32_t value = 0;
  if (!ParseMagnification(text, value) || value < 1 || value > std::numeric_limits<std::int16_t>::max()) return false;
  bound = int(value);
  return true;
}

std::optional<TMessage> ParseOption(const char* argument, TMakepkArguments& arguments) {
  const char* value = argument + 2;
  switch (ToUpperAscii(argument[1])) {
    case 'C': case 'E': case 'Q':
      if (*value == '\0') return std::nullopt;  // -E and -Q were taken in the first pass
      break;
    case 'R':
      if (ParseResolution(value, arguments.resX, arguments.resY)) return std::nullopt;
      return FormatPair("分辨率参数不正确 \"%s\" (应为 -R600 或 -R600x600, 取值 1 至 32767)",
                        "Invalid resolution \"%s\" (expected -R600 or -R600x600, values 1 to 32767)", argument);
    case 'M':
      if (ParseMagnification(value, arguments.magnification)) return std::nullopt;
      return FormatPair("放大倍数参数不正确 \"%s\" (应为 -M1000 表示1.0倍)",
                        "Invalid magnification \"%s\" (expected -M1000 for 1.0)", argument);
    case 'L':
      if (ParseFontBound(value, arguments.maxFonts)) return std::nullopt;
      return FormatPair("字库数上限参数不正确 \"%s\" (应为 -L64, 取值 1 至 32767)",
                        "Invalid font bound \"%s\" (expected -L64, values 1 to 32767)", argument);
    case 'P':
      arguments.pkTemplate = value;
      if (FindDpiPlace(ExpandedPkTemplateOf(arguments.pkTemplate)) != std::string::npos) return std::nullopt;
      return FormatPair("非法PK字库路径 \"%s\" (路径中没有包含\"$d\")",
                        "Invalid PK font path \"%s\" (substring \"$d\" not found)", argument);
  }
  return FormatPair("非法参数 \"%s\"", "Invalid argument \"%s\"", argument);
}

}  // namespace

std::optional<TMessage> ParseMakepkArguments(int argc, const char* const* argv, TMakepkArguments& arguments) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-E") == 0 || std::strcmp(argv[i], "-e") == 0) arguments.english = true;
    if (std::strcmp(argv[i], "-Q") == 0 || std::strcmp(argv[i], "-q") == 0) arguments.quiet = true;
  }
  bool haveDocument = false;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (std::strcmp(argument, "--help") == 0) {
      arguments.help = true;
    } else if (argument[0] != '-') {
      if (haveDocument)
        return FormatPair("只能指定一个文件, 多余的是 \"%s\"", "Only one document can be named; \"%s\" is one too many",
                          argument);
      arguments.document = argument;
      haveDocument = true;
    } else if (argument[1] == '\0' || argument[1] == '-') {
      return FormatPair("非法参数 \"%s\"", "Invalid argument \"%s\"", argument);
    } else if (auto problem = ParseOption(argument, arguments)) {
      return problem;
    }
  }
  if (!haveDocument && !arguments.help)
    return TMessage("没有指定DVI文件", "No DVI file named");
  return std::nullopt;
}

TMessage MakepkUsage() {
  return TMessage(
      "用法: makepk [-C] [-E] [-Q] [-R分辨率[x分辨率]] [-M放大倍数] [-L字库数] [-PPK字库路径] DVI文件\n"
      "为DVI或DBA文件生成缺少的PK字库 (调用TeX Live的mktexpk, Type 1字库用ps2pk)。\n"
      "  -E             英文信息\n"
      "  -Q             只报告错误和结果\n"
      "  -R600x600      分辨率 (dpi), 默认600\n"
      "  -M1000         放大倍数, 1000为1.0倍; 默认使用DVI文件中的值\n"
      "  -L64           一次最多生成的字库数, 默认64\n"
      "  -P路径         PK字库路径, \"$d\"代表分辨率; 默认为程序目录下的PIXEL/DPI$d\n"
      "  -C             接受但不起作用\n"
      "字库保存为 <路径中$d换为dpi>/<字库名>.PK。\n"
      "退出码: 0 所有字库都已存在, 1 有字库无法生成, 2 参数错误。\n",
      "Usage: makepk [-C] [-E] [-Q] [-Rres[xres]] [-Mmag] [-Lcount] [-Ptemplate] document\n"
      "Generates the PK fonts that a DVI file or DBA archive lacks, with TeX Live's mktexpk\n"
      "(Type 1 fonts with ps2pk, at their design size).\n"
      "  -E             English messages\n"
      "  -Q             report only errors and the result\n"
      "  -R600x600      resolution in dots per inch (default 600; also -R600 or -R600:600)\n"
      "  -M1000         magnification, 1000 = 1.0 (default: the document's own)\n"
      "  -L64           at most this many fonts made in one run (default 64)\n"
      "  -Ptemplate     PK font path, \"$d\" standing for the dpi (default: PIXEL/DPI$d beside the program)\n"
      "  -C             accepted, no effect\n"
      "Each font is stored as <template with $d replaced by the dpi>/<font name>.PK.\n"
      "Exit status: 0 every font exists, 1 some font could not be made, 2 bad arguments.\n");
}

}  // namespace zerevuviv
