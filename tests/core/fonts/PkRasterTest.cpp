// The PK raster decoder on hand-made nybble streams and raw bit streams, on
// glyphs encoded by the test PK writer, and on garbage; and the writer itself
// checked by TeX Live's pktype.
#include "fonts/PkRaster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "base/ByteReader.h"
#include "bitmaps/GlyphTables.h"
#include "support/PkWriter.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"

namespace zerevuviv {
namespace {

constexpr std::uint8_t Guard = 0xA5;  // fills the output before decoding, and fences it
constexpr std::size_t GuardBytes = 64;

struct Decoded {
  int code = -1;
  GlyphArt art;
  std::vector<std::uint8_t> bitmap;  // the glyph's bytes, padding bits included
};

// Decodes the raster at `position` of the file into a buffer fenced by guard
// bytes, and checks that nothing outside the glyph was written.
Decoded DecodeAt(const std::string& path, std::size_t position, std::size_t length, int dynF, bool blackFirst,
                 int width, int height) {
  TByteReader reader;
  EXPECT_TRUE(reader.Open(path)) << path;
  reader.Seek(std::int64_t(position));
  const std::size_t glyphBytes = GlyphBytes(width, height);
  std::vector<std::uint8_t> buffer(glyphBytes + 2 * GuardBytes, Guard);
  std::uint8_t* glyph = buffer.data() + GuardBytes;
  Decoded result;
  result.code = UnpackPkRaster(reader, std::uint16_t(length), dynF, blackFirst, width, height, glyph);
  auto isGuard = [](std::uint8_t byte) { return byte == Guard; };
  EXPECT_TRUE(std::all_of(buffer.begin(), buffer.begin() + GuardBytes, isGuard)) << "written before the glyph";
  EXPECT_TRUE(std::all_of(buffer.end() - GuardBytes, buffer.end(), isGuard)) << "written after the glyph";
  result.art = ArtFromBitmap(glyph, width, height);
  result.bitmap.assign(glyph, glyph + glyphBytes);
  return result;
}

// The raster alone in a file (followed by `trailing`, which its length does not count).
Decoded DecodeRaster(const TempDir& dir, std::vector<std::uint8_t> raster, std::size_t length, int dynF,
                     bool blackFirst, int width, int height, const std::vector<std::uint8_t>& trailing = {}) {
  raster.insert(raster.end(), trailing.begin(), trailing.end());
  return DecodeAt(dir.Write("raster.pk", raster), 0, length, dynF, blackFirst, width, height);
}

void ExpectGlyph(const Decoded& decoded, const GlyphArt& expected) {
  EXPECT_EQ(decoded.code, PkRasterOk);
  EXPECT_EQ(decoded.art, expected);
  EXPECT_EQ(decoded.bitmap, BitmapFromArt(expected)) << "padding bits must be 0";
}

struct NybbleCase {
  const char* name;
  int dynF;
  bool blackFirst;
  std::vector<int> nybbles;
  int width, height;
  int code;
  GlyphArt expected;                        // compared when code is 0
  std::vector<std::uint8_t> trailing = {};  // file bytes after the raster, outside its length
  int lengthAdjust = 0;                     // added to the packed nybbles' byte count
};

const std::vector<NybbleCase>& NybbleCases() {
  static const std::vector<NybbleCase> cases = {
      {"dyn_f 13: nybble 13 is a run of 13", 13, true, {13, 1}, 14, 1, PkRasterOk, {"*************."}},
      {"dyn_f 0: nybbles 1 and 2 start two-nybble runs of 0*16+5+1 and 1*16+3+1",
       0, true, {1, 5, 2, 3}, 26, 1, PkRasterOk, {std::string(6, '*') + std::string(20, '.')}},
      {"0 1 0 with dyn_f 10 is 16 - 150 + 193 = 59",
       10, true, {0, 1, 0, 1}, 60, 1, PkRasterOk, {std::string(59, '*') + "."}},
      {"two zero nybbles announce three hex digits: 0x100 - 195 + 193 = 254",
       13, true, {0, 0, 1, 0, 0, 1}, 255, 1, PkRasterOk, {std::string(254, '*') + "."}},
      {"a run past the row end goes on in the same colour, across a whole row",
       13, false, {2, 5, 2}, 3, 3, PkRasterOk, {"..*", "***", "*.."}},
      {"repeat count 2 gives the row three times",
       13, false, {14, 2, 1, 2, 1, 1, 2, 1}, 4, 4, PkRasterOk, {".**.", ".**.", ".**.", "*..*"}},
      {"a repeat count inside a row applies to that row; 15 repeats once",
       13, false, {1, 15, 2, 1, 1, 2, 1}, 4, 3, PkRasterOk, {".**.", ".**.", "*..*"}},
      {"a repeat count up to the last row is accepted",
       13, true, {14, 2, 4}, 4, 3, PkRasterOk, {"****", "****", "****"}},
      {"an ink run over partial bytes at both ends and whole bytes between (0x20 - 2 = 30)",
       13, false, {3, 0, 2, 0, 5}, 38, 1, PkRasterOk, {"..." + std::string(30, '*') + "....."}},
      {"an extra byte after the last row", 13, true, {13, 1, 0, 0}, 14, 1, PkRasterLengthMismatch, {}},
      {"a length one byte short of the raster", 13, true, {13, 1}, 14, 1, PkRasterLengthMismatch, {}, {}, -1},
      {"part of the last run is left over after the last row", 13, true, {5}, 4, 1, PkRasterLengthMismatch, {}},
      {"the runs end in the middle of the last row (post follows)",
       13, true, {13}, 14, 1, PkRasterLengthMismatch, {}, {245, 246, 246, 246}},
      {"a second repeat count in one row", 13, false, {14, 2, 15, 1, 2, 1}, 4, 4, PkRasterSecondRepeat, {}},
      {"a second repeat count after the first run of the row",
       13, false, {15, 1, 15, 2, 1}, 4, 4, PkRasterSecondRepeat, {}},
      {"a repeat count reaching the row after the last", 13, false, {14, 2, 1, 2, 1}, 4, 2,
       PkRasterRepeatPastEnd, {}},
      {"a repeat count on the last row", 13, true, {4, 15, 4}, 4, 2, PkRasterRepeatPastEnd, {}},
  };
  return cases;
}

TEST(PkRasterTest, RunLengthNybbleStreams) {
  TempDir dir;
  for (const NybbleCase& c : NybbleCases()) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> raster = PackNybbles(c.nybbles);
    const Decoded decoded = DecodeRaster(dir, raster, std::size_t(int(raster.size()) + c.lengthAdjust), c.dynF,
                                         c.blackFirst, c.width, c.height, c.trailing);
    if (c.code == PkRasterOk) {
      ExpectGlyph(decoded, c.expected);
    } else {
      EXPECT_EQ(decoded.code, c.code);
    }
  }
}

// A 16-bit count of the bytes left would come back to 0 after 65536 bytes
// too many and take this raster for a good one.
TEST(PkRasterTest, RasterReadingFarPastItsLengthFails) {
  TempDir dir;
  const int width = 8192, height = 16;  // 131072 runs of one pixel: 65536 bytes
  const std::vector<int> nybbles(std::size_t(width) * height, 1);
  const Decoded decoded = DecodeRaster(dir, PackNybbles(nybbles), 0, 13, true, width, height);
  EXPECT_EQ(decoded.code, PkRasterLengthMismatch);
}

TEST(PkRasterTest, RunLengthRejectsRowsWiderThanTheRowBuffer) {
  TempDir dir;
  EXPECT_EQ(DecodeRaster(dir, {0x10}, 1, 13, true, MaxPkRunLengthWidth + 1, 1).code, PkRasterTooWide);
  const GlyphArt widest = {std::string(MaxPkRunLengthWidth - 1, '*') + ".", std::string(MaxPkRunLengthWidth, '*')};
  const EncodedPkRaster raster = EncodeRunLength(widest);
  ExpectGlyph(DecodeRaster(dir, raster.bytes, raster.bytes.size(), raster.dynF, raster.blackFirst,
                           MaxPkRunLengthWidth, 2),
              widest);
}

TEST(PkRasterTest, RawRowsFollowEachOtherBitByBit) {
  TempDir dir;
  // Rows 1101011001, 1000000000, 0011111110 as one stream of 30 bits.
  const std::vector<std::uint8_t> stream = {0xD6, 0x60, 0x03, 0xF8};
  ExpectGlyph(DecodeRaster(dir, stream, stream.size(), 14, false, 10, 3),
              {"**.*.**..*", "*.........", "..*******."});
  // Whole bytes are taken as they are; dyn_f 15 is raw too.
  ExpectGlyph(DecodeRaster(dir, {0x81, 0xFF, 0x00, 0x3C}, 4, 15, false, 16, 2),
              {"*......*" + std::string(8, '*'), std::string(8, '.') + "..****.."});
}

TEST(PkRasterTest, RawHasNoWidthLimit) {
  TempDir dir;
  std::mt19937 random(8193);
  GlyphArt art(2, std::string(MaxPkRunLengthWidth + 1, '.'));
  for (std::string& row : art)
    for (char& pixel : row) pixel = random() % 3 == 0 ? '*' : '.';
  const EncodedPkRaster raster = EncodeRaw(art);
  ExpectGlyph(DecodeRaster(dir, raster.bytes, raster.bytes.size(), raster.dynF, false, MaxPkRunLengthWidth + 1, 2),
              art);
}

// Rows of runs of random lengths, some rows repeated, some of one colour.
GlyphArt RandomGlyph(std::mt19937& random, int maxWidth, int maxHeight) {
  const int width = 1 + int(random() % unsigned(maxWidth));
  const int height = 1 + int(random() % unsigned(maxHeight));
  const unsigned flipChance = 2 + random() % 8;  // one pixel in flipChance changes colour
  GlyphArt art;
  char colour = '.';
  for (int row = 0; row < height; ++row) {
    const unsigned kind = random() % 8;
    if (row > 0 && kind < 3) {
      art.push_back(art.back());
    } else if (kind == 3) {
      art.push_back(std::string(std::size_t(width), random() % 2 ? '*' : '.'));
    } else {
      std::string pixels(std::size_t(width), '.');
      for (char& pixel : pixels) {
        if (random() % flipChance == 0) colour = colour == '*' ? '.' : '*';
        pixel = colour;
      }
      art.push_back(pixels);
    }
  }
  return art;
}

struct Variant {
  std::string name;
  PkEncoding encoding;
  int dynF;
  bool useRepeats;
};

std::vector<Variant> EncodingVariants() {
  std::vector<Variant> variants = {{"smallest", PkEncoding::Smallest, -1, true},
                                   {"raw", PkEncoding::Raw, -1, true},
                                   {"best dyn_f without repeats", PkEncoding::RunLength, -1, false}};
  for (int dynF = 0; dynF <= 13; ++dynF)
    variants.push_back({"dyn_f " + std::to_string(dynF), PkEncoding::RunLength, dynF, true});
  return variants;
}

// Every glyph goes into one PK file in every encoding, in the three packet
// forms in turn, and comes back bit for bit from each packet's raster.
void ExpectRoundTrips(const std::vector<GlyphArt>& glyphs) {
  TempDir dir;
  const std::vector<Variant> variants = EncodingVariants();
  const PkForm forms[] = {PkForm::Short, PkForm::ExtendedShort, PkForm::Long};
  for (std::size_t g = 0; g < glyphs.size(); ++g) {
    PkWriter writer;
    writer.Preamble();
    std::vector<PkPacketInfo> packets;
    for (std::size_t v = 0; v < variants.size(); ++v) {
      PkCharacter character;
      character.code = std::uint32_t(v);
      character.art = glyphs[g];
      character.encoding = variants[v].encoding;
      character.dynF = variants[v].dynF;
      character.useRepeats = variants[v].useRepeats;
      character.form = forms[v % 3];
      writer.Character(character);
      packets.push_back(writer.LastPacket());
    }
    writer.Post();
    const std::string path = dir.Write("roundtrip.pk", writer.Bytes());
    for (std::size_t v = 0; v < variants.size(); ++v) {
      SCOPED_TRACE("glyph " + std::to_string(g) + ", " + variants[v].name);
      const PkPacketInfo& packet = packets[v];
      ASSERT_LE(packet.rasterLength, 65535u);
      ExpectGlyph(DecodeAt(path, packet.rasterPosition, packet.rasterLength, packet.dynF, packet.blackFirst,
                           ArtWidth(glyphs[g]), ArtHeight(glyphs[g])),
                  glyphs[g]);
    }
  }
}

TEST(PkRasterTest, RandomGlyphsRoundTripThroughTheWriter) {
  std::mt19937 random(1985);
  std::vector<GlyphArt> glyphs;
  for (int k = 0; k < 120; ++k) glyphs.push_back(RandomGlyph(random, 40, 30));
  for (int k = 0; k < 10; ++k) glyphs.push_back(RandomGlyph(random, 300, 8));
  glyphs.push_back({"*"});
  glyphs.push_back({"."});
  glyphs.push_back({"********", "*......*", "*......*", "********"});
  glyphs.push_back(GlyphArt(3, std::string(MaxPkRunLengthWidth, '*')));  // one run of 24576
  ExpectRoundTrips(glyphs);
}

// Garbage must give a result code or an end of file, never a write outside
// the glyph (DecodeAt checks the fences; the sanitizer build checks the rest).
TEST(PkRasterTest, GarbageNeverWritesOutsideTheGlyph) {
  TempDir dir;
  std::mt19937 random(404);
  std::vector<std::uint8_t> garbage(1 << 16);
  for (std::uint8_t& byte : garbage) byte = std::uint8_t(random() % 4 == 0 ? 0 : random());
  const std::string path = dir.Write("garbage.pk", garbage);
  int ends = 0, codes[5] = {};
  for (int k = 0; k < 400; ++k) {
    const std::size_t position = random() % garbage.size();
    const int width = 1 + int(random() % 64), height = 1 + int(random() % 32), dynF = int(random() % 16);
    const std::size_t length = random() % 200;
    try {
      const Decoded decoded = DecodeAt(path, position, length, dynF, random() % 2 == 0, width, height);
      ASSERT_GE(decoded.code, 0);
      ASSERT_LE(decoded.code, 4);
      ++codes[decoded.code];
    } catch (const TEndOfData&) {
      ++ends;
    }
  }
  // The inputs did reach the decoder's failure paths, not just one of them.
  EXPECT_GT(codes[PkRasterSecondRepeat] + codes[PkRasterRepeatPastEnd], 0);
  EXPECT_GT(codes[PkRasterLengthMismatch], 0);
}

TEST(PkRasterTest, TruncatedRasterEndsWithEndOfData) {
  TempDir dir;
  const GlyphArt art = {"..**..", ".*..*.", "******", "*....*"};
  for (PkEncoding encoding : {PkEncoding::RunLength, PkEncoding::Raw}) {
    SCOPED_TRACE(encoding == PkEncoding::Raw ? "raw" : "run lengths");
    EncodedPkRaster raster = EncodePkRaster(art, encoding);
    const std::size_t length = raster.bytes.size();
    raster.bytes.pop_back();
    EXPECT_THROW(DecodeRaster(dir, raster.bytes, length, raster.dynF, raster.blackFirst, 6, 4), TEndOfData);
  }
}

// pktype decodes every packet and checks its length, so a file it reads
// without complaint has well-formed packets in every form.
TEST(PkWriterTest, PktypeReadsEveryFormAndCommand) {
  if (!test::HaveProgram("pktype")) GTEST_SKIP() << "pktype is not installed";
  const GlyphArt art = {"..**..", ".*..*.", ".*..*.", ".*..*.", "******", "*....*", "*....*"};
  struct Expected {
    std::uint32_t code;
    PkEncoding encoding;
    int dynF;
    PkForm form;
    std::int32_t hoff, dx;
    int flagForm;  // the flag's low three bits, at least
    int flagDynF;
  };
  const std::vector<Expected> packets = {
      {65, PkEncoding::RunLength, 13, PkForm::Smallest, 0, 7 << 16, 0, 13},
      {66, PkEncoding::RunLength, 0, PkForm::ExtendedShort, 0, 7 << 16, 4, 0},
      {67, PkEncoding::Raw, -1, PkForm::Long, 0, 7 << 16, 7, 14},
      {68, PkEncoding::RunLength, 5, PkForm::Smallest, -300, 7 << 16, 4, 5},  // hoff needs 2 bytes
      {69, PkEncoding::RunLength, 8, PkForm::Smallest, 0, 0x78000, 7, 8},     // dx not whole pixels
      {70, PkEncoding::RunLength, 1, PkForm::Short, 0, 7 << 16, 0, 1},
  };
  PkWriter writer;
  PkPreamble preamble;
  preamble.comment = "pktype check";
  writer.Preamble(preamble);
  for (const Expected& e : packets) {
    PkCharacter character;
    character.code = e.code;
    character.art = art;
    character.encoding = e.encoding;
    character.dynF = e.dynF;
    character.form = e.form;
    character.hoff = e.hoff;
    character.dx = e.dx;
    writer.Character(character);
  }
  writer.Special("one", 1).Special("two", 2).Special("three", 3).Special("four", 4).NumSpecial(12345).NoOp(2);
  writer.Post();
  TempDir dir;
  const std::string path = dir.Write("check.600pk", writer.Bytes());  // pktype wants kpathsea's name

  const test::ProcessResult result = test::RunProcess({"pktype", path});
  ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_EQ(result.out.find("Bad"), std::string::npos) << result.out;
  // Each packet is announced as "Flag byte = <flag>  Character = <code>".
  std::map<std::uint32_t, int> flags;
  const std::string flagText = "Flag byte = ", codeText = "Character = ";
  for (std::size_t at = result.out.find(flagText); at != std::string::npos; at = result.out.find(flagText, at + 1)) {
    const int flag = std::stoi(result.out.substr(at + flagText.size()));
    const std::size_t code = result.out.find(codeText, at);
    ASSERT_NE(code, std::string::npos) << result.out;
    flags[std::uint32_t(std::stoul(result.out.substr(code + codeText.size())))] = flag;
  }
  ASSERT_EQ(flags.size(), packets.size()) << result.out;
  for (const Expected& e : packets) {
    SCOPED_TRACE("character " + std::to_string(e.code));
    const int flag = flags[e.code];
    EXPECT_EQ(flag >> 4, e.flagDynF);
    if (e.flagForm == 0) {
      EXPECT_LT(flag & 7, 4);
    } else {
      EXPECT_EQ(flag & 7, e.flagForm);
    }
  }
  for (const char* text : {"Special: 'one'", "Special: 'two'", "Special: 'three'", "Special: 'four'",
                           "Num special: 12345", "Postamble", "'pktype check'", "  .*..*. "})
    EXPECT_NE(result.out.find(text), std::string::npos) << text << "\n" << result.out;
}

}  // namespace
}  // namespace zerevuviv
