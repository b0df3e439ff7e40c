#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "PageTestSupport.h"
#include "writers/BmfEncoder.h"
#include "support/BmfWriter.h"
#include "support/DviWriter.h"
#include "support/TempDir.h"

namespace zerevuviv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Pictures drawn by the page renderer from their files, row by row.
class PictureDrawingTest : public ::testing::Test {
 protected:
  PictureDrawingTest() {
    page.options.Zoom = 1;  // depth 1
    page.document.File.FileName = dir.File("doc.dvi");
  }

  // A picture item of w x h view pixels at (x, y) for the file `name`.
  void AddPicture(const std::string& name, int w, int h, int x, int y) {
    const std::uint32_t ref = std::uint32_t(page.document.Page.PictureNames.size());
    const std::string path = dir.File(name);
    page.document.Page.PictureNames.insert(page.document.Page.PictureNames.end(), path.begin(), path.end());
    page.document.Page.PictureNames.push_back('\0');
    page.Add(TItemType::Bitmap, w, h, x, y, h - 1, ref);
  }

  std::unique_ptr<TMemoryDevice> Draw(int width, int height) {
    auto image = std::make_unique<TMemoryDevice>(width, height);
    page.Draw(*image, TViewRect{0, 0, width, height});
    return image;
  }

  static bool Black(const TMemoryDevice& image, int x, int y) { return image.Color(x, y) == TRgbColor{0, 0, 0}; }

  // The picture scaled to w x h as one ScaleBitmap of all its rows does it.
  static std::vector<bool> Reference(const BmfWriter& b, int width, int height, int w, int h) {
    Bytes rows;
    for (int r = 0; r < height; ++r) rows.insert(rows.end(), b.RowBytes(r).begin(), b.RowBytes(r).end());
    for (int r = 0; r < height; ++r) rows[std::size_t(r * b.RowLength() + b.RowLength() - 1)] &=
        std::uint8_t(0xFF << (b.RowLength() * 8 - width));
    Bytes dib(DibRowBytes(w, 1) * std::size_t(h), 0);
    EXPECT_EQ(ScaleBitmap(TRowWindow::Whole(TConstBitmapView::Glyph(rows.data(), width, height)), w, h, {0, 0, w, h},
                          TBitmapView::Dib(dib.data(), w, h, 1), {0, 0}),
              0);
    std::vector<bool> ink;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) ink.push_back(test::DibPixel(dib, w, h, 1, x, y) != 0);
    return ink;
  }

  void ExpectPicture(const TMemoryDevice& image, const std::vector<bool>& ink, int w, int h, int x0, int y0) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        ASSERT_EQ(Black(image, x0 + x, y0 + y), ink[std::size_t(y * w + x)]) << "at " << x << ", " << y;
  }

  TempDir dir;
  test::TPageFixture page;
};

BmfWriter RandomPicture(int width, int height) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> percent(0, 99);
  BmfWriter b(width, height);
  b.Paint([&](int, int) { return percent(random) < 30; });
  return b;
}

TEST_F(PictureDrawingTest, EveryScaleAndRowModeDrawsWhatScalingAllRowsGives) {
  const BmfWriter b = RandomPicture(37, 29);
  struct Case {
    const char* file;
    Bytes bytes;
  };
  const std::vector<Case> files = {
      {"plain.bmf", b.Plain()}, {"packed.bmf", b.Compressed({2})}, {"delta.bmf", b.Compressed({3, 0, 2})}};
  struct Size {
    int w, h;
  };
  for (const Case& file : files) {
    dir.Write(file.file, file.bytes);
    for (const Size& size : std::vector<Size>{{37, 29}, {74, 58}, {12, 9}, {37, 5}, {5, 87}, {1, 1}}) {
      SCOPED_TRACE(std::string(file.file) + " at " + std::to_string(size.w) + " x " + std::to_string(size.h));
      page.document.Page.DisplayList.Clear();
      page.document.Page.PictureNames.clear();
      AddPicture(file.file, size.w, size.h, 3, 4);
      const auto image = Draw(100, 100);
      ExpectPicture(*image, Reference(b, 37, 29, size.w, size.h), size.w, size.h, 3, 4);
      EXPECT_TRUE(page.platform.Boxes().empty());
    }
  }
}

TEST_F(PictureDrawingTest, BandsAndPartlyHiddenPicturesDrawTheirVisibleRows) {
  // 32000 pixels wide at depth 1: bands of 16 rows.
  const BmfWriter b = RandomPicture(40, 50);
  dir.Write("delta.bmf", b.Compressed({3}));
  AddPicture("delta.bmf", 80, 100, -20, -30);  // half of it left of and above the page
  const auto image = Draw(32000, 70);
  const std::vector<bool> whole = Reference(b, 40, 50, 80, 100);
  for (int y = 0; y < 70; ++y)
    for (int x = 0; x < 60; ++x)
      ASSERT_EQ(Black(*image, x, y), whole[std::size_t((y + 30) * 80 + x + 20)]) << "at " << x << ", " << y;
}

