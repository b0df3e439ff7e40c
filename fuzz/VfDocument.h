// The document of the VF target: one page setting the characters
// VfFuzzCodes of the virtual font VfFuzzFontName, 10 pt at 600 dpi, whose VF
// file is the input. TeX Live's search is played by the target: it finds
// that file for VfFuzzFontName and for VfFuzzNestedName, so that a local
// font of that name nests the input in itself.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace zerevuviv {

constexpr const char* VfFuzzFontName = "v";
constexpr const char* VfFuzzNestedName = "w";
constexpr std::array<std::uint8_t, 5> VfFuzzCodes{{0, 'A', 'B', 'a', 255}};

std::vector<std::uint8_t> VfFuzzDocument();

}  // namespace zerevuviv
