// hzfont: builds Chinese outline font files and their ccfonts.def entries
// from a TrueType / OpenType font, so that the viewer has real Chinese fonts.
#include <cstdio>

#include "HzfontArguments.h"
#include "HzfontRun.h"

int main(int argc, char** argv) {
  zerevuviv::THzfontArguments arguments;
  if (const auto problem = zerevuviv::ParseHzfontArguments(argc, argv, arguments)) {
    const bool chinese = !arguments.english;
    std::fprintf(stderr, "hzfont: %s\n%s\n", problem->Text(chinese).c_str(),
                 chinese ? "用 hzfont --help 查看用法。" : "Try hzfont --help.");
    return 2;
  }
  if (arguments.help) {
    std::fputs(zerevuviv::HzfontUsage().Text(!arguments.english).c_str(), stdout);
    return 0;
  }
  return zerevuviv::RunHzfont(arguments);
}
