#include "fonts/PkGenerator.h"

#include <vector>

#include "options/NumberParsing.h"
#include "platform/FileAccess.h"

namespace zerevuviv {

namespace {

// The generator's arguments, one entry each: nothing in them is ever seen by
// a shell.
std::vector<std::string> GeneratorArguments(const TDocumentFonts& document, const std::string& generator) {
  const TViewerOptions& options = document.options;
  const long mag = document.File.Mag == 0 ? 1000L : long(document.File.Mag);
  // A document name beginning with "-" must not read as an option.
  const std::string& name = document.File.FileName;
  // The template as the loaders read it: with a separator at its end.
  std::string pkTemplate = options.PkPathTemplate;
  AppendDirSeparator(pkTemplate);
  const std::string documentArgument = !name.empty() && name[0] == '-' ? "./" + name : name;
  return {generator,
          "-C",
          "-E",
          "-Q",
          Format("-R%0.2fx%0.2f", options.ResX, options.ResY),
          Format("-M%ld", mag),
          "-P" + pkTemplate,
          documentArgument};
}

}  // namespace

std::string PkGeneratorPath(const std::string& programPath) {
  const std::size_t separator = programPath.find_last_of("/\\");
  // Without a directory the program's own one, never the working directory.
  const std::string dir = separator == std::string::npos ? ExecutableDir() : programPath.substr(0, separator + 1);
  return dir + "makepk";
}

int RunPkGenerator(const TDocumentFonts& document) {
  // The generator reads the document itself; it is reopened when next read.
  document.File.Reader.Close();
  const std::string generator = PkGeneratorPath(document.Settings.programPath);
  TPlatform& platform = document.messenger.Platform();
  const int result = platform.StartProgram(GeneratorArguments(document, generator));
  if (result < 32) {
    platform.MessageBox(document.messenger.Pick(FormatPair("程序\"%s\"执行失败, 错误码=%d.",
                                                           "Cannot execute \"%s\", error code=%d.",
                                                           generator.c_str(), result)),
                        std::string(), TBoxIcon::None, TBoxButtons::Ok);
    return 1;
  }
  platform.MessageBox(document.messenger.Pick(FormatPair(
                          "正在执行程序\"%s\"生成PK字库.\n\n"
                          "程序运行完毕后本窗口自动关闭。",
                          "Running \"%s\" to generate missing PK fonts.\n\n"
                          "This box closes by itself when the program has finished.",
                          generator.c_str())),
                      std::string(), TBoxIcon::None, TBoxButtons::Ok);
  return 0;
}

}  // namespace zerevuviv
