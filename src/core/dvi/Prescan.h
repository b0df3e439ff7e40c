// The prescan: every page read once after opening, to record which
// characters of which fonts are used (and create their glyph records), the
// ziti at every page start, and the largest page, which sizes the display
// list, the picture-name buffer and the DVI stack once per document.
#pragma once

#include <cstddef>

#include "dvi/DviDocument.h"

namespace zerevuviv {

// The most display items a page may place (a list of 256 MB): packets of
// virtual fonts that set packets multiply far beyond any page TeX makes.
constexpr std::size_t MaxPageItems = std::size_t(1) << 24;

// What one scanned page needs.
struct TPageCounts {
  std::size_t items = 1;      // its TItemType::PageEnd included
  std::size_t nameBytes = 0;  // picture names
};

// 0 on success, 1 on failure (reported, the document closed).
int PrescanDocument(TDviDocument& document);

// Scans the page whose bop the reader stands on, up to its eop. With
// `counting` it records the characters used and counts into `counts`;
// without, it only follows font selections and zitis.
void ScanPage(TDviDocument& document, bool counting, TPageCounts& counts);

}  // namespace zerevuviv
