// zerevuviv-render's own options. They begin with "--" and are taken out of
// the argument list before the rest goes to the viewer's option parser, so
// every viewer option keeps its meaning.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zerevuviv {

struct TRenderArguments {
  bool help = false;
  bool version = false;
  bool info = false;
  bool verbose = false;
  bool answerYes = true;
  std::optional<int> dumpPage;          // page index from 0
  std::optional<int> textPage;          // page index from 0
  std::optional<std::string> find;      // the text to find, UTF-8
  std::optional<std::string> output;    // PNG file pattern
  std::optional<std::string> synctexView;  // "LINE:COLUMN:FILE"
  std::optional<std::string> synctexEdit;  // "PAGE:X:Y"
  std::optional<int> links;             // page index from 0
  bool frame = false;
  int threads = 0;                      // -j N; 0: the machine's cores (capped by ZEREVUVIV_THREADS)
  std::optional<bool> preferPkFiles;   // --type1=pk or --type1=freetype; none: ZEREVUVIV_TYPE1 decides
  bool listTrueType = false;
  std::optional<std::string> assignTrueType;  // "Z:FACE"
  std::optional<std::string> removeTrueType;  // "Z"
  std::vector<std::string> viewerArguments;  // argv[0] first, then the rest in order
};

// Returns the arguments or a message naming the bad one.
std::optional<std::string> ParseRenderArguments(int argc, const char* const* argv, TRenderArguments& result);

extern const char* const RenderUsage;

}  // namespace zerevuviv
