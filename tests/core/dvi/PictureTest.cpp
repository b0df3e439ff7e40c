/*
 * Tests reading BMF pictures row by row and placing them on a page through BMF= specials. The row
 * tests write a file, open it with TPictureFile and compare what ReadPictureRow delivers with the
 * rows of BmfWriter or with bytes spelled out by hand. The placement tests build a document,
 * prescan it, interpret page 0 and look at the display items, whose names can be handed back to
 * OpenPicture. A document must be open first in both kinds, since OpenPicture checks a path
 * against its directory and options.PictureDirs. The archive tests do the same with pictures
 * stored as members.
 */
#include "dvi/Pictures.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/dvi/PageFixture.h"
#include "support/BmfWriter.h"

namespace zerevuviv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A 10 x 6 picture whose rows differ and whose padding bits are set, so
// that masking shows: every row's second byte has ink beyond pixel 9.
BmfWriter TenBySix() {
  BmfWriter b(10, 6);
  b.Paint([](int x, int y) { return (x + y) % 3 == 0 || x == y; });
  for (int r = 0; r < 6; ++r) {
    BmfWriter::Row row = b.RowBytes(r);
    row[1] |= 0x3F;
    b.SetRow(r, row);
  }
  return b;
}

// The reader clears the padding of the last byte, which the writer's rows still carry. The row
// must not be empty, as back() needs an element.
BmfWriter::Row Masked(BmfWriter::Row row, std::uint8_t mask) {
  row.back() &= mask;
  return row;
}

class PictureTest : public PageFixture {
 protected:
  // An empty one-page document in dir, so that pictures have a directory.
  void OpenDocumentBeside() { ASSERT_EQ(OpenAndScan([](DviWriter&) {}), 0); }

  // Rows r of the picture in `file`, in the order asked; {0xFF} for a row
  // that is Unreadable, {1} for NoSuchRow.
  std::vector<Bytes> ReadRows(const std::string& file, const std::vector<int>& order) {
    // One TPictureFile serves the whole order, so what it remembers from one row can affect the
    // next. A file that does not open gives an empty list.
    std::vector<Bytes> rows;
    TPictureFile picture;
    if (picture.OpenPicture(document, dir.File(file)) == TPictureOpening::Failed) return rows;
    for (int r : order) {
      // 0xEE fills the buffer beforehand so that a byte the reader leaves unwritten shows up in
      // the comparison.
      Bytes row(picture.RowBytes(), 0xEE);
      switch (picture.ReadPictureRow(r, row.data())) {
        case TRowReading::Read: rows.push_back(row); break;
        case TRowReading::NoSuchRow: rows.push_back(Bytes{1}); break;
        case TRowReading::Unreadable: rows.push_back(Bytes{0xFF}); break;
      }
    }
    return rows;
  }

  std::vector<TDisplayItem> PlaceAt(const std::string& special, std::int32_t h, std::int32_t v) {
    // EXPECT and not ASSERT, because a fatal assertion needs a void function. Moving to (h, v)
    // before the special puts the picture's reference point there.
    EXPECT_EQ(OpenAndScan([&](DviWriter& w) { w.Right(h).Down(v).Special(special); }), 0);
    EXPECT_EQ(InterpretPage(document, 0), 0);
    std::vector<TDisplayItem> items = Items();
    if (!items.empty()) items.pop_back();
    return items;
  }

  std::string NameOf(const TDisplayItem& item) const {
    // ref is an offset into one character array shared by the page's names, and a name runs up to
    // its zero byte.
    return std::string(document.Page.PictureNames.data() + item.ref);
  }
};

