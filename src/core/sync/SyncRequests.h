// The forms in which a search is asked for on a command line:
// "LINE:COLUMN:FILE" (forward search) and "PAGE:X:Y" (inverse search).
#pragma once

#include <optional>
#include <string>

#include "sync/SourceLocation.h"

namespace zerevuviv {

// LINE from 1, COLUMN from 0 (0: the whole line); FILE may hold ":".
std::optional<TSourceLocation> ParseSourceRequest(const std::string& text);

struct TPagePoint {
  int page = 0;  // from 0
  double x = 0, y = 0;  // font pixels from the DVI origin
};
std::optional<TPagePoint> ParsePagePointRequest(const std::string& text);

}  // namespace zerevuviv
