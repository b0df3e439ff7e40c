/*
 * Follows hyperref's pdfmark code from special to special and turns it into page links and
 * anchors. NotePdfmark recognises each piece and keeps the corners of the current box in
 * marks.pdfmark; a later /ANN or /DEST mark reads them through NoteLink or NoteDestination. The
 * specials must come in that order, since a mark whose corners are not set yet adds nothing. y
 * grows downwards, so a raised corner has the smaller y.
 */
#include "dvi/HyperrefPdfmark.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zerevuviv {

namespace {

constexpr double PointsPerInch = 72.27;

// hyperref's HyperBorder: one point around a link's box.
std::int32_t Points(double points, double resolution) {
  // At a resolution of 600, one point is 8.30 and becomes 8.
  return std::int32_t(std::lround(points * resolution / PointsPerInch));
}

bool EndsWith(const std::string& text, const char* suffix) {
  const std::string tail(suffix);
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The name after `key` in the code: "(name)" (followed by cvn or not) or "/name".
std::optional<std::string> NameAfter(const std::string& code, const char* key) {
  std::size_t position = code.find(key);
  if (position == std::string::npos) return std::nullopt;
  position += std::string(key).size();
  while (position < code.size() && code[position] == ' ') ++position;
  // The string reader decodes escapes and nested parentheses, so a name may contain ")" itself.
  if (position < code.size() && code[position] == '(') return ReadPostScriptString(code, position);
  if (position < code.size() && code[position] == '/') {
    const std::size_t start = ++position;
    while (position < code.size() && std::string(" /[]()<>{}").find(code[position]) == std::string::npos) ++position;
    // A literal name ends at a blank or delimiter: "/Dest /sec.1 /View" gives "sec.1".
    return code.substr(start, position - start);
  }
  return std::nullopt;
}

// The link's target: /Dest, a GoTo action's /D, or a URI action's /URI.
bool ReadLinkTarget(const std::string& code, TPageLink& link) {
  // The URI's string follows "/URI"; the "/URI" of "/Subtype/URI" has a name after it.
  for (std::size_t at = code.find("/URI"); at != std::string::npos; at = code.find("/URI", at + 4)) {
    std::size_t position = at + 4;
    while (position < code.size() && code[position] == ' ') ++position;
    if (auto uri = ReadPostScriptString(code, position)) {
      link.uri = *uri;
      // An empty URI drops the link; the destinations below are not tried.
      return !uri->empty();
    }
  }
  if (auto name = NameAfter(code, "/Dest")) {
    link.destination = *name;
    return !name->empty();
  }
  // The key "/D" also matches the start of longer names, so it is tried last and only when the
  // code has a GoTo action.
  if (code.find("/GoTo") != std::string::npos) {
    if (auto name = NameAfter(code, "/D")) {
      link.destination = *name;
      return !name->empty();
    }
  }
  return false;
}

void NoteLink(TPageMarks& marks, const std::string& code) {
  const TPdfmarkPoints& points = marks.pdfmark;
  if (!points.started || !points.ended) return;
  TPageLink link;
  if (!ReadLinkTarget(code, link)) return;
  link.area.x0 = std::min(points.cornerX, points.endX);
  link.area.x1 = std::max(points.cornerX, points.endX);
  link.area.y0 = std::min(points.cornerY, points.endY);
  link.area.y1 = std::max(points.cornerY, points.endY);
  // A box without width or height could not be hit, so it makes no link.
  if (link.area.x0 == link.area.x1 || link.area.y0 == link.area.y1) return;
  marks.links.push_back(std::move(link));
}

void NoteDestination(TPageMarks& marks, const std::string& code) {
  const TPdfmarkPoints& points = marks.pdfmark;
  if (!points.started) return;
  const auto name = NameAfter(code, "/Dest");
  if (!name || name->empty()) return;
  marks.anchors.push_back(TPageAnchor{*name, points.startX, points.ended ? points.viewY : points.startY});
}

}  // namespace

// On failure position is left unchanged, which lets ReadLinkTarget go on to the next "/URI".
std::optional<std::string> ReadPostScriptString(const std::string& code, std::size_t& position) {
  if (position >= code.size() || code[position] != '(') return std::nullopt;
  std::string text;
  int depth = 1;
  for (std::size_t i = position + 1; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '\\' && i + 1 < code.size()) {
      const char e = code[++i];
      if (e >= '0' && e <= '7') {
        int value = 0;
        // Up to three octal digits make one byte: "\101" is 65, "A". The loop stops one past the
        // last digit, and the step back below makes up for the outer loop's own increment.
        for (int digits = 0; digits < 3 && i < code.size() && code[i] >= '0' && code[i] <= '7'; ++digits, ++i)
          value = value * 8 + (code[i] - '0');
        --i;
        text += char(value & 0xFF);
      } else {
        // The two strings pair up by index. An escaped newline adds nothing, and another escaped
        // character stands for itself, so "\)" does not close the string.
        const std::string from = "nrtbf", to = "\n\r\t\b\f";
        const std::size_t k = from.find(e);
        if (k != std::string::npos) text += to[k];
        else if (e != '\n') text += e;
      }
      continue;
    }
    if (c == '(') ++depth;
    // Only the parenthesis that brings the depth to 0 ends the string; inner pairs stay in the
    // text.
    if (c == ')' && --depth == 0) {
      position = i + 1;
      return text;
    }
    text += c;
  }
  return std::nullopt;
}

void NotePdfmark(TPageMarks& marks, const std::string& special, TMarkPoint at, TMarkUnits units) {
  std::string code = special;
  while (!code.empty() && code.back() == ' ') code.pop_back();
  if (!EndsWith(code, " end") && code != "end") return;
  code.erase(code.size() - 3);
  while (!code.empty() && code.back() == ' ') code.pop_back();
  TPdfmarkPoints& points = marks.pdfmark;
  const std::int32_t borderX = Points(1, units.resX), borderY = Points(1, units.resY);
  if (code == "H.S") {
    // A new start clears the old end, so a mark cannot combine this start with the end of an
    // earlier box.
    points = TPdfmarkPoints{};
    points.started = true;
    points.startX = at.x;
    points.startY = at.y;
    points.cornerX = at.x - borderX;
    points.cornerY = at.y + borderY;
  } else if (code == "H.R") {
    points.ended = true;
    points.endX = at.x + borderX;
    points.endY = at.y - borderY;
    points.viewY = at.y;
  } else if (EndsWith(code, " H.L") || EndsWith(code, " H.A")) {
    // N is the line's height in points; hyperref raises the corner by N - 2.
    const double height = std::strtod(code.c_str(), nullptr);
    // Written as a negated range so that NaN is rejected too, before the height reaches the
    // rounding.
    if (!(height >= 0 && height <= 1000)) return;
    points.ended = true;
    points.endX = at.x;
    // "12 H.L" at a resolution of 600 raises the corner by 10 points, 83 pixels.
    points.endY = at.y - Points(height - 2, units.resY);
    points.viewY = points.endY;
  } else if (code.front() == '[' && EndsWith(code, "/ANN pdfmark") && code.find("H.B") != std::string::npos) {
    NoteLink(marks, code);
  } else if (code.front() == '[' && EndsWith(code, "/DEST pdfmark")) {
    NoteDestination(marks, code);
  }
}

}  // namespace zerevuviv