TEST_F(PictureTest, EveryRowModeGivesTheRowsMasked) {
  const BmfWriter b = TenBySix();
  struct Case {
    const char* name;
    Bytes file;
    TPictureOpening opening;
  };
  const std::vector<Case> cases = {
      {"plain.bmf", b.Plain(), TPictureOpening::Plain},
      {"mode0.bmf", b.Compressed({0}), TPictureOpening::Compressed},
      {"mode2.bmf", b.Compressed({2}), TPictureOpening::Compressed},
      {"mode3.bmf", b.Compressed({3}), TPictureOpening::Compressed},
      {"mixed.bmf", b.Compressed({3, 2, 0}), TPictureOpening::Compressed},
  };
  OpenDocumentBeside();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write(c.name, c.file);
    TPictureFile picture;
    ASSERT_EQ(picture.OpenPicture(document, dir.File(c.name)), c.opening);
    EXPECT_EQ(picture.RowBytes(), 2u);
    EXPECT_EQ(picture.Header().width, 10);
    EXPECT_EQ(picture.Header().height, 6);
    for (int r = 0; r < 6; ++r) {
      SCOPED_TRACE(r);
      Bytes row(2, 0xEE);
      ASSERT_EQ(picture.ReadPictureRow(r, row.data()), TRowReading::Read);
      EXPECT_EQ(row, Masked(b.RowBytes(r), 0xC0));
    }
    Bytes row(2);
    // Rows count from 0 to height - 1, so 6 and -1 are just outside. That is reported apart from
    // Unreadable, which is for a row within the height that cannot be had from the file.
    EXPECT_EQ(picture.ReadPictureRow(6, row.data()), TRowReading::NoSuchRow);
    EXPECT_EQ(picture.ReadPictureRow(-1, row.data()), TRowReading::NoSuchRow);
  }
}

// Pictures written out byte by byte, read back as rows of '*' (ink) and
// '.', with every bit beyond the width cleared.
TEST_F(PictureTest, FilesWrittenOutByteByByteGiveTheirRows) {
  struct Case {
    const char* name;
    Bytes file;
    TPictureOpening opening;
    TPictureHeader header;
    std::vector<std::string> art;
  };
  // In the compressed file each record opens with its length in bytes and, in the upper half of
  // the second byte, its mode: 0x04, 0x30 is mode 3 with 4 bytes. A mode 3 row starts as a copy of
  // the row before. Row 3 keeps 0x81 from row 2 and puts 0xF0 after it, which gives *......*****.
  const std::vector<Case> cases = {
      {"plain rows, padding bits set",
       {0x01, 0x2C, 0x00, 0x00, 0x01, 0x2C, 0x00, 0x00,  // 300 dpi x 65536 across and down
        0x00, 0x0A, 0x00, 0x04, 0x00, 0x02, 0x00, 0x01,  // 10 x 4, offsets 2 and 1
        0xC0, 0xFF,                                      // **......** and six padding bits
        0x55, 0x55,                                      // .*.*.*.*.* : 01 then 010101
        0xFF, 0xFF,                                      // **********
        0x0C, 0x2A},                                     // ....**....
       TPictureOpening::Plain,
       {300u << 16, 300u << 16, 10, 4, 2, 1},
       {"**......**", ".*.*.*.*.*", "**********", "....**...."}},
      {"compressed rows of every mode",
       {0xFF, 0xFF, 0xFF, 0xFF,                          // the marker
        0x02, 0x58, 0x00, 0x00, 0x02, 0x58, 0x00, 0x00,  // 600 dpi
        0x00, 0x0C, 0x00, 0x05, 0xFF, 0xFF, 0x00, 0x03,  // 12 x 5, offsets -1 and 3
        0x02, 0x00, 0xF0, 0x33,                          // mode 0, 2 bytes: ****......**
        0x02, 0x20, 0xFF, 0xAA,                          // mode 2: 257 - 255 = 2 times AA
        0x02, 0x20, 0x00, 0x81,                          // mode 2: one literal byte 81, then zeros
        0x02, 0x30, 0x01, 0xF0,                          // mode 3: skip 1 byte, replace 1 with F0
        0x04, 0x30, 0x00, 0x18, 0x00, 0x30},             // mode 3: byte 0 becomes 18, the next one 30
       TPictureOpening::Compressed,
       {600u << 16, 600u << 16, 12, 5, -1, 3},
       {"****......**", "*.*.*.*.*.*.", "*......*....", "*......*****", "...**.....**"}},
  };
  OpenDocumentBeside();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("bytes.bmf", c.file);
    TPictureFile picture;
    ASSERT_EQ(picture.OpenPicture(document, dir.File("bytes.bmf")), c.opening);
    const TPictureHeader& header = picture.Header();
    EXPECT_EQ(header.resolutionX, c.header.resolutionX);
    EXPECT_EQ(header.resolutionY, c.header.resolutionY);
    EXPECT_EQ(header.width, c.header.width);
    EXPECT_EQ(header.height, c.header.height);
    EXPECT_EQ(header.xOffset, c.header.xOffset);
    EXPECT_EQ(header.yOffset, c.header.yOffset);
    ASSERT_EQ(picture.RowBytes(), 2u);
    std::vector<std::string> art;
    for (int r = 0; r < header.height; ++r) {
      Bytes row(2, 0xEE);
      ASSERT_EQ(picture.ReadPictureRow(r, row.data()), TRowReading::Read) << r;
      std::string text;
      // The highest bit of a byte is its leftmost pixel: x = 9 tests bit 0x40 of byte 1. All 16
      // bits are drawn so that the next check sees those beyond the width too.
      for (int x = 0; x < 16; ++x) text += (row[std::size_t(x / 8)] & (0x80 >> (x % 8))) ? '*' : '.';
      EXPECT_EQ(text.substr(std::size_t(header.width)), std::string(std::size_t(16 - header.width), '.')) << r;
      art.push_back(text.substr(0, std::size_t(header.width)));
    }
    EXPECT_EQ(art, c.art);
  }
}

