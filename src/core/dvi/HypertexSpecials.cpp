/*
 * Turns the <a> tags of "html:" specials into links and anchors. An opening tag stores the current
 * size of the display list in marks.hypertex, and CloseHypertexLink later gathers the boxes of the
 * items appended since then. One tag is open at a time, so a new <a> first closes the one before
 * it. The list must not be cleared in between, as the stored size is an index into it.
 */
#include "dvi/HypertexSpecials.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace zerevuviv {

namespace {

std::string Lowered(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The value of attribute `name` ("href", "name") in an <a ...> tag: quoted
// with " or ', or up to the next blank or ">".
std::optional<std::string> Attribute(const std::string& tag, const std::string& name) {
  // Names are searched in the lowered copy and values cut from the tag itself, so HREF is found
  // and the target keeps its case. Lowering byte by byte keeps the positions equal.
  const std::string lowered = Lowered(tag);
  std::size_t position = 0;
  while ((position = lowered.find(name, position)) != std::string::npos) {
    // The blank before it keeps "name" from matching inside a longer word or a quoted address such
    // as "x?name=1".
    const bool wordStart = position > 0 && std::isspace(static_cast<unsigned char>(lowered[position - 1]));
    std::size_t i = position + name.size();
    position = i;
    if (!wordStart) continue;
    while (i < tag.size() && tag[i] == ' ') ++i;
    if (i >= tag.size() || tag[i] != '=') continue;
    ++i;
    while (i < tag.size() && tag[i] == ' ') ++i;
    if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
      const std::size_t end = tag.find(tag[i], i + 1);
      if (end == std::string::npos) return std::nullopt;
      return tag.substr(i + 1, end - i - 1);
    }
    std::size_t end = i;
    while (end < tag.size() && tag[end] != '>' && !std::isspace(static_cast<unsigned char>(tag[end]))) ++end;
    return tag.substr(i, end - i);
  }
  return std::nullopt;
}

// Other items do not hold a drawn box in width and height; an em: item, for one, keeps remainders
// or point numbers there.
bool Draws(const TDisplayItem& item) {
  return item.type == TItemType::PkChar || item.type == TItemType::Hanzi || item.type == TItemType::Rule ||
         item.type == TItemType::Bitmap;
}

// The link's areas: the boxes of what was drawn, a new area where a line
// of text does not overlap the last one in height.
void AddLinkAreas(TPageMarks& marks, const TOpenHypertexLink& link, const TDisplayList& drawn) {
  bool any = false;
  TMarkArea area;
  auto flush = [&] {
    if (!any) return;
    TPageLink made;
    made.area = area;
    if (!link.target.empty() && link.target[0] == '#')
      made.destination = link.target.substr(1);
    else
      made.uri = link.target;
    marks.links.push_back(std::move(made));
  };
  for (std::size_t i = link.firstItem; i < drawn.Size(); ++i) {
    const TDisplayItem& item = drawn[i];
    if (!Draws(item) || item.width <= 0 || item.height <= 0) continue;
    const TMarkArea box{item.x, item.y, item.x + item.width, item.y + item.height};
    // A box joins the area when their heights overlap and it does not start further left. With an
    // area from y 100 to 120, a box from 110 to 125 extends it to 125, while one from 120 to 140
    // only touches it and starts a new area. The x test splits lines that overlap in height when
    // the text returns to the left.
    if (any && box.y0 < area.y1 && box.y1 > area.y0 && box.x0 >= area.x0) {
      area = TMarkArea{std::min(area.x0, box.x0), std::min(area.y0, box.y0), std::max(area.x1, box.x1),
                        std::max(area.y1, box.y1)};
      continue;
    }
    flush();
    area = box;
    any = true;
  }
  flush();
}

}  // namespace

void CloseHypertexLink(TPageMarks& marks, const TDisplayList& drawn) {
  TOpenHypertexLink& link = marks.hypertex;
  if (link.open && link.isLink && !link.target.empty()) AddLinkAreas(marks, link, drawn);
  // Resetting even when no link was made renders a second close harmless.
  link = TOpenHypertexLink{};
}

void NoteHypertex(TPageMarks& marks, const std::string& tag, TMarkPoint at, const TDisplayList& drawn) {
  std::size_t start = 0;
  while (start < tag.size() && std::isspace(static_cast<unsigned char>(tag[start]))) ++start;
  const std::string lowered = Lowered(tag.substr(start));
  if (lowered.rfind("</a", 0) == 0) {
    CloseHypertexLink(marks, drawn);
    return;
  }
  // The blank after "<a" keeps out other tags that begin with the same letter, such as <abbr>.
  if (lowered.rfind("<a", 0) != 0 || lowered.size() < 3 || !std::isspace(static_cast<unsigned char>(lowered[2])))
    return;
  CloseHypertexLink(marks, drawn);
  const std::string body = tag.substr(start);
  if (auto href = Attribute(body, "href")) {
    marks.hypertex = TOpenHypertexLink{true, true, *href, drawn.Size()};
  } else if (auto name = Attribute(body, "name")) {
    if (!name->empty()) marks.anchors.push_back(TPageAnchor{*name, at.x, at.y});
    // A name tag is opened with isLink false, so its </a> adds no link. A tag with both attributes
    // counts as a link only, and its name is not noted.
    marks.hypertex = TOpenHypertexLink{true, false, std::string(), drawn.Size()};
  }
}

}  // namespace zerevuviv