TEST_F(PictureDrawingTest, ADamagedPictureDrawsTheRowsBeforeTheDamage) {
  BmfWriter b(16, 10);
  b.Paint([](int, int) { return true; });
  dir.Write("damaged.bmf", b.Compressed({0}, 6, BmfWriter::Record(1, {0xFF, 0xFF})));
  const Bytes plain = b.Plain();
  dir.Write("short.bmf", Bytes(plain.begin(), plain.end() - 2 * 3));  // the last three rows missing
  AddPicture("damaged.bmf", 16, 10, 0, 0);
  AddPicture("short.bmf", 16, 10, 20, 0);
  AddPicture("missing.bmf", 16, 10, 40, 0);
  const auto image = Draw(60, 12);
  for (int y = 0; y < 12; ++y) {
    SCOPED_TRACE(y);
    EXPECT_EQ(Black(*image, 5, y), y < 6);
    EXPECT_EQ(Black(*image, 25, y), y < 7);
    EXPECT_FALSE(Black(*image, 45, y));
  }
  EXPECT_TRUE(page.platform.Boxes().empty());
}

TEST_F(PictureDrawingTest, ADbaMemberIsDrawnFromTheArchive) {
  BmfWriter b(8, 4);
  b.Paint([](int x, int y) { return x == y; });
  DbaWriter archive;
  archive.SetDvi(Bytes(100, 0));
  archive.AddMember("FIG1.BMF", b.Compressed({2}));
  dir.Write("doc.dba", archive.Bytes());
  page.document.File.FileName = dir.File("doc.dba");
  page.document.File.EntryCount = 1;
  page.document.File.BaseOffset = 12 + 24;
  AddPicture("c:\\pics\\fig1.bmf", 8, 4, 1, 1);
  const auto image = Draw(12, 8);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(Black(*image, 1 + x, 1 + y), x == y) << x << ", " << y;
}

// A hostile archive member: it declares 32767 x 32767 pixels, but the file
// ends after ten rows, of which the first is solid and the rest repeat it.
// Drawing it shrunk to a few view pixels must end with the file's rows (it
// once scaled all 32767 blank rows below them, for every band and zoom,
// and took seconds per page).
TEST_F(PictureDrawingTest, APictureDeclaringMoreRowsThanItsFileHoldsEndsWithTheFile) {
  TPictureHeader header;
  header.resolutionX = header.resolutionY = 300u << 16;
  header.width = header.height = 32767;
  Bytes member = BmfMarker();
  const Bytes headerBytes = BmfHeader(header);
  member.insert(member.end(), headerBytes.begin(), headerBytes.end());
  const Bytes solid = BmfRecord(TBmfRowMode::PackBits, PackBitsRow(Bytes((32767 + 7) / 8, 0xFF)));
  member.insert(member.end(), solid.begin(), solid.end());
  for (int r = 1; r < 10; ++r) {
    const Bytes same = BmfRecord(TBmfRowMode::Delta, {});
    member.insert(member.end(), same.begin(), same.end());
  }
  DbaWriter archive;
  archive.SetDvi(Bytes(100, 0));
  archive.AddMember("HUGE.BMF", member);
  dir.Write("doc.dba", archive.Bytes());
  page.document.File.FileName = dir.File("doc.dba");
  page.document.File.EntryCount = 1;
  page.document.File.BaseOffset = 12 + 24;
  AddPicture("huge.bmf", 40, 40, 2, 2);

  for (const double zoom : {1.0, 0.2}) {
    SCOPED_TRACE(zoom);
    page.options.Zoom = zoom;
    const auto image = Draw(60, 60);
    // The first view row's cell holds the ten rows: black at 1:1, the
    // lightest grey when shrunk; every row below is paper.
    std::vector<int> inkedRows;
    int inkedColumns = 0;
    for (int y = 0; y < 60; ++y) {
      int inked = 0;
      for (int x = 0; x < 60; ++x) inked += image->Color(x, y) != TRgbColor{255, 255, 255};
      if (inked > 0) inkedRows.push_back(y);
      inkedColumns = std::max(inkedColumns, inked);
    }
    EXPECT_EQ(inkedRows.size(), 1u);
    EXPECT_EQ(inkedColumns, zoom == 1 ? 40 : 8);
  }
  EXPECT_TRUE(page.platform.Boxes().empty());
}

}  // namespace
}  // namespace zerevuviv