TEST_F(PictureTest, AnEarlierRowRestartsTheDecodingAndGivesTheSameRow) {
  const BmfWriter b = TenBySix();
  dir.Write("delta.bmf", b.Compressed({3}));
  dir.Write("plain.bmf", b.Plain());
  OpenDocumentBeside();
  // A mode 3 row can be made only from its predecessor, so stepping back from row 5 to row 3 means
  // decoding from the first row again. The order also asks for row 3 twice running and then moves
  // on to row 4.
  const std::vector<int> order = {5, 3, 3, 4, 0, 5, 2};
  const std::vector<Bytes> compressed = ReadRows("delta.bmf", order);
  const std::vector<Bytes> plain = ReadRows("plain.bmf", order);
  ASSERT_EQ(compressed.size(), order.size());
  EXPECT_EQ(compressed, plain);
  for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(compressed[i], Masked(b.RowBytes(order[i]), 0xC0));
}

TEST_F(PictureTest, TheLastByteMaskFollowsTheWidth) {
  struct Case {
    int width;
    std::uint8_t mask;
  };
  OpenDocumentBeside();
  // The mask keeps the width % 8 highest bits, and a width divisible by 8 keeps the whole byte: 8
  // must give 0xFF, not 0. Width 17 needs a third byte, of which a single pixel counts, hence
  // 0x80.
  for (const Case& c : std::vector<Case>{{10, 0xC0}, {8, 0xFF}, {1, 0x80}, {15, 0xFE}, {17, 0x80}}) {
    SCOPED_TRACE(c.width);
    BmfWriter b(c.width, 1);
    b.SetRow(0, BmfWriter::Row(std::size_t(b.RowLength()), 0xFF));
    dir.Write("mask.bmf", b.Compressed({2}));
    TPictureFile picture;
    ASSERT_EQ(picture.OpenPicture(document, dir.File("mask.bmf")), TPictureOpening::Compressed);
    Bytes row(picture.RowBytes());
    ASSERT_EQ(picture.ReadPictureRow(0, row.data()), TRowReading::Read);
    EXPECT_EQ(row.back(), c.mask);
  }
}

// A 300-byte row from runs of equal bytes: {count, value} in order.
Bytes RowOfRuns(const std::vector<std::pair<std::size_t, std::uint8_t>>& runs) {
  Bytes row;
  for (const auto& [count, value] : runs) row.insert(row.end(), count, value);
  row.resize(300, 0);
  return row;
}

