/*
 * Turns the command line of bmftool into a filled TBmftoolArguments or a message saying what is
 * wrong; an empty optional means success. ParseBmftoolArguments first takes out -e and --help
 * wherever they stand, then reads the command word and hands the remaining words to ParsePicture
 * or ParsePack. These sort the words into options and file names and check the number of files
 * last. After a failure the request may be partly filled.
 */
#include "BmftoolArguments.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace zerevuviv {

namespace {

// The largest product, 65535 * 65536 = 4294901760, is still below 2 to the 32nd.
constexpr double MaxDpi = 65535;  // dots per inch x 65536 must fit 32 bits

// Accepts text that strtod consumes to its end, so "300x" fails. errno is cleared first because
// strtod sets it on overflow but does not reset it on success. The lower limit is 1/65536 dpi, the
// least that is not below 1 after scaling; isfinite turns away "inf" and "nan".
bool ParseDpi(const std::string& text, double& dpi) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  dpi = std::strtod(text.c_str(), &end);
  return errno == 0 && *end == '\0' && std::isfinite(dpi) && dpi * 65536 >= 1 && dpi <= MaxDpi;
}

// The empty text needs its own test: strtol would return 0 with the end pointer on the terminator,
// and "5," would pass as the point 5,0.
bool ParseLong(const std::string& text, long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtol(text.c_str(), &end, 10);
  return errno == 0 && *end == '\0';
}

// "N" or "N:M" (horizontal:vertical).
bool ParseResolution(const std::string& text, TPictureRequest& request) {
  // "300:600" sets dpiX to 300 and dpiY to 600, while "300" sets both to 300. A missing half, as
  // in "300:", fails in ParseDpi.
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) {
    if (!ParseDpi(text, request.dpiX)) return false;
    request.dpiY = request.dpiX;
    return true;
  }
  return ParseDpi(text.substr(0, colon), request.dpiX) && ParseDpi(text.substr(colon + 1), request.dpiY);
}

bool ParseReference(const std::string& text, TPictureRequest& request) {
  // Negative coordinates are accepted, and no bounds are checked here because the image size is
  // not known yet. In "5,6,7" the second part is "6,7", which ParseLong refuses.
  const std::size_t comma = text.find(',');
  return comma != std::string::npos && ParseLong(text.substr(0, comma), request.referenceX) &&
         ParseLong(text.substr(comma + 1), request.referenceY);
}

TMessage InvalidArgument(const std::string& argument) {
  return FormatPair("非法参数 \"%s\"", "Invalid argument \"%s\"", argument.c_str());
}

// The value of an option given as "--name VALUE" or "--name=VALUE".
std::optional<std::string> OptionValue(const std::vector<std::string>& words, std::size_t& i, const std::string& name) {
  // Call this only when IsOption matched, since the cut below relies on the name and "=" being
  // there: "--dpi=300" loses 6 characters and leaves "300". In the two-word form i moves onto the
  // value, so the caller's loop skips it; a value may therefore start with "-", as in "--ref
  // -3,10". Nothing is returned when the option is the last word.
  const std::string& word = words[i];
  if (word == name) {
    if (i + 1 == words.size()) return std::nullopt;
    return words[++i];
  }
  return word.substr(name.size() + 1);
}

bool IsOption(const std::string& word, const std::string& name) {
  // Comparing the "=" as well keeps longer words such as "--dpix" from matching.
  return word == name || word.compare(0, name.size() + 1, name + "=") == 0;
}

std::optional<TMessage> ParsePicture(const std::vector<std::string>& words, TPictureRequest& request) {
  std::vector<std::string> files;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (IsOption(word, "--dpi")) {
      const std::optional<std::string> value = OptionValue(words, i, "--dpi");
      if (!value || !ParseResolution(*value, request))
        return FormatPair("--dpi 需要一个或两个 0 到 65535 之间的分辨率 (N 或 N:M)",
                          "--dpi needs one or two resolutions between 0 and 65535 (N or N:M)");
    } else if (IsOption(word, "--ref")) {
      const std::optional<std::string> value = OptionValue(words, i, "--ref");
      if (!value || !ParseReference(*value, request))
        return TMessage("--ref 需要参考点的像素位置 X,Y", "--ref needs the reference point's pixel position X,Y");
      // Set once both coordinates have been parsed; a later --ref overwrites them.
      request.haveReference = true;
    } else if (word == "--plain") {
      request.plain = true;
    } else if (word.size() > 1 && word[0] == '-') {
      return InvalidArgument(word);
    } else {
      // A lone "-" also lands here and counts as a file name.
      files.push_back(word);
    }
  }
  if (files.size() != 2)
    return TMessage("picture 需要一个输入图像和一个输出文件", "picture needs one input image and one output file");
  // Only the order of the two names tells input from output; options may stand before, between or
  // after them.
  request.input = files[0];
  request.output = files[1];
  return std::nullopt;
}

