/*
 * Carries specials from the parser into the two passes over a document. In the prescan,
 * StartPsScanOfPage stores the running colour stack for a page, then ScanPsSpecial changes that
 * stack, gathers the prologue and marks pages that draw. The interpreter starts a page from the
 * stored stack with StartPsPage, and RecordPsSpecial turns its specials into fragments and layer
 * items. The order matters: until the prescan has set anyPostScript, RecordPsSpecial records
 * nothing.
 */
#include "dvi/PsPageSpecials.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/DviOpcodes.h"
#include "dvi/DviScale.h"
#include "dvi/PageInterpreter.h"

namespace zerevuviv {

namespace {

constexpr std::size_t PeekBytes = 8;  // enough to tell a PostScript special

// Only header files are matched by name. Literal ! code gives false here, so repeated code is kept
// each time it occurs.
bool IsKnownHeader(const TPsDocument& ps, const TPsHeader& header) {
  return header.kind == TPsSpecialKind::Header &&
         std::any_of(ps.headers.begin(), ps.headers.end(), [&](const TPsHeader& h) {
           return h.kind == TPsSpecialKind::Header && h.text == header.text;
         });
}

// Whether items that draw (not colour changes) came after item `from`: the
// graphics after them go into a layer of their own, over those items.
bool DrawnSince(const TDisplayList& items, std::size_t from) {
  for (std::size_t i = from; i < items.Size(); ++i) {
    const TItemType type = items[i].type;
    if (type != TItemType::Ink && type != TItemType::Paper && type != TItemType::Layer && type != TItemType::Color)
      return true;
  }
  return false;
}

// m concat: the new user space maps through m first, then through t.
TPsMatrix Concat(const TPsMatrix& m, const TPsMatrix& t) {
  // With m = [1 0 0 1 10 0] and t = [2 0 0 2 0 0] this gives [2 0 0 2 20 0]: the shift by 10 is
  // itself scaled by t.
  return TPsMatrix{m.a * t.a + m.b * t.c, m.a * t.b + m.b * t.d, m.c * t.a + m.d * t.c,
                   m.c * t.b + m.d * t.d, m.e * t.a + m.f * t.c + t.e, m.e * t.b + m.f * t.d + t.f};
}

// Follows the operators with which PGF moves its node text: save, gsave,
// restore, grestore, "[a b c d e f] concat", pgfo (at the point), pgfs, pgfr.
void FollowPgfMatrices(TPsPage& page, const std::string& code, double x, double y) {
  // The numbers outlive the closing bracket, because concat comes after it; the next "[" or concat
  // clears them.
  std::vector<double> numbers;
  bool inArray = false;
  for (std::size_t at = 0; at < code.size();) {
    while (at < code.size() && (code[at] == ' ' || code[at] == '\n' || code[at] == '\r' || code[at] == '\t')) ++at;
    std::size_t end = at;
    if (at < code.size() && (code[at] == '[' || code[at] == ']')) {
      // A bracket is a token by itself, so "[1 0 0 1 5 0]concat" splits properly without spaces.
      end = at + 1;
    } else {
      while (end < code.size() && code[end] != ' ' && code[end] != '\n' && code[end] != '\r' && code[end] != '\t' &&
             code[end] != '[' && code[end] != ']')
        ++end;
    }
    // Nothing but white space was left; any other character makes a token of at least one byte.
    if (end == at) break;
    const std::string token = code.substr(at, end - at);
    at = end;
    if (token == "[") {
      inArray = true;
      numbers.clear();
    } else if (token == "]") {
      inArray = false;
    } else if (inArray) {
      char* stop = nullptr;
      const double value = std::strtod(token.c_str(), &stop);
      // The marker keeps the count right and makes concat reject the whole array rather than apply
      // a part of it.
      if (stop != token.c_str() + token.size()) numbers.push_back(1e300);  // not a number
      else numbers.push_back(value);
    } else if (token == "concat") {
      if (numbers.size() == 6 && std::none_of(numbers.begin(), numbers.end(), [](double v) { return v == 1e300; }))
        page.matrices.back() = Concat(TPsMatrix{numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]},
                                      page.matrices.back());
      numbers.clear();
    } else if (token == "save" || token == "gsave") {
      page.matrices.push_back(page.matrices.back());
    } else if (token == "restore" || token == "grestore") {
      // The last matrix stays, so back() remains valid when restores outnumber saves.
      if (page.matrices.size() > 1) page.matrices.pop_back();
    } else if (token == "pgfo") {
      // A new picture origin drops the saved matrices and any open text, since later coordinates
      // count from this point.
      page.matrices.assign(1, TPsMatrix{});
      page.originX = x;
      page.originY = y;
      page.textDepth = 0;
    } else if (token == "pgfs") {
      // Only the outermost pgfs takes the matrix. It is a copy, so a concat before the matching
      // pgfr does not move the text being placed.
      if (page.textDepth++ == 0) page.text = page.matrices.back();
    } else if (token == "pgfr") {
      if (page.textDepth > 0) --page.textDepth;
    }
  }
}

// "364.19536pt,273.14662pt" (units pt, bp, in, cm, mm), as dvips reads it.
void ReadPaperSize(const std::string& size, TPsDocument& ps) {
  // Both sides are collected first, so a size with a bad second value leaves the document's paper
  // unchanged.
  double values[2] = {0, 0};
  const char* p = size.c_str();
  for (double& value : values) {
    char* end = nullptr;
    value = std::strtod(p, &end);
    if (end == p) return;
    // At most two characters are taken, directly after the number. For "100bp,50bp" the units are
    // "bp" twice and the sides become 100.375 and 50.1875 TeX points.
    const std::string unit(end, std::min<std::size_t>(2, std::strlen(end)));
    const double points = unit == "pt" ? 1 : unit == "bp" ? 72.27 / 72 : unit == "in" ? 72.27
                          : unit == "cm" ? 72.27 / 2.54 : unit == "mm" ? 72.27 / 25.4 : 0;
    // Written as !(value > 0) so that a NaN is refused along with zero and negative sizes. The
    // upper limit applies to the number before its unit is converted.
    if (points == 0 || !(value > 0) || value > 1e5) return;
    value *= points;
    p = end + unit.size();
    if (*p == ',') ++p;
  }
  ps.paperWidth = values[0];
  ps.paperHeight = values[1];
}

}  // namespace

