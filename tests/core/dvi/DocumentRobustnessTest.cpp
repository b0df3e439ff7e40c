// Truncated, corrupted and random files: each either opens or fails with one
// message and a closed document; none may crash or read out of bounds.
#include <random>

#include "OpeningFixture.h"

namespace zerevuviv {
namespace {

class DocumentRobustnessTest : public OpeningFixture {
 protected:
  // Opens `bytes`; checks that a failure showed exactly one message and left
  // nothing open. Returns the result.
  int OpenChecked(const std::vector<std::uint8_t>& bytes, const std::string& name) {
    platform.Clear();
    const int result = Open(bytes, name);
    if (result == 0) {
      EXPECT_TRUE(document.IsOpen);
      EXPECT_TRUE(platform.Boxes().empty());
      EXPECT_GT(document.File.PageCount, 0);
      EXPECT_LE(document.File.PageCount, document.File.Pages.size());
      for (const TPageEntry& page : document.File.Pages) EXPECT_LT(page.offset, document.File.DviLength);
    } else {
      EXPECT_EQ(result, 1);
      EXPECT_EQ(platform.Boxes().size(), 1u);
      ExpectClosed();
    }
    return result;
  }
};

// A document that exercises every part the opening reads.
std::vector<std::uint8_t> RichDocument() {
  DviWriter w;
  w.Preamble(TexNum, TexDen, 1000, "Mer2Dvi sample");
  w.BeginPage({1});
  w.FontDef(0, "cmr10", 0x4BF16079, 655360, 655360);
  w.FontDef(1, "ccfnt10", 10u << 20, 655360, 655360);
  w.FontDef(2, "ccdummy", 0, 655360, 655360);
  w.FontNum(0).SetChar('A').Push().Right(1000, 2).Pop().EndPage();
  w.BeginPage({2}).FontNum(1).SetChar(0x30).SetChar(0x21).EndPage();
  w.BeginPage({3}).Special("ZiTi=A").EndPage();
  w.Postamble();
  w.FontDef(0, "cmr10", 0x4BF16079, 655360, 655360);
  w.Nop();
  w.FontDef(1, "ccfnt10", 10u << 20, 655360, 655360);
  w.FontDef(2, "ccdummy", 0, 655360, 655360);
  w.PostPost();
  return w.Bytes();
}

// A prefix of a well-formed file opens only when it still ends in post_post,
// the id and four or more 223 bytes.
bool EndsInTrailer(std::size_t length, std::size_t postPost) {
  return length >= postPost + 6 + 4;
}

TEST_F(DocumentRobustnessTest, EveryTruncationFailsCleanlyOrOpens) {
  const std::vector<std::uint8_t> full = RichDocument();
  std::size_t postPost = full.size() - 1;
  while (full[postPost] == 223) --postPost;
  postPost -= 5;
  ASSERT_EQ(full[postPost], 249);
  for (std::size_t length = 0; length <= full.size(); ++length) {
    SCOPED_TRACE(length);
    const std::vector<std::uint8_t> cut(full.begin(), full.begin() + std::ptrdiff_t(length));
    EXPECT_EQ(OpenChecked(cut, "cut.dvi") == 0, EndsInTrailer(length, postPost));
  }
}

TEST_F(DocumentRobustnessTest, EveryTruncatedArchiveFailsCleanlyOrOpens) {
  const std::vector<std::uint8_t> full =
      DbaWriter().SetDvi(RichDocument()).AddMember("PIC.BMF", std::vector<std::uint8_t>(30, 7)).Bytes();
  int opened = 0;
  for (std::size_t length = 0; length <= full.size(); ++length) {
    SCOPED_TRACE(length);
    const std::vector<std::uint8_t> cut(full.begin(), full.begin() + std::ptrdiff_t(length));
    opened += OpenChecked(cut, "cut.dba") == 0;
  }
  // Only cuts inside the member data leave the DVI data whole.
  EXPECT_EQ(opened, 31);
}

TEST_F(DocumentRobustnessTest, EveryCorruptedByteFailsCleanlyOrOpens) {
  const std::vector<std::uint8_t> full = RichDocument();
  for (std::size_t at = 0; at < full.size(); ++at) {
    for (std::uint8_t value : {0, 2, 138, 139, 223, 243, 246, 248, 249, 255}) {
      SCOPED_TRACE(::testing::Message() << "byte " << at << " = " << int(value));
      std::vector<std::uint8_t> bytes = full;
      bytes[at] = value;
      OpenChecked(bytes, "bad.dvi");
    }
  }
}

TEST_F(DocumentRobustnessTest, RandomFilesFailCleanly) {
  std::mt19937 random(20240101);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::uint8_t> bytes(random() % 600);
    for (std::uint8_t& b : bytes) b = std::uint8_t(random());
    // Half of them end like a DVI file, so that the postamble checks run.
    if (round % 2 == 1 && bytes.size() > 20) {
      const std::size_t end = bytes.size();
      for (std::size_t i = end - 4; i < end; ++i) bytes[i] = 223;
      bytes[end - 5] = 2;
      bytes[end - 10] = 249;
      const std::uint32_t q = std::uint32_t(random() % end);
      for (int i = 0; i < 4; ++i) bytes[end - 9 + i] = std::uint8_t(q >> (24 - 8 * i));
      bytes[q] = 248;
    }
    OpenChecked(bytes, "random.dvi");
  }
}

}  // namespace
}  // namespace zerevuviv
