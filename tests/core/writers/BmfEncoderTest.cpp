/*
 * Checks the BMF encoder from two sides: whole pictures are written plain and compressed and read
 * back through TPictureFile, and single rows are encoded to see which record mode wins. Pictures()
 * makes the rows and HeaderOf the header that goes with them. ReadBack works on files in the
 * fixture's directory and needs the document, so OpenAndScan comes first. The record tests need no
 * file: they hand SmallestRowRecord a row and the one before it and take the record word apart. A
 * last table checks the names of DBA archive members.
 */
#include "writers/BmfEncoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/dvi/PageFixture.h"
#include "writers/DbaArchiveWriter.h"

namespace zerevuviv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Every row holds the width in pixels rounded up to whole bytes, 83 pixels making 11 bytes and 20
// making 3. The height is not stored; it is the number of rows.
struct Picture {
  const char* name;
  int width;
  std::vector<TBmfRow> rows;
};

TPictureHeader HeaderOf(const Picture& p) {
  TPictureHeader header;
  // The resolution sits in the upper 16 bits, with a zero fraction below.
  header.resolutionX = header.resolutionY = 300u << 16;
  header.width = std::int16_t(p.width);
  header.height = std::int16_t(p.rows.size());
  // The two offsets differ in size and sign, so that a swap or a lost sign shows when the header
  // is read back.
  header.xOffset = 2;
  header.yOffset = -3;
  return header;
}

TBmfRow Noise(std::size_t bytes, std::mt19937& random) {
  TBmfRow row(bytes);
  for (std::uint8_t& b : row) b = std::uint8_t(random());
  return row;
}

// Pictures that exercise every mode and its limits: runs longer than one
// PackBits repeat, literals longer than one copy, delta offsets that need
// extra bytes (beyond 31 + 255), rows equal to the one before, all paper.
std::vector<Picture> Pictures() {
  // The fixed seed makes each call return the same pictures, so an index such as Pictures()[1]
  // names the same data in every test.
  std::mt19937 random(6);
  std::vector<Picture> pictures;
  Picture noise{"noise", 83, {}};
  for (int r = 0; r < 9; ++r) {
    noise.rows.push_back(Noise(11, random));
    noise.rows.back().back() &= 0xE0;  // 83 pixels: the reader clears the last 5 bits
  }
  pictures.push_back(noise);

  Picture wide{"wide runs and sparse changes", 8 * 700, {}};
  // The row lives outside the loop and keeps its changes from pass to pass, so each new row
  // differs from the one before only in the bytes touched in that pass.
  TBmfRow row(700, 0);
  for (int r = 0; r < 12; ++r) {
    // The value changes with r: 0, 51, 102 and 153 for r of 0, 3, 6 and 9. The first pass
    // therefore leaves the row all paper.
    if (r % 3 == 0) std::fill(row.begin() + 10, row.begin() + 400, std::uint8_t(r * 17));  // runs of 390
    // Touches bytes 50, 200, 350 and 500 for r of 1, 4, 7 and 10. The last two lie beyond 31 + 255
    // = 286, which calls for the extra offset bytes. XOR makes sure that the byte really changes.
    if (r % 3 == 1) row[r * 50] ^= 0x81;                                                    // far apart changes
    if (r % 3 == 2) {
      const TBmfRow literal = Noise(300, random);  // copies of more than 128
      std::copy(literal.begin(), literal.end(), row.begin() + 350);
    }
    wide.rows.push_back(row);
    wide.rows.push_back(row);  // unchanged: an empty delta
  }
  pictures.push_back(wide);

  pictures.push_back(Picture{"all paper", 20, std::vector<TBmfRow>(5, TBmfRow(3, 0))});
  pictures.push_back(Picture{"all ink", 16, std::vector<TBmfRow>(4, TBmfRow(2, 0xFF))});
  return pictures;
}

class BmfEncoderTest : public PageFixture {
 protected:
  // Reads the first height rows in order. The first letter of the file name decides which kind of
  // opening is expected, so a compressed file must have a name starting with c and a plain one
  // must not.
  std::vector<Bytes> ReadBack(const std::string& file, int height) {
    std::vector<Bytes> rows;
    TPictureFile picture;
    EXPECT_EQ(picture.OpenPicture(document, dir.File(file)),
              file[0] == 'c' ? TPictureOpening::Compressed : TPictureOpening::Plain);
    for (int r = 0; r < height; ++r) {
      // Filled with a pattern instead of zeros, so that paper bytes the reader fails to write do
      // not pass as read.
      Bytes bytes(picture.RowBytes(), 0xEE);
      EXPECT_EQ(picture.ReadPictureRow(r, bytes.data()), TRowReading::Read) << r;
      rows.push_back(bytes);
    }
    return rows;
  }
};

TEST_F(BmfEncoderTest, PicturesReadBackAsWrittenPlainAndCompressed) {
  // The page may stay empty; the call is there for the document that OpenPicture takes.
  ASSERT_EQ(OpenAndScan([](DviWriter&) {}), 0);
  for (const Picture& p : Pictures()) {
    SCOPED_TRACE(p.name);
    const TPictureHeader header = HeaderOf(p);
    const Bytes plain = EncodeBmfPlain(header, p.rows);
    const std::optional<Bytes> compressed = EncodeBmfCompressed(header, p.rows);
    ASSERT_TRUE(compressed.has_value());
    dir.Write("plain.bmf", plain);
    dir.Write("compressed.bmf", *compressed);
    EXPECT_EQ(ReadBack("plain.bmf", int(p.rows.size())), p.rows);
    EXPECT_EQ(ReadBack("compressed.bmf", int(p.rows.size())), p.rows);
    // No record is longer than its row with the record word.
    EXPECT_LE(compressed->size(), plain.size() + 4 + 2 * p.rows.size());
    // Opened once more to look at the header, which the comparison of rows does not cover.
    TPictureFile picture;
    ASSERT_EQ(picture.OpenPicture(document, dir.File("compressed.bmf")), TPictureOpening::Compressed);
    EXPECT_EQ(picture.Header().xOffset, 2);
    EXPECT_EQ(picture.Header().yOffset, -3);
    EXPECT_EQ(picture.Header().resolutionX, 300u << 16);
  }
}