void PlaceInPgfText(const TPsPage& page, TDisplayItem& item) {
  // From the origin in font pixels (y down) to PostScript points (y up) and back.
  const double k = page.pixelsPerPoint;
  // The point mapped is (x, y + base). With k = 2, an item whose point is the origin and a text
  // matrix that shifts by (10, 5), dx is 20 and dy is -10: 20 pixels right and 10 up.
  const double u = (item.x - page.originX) / k, v = -((item.y + item.base) - page.originY) / k;
  const TPsMatrix& m = page.text;
  const double x = m.a * u + m.c * v + m.e, y = m.b * u + m.d * v + m.f;
  const double dx = x * k + page.originX - item.x, dy = -y * k + page.originY - (item.y + item.base);
  // Item coordinates have 16 bits; without the clamp a far shift would wrap to the other side of
  // the page.
  item.x = std::int16_t(std::clamp(std::lround(item.x + dx), -32768L, 32767L));
  item.y = std::int16_t(std::clamp(std::lround(item.y + dy), -32768L, 32767L));
}

bool ReadLongPsSpecial(TByteReader& reader, std::uint32_t length, std::string& text) {
  char start[PeekBytes];
  // Only a few bytes are read before deciding, so a long special of another kind costs no buffer
  // of its length.
  const std::size_t peek = std::min<std::size_t>(length, PeekBytes);
  reader.Read(reinterpret_cast<std::uint8_t*>(start), peek);
  if (length > PsSpecialLengthLimit || !LooksLikePsSpecial(start, peek)) {
    // The bytes already peeked are subtracted, which leaves the reader just past the special, as
    // on success.
    reader.Skip(length - std::uint32_t(peek));
    return false;
  }
  text.assign(start, peek);
  text.resize(length);
  reader.Read(reinterpret_cast<std::uint8_t*>(&text[peek]), length - peek);
  // The text ends at the first zero byte, if the special holds one.
  text.resize(std::find(text.begin(), text.end(), '\0') - text.begin());
  return true;
}

void StartPsScanOfPage(TDviDocument& document, int page) {
  TPsDocument& ps = document.PostScript;
  const std::size_t pages = std::size_t(document.File.PageCount);
  // The first page scanned sizes both tables; later pages find them the right size and keep what
  // earlier ones stored.
  if (ps.startColours.size() != pages) {
    ps.startColours.assign(pages, {});
    ps.drawsPostScript.assign(pages, 0);
  }
  ps.scanPage = page;
  // Copied before the page's own specials change the stack. scanColours is not reset between
  // pages, so a colour pushed on one page and not popped reaches the next; pages must therefore be
  // scanned in document order.
  if (page >= 0 && std::size_t(page) < pages) ps.startColours[std::size_t(page)] = ps.scanColours;
}

bool ScanPsSpecial(TDviDocument& document, const std::string& text) {
  TPsDocument& ps = document.PostScript;
  if (text.compare(0, 10, "papersize=") == 0) {
    // The first size that can be read wins: a malformed one leaves the width at 0, and a later
    // special may still set it.
    if (ps.paperWidth <= 0) ReadPaperSize(text.substr(10), ps);
    return false;
  }
  std::string colour;
  if (const TColourSpecial change = ParseColourSpecial(text, colour); change != TColourSpecial::None) {
    ApplyColourSpecial(change, colour, ps.scanColours);
    return false;
  }
  const TPsSpecial special = ParsePsSpecial(text);
  if (special.kind == TPsSpecialKind::None) return false;
  if (!DrawsOnPage(special.kind)) {
    // The kind decides what the text means: a file name for Header, the code itself otherwise.
    TPsHeader header{special.kind, special.kind == TPsSpecialKind::Header ? special.file : special.code};
    if (!IsKnownHeader(ps, header)) ps.headers.push_back(std::move(header));
    return false;
  }
  ps.anyPostScript = true;
  if (ps.scanPage < 0 || std::size_t(ps.scanPage) >= ps.drawsPostScript.size()) return false;
  ps.drawsPostScript[std::size_t(ps.scanPage)] = 1;
  return true;
}