TEST_F(PictureTest, RecordsDecodeAtTheirEdges) {
  // 2400 pixels: rows of 300 bytes, long enough for a far delta offset.
  BmfWriter b(2400, 1);
  struct Case {
    const char* what;
    Bytes record;
    Bytes row;
  };
  // A mode 3 command byte holds the number of bytes to replace, less one, in its upper three bits
  // and the offset in its lower five: 0x42 replaces 3 bytes at offset 2. An offset of 31 goes on
  // in the following bytes until one is not 255, so 31, 255, 4 means 290. In PackBits a count n
  // above 127 repeats the next byte 257 - n times, and a smaller one copies n + 1 literal bytes: 5
  // promises six, of which the record holds two.
  const std::vector<Case> cases = {
      {"offset 31 + 255 + 4", BmfWriter::Record(3, {31, 255, 4, 0xAB}), RowOfRuns({{290, 0}, {1, 0xAB}})},
      {"offsets count from the end of the bytes replaced", BmfWriter::Record(3, {0x42, 7, 8, 9, 0x01, 5}),
       RowOfRuns({{2, 0}, {1, 7}, {1, 8}, {1, 9}, {1, 0}, {1, 5}})},
      {"PackBits 128 repeats 129 times", BmfWriter::Record(2, {128, 0x55, 0, 0x77}),
       RowOfRuns({{129, 0x55}, {1, 0x77}})},
      {"PackBits stops at the row's end", BmfWriter::Record(2, {0x81, 0x11, 0x81, 0x22, 0x81, 0x33}),
       RowOfRuns({{128, 0x11}, {128, 0x22}, {44, 0x33}})},
      {"PackBits data cut short", BmfWriter::Record(2, {5, 1, 2}), RowOfRuns({{1, 1}, {1, 2}})},
      {"a short mode 0 row is completed with zeros", BmfWriter::Record(0, {1, 2}), RowOfRuns({{1, 1}, {1, 2}})},
      {"a delta beyond the row's end changes nothing", BmfWriter::Record(3, {0xFF, 255, 255, 1, 2}),
       RowOfRuns({})},
  };
  OpenDocumentBeside();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The record takes the place of row 0, the picture's single row. No row comes before it, so a
    // delta is applied to zeros and the expected bytes come from the record alone.
    dir.Write("edge.bmf", b.Compressed({0}, 0, c.record));
    TPictureFile picture;
    ASSERT_EQ(picture.OpenPicture(document, dir.File("edge.bmf")), TPictureOpening::Compressed);
    Bytes row(300, 0xEE);
    ASSERT_EQ(picture.ReadPictureRow(0, row.data()), TRowReading::Read);
    EXPECT_EQ(row, c.row);
  }
}

TEST_F(PictureTest, TheWriterFarDeltasRoundTrip) {
  // Changes 40 and 600 bytes apart make offset bytes of 31 + 255 + ...
  BmfWriter b(8 * 700, 3);
  BmfWriter::Row row(700, 0);
  row[40] = 1;
  // Offsets count from the byte after the last one replaced, so byte 650 is 650 - 41 = 609 away,
  // which is 31 + 255 + 255 + 68.
  row[650] = 2;
  b.SetRow(1, row);
  // Bytes 40 and 650 stay as in row 1, so row 2 comes out right only if they are carried over from
  // there.
  row[699] = 3;
  b.SetRow(2, row);
  dir.Write("far.bmf", b.Compressed({3}));
  OpenDocumentBeside();
  EXPECT_EQ(ReadRows("far.bmf", {0, 1, 2}), (std::vector<Bytes>{b.RowBytes(0), b.RowBytes(1), b.RowBytes(2)}));
}

TEST_F(PictureTest, AMode0RecordLongerThanARowKeepsTheRowsWorth) {
  BmfWriter b(16, 2);
  b.SetRow(1, {0x12, 0x34});
  // The last two bytes of the record do not fit the row but must still be passed over: otherwise
  // the record of row 1 would be looked for at 0xCC.
  dir.Write("long.bmf", b.Compressed({0}, 0, BmfWriter::Record(0, {0xAA, 0xBB, 0xCC, 0xDD})));
  OpenDocumentBeside();
  EXPECT_EQ(ReadRows("long.bmf", {0, 1}), (std::vector<Bytes>{{0xAA, 0xBB}, {0x12, 0x34}}));
}

