// The glyph names of a Type 1 font's 256 codes as dvips draws it: the
// encoding of its psfonts.map line (an .enc file) or, without one, the
// font's own /Encoding.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace zerevuviv {

class TTexFontFinder;

using TGlyphNames = std::array<std::string, 256>;

// None when TeX Live's map has no line for `fontName` or neither its
// encoding nor its font file can be read.
std::optional<TGlyphNames> TypeOneGlyphNames(const std::string& fontName, TTexFontFinder& finder);

// The /Encoding of a Type 1 font's bytes (PFB segments or PFA text): the
// names of "dup code /name put"; StandardEncoding gives Adobe's standard
// names. None when the clear text holds no encoding.
std::optional<TGlyphNames> BuiltInEncoding(const std::string& fontBytes);

}  // namespace zerevuviv
