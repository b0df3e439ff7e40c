/*
 * Parses the text of a colour special into a command with an optional RGB colour.
 * ParseColourSpecial recognises the leading words and hands what remains to ParseColour, which
 * splits it at blanks and picks the conversion by the first word. All models end in Rgb, where
 * fractions of 0 to 1 become bytes. Text that is no colour leaves the colour empty instead of
 * failing the command, so the caller still learns that a push or a set took place.
 */
#include "dvi/ColourSpecial.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "options/NumberParsing.h"

namespace zerevuviv {

namespace {

// Ink shares from 0 (none) to 1 (full).
struct TCmyk {
  double c, m, y, k;
};

struct TNamedColour {
  const char* name;
  TCmyk cmyk;
};

// The colours color.pro defines, by name in byte order (for the binary
// search), each with the cmyk values it sets.
const TNamedColour NamedColours[] = {
    {"Apricot", {0, 0.32, 0.52, 0}},
    {"Aquamarine", {0.82, 0, 0.30, 0}},
    {"Bittersweet", {0, 0.75, 1, 0.24}},
    {"Black", {0, 0, 0, 1}},
    {"Blue", {1, 1, 0, 0}},
    {"BlueGreen", {0.85, 0, 0.33, 0}},
    {"BlueViolet", {0.86, 0.91, 0, 0.04}},
    {"BrickRed", {0, 0.89, 0.94, 0.28}},
    {"Brown", {0, 0.81, 1, 0.60}},
    {"BurntOrange", {0, 0.51, 1, 0}},
    {"CadetBlue", {0.62, 0.57, 0.23, 0}},
    {"CarnationPink", {0, 0.63, 0, 0}},
    {"Cerulean", {0.94, 0.11, 0, 0}},
    {"CornflowerBlue", {0.65, 0.13, 0, 0}},
    {"Cyan", {1, 0, 0, 0}},
    {"Dandelion", {0, 0.29, 0.84, 0}},
    {"DarkOrchid", {0.40, 0.80, 0.20, 0}},
    {"Emerald", {1, 0, 0.50, 0}},
    {"ForestGreen", {0.91, 0, 0.88, 0.12}},
    {"Fuchsia", {0.47, 0.91, 0, 0.08}},
    {"Goldenrod", {0, 0.10, 0.84, 0}},
    {"Gray", {0, 0, 0, 0.50}},
    {"Green", {1, 0, 1, 0}},
    {"GreenYellow", {0.15, 0, 0.69, 0}},
    {"JungleGreen", {0.99, 0, 0.52, 0}},
    {"Lavender", {0, 0.48, 0, 0}},
    {"LimeGreen", {0.50, 0, 1, 0}},
    {"Magenta", {0, 1, 0, 0}},
    {"Mahogany", {0, 0.85, 0.87, 0.35}},
    {"Maroon", {0, 0.87, 0.68, 0.32}},
    {"Melon", {0, 0.46, 0.50, 0}},
    {"MidnightBlue", {0.98, 0.13, 0, 0.43}},
    {"Mulberry", {0.34, 0.90, 0, 0.02}},
    {"NavyBlue", {0.94, 0.54, 0, 0}},
    {"OliveGreen", {0.64, 0, 0.95, 0.40}},
    {"Orange", {0, 0.61, 0.87, 0}},
    {"OrangeRed", {0, 1, 0.50, 0}},
    {"Orchid", {0.32, 0.64, 0, 0}},
    {"Peach", {0, 0.50, 0.70, 0}},
    {"Periwinkle", {0.57, 0.55, 0, 0}},
    {"PineGreen", {0.92, 0, 0.59, 0.25}},
    {"Plum", {0.50, 1, 0, 0}},
    {"ProcessBlue", {0.96, 0, 0, 0}},
    {"Purple", {0.45, 0.86, 0, 0}},
    {"RawSienna", {0, 0.72, 1, 0.45}},
    {"Red", {0, 1, 1, 0}},
    {"RedOrange", {0, 0.77, 0.87, 0}},
    {"RedViolet", {0.07, 0.90, 0, 0.34}},
    {"Rhodamine", {0, 0.82, 0, 0}},
    {"RoyalBlue", {1, 0.50, 0, 0}},
    {"RoyalPurple", {0.75, 0.90, 0, 0}},
    {"RubineRed", {0, 1, 0.13, 0}},
    {"Salmon", {0, 0.53, 0.38, 0}},
    {"SeaGreen", {0.69, 0, 0.50, 0}},
    {"Sepia", {0, 0.83, 1, 0.70}},
    {"SkyBlue", {0.62, 0, 0.12, 0}},
    {"SpringGreen", {0.26, 0, 0.76, 0}},
    {"Tan", {0.14, 0.42, 0.56, 0}},
    {"TealBlue", {0.86, 0, 0.34, 0.02}},
    {"Thistle", {0.12, 0.59, 0, 0}},
    {"Turquoise", {0.85, 0, 0.20, 0}},
    {"Violet", {0.79, 0.88, 0, 0}},
    {"VioletRed", {0, 0.81, 0, 0}},
    {"White", {0, 0, 0, 0}},
    {"WildStrawberry", {0, 0.96, 0.39, 0}},
    {"Yellow", {0, 0, 1, 0}},
    {"YellowGreen", {0.44, 0, 0.74, 0}},
    {"YellowOrange", {0, 0.42, 1, 0}},
};

// Never yields an empty word, even for leading, doubled or trailing blanks, so callers may read
// the first character of each word.
std::vector<std::string> SplitAtBlanks(const std::string& text) {
  std::vector<std::string> words;
  for (std::size_t i = 0; i < text.size();) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !IsBlank(text[i])) ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

// A PostScript number as the specials write it: a sign, digits with at most
// one ".", an exponent; held at 0 .. 1. None for any other word.
std::optional<double> Fraction(const std::string& word) {
  // A sign is accepted although the result is held at 0 .. 1: "-.5" is a valid number and gives 0.
  std::size_t i = word[0] == '+' || word[0] == '-' ? 1 : 0;
  std::size_t digits = 0;
  bool point = false;
  for (; i < word.size(); ++i) {
    if (word[i] >= '0' && word[i] <= '9') {
      ++digits;
    } else if (word[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  // Refuses a lone sign or point, which the loop above lets through.
  if (digits == 0) return std::nullopt;
  if (i < word.size() && (word[i] == 'e' || word[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < word.size() && (word[j] == '+' || word[j] == '-')) ++j;
    // An exponent needs at least one digit, so "1e" and "1e+" are no numbers.
    if (j == word.size()) return std::nullopt;
    for (; j < word.size(); ++j)
      if (word[j] < '0' || word[j] > '9') return std::nullopt;
    i = j;
  }
  // Anything left over makes the word invalid: "1.2.3" stops at its second point, "0.5x" at the
  // letter.
  if (i != word.size()) return std::nullopt;
  const double value = LeadingDecimal(word.c_str());
  // std::clamp would pass a NaN on unchanged, and std::lround has no defined result for it.
  if (std::isnan(value)) return std::nullopt;
  return std::clamp(value, 0.0, 1.0);
}

// Rounds to the nearest byte, halves upwards: 0.5 gives 127.5 and so 128. The clamp also catches
// sums that floating-point arithmetic carries slightly past an end.
std::uint8_t Channel(double value) { return std::uint8_t(std::lround(std::clamp(value, 0.0, 1.0) * 255)); }

TRgbColor Rgb(double r, double g, double b) { return TRgbColor{Channel(r), Channel(g), Channel(b)}; }

// PostScript's conversion without a colour profile: each of red, green and
// blue is 1 - min(1, its complement + black).
TRgbColor FromCmyk(const TCmyk& v) {
  // Maroon, {0, 0.87, 0.68, 0.32}, gives red 1 - 0.32 = 0.68, which is byte 173; for green and
  // blue the sum reaches 1, which leaves 0.
  return Rgb(1 - std::min(1.0, v.c + v.k), 1 - std::min(1.0, v.m + v.k), 1 - std::min(1.0, v.y + v.k));
}

// sethsbcolor: hue around the six sectors of the colour circle.
TRgbColor FromHsb(double h, double s, double b) {
  // Hue 1 is the same point of the circle as hue 0, so it wraps to sector 0 and i stays within 0
  // .. 5.
  const double sector = h * 6 >= 6 ? 0 : h * 6;
  const int i = int(sector);
  const double f = sector - i;
  // p is the lowest channel, q falls and t rises across the sector. For h = 0.25, s = b = 1 the
  // sector is 1.5, so i = 1, f = 0.5, q = 0.5 and the result is (128, 255, 0).
  const double p = b * (1 - s), q = b * (1 - s * f), t = b * (1 - s * (1 - f));
  switch (i) {
    case 0: return Rgb(b, t, p);
    case 1: return Rgb(q, b, p);
    case 2: return Rgb(p, b, t);
    case 3: return Rgb(p, q, b);
    case 4: return Rgb(t, p, b);
    default: return Rgb(b, p, q);
  }
}

std::optional<TRgbColor> NamedColour(const std::string& name) {
  const auto end = std::end(NamedColours);
  // The search compares bytes, so a new table entry must go in at its strcmp position or names may
  // no longer be found. Case counts: "maroon" is not "Maroon".
  const auto at = std::lower_bound(std::begin(NamedColours), end, name, [](const TNamedColour& c, const std::string& n) {
    return std::strcmp(c.name, n.c_str()) < 0;
  });
  // lower_bound gives the first name not below the one sought, which may be a different name,
  // hence the comparison.
  if (at == end || name != at->name) return std::nullopt;
  return FromCmyk(at->cmyk);
}

// The values after the model word, exactly count of them.
bool Values(const std::vector<std::string>& words, std::size_t count, double* values) {
  // One word too many is refused like one too few. When a later value fails, the earlier ones are
  // already stored, so values may be used only after true.
  if (words.size() != count + 1) return false;
  for (std::size_t i = 0; i < count; ++i) {
    const std::optional<double> value = Fraction(words[i + 1]);
    if (!value) return false;
    values[i] = *value;
  }
  return true;
}

// The text after the special's first word, from its first non-blank.
std::string Rest(const std::string& text, std::size_t after) {
  while (after < text.size() && IsBlank(text[after])) ++after;
  return text.substr(after);
}

// The word must end at a blank or at the end of the text, so "colorful" does not match "color". at
// may equal the length of the text, but beyond it compare throws.
bool WordAt(const std::string& text, std::size_t at, const char* word) {
  const std::size_t n = std::strlen(word);
  return text.compare(at, n, word) == 0 && (at + n == text.size() || IsBlank(text[at + n]));
}

std::size_t FirstNonBlank(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  return i;
}

}  // namespace

// Looks at the first word only, so it is also true when the colour after it does not parse.
bool IsColourSpecial(const std::string& text) {
  const std::size_t at = FirstNonBlank(text);
  return WordAt(text, at, "color") || WordAt(text, at, "background");
}

std::optional<TColourCommand> ParseColourSpecial(const std::string& text) {
  const std::size_t at = FirstNonBlank(text);
  TColourCommand command;
  if (WordAt(text, at, "background")) {
    command.kind = TColourCommandKind::Background;
    // 10 is the length of "background", as 5 and 4 below are those of "color" and "push"; WordAt
    // has just matched the word, so the offset stays within the text.
    command.colour = ParseColour(Rest(text, at + 10));
    return command;
  }
  if (!WordAt(text, at, "color")) return std::nullopt;
  const std::string rest = Rest(text, at + 5);
  // For "color push Maroon" rest is "push Maroon", and ParseColour receives "Maroon". Words after
  // "pop" are ignored.
  if (WordAt(rest, 0, "pop")) {
    command.kind = TColourCommandKind::Pop;
  } else if (WordAt(rest, 0, "push")) {
    command.kind = TColourCommandKind::Push;
    command.colour = ParseColour(Rest(rest, 4));
  } else {
    command.kind = TColourCommandKind::Set;
    command.colour = ParseColour(rest);
  }
  return command;
}

std::optional<TRgbColor> ParseColour(const std::string& text) {
  const std::vector<std::string> words = SplitAtBlanks(text);
  if (words.empty()) return std::nullopt;
  const std::string& model = words[0];
  // Room for the longest model, cmyk.
  double v[4];
  if (model == "rgb") {
    if (Values(words, 3, v)) return Rgb(v[0], v[1], v[2]);
  } else if (model == "cmyk") {
    if (Values(words, 4, v)) return FromCmyk(TCmyk{v[0], v[1], v[2], v[3]});
  } else if (model == "gray" || model == "grey") {
    // Case separates the model from the name: "gray 0.5" is handled here, while "Gray" goes to the
    // table; both give 128 in each channel.
    if (Values(words, 1, v)) return Rgb(v[0], v[0], v[0]);
  } else if (model == "hsb") {
    if (Values(words, 3, v)) return FromHsb(v[0], v[1], v[2]);
  } else if (words.size() == 1) {
    // Reached only by a single word that is no model, so a model without its values, such as
    // "rgb", is not looked up as a name.
    return NamedColour(model);
  }
  return std::nullopt;
}

}  // namespace zerevuviv
