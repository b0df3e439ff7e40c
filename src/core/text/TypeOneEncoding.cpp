#include "text/TypeOneEncoding.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "fonts/EncodingFile.h"
#include "fonts/PsFontMap.h"
#include "platform/TexFontFinder.h"

namespace zerevuviv {

namespace {

// The clear text of a Type 1 font, with its /Encoding, lies within its
// first bytes; more of a large font is not read.
constexpr std::size_t MaxClearTextBytes = 1 << 18;

// Adobe's StandardEncoding in its printable ASCII part, which is where it
// differs from ASCII only by the quotes.
void StandardEncoding(TGlyphNames& names) {
  static const char* const ascii[] = {
      "space", "exclam", "quotedbl", "numbersign", "dollar", "percent", "ampersand", "quoteright",
      "parenleft", "parenright", "asterisk", "plus", "comma", "hyphen", "period", "slash",
      "zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine",
      "colon", "semicolon", "less", "equal", "greater", "question", "at"};
  for (int c = 32; c <= 64; ++c) names[std::size_t(c)] = ascii[c - 32];
  for (int c = 'A'; c <= 'Z'; ++c) names[std::size_t(c)] = std::string(1, char(c));
  for (int c = 'a'; c <= 'z'; ++c) names[std::size_t(c)] = std::string(1, char(c));
  const char* const rest[][2] = {{"[", "bracketleft"}, {"\\", "backslash"}, {"]", "bracketright"},
                                 {"^", "asciicircum"}, {"_", "underscore"}, {"`", "quoteleft"},
                                 {"{", "braceleft"}, {"|", "bar"}, {"}", "braceright"}, {"~", "asciitilde"}};
  for (const auto& pair : rest) names[std::size_t(static_cast<unsigned char>(pair[0][0]))] = pair[1];
}

// The clear text of a PFB file's first segment, or the text of a PFA file.
std::string ClearText(const std::string& bytes) {
  if (bytes.size() >= 6 && static_cast<unsigned char>(bytes[0]) == 0x80 && bytes[1] == 1) {
    const std::size_t length = std::size_t(static_cast<unsigned char>(bytes[2])) |
                               std::size_t(static_cast<unsigned char>(bytes[3])) << 8 |
                               std::size_t(static_cast<unsigned char>(bytes[4])) << 16 |
                               std::size_t(static_cast<unsigned char>(bytes[5])) << 24;
    return bytes.substr(6, length);
  }
  const std::size_t eexec = bytes.find("eexec");
  return bytes.substr(0, eexec);
}

}  // namespace

std::optional<TGlyphNames> BuiltInEncoding(const std::string& fontBytes) {
  const std::string text = ClearText(fontBytes);
  const std::size_t encoding = text.find("/Encoding");
  if (encoding == std::string::npos) return std::nullopt;
  TGlyphNames names;
  if (text.compare(encoding + 9, 18, " StandardEncoding ") == 0 || text.compare(encoding + 9, 17, " StandardEncoding") == 0) {
    StandardEncoding(names);
    return names;
  }
  // "dup 65 /A put" up to the vector's end.
  const std::size_t end = text.find(" def", encoding);
  bool any = false;
  for (std::size_t at = text.find("dup ", encoding); at != std::string::npos && at < end; at = text.find("dup ", at + 4)) {
    char* after = nullptr;
    const long code = std::strtol(text.c_str() + at + 4, &after, 10);
    std::size_t name = std::size_t(after - text.c_str());
    while (name < text.size() && text[name] == ' ') ++name;
    if (code < 0 || code > 255 || name >= text.size() || text[name] != '/') continue;
    std::size_t stop = name + 1;
    while (stop < text.size() && !std::isspace(static_cast<unsigned char>(text[stop]))) ++stop;
    names[std::size_t(code)] = text.substr(name + 1, stop - name - 1);
    any = true;
  }
  if (!any) return std::nullopt;
  return names;
}

// TeX Live's psfonts.map, read once for the process.
const TPsFontMap& TexLiveMap(TTexFontFinder& finder) {
  static const TPsFontMap map = ReadTexLiveFontMap(finder);
  return map;
}

std::optional<TGlyphNames> TypeOneGlyphNames(const std::string& fontName, TTexFontFinder& finder) {
  const TPsFontEntry* entry = TexLiveMap(finder).Find(fontName);
  if (!entry) return std::nullopt;
  if (!entry->encodingFile.empty()) {
    const std::string path = finder.FindFile(entry->encodingFile, TTexFileKind::Encoding);
    TMessage problem;
    const auto vector = path.empty() ? std::nullopt : ReadEncodingFile(path, problem);
    if (!vector) return std::nullopt;
    TGlyphNames names;
    for (std::size_t code = 0; code < names.size(); ++code) names[code] = vector->glyphs[code];
    return names;
  }
  if (entry->fontFile.empty()) return std::nullopt;
  const std::string path = finder.FindFile(entry->fontFile, TTexFileKind::TypeOne);
  std::ifstream file(path, std::ios::binary);
  if (path.empty() || !file) return std::nullopt;
  // The clear text comes first; the encrypted part is not needed.
  std::string bytes(MaxClearTextBytes, '\0');
  file.read(&bytes[0], std::streamsize(bytes.size()));
  bytes.resize(std::size_t(file.gcount()));
  return BuiltInEncoding(bytes);
}

}  // namespace zerevuviv
