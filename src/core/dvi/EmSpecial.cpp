/*
 * Turns the text of an em: special into a command, the command into a display-list item, and a
 * position item back into view pixels. ParseEmSpecial fills a TEmCommand and MakeEmItem packs it
 * into the fields of a TDisplayItem, whose x, y, width and height hold a position for some kinds
 * and point numbers and cuts for a line. A line's points are looked up only when FindEmPoint is
 * asked, so a line may come before its points in the list.
 */
#include "dvi/EmSpecial.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dvi/DviScale.h"
#include "options/NumberParsing.h"

namespace zerevuviv {

namespace {

constexpr double WidthUnitsPerPixel = 256.0;  // an item's width counts 1/256 font pixel

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

const char* SkipBlanks(const char* p) {
  while (*p != '\0' && IsBlank(*p)) ++p;
  return p;
}

// The keyword at p when the word there is exactly it; the position after it.
const char* AfterKeyword(const char* p, const char* keyword) {
  const std::size_t length = std::strlen(keyword);
  if (std::strncmp(p, keyword, length) != 0) return nullptr;
  // The word must end here, or "line" would also match the start of "lineto" and "linewidth".
  const char after = p[length];
  return after == '\0' || IsBlank(after) ? p + length : nullptr;
}

// A run of decimal digits; its value modulo 2^24, which keeps the low 16 bits
// that points are matched by. nullptr when there is no digit.
const char* ReadPointNumber(const char* p, std::uint32_t& number) {
  if (!IsDigit(*p)) return nullptr;
  number = 0;
  // Masking after every digit keeps the sum within 32 bits however long the run is; 16777217 ends
  // as 1.
  for (; IsDigit(*p); ++p) number = (number * 10 + std::uint32_t(*p - '0')) & EmValueMask;
  return p;
}

// An optional cut letter; p when there is none (the cut stays perpendicular).
const char* ReadCut(const char* p, TEmCut& cut) {
  if (*p == 'h') cut = TEmCut::Horizontal;
  else if (*p == 'v') cut = TEmCut::Vertical;
  else if (*p == 'p') cut = TEmCut::Perpendicular;
  else return p;
  return p + 1;
}

// The whole rest of the text as a length, in inches; false when it does not parse.
bool ReadWidth(const char* p, double pxDivisor, double& inches) {
  TLength length;
  if (ParseLength(p, 0, length) == 0) return false;
  // A px has no fixed size, so the caller's divisor gives it one: 150px with a divisor of 300 is
  // 0.5 inch.
  if (length.unit == UnitPx) inches = length.value / pxDivisor;
  else inches = length.value * LengthUnits[length.unit].inchesPerUnit;
  return true;
}

// Reads two point numbers, each with an optional cut letter, and an optional width, separated by
// commas: "1h, 2v" joins points 1 and 2 with a horizontal and a vertical cut and leaves the width
// at 0. Other text after the second point makes the line malformed.
bool ParseLine(const char* p, double pxDivisor, TEmCommand& command) {
  p = ReadPointNumber(SkipBlanks(p), command.point1);
  if (p == nullptr) return false;
  p = SkipBlanks(ReadCut(SkipBlanks(p), command.cut1));
  if (*p != ',') return false;
  p = ReadPointNumber(SkipBlanks(p + 1), command.point2);
  if (p == nullptr) return false;
  p = SkipBlanks(ReadCut(SkipBlanks(p), command.cut2));
  command.widthInches = 0;
  if (*p == '\0') return true;
  if (*p != ',') return false;
  return ReadWidth(p + 1, pxDivisor, command.widthInches);
}

// The width value of an item: 1/256 font pixels at the magnification; false
// when it does not fit 24 unsigned bits.
bool WidthValue(const TDviDocument& document, double inches, std::uint32_t& value) {
  // Mag counts thousandths: 0.01 inch at 600 pixels per inch and Mag 1000 is 6 pixels, stored as
  // 1536.
  const double scaled = inches * document.options.ResX * document.File.Mag * WidthUnitsPerPixel / 1000.0 + 0.5;
  // The range is checked before the conversion, because casting a double that does not fit the
  // integer is undefined. Results between -1 and 0 pass and become 0.
  if (!(scaled > -1.0) || scaled >= double(EmValueMask) + 1.0) return false;  // NaN too
  value = std::uint32_t(std::max(0.0, std::trunc(scaled)));
  return true;
}

// The remainder of a position beyond its rounded pixel, in 1/32767 pixel.
std::int16_t Fraction(std::int32_t dvi, double pixelsPerUnit, std::int16_t pixel) {
  const double fraction = (dvi * pixelsPerUnit - pixel) * EmFractionUnit;
  if (std::isnan(fraction)) return 0;
  // The remainder is negative when the pixel was rounded up. The clamp keeps the cast defined when
  // the position lies beyond 16 bits and the stored pixel is only its low part.
  return std::int16_t(std::clamp(fraction, -32768.0, 32767.0));
}

// A position item has no size, so its width and height are free to carry the remainders in x and
// y.
void SetPosition(const TDviDocument& document, std::int32_t h, std::int32_t v, TDisplayItem& item) {
  item.x = ScaleToPixels(h, TScaleMode::Round, document.File.FixedX);
  item.y = ScaleToPixels(v, TScaleMode::Round, document.File.FixedY);
  item.width = Fraction(h, document.File.PixelsPerUnitX, item.x);
  item.height = Fraction(v, document.File.PixelsPerUnitY, item.y);
}

}  // namespace

// The command is reset first, so nothing from an earlier special stays in it; after a malformed
// text it may be partly filled. Text after a point's number, or after moveto and lineto, is
// ignored.
std::optional<TEmKind> ParseEmSpecial(const char* text, double pxDivisor, TEmCommand& command) {
  command = TEmCommand{};
  const char* p = SkipBlanks(text);
  const char* rest = nullptr;
  bool parsed = false;
  if ((rest = AfterKeyword(p, "point")) != nullptr) {
    command.kind = TEmKind::Point;
    parsed = ReadPointNumber(SkipBlanks(rest), command.point1) != nullptr;
  } else if ((rest = AfterKeyword(p, "line")) != nullptr) {
    command.kind = TEmKind::Line;
    parsed = ParseLine(rest, pxDivisor, command);
  } else if ((rest = AfterKeyword(p, "linewidth")) != nullptr) {
    command.kind = TEmKind::LineWidth;
    parsed = ReadWidth(rest, pxDivisor, command.widthInches);
  } else if (AfterKeyword(p, "moveto") != nullptr) {
    command.kind = TEmKind::MoveTo;
    parsed = true;
  } else if (AfterKeyword(p, "lineto") != nullptr) {
    command.kind = TEmKind::LineTo;
    parsed = true;
  }
  if (!parsed) return std::nullopt;
  return command.kind;
}

bool MakeEmItem(const TDviDocument& document, const TEmCommand& command, std::int32_t h, std::int32_t v,
                TDisplayItem& item) {
  item = TDisplayItem{};
  item.type = TItemType::Em;
  std::uint32_t value = 0;
  switch (command.kind) {
    case TEmKind::Point:
      SetPosition(document, h, v, item);
      value = command.point1;
      break;
    case TEmKind::Line:
      if (!WidthValue(document, command.widthInches, value)) return false;
      // The line keeps the low 16 bits of its point numbers, the same bits by which TEmPointIndex
      // sorts and finds points.
      item.width = std::int16_t(std::uint16_t(command.point1));
      item.height = std::int16_t(std::uint16_t(command.point2));
      item.x = std::int16_t(command.cut1);
      item.y = std::int16_t(command.cut2);
      break;
    case TEmKind::LineWidth:
      if (!WidthValue(document, command.widthInches, value)) return false;
      break;
    case TEmKind::MoveTo:
    case TEmKind::LineTo:
      SetPosition(document, h, v, item);
      break;
    default:
      return false;
  }
  item.ref = EmRef(command.kind, value);
  return true;
}

void EmViewPosition(const TDisplayItem& item, double zoom, int originX, int originY, double& x, double& y) {
  // An x of 100 with a width of -8191 stands for about 99.75 pixels, which zoom then scales. The
  // origin is added after rounding, so a different origin does not change how a point rounds.
  x = RoundShort((item.x + item.width / EmFractionUnit) * zoom) + originX;
  y = RoundShort((item.y + item.height / EmFractionUnit) * zoom) + originY;
}

int FindEmPoint(TDviDocument& document, int number, std::size_t asking, double zoom, int originX, int originY,
                double& x, double& y, TEmPointIndex* index) {
  return FindEmPoint(document.Page.DisplayList, document.messenger, number, asking, zoom, originX, originY, x, y, index);
}

int FindEmPoint(const TDisplayList& list, TMessenger& messenger, int number, std::size_t asking, double zoom,
                int originX, int originY, double& x, double& y, TEmPointIndex* index) {
  // Without a caller's index the whole list is scanned for this one call, and the record of
  // missing points is lost on return.
  TEmPointIndex own;
  if (index == nullptr) {
    own.Build(list);
    index = &own;
  }
  const std::size_t point = index->Find(std::uint16_t(number), asking);
  if (point != TEmPointIndex::None) {
    EmViewPosition(list[point], zoom, originX, originY, x, y);
    return 0;
  }
  // x and y are left as the caller had them when the point is missing.
  if (index->FirstMiss(std::uint16_t(number)))
    messenger.Warn(TMessage::Same(Format("em:point %d undefined, line ignored.", number)), false);
  return 1;
}

}  // namespace zerevuviv
