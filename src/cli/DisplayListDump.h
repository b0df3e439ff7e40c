// The --dump-page report: one JSON object per display item, one per line.
#pragma once

#include <cstdio>

#include "dvi/DviDocument.h"

namespace zerevuviv {

void PrintDisplayList(const TDviDocument& document, std::FILE* out);

}  // namespace zerevuviv
