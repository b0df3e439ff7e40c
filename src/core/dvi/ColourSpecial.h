// The colour specials of dvips, as the color and xcolor packages and
// hyperref write them:
//   color push <colour>     the colour of what follows, until its pop
//   color pop               back to the colour before the last push
//   color <colour>          the colour at the bottom of the stack, which
//                           replaces the whole stack
//   background <colour>     the paper of the page
// A colour is a model and its values, "rgb r g b", "cmyk c m y k",
// "gray g" (or "grey") and "hsb h s b", each value from 0 to 1 (outside it
// is held at the ends, as PostScript does), or a name of dvips' color.pro
// ("Maroon", "SkyBlue"). The older "COLOR=" special is another one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/OutputDevice.h"

namespace zerevuviv {

enum class TColourCommandKind : std::uint8_t { Push, Pop, Set, Background };

struct TColourCommand {
  TColourCommandKind kind = TColourCommandKind::Set;
  // None when the colour of a push, set or background does not parse: a push
  // then keeps the colour in force (so that its pop still matches), the others
  // change nothing.
  std::optional<TRgbColor> colour;
};

// "color" or "background" (exactly so, after any blanks) followed by a blank
// or the end of the text.
bool IsColourSpecial(const std::string& text);

// The command of a colour special; none when the text is not one.
std::optional<TColourCommand> ParseColourSpecial(const std::string& text);

// A colour as the specials give it: model and values, or a colour name; the
// text is split at blanks. None when it is not a colour.
std::optional<TRgbColor> ParseColour(const std::string& text);

}  // namespace zerevuviv
