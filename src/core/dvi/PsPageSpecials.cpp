#include "dvi/PsPageSpecials.h"

#include <algorithm>

#include "base/DviOpcodes.h"
#include "dvi/DviScale.h"

namespace zerevuviv {

namespace {

constexpr std::size_t PeekBytes = 8;  // enough to tell a PostScript special

bool IsKnownHeader(const TPsDocument& ps, const TPsHeader& header) {
  return header.kind == TPsSpecialKind::Header &&
         std::any_of(ps.headers.begin(), ps.headers.end(), [&](const TPsHeader& h) {
           return h.kind == TPsSpecialKind::Header && h.text == header.text;
         });
}

}  // namespace

bool ReadLongPsSpecial(TByteReader& reader, std::uint32_t length, std::string& text) {
  char start[PeekBytes];
  const std::size_t peek = std::min<std::size_t>(length, PeekBytes);
  reader.Read(reinterpret_cast<std::uint8_t*>(start), peek);
  if (length > PsSpecialLengthLimit || !LooksLikePsSpecial(start, peek)) {
    reader.Skip(length - std::uint32_t(peek));
    return false;
  }
  text.assign(start, peek);
  text.resize(length);
  reader.Read(reinterpret_cast<std::uint8_t*>(&text[peek]), length - peek);
  text.resize(std::find(text.begin(), text.end(), '\0') - text.begin());
  return true;
}

void StartPsScanOfPage(TDviDocument& document, int page) {
  TPsDocument& ps = document.PostScript;
  const std::size_t pages = std::size_t(document.File.PageCount);
  if (ps.startColours.size() != pages) {
    ps.startColours.assign(pages, {});
    ps.drawsPostScript.assign(pages, 0);
  }
  ps.scanPage = page;
  if (page >= 0 && std::size_t(page) < pages) ps.startColours[std::size_t(page)] = ps.scanColours;
}

void ScanPsSpecial(TDviDocument& document, const std::string& text) {
  TPsDocument& ps = document.PostScript;
  std::string colour;
  if (const TColourSpecial change = ParseColourSpecial(text, colour); change != TColourSpecial::None) {
    ApplyColourSpecial(change, colour, ps.scanColours);
    return;
  }
  const TPsSpecial special = ParsePsSpecial(text);
  if (special.kind == TPsSpecialKind::None) return;
  if (!DrawsOnPage(special.kind)) {
    TPsHeader header{special.kind, special.kind == TPsSpecialKind::Header ? special.file : special.code};
    if (!IsKnownHeader(ps, header)) ps.headers.push_back(std::move(header));
    return;
  }
  ps.anyPostScript = true;
  if (ps.scanPage >= 0 && std::size_t(ps.scanPage) < ps.drawsPostScript.size())
    ps.drawsPostScript[std::size_t(ps.scanPage)] = 1;
}

void StartPsPage(TDviDocument& document, int page) {
  TPsPage& ps = document.Page.PostScript;
  ps.fragments.clear();
  ps.draws = false;
  const std::vector<std::vector<std::string>>& starts = document.PostScript.startColours;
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
    fragment.code = ColourInForce(page.colours);
    page.fragments.push_back(std::move(fragment));
    return false;  // the colour is the colour path's too
  }
  TPsSpecial special = ParsePsSpecial(text);
  if (!DrawsOnPage(special.kind)) return special.kind != TPsSpecialKind::None;
  fragment.kind = special.kind;
  fragment.code = std::move(special.code);
  fragment.file = std::move(special.file);
  fragment.special = SpecialForNotice(text);
  page.fragments.push_back(std::move(fragment));
  page.draws = true;
  return true;
}

}  // namespace zerevuviv
