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
  int run = 0;          // the layer it paints: runs are split where DVI items that draw come between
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
  // The paper of the first papersize= special (Beamer, geometry), in TeX
  // points; 0 without one. dvips draws nothing beyond it.
  double paperWidth = 0, paperHeight = 0;

  // The prescan's state: the page it walks and its colour stack.
  int scanPage = -1;
  std::vector<std::string> scanColours;
};

// A PostScript matrix [a b c d e f] (x' = a x + c y + e, y' = b x + d y + f).
struct TPsMatrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

// The PostScript of the page interpreted last.
struct TPsPage {
  std::vector<TPsFragment> fragments;
  std::vector<std::string> colours;  // the colour stack while it is read
  bool draws = false;                // a fragment draws (not only colours)
  int runs = 0;                      // layers (Layer items) of the page
  std::size_t runEnd = 0;            // display items when the last drawing fragment was met

  // PGF's pictures place the text of their nodes with PostScript: between
  // pgfs and pgfr the DVI items are drawn in the picture's coordinates,
  // moved by the matrices concatenated since pgfo, which stood at `origin`.
  std::vector<TPsMatrix> matrices{TPsMatrix{}};  // save / gsave push, restore / grestore pop
  double originX = 0, originY = 0;               // font pixels
  int textDepth = 0;                             // pgfs not yet ended by pgfr
  TPsMatrix text;                                // the matrix of the text being placed
  double pixelsPerPoint = 1;                     // font pixels per big point
};

}  // namespace zerevuviv