TEST_F(BmfEncoderTest, PicturesWithRunsAndRepeatedRowsShrink) {
  const Picture wide = Pictures()[1];
  const Bytes plain = EncodeBmfPlain(HeaderOf(wide), wide.rows);
  const std::optional<Bytes> compressed = EncodeBmfCompressed(HeaderOf(wide), wide.rows);
  ASSERT_TRUE(compressed.has_value());
  // Compressed must be under a quarter of plain. The picture has 24 rows of 700 bytes, and every
  // second one repeats the row above it.
  EXPECT_LT(compressed->size() * 4, plain.size());
}

// The record word: mode in the top four bits, length in the low twelve.
TBmfRowMode ModeOf(const Bytes& record) { return TBmfRowMode(record[1] >> 4); }
// The low byte comes first, then the low four bits of the second byte as bits 8 to 11. Bytes FF
// and xF give 255 + 3840 = 4095, the longest record possible.
std::size_t LengthOf(const Bytes& record) { return std::size_t(record[0] | (record[1] & 0x0F) << 8); }

TEST(BmfRecordChoice, EachRowTakesItsShortestMode) {
  std::mt19937 random(7);
  // The expected lengths lean on this seed: a last noise byte of 0 would count as trailing paper
  // and make the plain record shorter than 40.
  const TBmfRow noise = Noise(40, random);
  TBmfRow noiseThenPaper = noise;
  noiseThenPaper.resize(100, 0);
  TBmfRow oneChange = noise;
  // A single flipped bit at byte 20, near enough to the start to need no extra offset bytes, so
  // the delta has two bytes of data. The 40 equal bytes of the PackBits case also take two: a
  // repeat count and the value.
  oneChange[20] ^= 0x10;
  struct Case {
    const char* name;
    TBmfRow previous, row;
    TBmfRowMode mode;
    std::size_t length;
  };
  const std::vector<Case> cases = {
      {"all paper: an empty plain record", noise, TBmfRow(40, 0), TBmfRowMode::Plain, 0},
      {"noise: the row itself", TBmfRow(40, 0), noise, TBmfRowMode::Plain, 40},
      {"trailing paper is left to the reader", TBmfRow(100, 0), noiseThenPaper, TBmfRowMode::Plain, 40},
      {"one long run: PackBits", TBmfRow(40, 0), TBmfRow(40, 0x5A), TBmfRowMode::PackBits, 2},
      {"the row before again: an empty delta", noise, noise, TBmfRowMode::Delta, 0},
      {"one byte changed: a one-byte delta", noise, oneChange, TBmfRowMode::Delta, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Bytes> record = SmallestRowRecord(c.previous, c.row);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(ModeOf(*record), c.mode);
    EXPECT_EQ(LengthOf(*record), c.length);
    // The word's length counts only the data after it, so the record is two bytes longer and has
    // nothing behind.
    EXPECT_EQ(record->size(), 2 + c.length);
  }
}

// 32767 pixels make rows of 4096 bytes: noise fits no 12-bit length, but a
// row whose last byte is paper still does.
TEST(BmfRecordChoice, RowsTooWideForAnyRecordAreRefused) {
  std::mt19937 random(8);
  TBmfRow row = Noise(4096, random);
  // Ink in the last byte keeps the plain record from being cut short, so it would need length
  // 4096, one more than twelve bits hold.
  row.back() = 0xFF;
  const TBmfRow paper(4096, 0);
  EXPECT_FALSE(SmallestRowRecord(paper, row).has_value());
  TPictureHeader header;
  header.width = 32767;
  header.height = 1;
  // One row without a fitting record is enough to refuse the whole picture; no partial result
  // comes back.
  EXPECT_FALSE(EncodeBmfCompressed(header, {row}).has_value());
  row.back() = 0;
  const std::optional<Bytes> record = SmallestRowRecord(paper, row);
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(LengthOf(*record), 4095u);
}

// Eight characters before the dot pass and nine are too long. The duplicate differs from the first
// name only in case and has another name between them, so a comparison with the neighbour alone
// would miss it.
TEST(DbaMemberNames, NamesAreShortAndUniqueWithoutRegardToCase) {
  struct Case {
    std::vector<std::string> names;  // the last one is checked
    TDbaNameCheck check;
  };
  const std::vector<Case> cases = {
      {{"PIC.BMF"}, TDbaNameCheck::Ok},
      {{"ABCDEFGH.BMF"}, TDbaNameCheck::Ok},
      {{"ABCDEFGHI.BMF"}, TDbaNameCheck::TooLong},
      {{""}, TDbaNameCheck::Empty},
      {{"PIC.BMF", "OTHER.BMF", "pic.bmf"}, TDbaNameCheck::Duplicate},
      {{"PIC.BMF", "PIC2.BMF"}, TDbaNameCheck::Ok},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names.back());
    std::vector<TDbaMember> members;
    for (const std::string& name : c.names) members.push_back(TDbaMember{name, {}});
    EXPECT_EQ(CheckDbaMemberName(members, members.size() - 1), c.check);
  }
}

}  // namespace
}  // namespace zerevuviv
