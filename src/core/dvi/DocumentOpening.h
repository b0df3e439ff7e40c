// Opening a DVI file or DBA archive, the page selection and reopening.
#pragma once

#include <cstdint>
#include <string>

#include "dvi/DviDocument.h"

namespace zerevuviv {

// 0 on success, 1 on failure (already reported).
int OpenDocument(TDviDocument& document, const std::string& fileName);
// Throws through DocumentError when the file cannot be reopened.
void ReopenIfClosed(TDviDocument& document);

// 0, or 1 when memory ran out (no ranges are then in force).
int ParsePageList(TDviDocument& document, const std::string& list);
bool IsPageSelected(const TDviDocument& document, std::int32_t count0, std::int32_t position);

}  // namespace zerevuviv