TEST_F(PictureTest, DamagedRowsFailAndTheRowsBeforeStayReadable) {
  const BmfWriter b = TenBySix();
  const Bytes packed = b.Compressed({2});
  const Bytes plain = b.Plain();
  dir.Write("mode1.bmf", b.Compressed({0}, 2, BmfWriter::Record(1, {1, 2})));
  dir.Write("mode7.bmf", b.Compressed({0}, 0, BmfWriter::Record(7, {})));
  dir.Write("cut.bmf", Bytes(packed.begin(), packed.end() - 3));          // the last record short
  dir.Write("cutplain.bmf", Bytes(plain.begin(), plain.end() - 1));       // the last row short
  // The marker takes 4 bytes and the header 16, so 21 bytes leave one of the two that open the
  // first record.
  dir.Write("noword.bmf", Bytes(packed.begin(), packed.begin() + 21));    // half a record word
  OpenDocumentBeside();
  const Bytes r0 = Masked(b.RowBytes(0), 0xC0), r1 = Masked(b.RowBytes(1), 0xC0);
  const Bytes r4 = Masked(b.RowBytes(4), 0xC0), failed{0xFF};
  // Row 3 fails too, although its own record is intact, because rows are decoded in turn and none
  // is reached past a failed one. Asking for row 1 again goes back to the start and works.
  EXPECT_EQ(ReadRows("mode1.bmf", {0, 1, 2, 3, 1}), (std::vector<Bytes>{r0, r1, failed, failed, r1}));
  EXPECT_EQ(ReadRows("mode7.bmf", {0, 1}), (std::vector<Bytes>{failed, failed}));
  EXPECT_EQ(ReadRows("cut.bmf", {4, 5, 0}), (std::vector<Bytes>{r4, failed, r0}));
  EXPECT_EQ(ReadRows("cutplain.bmf", {5, 0}), (std::vector<Bytes>{failed, r0}));
  EXPECT_EQ(ReadRows("noword.bmf", {0}), (std::vector<Bytes>{failed}));
}

TEST_F(PictureTest, UnusableHeadersAreRefused) {
  const Bytes plain = TenBySix().Plain();
  struct Case {
    const char* what;
    Bytes file;
  };
  const std::vector<Case> cases = {
      {"empty", {}},
      {"a short header", Bytes(plain.begin(), plain.begin() + 15)},
      {"a marker alone", {0xFF, 0xFF, 0xFF, 0xFF, 0, 0}},
      {"zero width", BmfWriter(0, 3).Plain()},
      {"zero height", BmfWriter(3, 0).Plain()},
      {"negative height", BmfWriter(3, -2).Plain()},
  };
  OpenDocumentBeside();
  // One object goes through all the cases: each failed opening has to leave it closed, so that a
  // request for row 0 reports NoSuchRow. A plain header is 16 bytes long, which 15 bytes just
  // miss.
  TPictureFile picture;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.Write("bad.bmf", c.file);
    EXPECT_EQ(picture.OpenPicture(document, dir.File("bad.bmf")), TPictureOpening::Failed);
    EXPECT_FALSE(picture.IsOpen());
    Bytes row(4);
    EXPECT_EQ(picture.ReadPictureRow(0, row.data()), TRowReading::NoSuchRow);
  }
  EXPECT_EQ(picture.OpenPicture(document, dir.File("missing.bmf")), TPictureOpening::Failed);
}

