// What a page says about places beside what it draws: the hyperlinks and
// named destinations of hyperref (its dvips and hypertex drivers) and the
// source specials of `latex -src-specials`. Positions are font pixels from
// the DVI origin, x to the right, y downward, as the display list's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zerevuviv {

// A rectangle of font pixels; x1 and y1 lie outside it.
struct TMarkArea {
  std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Contains(double x, double y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// A special's position in font pixels.
struct TMarkPoint {
  std::int32_t x = 0, y = 0;
};

// The font resolution: pixels per inch across and down.
struct TMarkUnits {
  double resX = 0, resY = 0;
};

// A link: an area of the page that leads to a named destination of the
// document or to a URI.
struct TPageLink {
  TMarkArea area;
  std::string destination;  // a destination's name; empty for a URI
  std::string uri;
};

// A named destination: where a link to `name` leads.
struct TPageAnchor {
  std::string name;
  std::int32_t x = 0, y = 0;
};

// A source special: the source line that begins at this point.
struct TSourcePoint {
  std::string file;  // as TeX named it; empty when the special named none
  std::int32_t line = 0;
  std::int32_t x = 0, y = 0;
};

// What the specials of a link or destination leave for the next one: the
// points hyperref's PostScript code records (H.S, H.L, H.A, H.R) and the
// hypertex link still open.
struct TPdfmarkPoints {
  bool started = false;             // H.S was met
  std::int32_t startX = 0, startY = 0;    // the point of H.S
  std::int32_t cornerX = 0, cornerY = 0;  // a link's lower left corner, its border around the start
  bool ended = false;               // H.L, H.A or H.R was met after it
  std::int32_t endX = 0, endY = 0;  // a link's upper right corner
  std::int32_t viewY = 0;           // the height a destination shows
};

struct TOpenHypertexLink {
  bool open = false;
  bool isLink = false;          // <a href>; otherwise <a name>
  std::string target;
  std::size_t firstItem = 0;    // the display list's size when it opened
};

struct TPageMarks {
  std::vector<TPageLink> links;
  std::vector<TPageAnchor> anchors;
  std::vector<TSourcePoint> sources;

  TPdfmarkPoints pdfmark;
  TOpenHypertexLink hypertex;

  void Clear() {
    links.clear();
    anchors.clear();
    sources.clear();
    pdfmark = TPdfmarkPoints{};
    hypertex = TOpenHypertexLink{};
  }
  bool Empty() const { return links.empty() && anchors.empty() && sources.empty(); }
};

}  // namespace zerevuviv
