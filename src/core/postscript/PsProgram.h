// The PostScript that Ghostscript runs for a document: the prologue (the
// dvips prologues, the header files and ! code of the document) once per
// process, then one job per page, with the page's fragments in the
// coordinates dvips gives them.
//
// Every piece runs in a subfile of its own under `stopped`, so that code
// that fails ends only its piece; the job reports on standard output, each
// line starting with the job's marker:
//   <marker> s TAG        the piece TAG starts
//   <marker> e TAG NAME   it failed with the PostScript error NAME
//   <marker> r K N        layer K of the page is out, as image file N
//   <marker> done         the page is done
// TAG is "h<i>" for the i-th header piece and "f<i>" for the i-th fragment.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "dvi/PsDocument.h"

namespace zerevuviv {

// Where the page's picture lies: its size in view pixels, the DVI origin in
// it and the view pixels per font pixel.
struct TPsPageGeometry {
  int width = 0, height = 0;
  double originX = 0, originY = 0;
  double zoom = 1;
  bool operator==(const TPsPageGeometry& o) const {
    return width == o.width && height == o.height && originX == o.originX && originY == o.originY && zoom == o.zoom;
  }
};

// A piece of the prologue: what a notice calls it, and its PostScript.
struct TPsPiece {
  std::string name;
  std::string code;
};

// What the prologue needs of the document.
struct TPsPrologueSource {
  double resX = 600, resY = 600;  // font pixels per inch
  double mag = 1;                 // the DVI magnification / 1000
  std::vector<TPsPiece> pieces;   // the dvips prologues first, then the document's headers
};

// A page job: the page's fragments in order, and for each fragment the
// contents of its EPS file (empty for other kinds and for files not read).
struct TPsPageJob {
  int page = -1;
  long count0 = 0;
  TPsPageGeometry geometry;
  std::vector<std::string> startColours;
  std::vector<TPsFragment> fragments;
  std::vector<std::string> figures;
};

class TPsProgram {
 public:
  explicit TPsProgram(std::string marker) : marker_(std::move(marker)) {}
  const std::string& Marker() const { return marker_; }

  // The procedures the jobs use, the dvips prologues and the document's.
  std::string Prologue(const TPsPrologueSource& source) const;
  // Sets the page device for `geometry` (sent only when it changes).
  std::string PageDevice(const TPsPageGeometry& geometry) const;
  std::string PageJob(const TPsPageJob& job) const;

 private:
  std::string Piece(const std::string& tag, const std::string& code) const;
  std::string FragmentCode(const TPsFragment& fragment, const std::string& figure) const;

  std::string marker_;
};

// Whether the fragment's code may paint: false for code of nothing but
// state changes (save, concat, moveto, colours, PGF's pgfo/pgfs/pgfr ...).
bool MayPaint(const TPsFragment& fragment);

// The PostScript of an EPS file's text: a DOS EPS binary header is taken off.
std::string EpsPostScript(const std::string& file);

}  // namespace zerevuviv
