// The font parameters of a TFM file that text extraction needs: the
// interword space and the quad, as fix_words of the design size.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zerevuviv {

struct TTfmParameters {
  std::int32_t space = 0;  // fix_word: parameter 2
  std::int32_t quad = 0;   // fix_word: parameter 6
};

// The parameters of a TFM file's bytes; none when the file's lengths do not
// add up (tftopl's first checks) or it has fewer than six parameters.
std::optional<TTfmParameters> ParseTfmParameters(const std::vector<std::uint8_t>& bytes);
// The same from the file at `path`.
std::optional<TTfmParameters> ReadTfmParameters(const std::string& path);

}  // namespace zerevuviv
