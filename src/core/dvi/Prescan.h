// The prescan: every page read once after opening, to record which
// characters of which fonts are used (and create their glyph records), the
// ziti at every page start, and the largest page, which sizes the display
// list, the picture-name buffer and the DVI stack once per document.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dvi/DviDocument.h"

namespace zerevuviv {

// The most display items a page may place (a list of 256 MB): packets of
// virtual fonts that set packets multiply far beyond any page TeX makes.
constexpr std::size_t MaxPageItems = std::size_t(1) << 24;

// What the characters of virtual fonts may place, counted as their packets
// expand (packets that set packets multiply: three VF files of a few hundred
// bytes make one character millions of items). A page of TeX's sets a few
// thousand characters; these leave a hundred times that and keep a hostile
// document to a few seconds and a few hundred megabytes.
constexpr std::size_t MaxPagePacketItems = std::size_t(1) << 20;
constexpr std::size_t MaxDocumentPacketItems = std::size_t(1) << 24;

// What one scanned page needs.
struct TPageCounts {
  std::size_t items = 1;        // its TItemType::PageEnd included
  std::size_t nameBytes = 0;    // picture names
  std::size_t packetItems = 0;  // of those items, the ones virtual characters place
};

// 0 on success, 1 on failure (reported, the document closed).
int PrescanDocument(TDviDocument& document);

// How a page is scanned: a page that is shown has its characters recorded
// and its items counted; one that is not only has its font selections and
// zitis followed.
// SpecialsOnly follows nothing but the specials that reach later pages (the
// PostScript prologue and the colour stack) on a page that is not shown.
enum class TPageScan : std::uint8_t { Counting, ZitisOnly, SpecialsOnly };

// Scans the page `pageIndex` whose bop the reader stands on, up to its eop,
// counting into `counts` when Counting.
void ScanPage(TDviDocument& document, TPageScan scan, TPageCounts& counts, int pageIndex);

}  // namespace zerevuviv
