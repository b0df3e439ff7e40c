// The command line of makepk, as the viewer passes it:
//   makepk -C -E -Q -R600.00x600.00 -M1000 -P<template> <document>
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "messages/Message.h"

namespace zerevuviv {

struct TMakepkArguments {
  bool english = false;          // -E: English messages
  bool quiet = false;            // -Q: only errors and the final report
  bool help = false;             // --help
  double resX = 600, resY = 600;  // -R, dots per inch
  std::int32_t magnification = 0;  // -M, 1000 = 1.0; 0 = the document's own
  std::string pkTemplate;        // -P, "$d" stands for the dpi; empty = the default
  int maxFonts = 64;             // -L, fonts made in one run at most
  std::string document;          // DVI file or DBA archive
};

// Fills `arguments` (the language first, so that a message about any
// argument is already in the language asked for). Returns the message about
// the first bad argument, or nothing.
std::optional<TMessage> ParseMakepkArguments(int argc, const char* const* argv, TMakepkArguments& arguments);

TMessage MakepkUsage();

}  // namespace zerevuviv
