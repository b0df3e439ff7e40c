// The document of the PK font target: one page setting the characters
// PkFuzzCodes of font PkFuzzFontName, 10 pt at 600 dpi.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace zerevuviv {

constexpr const char* PkFuzzFontName = "f";
// The ends of the code range and two ordinary letters.
constexpr std::array<std::uint8_t, 4> PkFuzzCodes{{0, 'A', 'B', 255}};

std::vector<std::uint8_t> PkFuzzDocument();

// One page setting `codes` of font `name` (10 pt), the font defined in the
// page and the postamble.
std::vector<std::uint8_t> OneFontDocument(const char* name, const std::vector<std::uint8_t>& codes);

}  // namespace zerevuviv
