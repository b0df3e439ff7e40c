// The PostScript specials of dvips, as graphicx, epsfig, PSTricks, PGF/TikZ,
// Beamer and xcolor write them: what each contributes to the PostScript
// program of its page or to the prologue of the document, and where.
//
//   PSfile=NAME keys / psfile=NAME keys  an EPS file at the point, its keys
//                                          (llx= lly= urx= ury= rwi= rhi=
//                                          hsize= vsize= hoffset= voffset=
//                                          hscale= vscale= angle= clip)
//   ps: CODE          code with the current point at the DVI position
//   ps::[begin] CODE  the same; ps::[end] CODE and ps:: CODE without a point
//   " CODE            code in the coordinates of an EPS figure at the point
//   header=NAME       a prologue file, found as dvips finds it
//   ! CODE            code for the prologue
//   color ...         xcolor's colour specials: the PostScript colour
//                     that the graphics of the page take
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zerevuviv {

enum class TPsSpecialKind : std::uint8_t {
  None,
  File,           // PSfile= / psfile=
  Literal,        // ps:
  RawBegin,       // ps::[begin]
  RawEnd,         // ps::[end]
  Raw,            // ps::
  Figure,         // "
  Header,         // header=
  HeaderLiteral,  // !
};

// What a special holds for PostScript. `code` is its PostScript (for a
// File: the keys as dvips writes them, "0 @llx 0 @lly ... @rwi"); `file`
// the name a File or Header special names.
struct TPsSpecial {
  TPsSpecialKind kind = TPsSpecialKind::None;
  std::string code;
  std::string file;
};

// Whether the special's text starts as a PostScript special does, so that
// it is read even when it is longer than the other specials may be.
bool LooksLikePsSpecial(const char* text, std::size_t length);

// The special's PostScript; kind None for anything else (and for
// PSfile= without a name).
TPsSpecial ParsePsSpecial(const std::string& text);

// Whether the kind draws on the page (headers go to the prologue).
inline bool DrawsOnPage(TPsSpecialKind kind) {
  return kind != TPsSpecialKind::None && kind != TPsSpecialKind::Header && kind != TPsSpecialKind::HeaderLiteral;
}
// Whether dvips moves the current point to the DVI position first.
inline bool SetsCurrentPoint(TPsSpecialKind kind) {
  return kind == TPsSpecialKind::File || kind == TPsSpecialKind::Literal || kind == TPsSpecialKind::RawBegin ||
         kind == TPsSpecialKind::Figure;
}

// xcolor's colour specials as the colour stack of the PostScript: each
// entry the PostScript that sets the colour ("1 0 0 TeXcolorrgb",
// "Maroon"). The stack starts and ends each page as dvips carries it.
enum class TColourSpecial : std::uint8_t { None, Push, Pop, Set };
// `colour` gets the PostScript of a Push or Set; None for other specials and
// for colours that cannot be written (an unknown model, values that are no
// numbers).
TColourSpecial ParseColourSpecial(const std::string& text, std::string& colour);
void ApplyColourSpecial(TColourSpecial special, const std::string& colour, std::vector<std::string>& stack);
// The PostScript colour in force with `stack`: its top, black when empty.
std::string ColourInForce(const std::vector<std::string>& stack);

// The special as a notice shows it: its first 60 characters, printable.
std::string SpecialForNotice(const std::string& text);

}  // namespace zerevuviv