std::optional<TMessage> ParsePack(const std::vector<std::string>& words, TPackRequest& request) {
  std::vector<std::string> files;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // The output name must be a word of its own: "-ofile" and "-o=file" are refused as invalid
    // arguments. If -o is repeated, the last one holds.
    if (word == "-o") {
      if (i + 1 == words.size()) return TMessage("-o 后面缺输出文件名", "-o needs an output file name");
      request.output = words[++i];
    } else if (word.size() > 1 && word[0] == '-') {
      return InvalidArgument(word);
    } else {
      files.push_back(word);
    }
  }
  if (files.size() < 2)
    return TMessage("pack 需要一个DVI文件和至少一个BMF文件", "pack needs a DVI file and at least one BMF file");
  // This also catches an empty name given after -o.
  if (request.output.empty()) return TMessage("pack 需要 -o 输出文件", "pack needs -o OUTPUT");
  // The first name is taken as the DVI file whatever its suffix, and the others keep their order
  // as pictures.
  request.dvi = files[0];
  request.pictures.assign(files.begin() + 1, files.end());
  return std::nullopt;
}

}  // namespace

std::optional<TMessage> ParseBmftoolArguments(int argc, char** argv, TBmftoolArguments& arguments) {
  std::vector<std::string> words;
  bool help = false;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    // Since -e is taken out before options are parsed, it cannot serve as an option's value or a
    // file name. The language is set even when a message is returned later.
    if (word == "-e" || word == "-E")
      arguments.english = true;
    else if (word == "--help")
      help = true;
    else
      words.push_back(word);
  }
  // Tested before the command, so --help works with a missing or unknown command and with wrong
  // options.
  if (help) {
    arguments.command = TBmftoolCommand::Help;
    return std::nullopt;
  }
  if (words.empty()) return TMessage("缺命令 (picture 或 pack)", "Missing command (picture or pack)");
  const std::string command = words.front();
  words.erase(words.begin());
  if (command == "picture") {
    arguments.command = TBmftoolCommand::Picture;
    return ParsePicture(words, arguments.picture);
  }
  if (command == "pack") {
    arguments.command = TBmftoolCommand::Pack;
    return ParsePack(words, arguments.pack);
  }
  return FormatPair("未知命令 \"%s\"", "Unknown command \"%s\"", command.c_str());
}

// The parsers do not use this text, so a changed option must be updated here by hand, in both
// languages.
TMessage BmftoolUsage() {
  return TMessage(
      "用法: bmftool picture 输入.pbm|输入.png 输出.BMF [--dpi N[:M]] [--ref X,Y] [--plain] [-e]\n"
      "      bmftool pack 文件.dvi 图像.BMF... -o 文件.dba [-e]\n"
      "picture: 把PBM (P1, P4) 或PNG图像转换成BMF图像 (PNG: 灰度小于128为黑).\n"
      "  --dpi N[:M]  水平[:垂直]分辨率 (点/英寸, 默认300)\n"
      "  --ref X,Y    参考点 (BMF=特殊命令的位置) 的像素: 从左数第X列, 从上数第Y行;\n"
      "               默认是左下角的像素\n"
      "  --plain      不压缩 (默认每行选最短的压缩方式)\n"
      "pack: 把DVI文件和它的BMF图像合成一个DBA文件; 成员名是每个BMF文件名的最后部分\n"
      "      (最多12个字符, 不能重名).\n"
      "  -e  英文信息\n",
      "usage: bmftool picture IN.pbm|IN.png OUT.BMF [--dpi N[:M]] [--ref X,Y] [--plain] [-e]\n"
      "       bmftool pack DOC.dvi PIC.BMF... -o DOC.dba [-e]\n"
      "picture: converts a PBM (P1, P4) or PNG image into a BMF picture (PNG: grey below 128 is ink).\n"
      "  --dpi N[:M]  horizontal[:vertical] resolution in dots per inch (default 300)\n"
      "  --ref X,Y    the pixel at the reference point (where the BMF= special stands):\n"
      "               column X from the left, row Y from the top; default the bottom-left pixel\n"
      "  --plain      rows uncompressed (default: each row in its shortest compression)\n"
      "pack: packs a DVI file with its BMF pictures into a DBA archive; each member is named\n"
      "      by the last component of its file name (at most 12 characters, no two alike).\n"
      "  -e  messages in English\n");
}

}  // namespace zerevuviv
