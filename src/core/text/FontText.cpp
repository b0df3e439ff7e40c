/*
 * Builds the text tables of a document's fonts. MakeFontText tries its sources in order and stops
 * at the first that knows the font, even if that one leaves some codes undefined.
 * MakeDocumentFontText does this for the PK fonts and adds the GB2312 table when the document has
 * Chinese fonts.
 */
#include "text/FontText.h"

#include "fonts/TfmParameters.h"
#include "fonts/VirtualFont.h"
#include "platform/Gb2312Decoder.h"
#include "platform/TexFontFinder.h"
#include "text/GlyphList.h"
#include "text/SubfontScheme.h"
#include "text/TexEncodings.h"
#include "text/TypeOneEncoding.h"

namespace zerevuviv {

namespace {

constexpr int GbPositions = 94 * 94;

bool FromTexEncoding(const std::string& name, TFontText& text) {
  const TTexEncoding encoding = TexEncodingOfFont(name);
  if (encoding == TTexEncoding::None) return false;
  for (int code = 0; code < 256; ++code) {
    // A null text leaves the code undefined, which Text() reads as U+FFFD.
    if (const char* chars = TexEncodingText(encoding, code)) {
      text.texts[std::size_t(code)] = chars;
      text.defined[std::size_t(code)] = true;
    }
  }
  return true;
}

bool FromUnicodeSubfont(const std::string& name, TFontText& text) {
  const std::string suffix = UnicodeSubfontSuffix(name);
  const TSubfontScheme& scheme = TexLiveUnicodeSubfonts();
  if (suffix.empty() || !scheme.Has(suffix)) return false;
  for (int code = 0; code < 256; ++code) {
    const char32_t c = scheme.Character(suffix, code);
    if (c == 0) continue;
    // Appends, so the entry must still be empty; it is, because FromTexEncoding writes nothing
    // when it returns false.
    AppendUtf8(text.texts[std::size_t(code)], c);
    text.defined[std::size_t(code)] = true;
  }
  return true;
}

bool FromGlyphNames(const std::string& name, TTexFontFinder& finder, TFontText& text) {
  const auto names = TypeOneGlyphNames(name, finder);
  if (!names) return false;
  const TGlyphList& list = TexLiveGlyphList();
  for (int code = 0; code < 256; ++code) {
    const std::string& glyph = (*names)[std::size_t(code)];
    // Such slots carry no character. A name that the glyph list lacks leaves its code undefined as
    // well.
    if (glyph.empty() || glyph == ".notdef") continue;
    if (auto chars = list.Text(glyph)) {
      text.texts[std::size_t(code)] = std::move(*chars);
      text.defined[std::size_t(code)] = true;
    }
  }
  return true;
}

std::int32_t FontSpace(const std::string& name, std::int32_t scale, TTexFontFinder& finder) {
  const std::string path = finder.FindFile(name + ".tfm", TTexFileKind::Tfm);
  const auto parameters = path.empty() ? std::nullopt : ReadTfmParameters(path);
  // TFM lengths are fractions of the font's size, hence ScaleFixWord. A space of 0 falls back to a
  // third of the quad; with no usable file, scale 655360 gives 218453.
  if (parameters && parameters->space > 0) return ScaleFixWord(parameters->space, scale);
  if (parameters && parameters->quad > 0) return ScaleFixWord(parameters->quad, scale) / 3;
  return scale / 3;
}

// The last component of a font's area and name.
std::string BaseName(const std::string& name) {
  const std::size_t slash = name.find_last_of('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

}  // namespace

TFontText MakeFontText(const std::string& fontName, std::int32_t scale, TTexFontFinder& finder) {
  const std::string name = BaseName(fontName);
  TFontText text;
  // A false from FromGlyphNames needs no handling: the codes then simply stay undefined.
  if (!FromTexEncoding(name, text) && !FromUnicodeSubfont(name, text)) FromGlyphNames(name, finder, text);
  text.onMathAxis = TexEncodingOfFont(name) == TTexEncoding::Omx;
  text.space = FontSpace(name, scale, finder);
  return text;
}

std::shared_ptr<const TDocumentFontText> MakeDocumentFontText(const TFontTables& fonts, TTexFontFinder& finder) {
  auto texts = std::make_shared<TDocumentFontText>();
  texts->pkFonts.reserve(fonts.PkFonts.size());
  // Pushed in table order, so that one index fits both PkFonts and pkFonts.
  for (const TPkFontDef& font : fonts.PkFonts) texts->pkFonts.push_back(MakeFontText(font.name, font.scale, finder));
  if (!fonts.CcFonts.empty()) {
    TGb2312Decoder decoder;
    texts->gb2312.assign(GbPositions, 0);
    // With a decoder that is not valid the table keeps its 8836 zeros, which mean no character;
    // without Chinese fonts it stays empty.
    for (int f = 0; f < GbPositions && decoder.Valid(); ++f) texts->gb2312[std::size_t(f)] = decoder.Decode(unsigned(GbCode(f)));
  }
  return texts;
}

}  // namespace zerevuviv
