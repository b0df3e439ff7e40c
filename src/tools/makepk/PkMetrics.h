// Gives a PK file the metrics of its font's TFM file. A Type 1 font's PK
// file from ps2pk carries a checksum and widths of its own (computed from
// the AFM file's rounded widths); the document was set with the TFM file's.
#pragma once

#include <cstdint>
#include <vector>

#include "fonts/TfmMetrics.h"

namespace zerevuviv {

// Writes the TFM file's checksum and design size into the preamble and its
// width into every character packet whose code the TFM file has (and whose
// width field can hold it). false, with `pk` possibly changed, when `pk` is
// not a well-formed PK file up to its postamble.
bool GiveTfmMetrics(std::vector<std::uint8_t>& pk, const TTfmMetrics& tfm);

}  // namespace zerevuviv
