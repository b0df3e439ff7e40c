// What the prescan and the interpreter keep of a document's PostScript
// specials: the prologue (header files and ! code, in the order met), the
// colour each page starts in, which pages draw PostScript, and the
// fragments of the page interpreted last with their DVI positions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dvi/PsSpecials.h"

namespace zerevuviv {

struct TPsHeader {
  TPsSpecialKind kind = TPsSpecialKind::Header;  // Header (a file) or HeaderLiteral (code)
  std::string text;                              // the file name or the code
};

// One PostScript piece of a page, in display-list order: `item` display
// items come before it.
struct TPsFragment {
  TPsSpecialKind kind = TPsSpecialKind::None;  // None: a colour change
  std::int32_t x = 0, y = 0;                   // font pixels of the DVI position
  std::size_t item = 0;
  std::string code;     // PostScript (for a File: its keys)
  std::string file;     // a File's name as the special gives it
  std::string special;  // the special as a notice names it
};

struct TPsDocument {
  std::vector<TPsHeader> headers;
  // Per page: the colour stack it starts with and whether it draws PostScript.
  std::vector<std::vector<std::string>> startColours;
  std::vector<std::uint8_t> drawsPostScript;
  bool anyPostScript = false;  // a page draws PostScript

  // The prescan's state: the page it walks and its colour stack.
  int scanPage = -1;
  std::vector<std::string> scanColours;
};

// The PostScript of the page interpreted last.
struct TPsPage {
  std::vector<TPsFragment> fragments;
  std::vector<std::string> colours;  // the colour stack while it is read
  bool draws = false;                // a fragment draws (not only colours)
};

}  // namespace zerevuviv
