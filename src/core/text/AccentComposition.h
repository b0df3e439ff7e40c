// An accent character set over a letter (TeX's \accent, the OT1 way of
// writing "ö") as the one character it makes.
#pragma once

#include <optional>
#include <string>

namespace zerevuviv {

// Whether a character's text is one of the spacing accents of the TeX
// encodings (grave, acute, circumflex, tilde, macron, breve, dot, dieresis,
// ring, double acute, caron, cedilla, ogonek) or the slash of "ł".
bool IsSpacingAccent(const std::string& text);

// `base` (one letter, UTF-8) with `accent` over it: the precomposed
// character where Unicode has one ("o" and "¨" give "ö", the dotless "ı"
// counts as "i"), else the letter and the combining accent. None when
// `base` is not a single letter.
std::optional<std::string> ComposeAccent(const std::string& base, const std::string& accent);

}  // namespace zerevuviv