TEST_F(PictureTest, PlacementScalesByTheResolutions) {
  struct Case {
    double dpi;
    int x, y, width, height, base;
  };
  // 10 x 6 pixels, reference point 2 pixels in, 1 row above the bottom,
  // placed at (100, 200) font pixels of a 600 dpi layout.
  const std::vector<Case> cases = {
      {300, 100 - 4, 200 - 2 - 12 + 1, 20, 12, 2 + 12 - 1},  // twice as large
      {600, 100 - 2, 200 - 1 - 6 + 1, 10, 6, 1 + 6 - 1},
      {1200, 100 - 1, 200 - 1 - 3 + 1, 5, 3, 1 + 3 - 1},   // 0.5 rounds away from zero
  };
  // The item's y is its top row and base the distance from there down to the reference point, so y
  // + base is 200 in every case. At 300 dpi a picture pixel covers two layout pixels: x is 100 - 2
  // * 2 = 96, the height 6 * 2 = 12 and y 200 - 2 - 12 + 1 = 187, with base 13.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi);
    BmfWriter b(10, 6, c.dpi, c.dpi);
    b.SetOffsets(2, 1);
    dir.Write("pic.bmf", b.Compressed({2}));
    const std::vector<TDisplayItem> items = PlaceAt("BMF=pic.bmf", 100 * Px, 200 * Px);
    ASSERT_EQ(items.size(), 1u);
    ExpectItem(items[0], TItemType::Bitmap, c.x, c.y, c.width, c.height, c.base);
    EXPECT_EQ(NameOf(items[0]), dir.File("pic.bmf"));  // completed with the document's directory
  }
}

TEST_F(PictureTest, PlacementFollowsTheMagnification) {
  // A magnification of 2000 doubles the size, and each resolution acts on its own axis: the width
  // is 10 * 600 / 600 * 2 = 20, the height 6 * 600 / 300 * 2 = 24.
  options.MagOverride = 2000;
  dir.Write("pic.bmf", BmfWriter(10, 6, 600, 300).Plain());
  // The special writes prefix and name in the other case, and pic.bmf is found all the same.
  const std::vector<TDisplayItem> items = PlaceAt("bmf=PIC.BMF", 0, 50 * Px);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].width, 20);
  EXPECT_EQ(items[0].height, 24);
}

TEST_F(PictureTest, SeveralPicturesKeepTheirOwnNames) {
  dir.Write("a.bmf", BmfWriter(8, 8).Plain());
  const std::string other = TempDir().Path();  // removed again: an explicit path that is missing
  TempDir elsewhere;
  const std::string explicitPath = elsewhere.Write("b.bmf", BmfWriter(8, 8).Plain());
  options.PictureDirs = elsewhere.Path();
  ASSERT_EQ(OpenAndScan([&](DviWriter& w) {
              w.Special("BMF=a.bmf").Special("BMF=" + explicitPath).Special("BMF=" + other + "/c.bmf");
              w.Special("BMF=a.bmf");
            }),
            0);
  ASSERT_EQ(InterpretPage(document, 0), 0);
  std::vector<TDisplayItem> items = Items();
  // Three pictures and PageEnd: the missing c.bmf leaves no item, and the second a.bmf must get
  // its right name after b.bmf.
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(NameOf(items[0]), dir.File("a.bmf"));
  EXPECT_EQ(NameOf(items[1]), explicitPath);
  EXPECT_EQ(NameOf(items[2]), dir.File("a.bmf"));
  EXPECT_EQ(items[3].type, TItemType::PageEnd);
}

TEST_F(PictureTest, PicturesThatCannotBeHadPlaceNothingSilently) {
  dir.Write("empty.bmf", Bytes{});
  dir.Write("zero.bmf", BmfWriter(0, 5).Plain());
  // A horizontal resolution of 0 gives no scale to place the picture by, although its size is
  // valid.
  BmfWriter noResolution(4, 4, 0, 300);
  dir.Write("nores.bmf", noResolution.Plain());
  dir.MakeDir("sub");
  for (const char* special : {"BMF=missing.bmf", "BMF=empty.bmf", "BMF=zero.bmf", "BMF=nores.bmf", "BMF=sub"}) {
    SCOPED_TRACE(special);
    EXPECT_TRUE(PlaceAt(special, 0, 0).empty());
    EXPECT_TRUE(platform.Boxes().empty());
    EXPECT_TRUE(document.IsOpen);
  }
}

TEST_F(PictureTest, ABareNameIsLookedForBesideTheDocumentOnly) {
  // The current directory holds a picture of that name; the document's does not.
  TempDir current;
  current.Write("here.bmf", BmfWriter(8, 8).Plain());
  char previous[4096];
  ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(::chdir(current.Path().c_str()), 0);
  const std::vector<TDisplayItem> items = PlaceAt("BMF=here.bmf", 0, 0);
  // The working directory belongs to the whole process, so it is put back before the result is
  // checked. PlaceAt uses EXPECT and returns even when a check fails, so this line is still
  // reached.
  ASSERT_EQ(::chdir(previous), 0);
  EXPECT_TRUE(items.empty());
}

