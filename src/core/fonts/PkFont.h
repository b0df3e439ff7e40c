// Loading the glyphs a document needs from one PK font file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "base/ByteReader.h"
#include "fonts/DocumentFonts.h"

namespace zerevuviv {

// The fields of one character packet that the loader uses.
struct TPkPacket {
  int dynF = 0;
  bool blackFirst = false;
  std::uint8_t code = 0;
  std::int32_t tfm = 0;                 // TFM width: design size x 2^-20
  std::uint16_t width = 0, height = 0;  // pixels as the file gives them, 0 possible
  std::int16_t hoff = 0, voff = 0;      // pixels
  std::int64_t rasterStart = 0;         // file position of the raster
  std::int64_t rasterLength = 0;        // bytes; negative in a damaged file
};

// Reads the fields after flag byte `flag` (short, extended short or long
// form), leaving `in` at the raster; none for a packet longer than 65535
// bytes ("Character too big!"). Reading past the file's end throws.
std::optional<TPkPacket> ReadPkPacketHeader(TByteReader& in, std::uint8_t flag);

// A character's advance in DVI units from its TFM width. In TeX's unit it
// is what TeX added to h, so the characters stand exactly where TeX put
// them; in any other unit (or for a font TeX would refuse) the width times
// the font's factor, rounded.
class TAdvanceScale {
 public:
  TAdvanceScale(const TDocumentFonts& document, std::size_t font);
  std::int32_t Advance(std::int32_t tfmWidth) const;

 private:
  bool texUnit_;
  std::int32_t scale_;
  double factor_;  // DVI units per TFM width unit
};

// Gives every record of PK font `font` its bitmap: taken back from a reload
// first, then decoded from the font's file, which is opened only when a
// glyph is still missing (and generated when it cannot be found). Every
// failure ends in DocumentError; a damaged file is deleted first.
void LoadPkFont(const TDocumentFonts& document, std::size_t font);

// Closes the PK file, deletes `path` (the file actually opened) when it lies
// in the PK tree, and fails with `text` in the deletion notice.
[[noreturn]] void RejectPkFile(const TDocumentFonts& document, const std::string& path, const TMessage& text);

// A font name that stays inside its directory when a path is built from it:
// not empty, no "/", no "..", no NUL.
bool IsSafePkFontName(const std::string& name);
// expanded template for `dpi` + "/" + name + ".PK".
std::string PkFilePath(const std::string& expandedTemplate, int dpi, const std::string& name);
// Whether `path` names a file directly inside the template's directory for
// some resolution (the digits in the place of "$d").
bool LiesInPkTree(const std::string& expandedTemplate, const std::string& path);

}  // namespace zerevuviv
