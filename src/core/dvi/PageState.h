// What the interpreter and the prescan keep while they walk a page: the
// display list, picture names and marks of the page shown, the DVI stack,
// the font kind in force, the Chinese text state and the colours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dvi/ColourStack.h"
#include "dvi/DisplayList.h"
#include "dvi/PageMarks.h"
#include "dvi/PsDocument.h"

namespace zerevuviv {

struct TStackEntry {
  std::int32_t h, v, w, x, y, z;   // DVI units
};

// What a font of the DVI file is: a Chinese font (ccfnt...), a PK font
// (or a virtual font over PK fonts), or the dummy font (ccdummy) whose
// characters choose the ziti.
enum class TFontKind : std::uint8_t { Chinese, Pk, Dummy };

struct TPageState {
  TDisplayList DisplayList;
  std::vector<char> PictureNames;     // names of the pictures of the page shown
  std::size_t PictureNameCapacity = 0;
  std::vector<TStackEntry> Stack;
  // The links, destinations and source specials of the page shown.
  TPageMarks Marks;

  TFontKind FontKind = TFontKind::Pk;
  int CurrentCcFont = 0;
  // The ziti in force; it outlives the document (a close carries it over).
  std::uint8_t CurrentZiti = 0;
  std::vector<std::uint8_t> ZitiStack;
  int PendingHanziByte = -1;
  TPsPage PostScript;  // of the page interpreted last

  // Each page's starting colour stack and paper, made by the prescan, and
  // the stack of the page being walked.
  TDocumentColours Colours;
  TColourStack ColourStack;
};

}  // namespace zerevuviv