// The last component of a path.
std::string BaseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// What counts is where a path ends up once links and .. are resolved, not how it is spelled:
// inner.bmf is a link but stays inside, while linkdir/out.bmf looks local and leads out.
TEST_F(PictureTest, PicturesComeFromTheDocumentsDirectoryOrAnAllowedOne) {
  TempDir elsewhere;
  const std::string outside = elsewhere.Write("out.bmf", BmfWriter(8, 8).Plain());
  dir.Write("in.bmf", BmfWriter(8, 8).Plain());
  dir.Write("sub/deep.bmf", BmfWriter(8, 8).Plain());
  ASSERT_EQ(::symlink(outside.c_str(), dir.File("escape.bmf").c_str()), 0);
  ASSERT_EQ(::symlink(dir.File("in.bmf").c_str(), dir.File("inner.bmf").c_str()), 0);
  ASSERT_EQ(::symlink(elsewhere.Path().c_str(), dir.File("linkdir").c_str()), 0);
  // This relies on the two temporary directories having the same parent.
  const std::string up = "../" + BaseName(elsewhere.Path()) + "/out.bmf";
  options.Chinese = 0;
  const struct {
    std::string name;
    bool allowElsewhere;
    bool placed;
  } cases[] = {
      {"in.bmf", false, true},           {"sub/deep.bmf", false, true},  {"sub/../in.bmf", false, true},
      {"inner.bmf", false, true},        {dir.File("in.bmf"), false, true},
      {outside, false, false},           {up, false, false},             {"escape.bmf", false, false},
      {"linkdir/out.bmf", false, false}, {"/etc/passwd", false, false},  {"sub/../../" + BaseName(dir.Path()) + "/in.bmf", false, true},
      {outside, true, true},             {up, true, true},               {"escape.bmf", true, true},
  };
  // Archive and plain file must follow the same rule. The one picture member is OTHER.BMF, which
  // matches none of the names, so the lookup goes on to the file system.
  for (const bool archive : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE((archive ? "archive, " : "file, ") + c.name + (c.allowElsewhere ? " (allowed)" : ""));
      // The list is separated by colons, and an entry that does not exist must not spoil the one
      // after it.
      options.PictureDirs = c.allowElsewhere ? "/nonexistent:" + elsewhere.Path() : "";
      platform.Clear();
      const std::vector<std::uint8_t> dvi = Build({Page{1, [&](DviWriter& w) { w.Special("BMF=" + c.name); }}});
      if (archive) {
        DbaWriter dba;
        dba.SetDvi(dvi);
        dba.AddMember("OTHER.BMF", BmfWriter(3, 3).Plain());
        ASSERT_EQ(Open(dba.Bytes(), "doc.dba"), 0);
      } else {
        ASSERT_EQ(Open(dvi), 0);
      }
      ASSERT_EQ(PrescanDocument(document), 0);
      ASSERT_EQ(InterpretPage(document, 0), 0);
      const std::vector<TDisplayItem> items = Items();
      ASSERT_EQ(items.size(), c.placed ? 2u : 1u);
      std::vector<std::string> notices;
      for (const std::string& title : platform.Titles())
        if (title.find("outside the document's directory") != std::string::npos) notices.push_back(title);
      if (c.placed) {
        TPictureFile picture;  // and the renderer may read it
        EXPECT_EQ(picture.OpenPicture(document, NameOf(items[0])), TPictureOpening::Plain);
        EXPECT_TRUE(notices.empty());
      } else {
        // Both the prescan and the interpretation have met the special by now, yet the notice
        // appears once, with the name as the special wrote it.
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_NE(notices[0].find(c.name), std::string::npos);
      }
    }
  }
}

