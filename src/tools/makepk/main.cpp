// makepk: generates the PK fonts that a document lacks, for the viewer that
// starts it when a PK file is missing, or by hand.
#include <cstdio>

#include "MakepkArguments.h"
#include "PkFontGenerator.h"

int main(int argc, char** argv) {
  zerevuviv::TMakepkArguments arguments;
  if (const auto problem = zerevuviv::ParseMakepkArguments(argc, argv, arguments)) {
    const bool chinese = !arguments.english;
    std::fprintf(stderr, "makepk: %s\n%s\n", problem->Text(chinese).c_str(),
                 chinese ? "用 makepk --help 查看用法。" : "Try makepk --help.");
    return 2;
  }
  if (arguments.help) {
    std::fputs(zerevuviv::MakepkUsage().Text(!arguments.english).c_str(), stdout);
    return 0;
  }
  return zerevuviv::GenerateMissingPkFonts(arguments);
}
