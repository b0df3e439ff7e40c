// The text of the characters of METAFONT fonts in the encodings TeX sets
// them in: OT1 with its typewriter and italic variants, OML, OMS, OMX, T1,
// TS1 and LY1, chosen by the font's name family (cmr, cmtt, cmti, cmmi,
// cmsy, cmex, ec, tc, Berry's 7t 8t 8c 8y ...).
#pragma once

#include <string>

namespace zerevuviv {

enum class TTexEncoding { None, Ot1, Ot1Typewriter, Ot1Italic, Oml, Oms, Omx, T1, Ts1, Ly1 };

// The encoding of font `name` by its family; None when it is not one of them.
TTexEncoding TexEncodingOfFont(const std::string& name);

// The UTF-8 text of code `code` in `encoding`: ligatures as their letters
// ("fi"), accents as their spacing forms, an empty text for a character
// that stands for no text (the compound word mark, pieces of extensible
// delimiters). nullptr when the encoding defines no character there.
const char* TexEncodingText(TTexEncoding encoding, int code);

}  // namespace zerevuviv