TEST_F(PictureTest, TheRendererOpensNoPictureOutsideTheDocumentsDirectory) {
  TempDir elsewhere;
  const std::string outside = elsewhere.Write("out.bmf", BmfWriter(8, 8).Plain());
  OpenDocumentBeside();
  TPictureFile picture;
  EXPECT_EQ(picture.OpenPicture(document, outside), TPictureOpening::Failed);
  // The option changes while the document stays open and takes effect at the next OpenPicture, so
  // a path is checked at every opening and not just when it is placed.
  options.PictureDirs = elsewhere.Path();
  EXPECT_EQ(picture.OpenPicture(document, outside), TPictureOpening::Plain);
}

class DbaPictureTest : public PictureTest {
 protected:
  // Puts OTHER.BMF before the wanted member, so a lookup that just took the first one would be
  // noticed. Returns 0 once the document is open and prescanned.
  int OpenArchive(const std::vector<Page>& pages, const std::string& member, const Bytes& data) {
    DbaWriter archive;
    archive.SetDvi(Build(pages));
    archive.AddMember("OTHER.BMF", BmfWriter(3, 3).Plain());
    archive.AddMember(member, data);
    if (Open(archive.Bytes(), "doc.dba") != 0) return 1;
    return PrescanDocument(document);
  }
};

TEST_F(DbaPictureTest, MembersAreFoundByTheirLastPathComponent) {
  BmfWriter b = TenBySix();
  // Both slash and backslash separate components and case does not matter, so the first three
  // spellings lead to FIG1.BMF.
  ASSERT_EQ(OpenArchive({Page{1,
                              [](DviWriter& w) {
                                w.Special("BMF=fig1.bmf").Special("BMF=c:\\pics\\fig1.bmf");
                                w.Special("BMF=../elsewhere/FIG1.bmf").Special("BMF=fig2.bmf");
                              }}},
                        "FIG1.BMF", b.Compressed({3, 2})),
            0);
  ASSERT_EQ(InterpretPage(document, 0), 0);
  const std::vector<TDisplayItem> items = Items();
  ASSERT_EQ(items.size(), 4u);  // fig2.bmf is neither a member nor a file
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ExpectItem(items[std::size_t(i)], TItemType::Bitmap, 0, -11, 20, 12, 11);
    TPictureFile picture;
    ASSERT_EQ(picture.OpenPicture(document, NameOf(items[std::size_t(i)])), TPictureOpening::Compressed);
    Bytes row(2);
    ASSERT_EQ(picture.ReadPictureRow(4, row.data()), TRowReading::Read);
    EXPECT_EQ(row, Masked(b.RowBytes(4), 0xC0));
  }
  EXPECT_EQ(items[3].type, TItemType::PageEnd);
}

TEST_F(DbaPictureTest, WithoutAMemberAFileBesideTheArchiveServes) {
  dir.Write("side.bmf", BmfWriter(8, 4, 600, 600).Plain());
  ASSERT_EQ(OpenArchive({Page{1, [](DviWriter& w) { w.Special("BMF=side.bmf"); }}}, "FIG1.BMF",
                        BmfWriter(3, 3).Plain()),
            0);
  ASSERT_EQ(InterpretPage(document, 0), 0);
  const std::vector<TDisplayItem> items = Items();
  ASSERT_EQ(items.size(), 2u);
  // 8 x 4 is the size of side.bmf; the members are 3 x 3, so the size tells which picture was
  // taken.
  EXPECT_EQ(items[0].width, 8);
  EXPECT_EQ(items[0].height, 4);
}

TEST_F(DbaPictureTest, AMemberPointingOutsideTheArchivePlacesNothing) {
  DbaWriter archive;
  archive.SetDvi(Build({Page{1, [](DviWriter& w) { w.Special("BMF=fig1.bmf"); }}}));
  archive.AddMember("FIG1.BMF", Bytes{1, 2, 3});  // shorter than a header
  ASSERT_EQ(Open(archive.Bytes(), "doc.dba"), 0);
  ASSERT_EQ(PrescanDocument(document), 0);
  ASSERT_EQ(InterpretPage(document, 0), 0);
  // What remains is PageEnd: an unusable member is passed over without a message box, and the page
  // is still interpreted to its end.
  EXPECT_EQ(Items().size(), 1u);
  EXPECT_TRUE(platform.Boxes().empty());
}

}  // namespace
}  // namespace zerevuviv
