// Turns UTF-8 text with Chinese characters into TeX input for the ccfnt
// fonts: each GB2312 character becomes the two characters of its code with
// the high bits cleared, written so that TeX's category codes cannot change
// them. A run of Chinese characters is set as "{\cc ...}" (\cc selects the
// current Chinese font, see examples/cctex.tex) with "\ccbreak " between
// two characters where a line may break; ASCII passes through unchanged,
// and a line end between two Chinese characters gets a "%" so that it
// makes no space.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zerevuviv {

// Something in the input that cannot become TeX input for the ccfnt fonts.
struct TConversionProblem {
  enum Kind { NotInGb2312, InvalidUtf8 } kind = NotInGb2312;
  int line = 0;                // from 1
  int column = 0;              // in characters, from 1
  std::uint32_t codePoint = 0; // NotInGb2312: the character
  std::uint8_t byte = 0;       // InvalidUtf8: the first byte that does not decode
  std::string character;       // NotInGb2312: its UTF-8 bytes
};

struct TConversion {
  std::string tex;                          // complete only when problems is empty
  std::vector<TConversionProblem> problems; // in input order
};

// Writes one ccfnt character code (33..126): "^^xx" in lower-case hex, or
// "\char"XX " for the bytes whose category code TeX would act on.
void AppendCcfntCharacter(std::uint8_t code, std::string& tex);

// Converts the whole text. Every character outside ASCII and GB2312, and
// every byte that is not UTF-8, is a problem; the caller writes nothing then.
TConversion ConvertToTex(const std::string& utf8);

}  // namespace zerevuviv
