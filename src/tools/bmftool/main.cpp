// bmftool: makes BMF pictures from PBM and PNG images, and packs a DVI file
// with its pictures into a DBA archive.
#include <cstdio>
#include <new>

#include "Commands.h"

using namespace zerevuviv;

namespace zerevuviv {

void Complain(const TMessage& message, bool chinese) {
  std::fprintf(stderr, "bmftool: %s\n", message.Text(chinese).c_str());
}

}  // namespace zerevuviv

int main(int argc, char** argv) {
  TBmftoolArguments arguments;
  const std::optional<TMessage> problem = ParseBmftoolArguments(argc, argv, arguments);
  const bool chinese = !arguments.english;
  if (problem) {
    Complain(*problem, chinese);
    std::fputs(BmftoolUsage().Text(chinese).c_str(), stderr);
    return ExitUsage;
  }
  try {
    switch (arguments.command) {
      case TBmftoolCommand::Picture:
        return RunPictureCommand(arguments.picture, chinese);
      case TBmftoolCommand::Pack:
        return RunPackCommand(arguments.pack, chinese);
      case TBmftoolCommand::Help:
        break;
    }
  } catch (const std::bad_alloc&) {
    Complain(TMessage("内存不够", "Out of memory"), chinese);
    return ExitFailure;
  }
  std::fputs(BmftoolUsage().Text(chinese).c_str(), stdout);
  return 0;
}
