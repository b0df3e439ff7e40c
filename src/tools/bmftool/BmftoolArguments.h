// The command line of bmftool:
//   bmftool picture IN.pbm|IN.png OUT.BMF [--dpi N[:M]] [--ref X,Y] [--plain]
//   bmftool pack DOC.dvi PIC.BMF... -o DOC.dba
// with -e (English messages) anywhere and --help.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "messages/Message.h"

namespace zerevuviv {

constexpr double DefaultPictureDpi = 300;

struct TPictureRequest {
  std::string input, output;
  double dpiX = DefaultPictureDpi, dpiY = DefaultPictureDpi;
  // The reference point: column from the left edge, row from the top;
  // without --ref the bottom-left pixel.
  bool haveReference = false;
  long referenceX = 0, referenceY = 0;
  bool plain = false;  // rows uncompressed
};

struct TPackRequest {
  std::string dvi;
  std::vector<std::string> pictures;
  std::string output;
};

enum class TBmftoolCommand { Help, Picture, Pack };

struct TBmftoolArguments {
  TBmftoolCommand command = TBmftoolCommand::Help;
  bool english = false;
  TPictureRequest picture;
  TPackRequest pack;
};

// What is wrong with the command line, or nothing.
std::optional<TMessage> ParseBmftoolArguments(int argc, char** argv, TBmftoolArguments& arguments);
TMessage BmftoolUsage();

}  // namespace zerevuviv
