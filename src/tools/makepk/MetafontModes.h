// The metafont modes that makepk asks mktexpk for, one per base resolution,
// all defined in TeX Live's modes.mf.
#pragma once

#include <string>

namespace zerevuviv {

struct TMetafontMode {
  const char* name;  // mode_def name in modes.mf
  int base;          // its pixels_per_inch
};

// The mode whose base resolution is nearest to `resolution` (by ratio, as a
// mode's tuning scales with its resolution; a tie goes to the lower one).
const TMetafontMode& MetafontModeFor(double resolution);

// Metafont's mag for a font at `dpi` on a device of `base` dpi, exact as
// kpathsea writes it: "1+120/600" for 720 dpi on 600, "0+300/600" for 300.
std::string MetafontMagnification(int dpi, int base);

}  // namespace zerevuviv
