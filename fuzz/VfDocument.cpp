/*
 * Builds the fixed one-font test document, copying the code array into a vector.
 */
#include "VfDocument.h"

#include "PkDocument.h"

namespace zerevuviv {

std::vector<std::uint8_t> VfFuzzDocument() {
  return OneFontDocument(VfFuzzFontName, std::vector<std::uint8_t>(VfFuzzCodes.begin(), VfFuzzCodes.end()));
}

}  // namespace zerevuviv