TDisplayItem PsLayerArea(const TDviDocument& document) {
  const TDviFile& file = document.File;
  const double marginX = document.options.ResX, marginY = document.options.ResY;  // an inch
  // Rounds up so that a partly covered pixel is kept, and stays between 1 and 32000 so that the
  // result fits 16 bits.
  auto side = [](double v) { return std::int16_t(std::clamp(std::ceil(v), 1.0, 32000.0)); };
  TDisplayItem area;
  area.x = std::int16_t(-std::min(marginX, 16000.0));
  area.y = std::int16_t(-std::min(marginY, 16000.0));
  const TPsDocument& ps = document.PostScript;
  // Mag is in thousandths: 1000 gives a factor of 1.
  const double mag = file.Mag * 0.001;
  if (ps.paperWidth > 0 && ps.paperHeight > 0) {  // the paper, its corner an inch from the DVI origin
    // A paper width of 361.35 TeX points is 5 inches, which at ResX 600 and Mag 1000 makes 3000
    // pixels.
    area.width = side(ps.paperWidth / 72.27 * document.options.ResX * mag);
    area.height = side(ps.paperHeight / 72.27 * document.options.ResY * mag);
  } else {
    // Two margins, because the area starts one margin before the origin and must reach one past
    // the far edge.
    area.width = side(file.MaxWidth * file.PixelsPerUnitX + 2 * marginX);
    area.height = side(file.MaxHeight * file.PixelsPerUnitY + 2 * marginY);
  }
  area.type = TItemType::Layer;
  area.ref = 0;
  return area;
}

void StartPsPage(TDviDocument& document, int page) {
  TPsPage& ps = document.Page.PostScript;
  ps.fragments.clear();
  ps.draws = false;
  ps.runs = 0;
  ps.runEnd = 0;
  ps.matrices.assign(1, TPsMatrix{});
  ps.textDepth = 0;
  ps.pixelsPerPoint = document.options.ResX / 72.0;
  const std::vector<std::vector<std::string>>& starts = document.PostScript.startColours;
  // A page outside the table starts with an empty stack, for which ColourInForce gives black.
  if (page >= 0 && std::size_t(page) < starts.size())
    ps.colours = starts[std::size_t(page)];
  else
    ps.colours.clear();
}

bool RecordPsSpecial(TDviDocument& document, const std::string& text, std::int32_t h, std::int32_t v) {
  if (!document.PostScript.anyPostScript) return false;
  TPsPage& page = document.Page.PostScript;
  TPsFragment fragment;
  fragment.x = ScaleToPixels(h, TScaleMode::Round, document.File.FixedX);
  fragment.y = ScaleToPixels(v, TScaleMode::Round, document.File.FixedY);
  fragment.item = document.Page.DisplayList.Size();
  std::string colour;
  if (const TColourSpecial change = ParseColourSpecial(text, colour); change != TColourSpecial::None) {
    ApplyColourSpecial(change, colour, page.colours);
    // A colour change is stored as the colour now in force, not as a push or pop, so a reader of
    // the fragments needs no stack. It opens no layer and leaves `draws` alone.
    fragment.code = ColourInForce(page.colours);
    page.fragments.push_back(std::move(fragment));
    return false;  // the colour is the colour path's too
  }
  TPsSpecial special = ParsePsSpecial(text);
  // Prologue specials were gathered by the prescan, so they count as handled without a fragment.
  if (!DrawsOnPage(special.kind)) return special.kind != TPsSpecialKind::None;
  if (special.kind == TPsSpecialKind::Raw || special.kind == TPsSpecialKind::RawBegin ||
      special.kind == TPsSpecialKind::RawEnd)
    FollowPgfMatrices(page, special.code, fragment.x, fragment.y);
  fragment.kind = special.kind;
  // The code is moved out only after FollowPgfMatrices has read it.
  fragment.code = std::move(special.code);
  fragment.file = std::move(special.file);
  fragment.special = SpecialForNotice(text);
  // Two figures in a row share a layer; a glyph between them makes the second open a new one, so
  // that it paints over the glyph. The first drawing fragment of a page always opens a layer.
  if (!page.draws || DrawnSince(document.Page.DisplayList, page.runEnd)) {
    TDisplayItem layer = PsLayerArea(document);
    layer.ref = std::uint32_t(page.runs++);
    AppendItem(document, layer);
  }
  fragment.run = page.runs - 1;
  // Taken again because the layer item may have been appended since the first count, and it
  // belongs before the fragment.
  fragment.item = document.Page.DisplayList.Size();
  page.runEnd = fragment.item;
  page.fragments.push_back(std::move(fragment));
  page.draws = true;
  return true;
}

}  // namespace zerevuviv
