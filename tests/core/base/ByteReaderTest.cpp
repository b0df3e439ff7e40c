/*
 * Checks a buffered file reader against files whose byte at each offset follows from a formula, so
 * a wrong block or offset shows up as a wrong value. The fixture owns a temporary directory and
 * one reader; tests write and open bytes through OpenBytes, then seek, skip and read, and compare
 * with the formula or the original vector. Many lengths and offsets lie near multiples of 512,
 * where a value can begin in one block and end in the next. Reading past the file, or past an end
 * set by SetDataEnd, throws TEndOfData with the message the reader was built with.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/ByteReader.h"
#include "support/DviWriter.h"
#include "support/TempDir.h"

namespace zerevuviv {
namespace {

// i * 7 alone repeats every 256 bytes, so neighbouring blocks would look alike. Adding i / 256
// tells them apart: offset 0 gives 0, offset 256 gives 1 and offset 512 gives 2.
std::uint8_t Pattern(std::int64_t i) { return std::uint8_t(i * 7 + i / 256); }

std::vector<std::uint8_t> PatternBytes(std::size_t length) {
  std::vector<std::uint8_t> bytes(length);
  for (std::size_t i = 0; i < length; ++i) bytes[i] = Pattern(std::int64_t(i));
  return bytes;
}

class ByteReaderTest : public ::testing::Test {
 protected:
  // Opens the bytes in the fixture's reader, which may still have a file open from an earlier
  // call. ASSERT_TRUE needs a function returning void, and its failure leaves only this helper,
  // not the calling test.
  void OpenBytes(const std::vector<std::uint8_t>& bytes) { ASSERT_TRUE(reader.Open(dir.Write("f.bin", bytes))); }

  TempDir dir;
  // Declared after dir, so it is destroyed first, while the directory is still there.
  TByteReader reader{TMessage("测试结束", "test end")};
};

TEST_F(ByteReaderTest, ReadsAcrossBlockBoundaries) {
  OpenBytes(PatternBytes(1300));
  // 1300 bytes make two blocks of 512 and a partial one of 276, so the loop crosses two edges and
  // ends inside a block.
  EXPECT_EQ(reader.FileLength(), 1300);
  for (std::int64_t i = 0; i < 1300; ++i) {
    ASSERT_EQ(reader.Position(), i);
    ASSERT_EQ(reader.ReadByte(), Pattern(i)) << i;
  }
  EXPECT_THROW(reader.ReadByte(), TEndOfData);
}

// A document's parts are closed by assigning fresh ones: the reader that
// is assigned to closes its own file and goes on where the other stood.
TEST_F(ByteReaderTest, AMovedReaderGoesOnWhereTheOtherStoodAndTheOtherIsClosed) {
  OpenBytes(PatternBytes(1300));
  // Gives the reader state that has to move with it: a data end short of the file's, and a
  // position of 511 after one read, so that the next byte is the last of its block.
  reader.SetDataEnd(1000);
  reader.Seek(510);
  ASSERT_EQ(reader.ReadByte(), Pattern(510));
  TByteReader target(TMessage("另一个", "other"));
  // The target has a file of its own open, so the assignment must replace something and not just
  // fill an empty reader.
  ASSERT_TRUE(target.Open(dir.Write("g.bin", PatternBytes(10))));
  target = std::move(reader);
  EXPECT_FALSE(reader.IsOpen());
  EXPECT_EQ(reader.Position(), 0);
  ASSERT_TRUE(target.IsOpen());
  EXPECT_EQ(target.OpenedPath(), dir.File("f.bin"));
  EXPECT_EQ(target.Position(), 511);
  for (std::int64_t i = 511; i < 1000; ++i) ASSERT_EQ(target.ReadByte(), Pattern(i)) << i;
  // Written out because EXPECT_THROW cannot look into the exception. The message must be "test
  // end", which came with the moved reader, and not the target's earlier "other".
  try {
    target.ReadByte();
    ADD_FAILURE() << "read past the data end";
  } catch (const TEndOfData& end) {
    EXPECT_EQ(end.message.english, "test end");
  }
  // A fresh reader closes the file.
  target = TByteReader();
  EXPECT_FALSE(target.IsOpen());
}

TEST_F(ByteReaderTest, SeeksAndReadsValuesThatSpanBlocks) {
  const std::vector<std::uint8_t> bytes = PatternBytes(1300);
  OpenBytes(bytes);
  // The expected value, computed from the vector without the reader: the first byte is the most
  // significant.
  auto bigEndian = [&](std::int64_t at, int count) {
    std::uint32_t v = 0;
    for (int i = 0; i < count; ++i) v = v << 8 | bytes[std::size_t(at + i)];
    return v;
  };
  // Four bytes from 509 take one from the next block, and from 1021 likewise at 1024. Going from
  // 512 to 0 seeks backwards, and 1296 with four bytes ends exactly at the file's length of 1300.
  for (std::int64_t at : {509, 510, 511, 512, 0, 1023, 1021, 100, 1296}) {
    for (int count = 1; count <= 4; ++count) {
      SCOPED_TRACE(::testing::Message() << at << " x " << count);
      reader.Seek(at);
      EXPECT_EQ(reader.ReadUnsigned(count), bigEndian(at, count));
      EXPECT_EQ(reader.Position(), at + count);
    }
  }
  reader.Seek(500);
  // Bytes 500 to 1099 cover the end of one block, the whole of the next and the start of a third
  // in a single read.
  std::uint8_t block[600];
  reader.Read(block, sizeof block);
  EXPECT_EQ(std::vector<std::uint8_t>(block, block + 600),
            std::vector<std::uint8_t>(bytes.begin() + 500, bytes.begin() + 1100));
  reader.Seek(1000);
  reader.Skip(200);
  EXPECT_EQ(reader.ReadByte(), Pattern(1200));
}

TEST_F(ByteReaderTest, SignExtendsSignedValues) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::int32_t value;
  };
  // The top bit of the first byte gives the sign, whatever the width: FF FF FE is 16777214
  // unsigned, less 2^24 gives -2, while 7F FF FF stays 8388607.
  const std::vector<Case> cases = {
      {{0xFF}, -1},
      {{0x7F}, 127},
      {{0x80}, -128},
      {{0x80, 0x00}, -32768},
      {{0x7F, 0xFF}, 32767},
      {{0xFF, 0xFF, 0xFE}, -2},
      {{0x7F, 0xFF, 0xFF}, 8388607},
      {{0x80, 0x00, 0x00, 0x00}, INT32_MIN},
      {{0xFF, 0xFF, 0xFF, 0xFF}, -1},
      {{0x12, 0x34, 0x56, 0x78}, 0x12345678},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    OpenBytes(c.bytes);
    EXPECT_EQ(reader.ReadSigned(int(c.bytes.size())), c.value);
    // The same bytes are read again without a sign, so a lone FF must now give 255.
    reader.Seek(0);
    std::uint32_t expected = 0;
    for (std::uint8_t b : c.bytes) expected = expected << 8 | b;
    EXPECT_EQ(reader.ReadUnsigned(int(c.bytes.size())), expected);
  }
}

TEST_F(ByteReaderTest, ReadingPastTheEndThrowsTheOwnersMessage) {
  struct Case {
    std::size_t length;
    std::int64_t seek;
    int read;  // bytes read after the seek
  };
  // Among these are an empty file, files of exactly one and two blocks, and a read from 510 that
  // wants byte 513 of a file whose last is 512.
  const std::vector<Case> cases = {{0, 0, 1},   {512, 0, 513}, {512, 512, 1}, {513, 510, 4},
                                   {10, 5000, 1}, {1300, 1299, 2}, {1024, 1020, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.length << " seek " << c.seek << " read " << c.read);
    OpenBytes(PatternBytes(c.length));
    // Outside the try block on purpose: a seek beyond the end, such as 5000 in ten bytes,
    // succeeds, and only the read fails.
    reader.Seek(c.seek);
    std::vector<std::uint8_t> buffer(std::size_t(c.read));
    try {
      reader.Read(buffer.data(), buffer.size());
      ADD_FAILURE() << "no end of data";
    } catch (const TEndOfData& end) {
      EXPECT_EQ(end.message.english, "test end");
      EXPECT_EQ(end.message.chinese, "测试结束");
    }
  }
  // A negative position is refused by the seek itself.
  EXPECT_THROW(reader.Seek(-1), TEndOfData);
}

TEST_F(ByteReaderTest, ReadsStopAtTheDataEnd) {
  struct Case {
    std::int64_t end;
    std::int64_t loadedFirst;  // a byte read before the end is set (-1: none)
    std::int64_t last;         // the last byte that can still be read
  };
  // Ends inside a block, on a block's edge, before a block already loaded,
  // and past the file (which the file's length bounds).
  const std::vector<Case> cases = {{700, -1, 699}, {700, 600, 699}, {512, 0, 511},
                                   {512, 100, 511}, {100, 900, 99},  {5000, 10, 1299}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "end " << c.end << " loaded " << c.loadedFirst);
    OpenBytes(PatternBytes(1300));
    // Loads a block before the end is set, so the new end must also hold for bytes already in the
    // buffer. With end 100 and byte 900 loaded, that block lies wholly beyond it.
    if (c.loadedFirst >= 0) {
      reader.Seek(c.loadedFirst);
      reader.ReadByte();
    }
    reader.SetDataEnd(c.end);
    // The last two allowed bytes still read; the one after them throws.
    reader.Seek(c.last - 1);
    EXPECT_EQ(reader.ReadUnsigned(2), std::uint32_t(Pattern(c.last - 1)) << 8 | Pattern(c.last));
    EXPECT_THROW(reader.ReadByte(), TEndOfData);
    reader.Seek(c.last - 2);
    // Four bytes from last - 2 want one too many: with the end at 700 these are 697 to 700, and
    // 699 is the last allowed.
    std::uint8_t four[4];
    EXPECT_THROW(reader.Read(four, 4), TEndOfData);
  }
  // Opening again reads the whole file.
  OpenBytes(PatternBytes(1300));
  reader.Seek(1299);
  EXPECT_EQ(reader.ReadByte(), Pattern(1299));
}

TEST_F(ByteReaderTest, ClosedReaderAndMissingFile) {
  EXPECT_FALSE(reader.Open(dir.File("missing")));
  EXPECT_FALSE(reader.IsOpen());
  // A closed reader throws the same exception as one at its end, so callers have one case to
  // handle.
  EXPECT_THROW(reader.ReadByte(), TEndOfData);
  OpenBytes({1, 2, 3});
  EXPECT_TRUE(reader.IsOpen());
  reader.Close();
  // Closing twice is allowed.
  reader.Close();
  EXPECT_FALSE(reader.IsOpen());
}

TEST_F(ByteReaderTest, OpensANameThatDiffersInCase) {
  dir.Write("PAPER.DVI", std::vector<std::uint8_t>{42});
  ASSERT_TRUE(reader.Open(dir.File("paper.dvi")));
  // The path reported is the one found on the disk, not the one asked for.
  EXPECT_EQ(reader.OpenedPath(), dir.File("PAPER.DVI"));
  EXPECT_EQ(reader.ReadByte(), 42);
}

}  // namespace
}  // namespace zerevuviv
