// The encoding vectors of dvips's .enc files: the PostScript glyph name of
// each of a font's 256 codes, as a map line's ReEncodeFont applies them:
//   /enclmec[ /grave /acute /circumflex ... ] def
#pragma once

#include <array>
#include <optional>
#include <string>

#include "messages/Message.h"

namespace zerevuviv {

constexpr int EncodingSize = 256;

struct TEncodingVector {
  std::string name;  // the vector's PostScript name, without its "/"
  // The glyph name of each code, without its "/"; ".notdef" for a code the
  // vector leaves empty (a vector of fewer than 256 names ends early).
  std::array<std::string, EncodingSize> glyphs;
};

// The vector of an .enc file's text; none, with `problem`, for a text that
// holds no named vector "/name [ ... ]", or one of more than 256 names or
// with something other than names inside the brackets.
std::optional<TEncodingVector> ParseEncodingFile(const std::string& text, TMessage& problem);
// The same from the file at `path`.
std::optional<TEncodingVector> ReadEncodingFile(const std::string& path, TMessage& problem);

}  // namespace zerevuviv
