#include "MetafontModes.h"

#include <cmath>

namespace zerevuviv {

namespace {

// Ascending by base; each pair checked against modes.mf (mode_setup gives
// this pixels_per_inch, which mktexpk compares with --bdpi).
const TMetafontMode Modes[] = {
    {"nextscrn", 100},   // NeXT monitor
    {"pcprevw", 118},    // PC screen preview
    {"ljlo", 150},       // HP LaserJet at 150 dpi
    {"toshiba", 180},    // Toshiba 13XX, Epson LQ
    {"highfax", 200},    // G3 fax
    {"canonlbp", 240},   // Symbolics LGP-10
    {"cx", 300},         // Canon CX, the classic 300 dpi laser printer
    {"epstylus", 360},   // Epson Stylus
    {"nexthi", 400},     // NeXT Newgen
    {"ljfour", 600},     // HP LaserJet 4
    {"epscszz", 720},    // Epson Stylus Color
    {"lwpro", 800},      // Apple LaserWriter Pro 810
    {"ljfzzz", 1200},    // HP LaserJet 4000, ProRes
    {"linoone", 1270},   // Linotronic 100/300
    {"supre", 2400},     // Ultre*setter
    {"linotzzh", 2540},  // Linotronic 300 at 2540 dpi
};

}  // namespace

const TMetafontMode& MetafontModeFor(double resolution) {
  const TMetafontMode* best = &Modes[0];
  double bestDistance = HUGE_VAL;
  for (const TMetafontMode& mode : Modes) {
    const double distance = std::fabs(std::log(resolution / mode.base));
    if (distance < bestDistance) {
      best = &mode;
      bestDistance = distance;
    }
  }
  return *best;
}

std::string MetafontMagnification(int dpi, int base) {
  return std::to_string(dpi / base) + "+" + std::to_string(dpi % base) + "/" + std::to_string(base);
}

}  // namespace zerevuviv
