// Writes small PK font files for test fixtures: the preamble, character
// packets drawn as ASCII art, specials, no-ops and post, and escape hatches
// for deliberately broken files.
//
//   PkWriter w;
//   w.Preamble();                                   // pre, id 89, 10 pt at 600 dpi
//   PkCharacter a;
//   a.code = 'A';
//   a.art = {"..**..", ".*..*.", "******", "*....*"};
//   w.Character(a);                                 // smallest encoding and form
//   a.code = 'B';
//   a.encoding = PkEncoding::RunLength;
//   a.dynF = 0;
//   a.form = PkForm::Long;
//   w.Character(a);
//   w.Special("comment").NumSpecial(7).NoOp().Post();
//   w.WriteFile(path);
//
// Fields too large for a forced form keep their low bytes; flag, width,
// height, extraRaster, droppedRasterBytes and lengthAdjust make broken
// packets, RawBytes() writes anything else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zerevuviv {

// A glyph as rows of '.' (paper) and '*' (ink), all of one length. Rows of ""
// make a glyph of width 0; no rows at all, one of height 0.
using GlyphArt = std::vector<std::string>;

int ArtWidth(const GlyphArt& art);
int ArtHeight(const GlyphArt& art);
// The art as a glyph bitmap (rows of (width + 7) / 8 bytes, most significant
// bit leftmost, padding 0), and a bitmap drawn as art.
std::vector<std::uint8_t> BitmapFromArt(const GlyphArt& art);
GlyphArt ArtFromBitmap(const std::uint8_t* bitmap, int width, int height);

// The PK format's packed number n (at least 1) for dyn_f 0..13, as nybbles.
std::vector<int> PackedNumberNybbles(std::uint32_t n, int dynF);
// Two nybbles a byte, high first; an odd count is padded with 0.
std::vector<std::uint8_t> PackNybbles(const std::vector<int>& nybbles);

enum class PkEncoding {
  Smallest,   // run lengths with the best dyn_f, or raw when that is no longer
  RunLength,  // run lengths with PkCharacter::dynF (-1: the best one)
  Raw,        // dyn_f 14: the bits row after row
};

// A raster with the flag fields it needs.
struct EncodedPkRaster {
  std::vector<std::uint8_t> bytes;
  int dynF = 0;
  bool blackFirst = false;
};

// Run lengths for dyn_f 0..13 (-1: the one giving the fewest nybbles). With
// useRepeats, a row that mixes ink and paper and is followed by copies of
// itself gets a repeat count; rows of one colour are left to the runs.
EncodedPkRaster EncodeRunLength(const GlyphArt& art, int dynF = -1, bool useRepeats = true);
EncodedPkRaster EncodeRaw(const GlyphArt& art);
EncodedPkRaster EncodePkRaster(const GlyphArt& art, PkEncoding encoding, int dynF = -1,
                               bool useRepeats = true);

// The pixels per point (16 fraction bits) of a resolution in dots per inch.
constexpr std::uint32_t PkPixelsPerPoint(double dpi) {
  return std::uint32_t(dpi / 72.27 * 65536.0 + 0.5);
}

struct PkPreamble {
  int leadingNoOps = 0;
  std::uint8_t preByte = 247;  // anything else makes a file that is no PK file
  std::uint8_t id = 89;
  std::string comment = "zerevuviv test font";
  std::uint32_t designSize = 10u << 20;  // points, 20 fraction bits
  std::uint32_t checksum = 0;
  std::uint32_t hppp = PkPixelsPerPoint(600), vppp = PkPixelsPerPoint(600);
};

enum class PkForm { Smallest, Short, ExtendedShort, Long };

struct PkCharacter {
  std::uint32_t code = 0;
  GlyphArt art;
  std::int32_t tfmWidth = 1 << 19;  // fraction of the design size, 20 fraction bits
  std::int32_t dx = 0, dy = 0;      // escapement, pixels with 16 fraction bits
  std::int32_t hoff = 0, voff = 0;  // reference point, pixels
  PkEncoding encoding = PkEncoding::Smallest;
  int dynF = -1;
  bool useRepeats = true;
  // Smallest: the shortest form that holds every field. A forced form keeps
  // only the low bytes of fields too large for it.
  PkForm form = PkForm::Smallest;

  // Escape hatches for broken packets.
  std::optional<std::uint8_t> flag;            // written instead of the computed flag byte
  std::optional<std::uint32_t> width, height;  // written instead of the art's size
  std::vector<std::uint8_t> extraRaster;       // appended to the raster, counted in its length
  std::size_t droppedRasterBytes = 0;          // cut from the raster's end and from its length
  std::int64_t lengthAdjust = 0;               // added to the packet length written only
};

// Where the last character packet put its raster, for decoding it directly.
struct PkPacketInfo {
  std::size_t flagPosition = 0;
  std::size_t rasterPosition = 0;
  std::size_t rasterLength = 0;  // bytes written after the fields
  int dynF = 0;
  bool blackFirst = false;
  PkForm form = PkForm::Short;
};

class PkWriter {
 public:
  PkWriter& Preamble(const PkPreamble& preamble = PkPreamble());
  PkWriter& Character(const PkCharacter& character);
  PkWriter& Special(const std::string& text, int lengthBytes = 1);  // xxx1 .. xxx4
  PkWriter& NumSpecial(std::uint32_t value);                        // yyy
  PkWriter& NoOp(int count = 1);
  // post, then no-ops up to a multiple of 4 bytes as gftopk writes it.
  PkWriter& Post(bool pad = true);
  PkWriter& RawBytes(const std::vector<std::uint8_t>& bytes);

  const std::vector<std::uint8_t>& Bytes() const { return data_; }
  const PkPacketInfo& LastPacket() const { return lastPacket_; }
  bool WriteFile(const std::string& path) const;

 private:
  void Put(std::uint64_t value, int bytes);

  std::vector<std::uint8_t> data_;
  PkPacketInfo lastPacket_;
};

}  // namespace zerevuviv
