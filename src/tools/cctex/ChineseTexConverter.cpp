#include "ChineseTexConverter.h"

#include <iconv.h>

#include <cstdio>
#include <stdexcept>

namespace zerevuviv {

namespace {

// A run of Chinese characters is set in a group with the current Chinese
// font (\cc of cctex.tex), so that ASCII around it keeps the text font.
constexpr const char* ChineseRunStart = "{\\cc ";
// Between two characters of a run: a line may break there (\ccbreak of
// cctex.tex, stretchable glue), as TeX breaks lines only at glue and
// penalties. Not before a symbol, so that punctuation never starts a line.
constexpr const char* ChineseBreak = "\\ccbreak ";
constexpr std::uint8_t LastSymbolRowByte = 0xA9;  // rows 1 to 9 hold the symbols

// The bytes with a category code of their own in plain TeX and LaTeX:
// written as ^^xx they would still act, since TeX replaces ^^xx by the
// character before it looks at the category.
bool IsCatcodeSpecial(std::uint8_t code) {
  switch (code) {
    case '#': case '$': case '%': case '&': case '\\': case '^': case '_': case '{': case '}': case '~':
      return true;
    default:
      return false;
  }
}

// One character of strict UTF-8: no overlong forms, no surrogates, nothing
// above U+10FFFF. `length` is 0 when the bytes at `at` do not decode.
struct TDecoded {
  std::uint32_t codePoint = 0;
  std::size_t length = 0;
};

TDecoded DecodeUtf8(const std::string& text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return std::uint8_t(text[i]); };
  const std::uint8_t lead = byte(at);
  if (lead < 0x80) return {lead, 1};
  // The lead byte gives the length, its value bits and the smallest value
  // that needs that length.
  std::size_t length = 0;
  std::uint32_t value = 0, lowest = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, lowest = 0x10000;
  } else {
    return {};
  }
  if (at + length > text.size()) return {};
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return {};
    value = value << 6 | (byte(at + i) & 0x3F);
  }
  if (value < lowest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {};
  return {value, length};
}

// UTF-8 to EUC-CN (GB2312 with the high bits set) through iconv.
class TGb2312Encoder {
 public:
  TGb2312Encoder() : cd_(iconv_open("GB2312", "UTF-8")) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv cannot convert UTF-8 to GB2312");
  }
  ~TGb2312Encoder() { iconv_close(cd_); }
  TGb2312Encoder(const TGb2312Encoder&) = delete;
  TGb2312Encoder& operator=(const TGb2312Encoder&) = delete;

  // The two-byte code of one character given as its UTF-8 bytes; false when
  // GB2312 has no such character.
  bool Encode(const std::string& character, std::uint8_t& first, std::uint8_t& second) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // no shift state carries over
    char out[8];
    char* in = const_cast<char*>(character.data());
    std::size_t inLeft = character.size();
    char* outAt = out;
    std::size_t outLeft = sizeof out;
    if (iconv(cd_, &in, &inLeft, &outAt, &outLeft) == std::size_t(-1) || inLeft != 0) return false;
    if (outAt - out != 2) return false;
    first = std::uint8_t(out[0]);
    second = std::uint8_t(out[1]);
    return first >= 0xA1 && first <= 0xFE && second >= 0xA1 && second <= 0xFE;
  }

 private:
  iconv_t cd_;
};

// A line end between two Chinese characters would be a space in TeX:
// true when the rest of the line from `at` holds only spaces (which TeX
// drops at a line end anyway) and the next line, after its leading spaces,
// begins with a character outside ASCII.
bool LineEndJoinsChinese(const std::string& text, std::size_t at) {
  while (at < text.size() && text[at] == ' ') ++at;
  if (at < text.size() && text[at] == '\r') ++at;
  if (at == text.size() || text[at] != '\n') return false;
  ++at;
  while (at < text.size() && text[at] == ' ') ++at;
  return at < text.size() && std::uint8_t(text[at]) >= 0x80;
}

// Writes the TeX text: ASCII as it is, Chinese characters in runs.
class TRunWriter {
 public:
  explicit TRunWriter(std::string& tex) : tex_(tex) {}

  // The ASCII character at `at` of `text`.
  void Ascii(const std::string& text, std::size_t at) {
    if (inRun_ && !joining_) {
      // Across a line end the run goes on; a comment hides the line end.
      joining_ = LineEndJoinsChinese(text, at);
      tex_ += joining_ ? "%" : "}";
      inRun_ = joining_;
    }
    tex_ += text[at];
  }

  // A Chinese character by its GB2312 bytes (high bits set).
  void Chinese(std::uint8_t first, std::uint8_t second) {
    if (!inRun_)
      tex_ += ChineseRunStart;
    else if (first > LastSymbolRowByte)
      tex_ += ChineseBreak;
    inRun_ = true;
    joining_ = false;
    AppendCcfntCharacter(std::uint8_t(first - 0x80), tex_);
    AppendCcfntCharacter(std::uint8_t(second - 0x80), tex_);
  }

  void Finish() {
    if (inRun_) tex_ += '}';
    inRun_ = joining_ = false;
  }

 private:
  std::string& tex_;
  bool inRun_ = false;    // inside the group of a run of Chinese characters
  bool joining_ = false;  // in the white space between two lines of a run
};

}  // namespace

void AppendCcfntCharacter(std::uint8_t code, std::string& tex) {
  char text[16];
  if (IsCatcodeSpecial(code))
    std::snprintf(text, sizeof text, "\\char\"%02X ", code);  // the space ends the number
  else
    std::snprintf(text, sizeof text, "^^%02x", code);
  tex += text;
}

TConversion ConvertToTex(const std::string& utf8) {
  TConversion result;
  TGb2312Encoder encoder;
  TRunWriter writer(result.tex);
  int line = 1, column = 0;
  // Invariant: everything before `at` is converted or recorded as a problem.
  for (std::size_t at = 0; at < utf8.size();) {
    ++column;
    const TDecoded decoded = DecodeUtf8(utf8, at);
    if (decoded.length == 0) {
      result.problems.push_back({TConversionProblem::InvalidUtf8, line, column, 0, std::uint8_t(utf8[at]), {}});
      ++at;
    } else if (decoded.codePoint < 0x80) {
      writer.Ascii(utf8, at);
      if (utf8[at] == '\n') ++line, column = 0;
      ++at;
    } else {
      const std::string character = utf8.substr(at, decoded.length);
      std::uint8_t first = 0, second = 0;
      if (encoder.Encode(character, first, second))
        writer.Chinese(first, second);
      else
        result.problems.push_back({TConversionProblem::NotInGb2312, line, column, decoded.codePoint, 0, character});
      at += decoded.length;
    }
  }
  writer.Finish();
  return result;
}

}  // namespace zerevuviv
