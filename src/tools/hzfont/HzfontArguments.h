// The command line of hzfont:
//   hzfont [-e] [-k KIND] [-g GRID] [-o DIR] [--symbols NAME] [--level1 NAME]
//          [--level2 NAME] [--ccfonts-def] [--slot Z]... [--user-font FILE.PZ]
//          FONTFILE[:INDEX]
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "fonts/OutlineFormat.h"
#include "messages/Message.h"

namespace zerevuviv {

struct THzfontArguments {
  bool english = false;                           // -e: English messages
  bool help = false;                              // --help
  TOutlineKind kind = TOutlineKind::TreeIndexed;  // -k: storage kind 1, 2 or 3
  int grid = OutlineMaxStepGrid;                  // -g: design grid units per em
  std::string outputDir = ".";                    // -o: where the outline files and ccfonts.def go
  std::string symbols, level1, level2;            // file names inside outputDir; empty: not made
  bool writeDefinition = false;                   // --ccfonts-def: enter the files into outputDir/ccfonts.def
  std::vector<char> zitis;                        // --slot: zitis 'A'..'Z' that get the level-1 and level-2 files
  std::string userFont;                           // --user-font: a document's ".PZ" file (level-1 layout)
  std::string fontFile;                           // the TrueType / OpenType / TTC file
  int faceIndex = 0;                              // :INDEX, the face of a collection
};

// Fills `arguments` (the language first, so that a message about any
// argument is already in the language asked for). Returns the message about
// the first bad argument, or nothing.
std::optional<TMessage> ParseHzfontArguments(int argc, const char* const* argv, THzfontArguments& arguments);

TMessage HzfontUsage();

}  // namespace zerevuviv
