// The --info report: what an opened document holds, as one JSON object.
#pragma once

#include <cstdio>

#include "dvi/DviDocument.h"

namespace zerevuviv {

void PrintDocumentInfo(const TDviDocument& document, std::FILE* out);

}  // namespace zerevuviv
