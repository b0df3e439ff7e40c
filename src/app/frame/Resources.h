// The texts of the frame in both languages: the menus, the hint strings
// (string resources numbered like the commands, Chinese ones + 10000) and the
// program titles.
#pragma once

#include <string>
#include <vector>

namespace zerevuviv {

struct TMenuItemResource {
  int command = 0;      // English number; 0 for a separator
  std::string chinese;  // the text after "\t" is the shortcut shown
  std::string english;
  bool IsSeparator() const { return command == 0; }
};

struct TMenuResource {
  std::string chinese, english;  // the title, with its "&" mnemonic
  std::vector<TMenuItemResource> items;
  bool rightJustified = false;   // Help stands at the right end of the bar
  // The hint of a menu title is the string one below its first item's number.
  int HintNumber() const { return items.front().command - 1; }
};

// The pull-down menus, File to Help; Edit (find and copy) stands before Help.
const std::vector<TMenuResource>& MainMenu();

// String resource `number` (English N, Chinese N + 10000); empty when there
// is none, which leaves the status bar empty.
std::string ResourceString(int number);

// The frame caption when no document is open.
std::string ProgramTitle(bool chinese);

// The English text of the status bar's extra gadget in Chinese mode.
extern const char* const EnglishOptionNotice;

}  // namespace zerevuviv
