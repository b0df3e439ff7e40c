// bmftool: images of every kind become the same BMF rows with the header
// asked for, an archive it packs serves its pictures, and bad input or a bad
// command line is refused with a message and leaves no output behind.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/dvi/PageFixture.h"
#include "writers/DbaArchiveWriter.h"
#include "support/BmfWriter.h"
#include "support/ProcessRunner.h"

namespace zerevuviv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// 11 x 3: ink where the characters are '#'.
const std::vector<std::string> Shape = {
    "#.........#",
    ".##.....##.",
    "...#####...",
};
// Eleven is deliberately not a multiple of 8: a packed row takes two bytes, and the last five bits
// of the second are padding that the tests can check.
constexpr int ShapeWidth = 11, ShapeHeight = 3;

// Gives the rows that every converted image is compared with, one bit per pixel, ink as 1 and the
// leftmost pixel in bit 0x80. The first line has ink at x = 0 and x = 10, so it becomes 80 20; the
// second becomes 60 C0 and the third 1F 00.
std::vector<Bytes> ShapeRows() {
  std::vector<Bytes> rows;
  for (const std::string& line : Shape) {
    // Starting from zero keeps the five padding bits clear. The comparison is by whole bytes, so a
    // stray padding bit in the tool's output makes a test fail.
    Bytes row(2, 0);
    for (int x = 0; x < ShapeWidth; ++x)
      if (line[std::size_t(x)] == '#') row[std::size_t(x / 8)] |= std::uint8_t(0x80 >> (x % 8));
    rows.push_back(row);
  }
  return rows;
}

// Writes the shape as text, where 1 is ink. No line break separates the rows, so the last digit of
// the first row touches the first digit of the second, and a reader has to count pixels by the
// width instead of by lines.
std::string PlainPbm() {
  // Comments, and pixels with and without space between them.
  std::string pbm = "P1\n# a shape\n11 # width\n3\n";
  for (std::size_t y = 0; y < Shape.size(); ++y)
    for (char c : Shape[y]) {
      pbm += c == '#' ? '1' : '0';
      if (y == 1) pbm += ' ';
    }
  return pbm + "\n";
}

// Raw PBM packs its pixels just as ShapeRows() does, high bit first with 1 as ink, so the expected
// rows serve as pixel data after a short text header.
Bytes RawPbm() {
  const std::string head = "P4\n11 3\n";
  Bytes pbm(head.begin(), head.end());
  for (Bytes row : ShapeRows()) {
    // 0x1F covers columns 11 to 15, which lie outside the picture. The first row's second byte
    // goes from 20 to 3F here, yet the converted row must still read 20.
    row[1] |= 0x1F;  // padding bits set: they must not become ink
    pbm.insert(pbm.end(), row.begin(), row.end());
  }
  return pbm;
}

// The shape as a PNG of `format`; paper is white, or transparent black
// with alpha, ink black, or a grey just below the threshold.
bool WritePng(const std::string& path, png_uint_32 format, bool darkGreyInk) {
  // The simplified libpng interface wants the structure zeroed and its version set before any
  // call; the remaining fields describe the pixel buffer passed at the end.
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = ShapeWidth;
  png.height = ShapeHeight;
  png.format = format;
  // One channel for grey, three for RGB and four for RGBA; it is also the distance in bytes
  // between neighbouring pixels in the buffer.
  const int channels = int(PNG_IMAGE_PIXEL_CHANNELS(format));
  Bytes pixels(std::size_t(ShapeWidth * ShapeHeight * channels), 255);
  for (int y = 0; y < ShapeHeight; ++y)
    for (int x = 0; x < ShapeWidth; ++x) {
      const bool ink = Shape[std::size_t(y)][std::size_t(x)] == '#';
      std::uint8_t* p = &pixels[std::size_t((y * ShapeWidth + x) * channels)];
      // Without alpha, paper is 128, so together with ink of 127 the two greys sit on either side
      // of the threshold. With alpha, paper gets the same black as ink of 0, and only the alpha
      // channel tells them apart.
      const std::uint8_t grey = ink ? (darkGreyInk ? 127 : 0) : (format & PNG_FORMAT_FLAG_ALPHA ? 0 : 128);
      for (int c = 0; c < channels; ++c) p[c] = grey;
      // Has to follow the loop above, which also wrote the grey value into the last channel. Ink
      // becomes fully opaque and paper fully transparent.
      if (format & PNG_FORMAT_FLAG_ALPHA) p[channels - 1] = ink ? 255 : 0;
    }
  // The zero row stride tells libpng that the rows are packed without gaps, and the null pointer
  // that there is no colour map. The call returns zero on failure, which becomes false here.
  return png_image_write_to_file(&png, path.c_str(), 0, pixels.data(), 0, nullptr) != 0;
}

// Any failure of stat counts as absent, so a path inside a missing directory gives false too.
bool Exists(const std::string& path) {
  struct stat s;
  return stat(path.c_str(), &s) == 0;
}

// A file that cannot be opened reads as an empty string, so comparing the result with known
// contents also fails when the file has gone.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class BmftoolTest : public PageFixture {
 protected:
  // OpenPicture() is handed `document`, so every test starts with one already opened. The callback
  // adds nothing to the page. A failed assertion here keeps the test body from running.
  void SetUp() override { ASSERT_EQ(OpenAndScan([](DviWriter&) {}), 0); }

  // Puts -e before the caller's arguments because the tests search for English messages. The check
  // of the Chinese text therefore starts the program without this helper.
  test::ProcessResult Bmftool(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv = {test::BinDir() + "/bmftool", "-e"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return test::RunProcess(argv);
  }

  // The rows of a picture as the viewer reads them.
  std::vector<Bytes> Rows(TPictureFile& picture) const {
    std::vector<Bytes> rows;
    for (int r = 0; r < picture.Header().height; ++r) {
      Bytes row(picture.RowBytes());
      // A row that cannot be read is reported but still added, so the result has as many rows as
      // the header states and the later comparison shows which ones differ.
      EXPECT_EQ(picture.ReadPictureRow(r, row.data()), TRowReading::Read);
      rows.push_back(row);
    }
    return rows;
  }
};

// Runs five input files through both output modes. Every run writes the same out.bmf, so each one
// also has to replace the result of the run before.
TEST_F(BmftoolTest, EveryImageKindGivesTheSameRowsPlainOrCompressed) {
  struct Case {
    const char* name;
    std::string file;
  };
  std::vector<Case> cases = {{"P1", dir.Write("shape.pbm", PlainPbm())}, {"P4", dir.Write("raw.pbm", RawPbm())}};
  const std::vector<std::tuple<const char*, png_uint_32, bool>> pngs = {
      {"grey 127 is ink, 128 paper", PNG_FORMAT_GRAY, true},
      {"RGB", PNG_FORMAT_RGB, false},
      {"transparent is paper", PNG_FORMAT_RGBA, false},
  };
  for (const auto& [name, format, darkGrey] : pngs) {
    // The number comes from the cases gathered so far: two exist before the loop, so the files are
    // shape2.png, shape3.png and shape4.png and none overwrites another.
    const std::string path = dir.File(std::string("shape") + std::to_string(cases.size()) + ".png");
    ASSERT_TRUE(WritePng(path, format, darkGrey)) << name;
    cases.push_back({name, path});
  }
  for (const Case& c : cases) {
    for (const bool plain : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (plain ? ", plain" : ", compressed"));
      std::vector<std::string> arguments = {"picture", c.file, dir.File("out.bmf")};
      if (plain) arguments.push_back("--plain");
      const test::ProcessResult result = Bmftool(arguments);
      ASSERT_EQ(result.exitCode, 0) << result.err;
      TPictureFile picture;
      // The opening result tells which storage form was written, so this checks that --plain took
      // effect. The pixels are then compared through the reader, which leaves the exact compressed
      // bytes open.
      ASSERT_EQ(picture.OpenPicture(document, dir.File("out.bmf")),
                plain ? TPictureOpening::Plain : TPictureOpening::Compressed);
      EXPECT_EQ(picture.Header().width, ShapeWidth);
      EXPECT_EQ(picture.Header().height, ShapeHeight);
      EXPECT_EQ(Rows(picture), ShapeRows());
    }
  }
}

// Checks how --dpi and --ref reach the header, with the value given both as a separate argument
// and after an equals sign.
TEST_F(BmftoolTest, HeaderHoldsTheResolutionAndReferencePoint) {
  const std::string image = dir.Write("shape.pbm", PlainPbm());
  struct Case {
    std::vector<std::string> options;
    // Half a dot per inch is 0x8000 in this form, so 72.5 is 72 x 65536 + 32768. A single --dpi
    // value fills both fields, while 600:300 gives the horizontal one first.
    std::uint32_t resolutionX, resolutionY;  // dpi x 65536
    // On the command line y counts down from the top row, but yOffset counts up from the bottom
    // one, so yOffset is 3 - 1 - y. A y of 0 gives 2 and a y of 7 gives -5. The x value passes
    // through unchanged, and a point outside the picture is accepted.
    int xOffset, yOffset;
  };
  const std::vector<Case> cases = {
      {{}, 300u << 16, 300u << 16, 0, 0},  // the bottom-left pixel
      {{"--dpi", "600:300", "--ref", "5,0"}, 600u << 16, 300u << 16, 5, 2},
      {{"--dpi=72.5", "--ref=-4,7"}, 72u << 16 | 0x8000, 72u << 16 | 0x8000, -4, -5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.options));
    std::vector<std::string> arguments = {"picture", image, dir.File("out.bmf")};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const test::ProcessResult result = Bmftool(arguments);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    TPictureFile picture;
    ASSERT_EQ(picture.OpenPicture(document, dir.File("out.bmf")), TPictureOpening::Compressed);
    EXPECT_EQ(picture.Header().resolutionX, c.resolutionX);
    EXPECT_EQ(picture.Header().resolutionY, c.resolutionY);
    EXPECT_EQ(picture.Header().xOffset, c.xOffset);
    EXPECT_EQ(picture.Header().yOffset, c.yOffset);
  }
}

TEST_F(BmftoolTest, UnusableImagesAreRefusedAndTheOldOutputStays) {
  // All the failing runs aim at this one file, so its old text shows after each of them that a
  // refused image did not touch the output.
  const std::string output = dir.Write("out.bmf", std::string("previous contents"));
  // With the full signature in front, the file is taken for a PNG, and the error has to come from
  // reading it as one instead of from the check for unknown formats.
  const std::string pngSignature = "\x89PNG\r\n\x1a\n";
  struct Case {
    const char* name;
    std::string contents;
    const char* message;
  };
  // The sizes make each fault plain. The P4 image of 16 x 4 needs 2 x 4 = 8 bytes and has three;
  // the 3 x 3 P1 image needs nine pixels and has three. The width of 40000 is refused for its size
  // although no pixel data follows.
  const std::vector<Case> cases = {
      {"P4 rows cut short", "P4\n16 4\n\xFF\xFF\xFF", "incomplete"},
      {"P1 pixels cut short", "P1 3 3 1 0 1", "incomplete"},
      {"P1 with a stray character", "P1 2 2 1 0 x 1", "invalid character"},
      {"no height", "P1 2", "header is incomplete"},
      {"zero width", "P1 0 2", "1 to 32767"},
      {"wider than a BMF header holds", "P4 40000 1\n", "1 to 32767"},
      {"a grey PGM", "P5 2 2 255\n\x01\x02\x03\x04", "is not a PBM (P1, P4) or PNG"},
      {"a PNG signature and nothing else", pngSignature + "garbage", "Cannot read PNG image"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const test::ProcessResult result = Bmftool({"picture", dir.Write("bad.img", c.contents), output});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(ReadText(output), "previous contents");
  }
  // The same output path with a good image must now succeed, which shows that the refusals above
  // were not caused by the path itself.
  const test::ProcessResult written = Bmftool({"picture", dir.Write("shape.pbm", PlainPbm()), output});
  ASSERT_EQ(written.exitCode, 0) << written.err;
  // The old contents began with the letter p, so a first byte of 0xFF can only come from the new
  // file.
  EXPECT_EQ(ReadFileBytes(output)[0], 0xFF) << "replaced by the picture";
  // Looks for leftovers whose names start with out.bmf and a further dot. The finished out.bmf
  // lacks that second dot and does not match.
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    EXPECT_EQ(entry.path().filename().string().rfind("out.bmf.", 0), std::string::npos)
        << "left behind: " << entry.path();
  const test::ProcessResult missing = Bmftool({"picture", dir.File("missing.pbm"), dir.File("new.bmf")});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("Cannot read image file"), std::string::npos) << missing.err;
  EXPECT_FALSE(Exists(dir.File("new.bmf")));
  // A directory that does not exist is a failure to write, with status 1, and not a usage error,
  // although the path came from the command line.
  const test::ProcessResult unwritable =
      Bmftool({"picture", dir.Write("shape.pbm", PlainPbm()), dir.File("no/such/dir/out.bmf")});
  EXPECT_EQ(unwritable.exitCode, 1);
  EXPECT_NE(unwritable.err.find("Cannot write"), std::string::npos) << unwritable.err;
}

// Status 2 with the usage text is kept for a wrong command line; unusable files give status 1 in
// the other tests.
TEST_F(BmftoolTest, BadCommandLinesExitWithUsage) {
  const std::string image = dir.Write("shape.pbm", PlainPbm());
  // The resolution is stored times 65536 in 32 bits, so 70000 would need 4587520000, more than
  // 4294967295. Neither doc.dvi nor pic.bmf is created, so the pack lines must be refused for
  // their form before those files are read.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"convert", image},
      {"picture", image},
      {"picture", image, "a.bmf", "b.bmf"},
      {"picture", image, "a.bmf", "--dpi", "0"},
      {"picture", image, "a.bmf", "--dpi", "300:"},
      {"picture", image, "a.bmf", "--dpi", "70000"},
      {"picture", image, "a.bmf", "--dpi"},
      {"picture", image, "a.bmf", "--ref", "3"},
      {"picture", image, "a.bmf", "--ref", "3,y"},
      {"picture", image, "a.bmf", "--colour"},
      {"pack", "doc.dvi", "pic.bmf"},
      {"pack", "doc.dvi", "-o", "doc.dba"},
      {"pack", "doc.dvi", "pic.bmf", "-o"},
  };
  for (const std::vector<std::string>& arguments : cases) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    const test::ProcessResult result = Bmftool(arguments);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("usage: bmftool"), std::string::npos) << result.err;
  }
  EXPECT_FALSE(Exists(dir.File("a.bmf")));
  // Help that was asked for goes to standard output with status 0, whereas the same text after a
  // mistake goes to standard error.
  const test::ProcessResult help = Bmftool({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("usage: bmftool"), std::string::npos);
  // Chinese unless -e.
  const test::ProcessResult chinese = test::RunProcess({test::BinDir() + "/bmftool", "picture"});
  EXPECT_EQ(chinese.exitCode, 2);
  EXPECT_NE(chinese.err.find("用法"), std::string::npos) << chinese.err;
}

// The archive opens as a document whose special finds the picture as a
// member, whatever directory the picture came from.
TEST_F(BmftoolTest, PackedArchiveServesItsPictures) {
  BmfWriter shape(ShapeWidth, ShapeHeight);
  for (int r = 0; r < ShapeHeight; ++r) shape.SetRow(r, ShapeRows()[std::size_t(r)]);
  // The special names the picture in lower case and without a directory, while the file is
  // pics/FIG1.BMF. The lookup therefore has to ignore case, and the packer has to drop the
  // directory.
  const std::string dvi = dir.Write("doc.dvi", Build({Page{1, [](DviWriter& w) { w.Special("BMF=fig1.bmf"); }}}));
  const std::string fig = dir.Write("pics/FIG1.BMF", shape.Smallest());
  // Packed ahead of the wanted picture, so that the lookup has to go past a first member that does
  // not match.
  const std::string other = dir.Write("other.bmf", BmfWriter(3, 3).Plain());
  // The output directory is missing on purpose. The same command is repeated once it exists, so
  // the directory is the only difference between failure and success.
  const test::ProcessResult result = Bmftool({"pack", dvi, other, fig, "-o", dir.File("out/doc.dba")});
  ASSERT_EQ(result.exitCode, 1) << "no directory out/";
  dir.MakeDir("out");
  const test::ProcessResult packed = Bmftool({"pack", dvi, other, fig, "-o", dir.File("out/doc.dba")});
  ASSERT_EQ(packed.exitCode, 0) << packed.err;
  const Bytes archive = ReadFileBytes(dir.File("out/doc.dba"));
  // Must come before the next check, which reads at a fixed position; a shorter archive stops the
  // test here.
  ASSERT_GE(archive.size(), DbaDviOffset(2));
  // Byte 44 is where the name of the second member starts. The string is read up to a zero byte,
  // so the name has to be terminated as well as stripped of its directory.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&archive[12 + 24 + 8])), "FIG1.BMF");

  options.PkPathTemplate = dir.File("PIXEL/DPI$d");  // no font is needed
  ASSERT_EQ(session.LoadDocument(dir.File("out/doc.dba")), 0) << platform.LastBoxText();
  const std::vector<TDisplayItem> items = Items();  // the page shown first
  ASSERT_EQ(items.size(), 2u);
  ASSERT_EQ(items[0].type, TItemType::Bitmap);
  TPictureFile picture;
  // The item's ref is an offset into PictureNames, where the names end in a zero byte. No fig1.bmf
  // lies beside the document on disk, so the picture has to come out of the archive just loaded.
  ASSERT_EQ(picture.OpenPicture(document, std::string(document.Page.PictureNames.data() + items[0].ref)),
            TPictureOpening::Compressed);
  EXPECT_EQ(Rows(picture), ShapeRows());
}

// Each case pairs one bad file with otherwise good ones, so the message can be tied to that file.
// No run succeeds, so out.dba must be absent after every one.
TEST_F(BmftoolTest, PackRefusesBadMembersAndWritesNothing) {
  const std::string dvi = dir.Write("doc.dvi", Build({Page{1, [](DviWriter&) {}}}));
  const std::string pic = dir.Write("pic.bmf", BmfWriter(8, 2).Plain());
  const Bytes dviBytes = ReadFileBytes(dvi);
  // Dropping the last ten bytes damages the end of the DVI file and leaves its beginning intact,
  // so a look at the first bytes alone would not notice.
  const std::string cut = dir.Write("cut.dvi", Bytes(dviBytes.begin(), dviBytes.end() - 10));
  Bytes shortRows = BmfWriter(8, 4).Plain();
  // One byte less leaves the last row incomplete while the header still promises four rows.
  shortRows.pop_back();
  struct Case {
    const char* name;
    std::vector<std::string> files;
    const char* message;
  };
  // ABCDEFGHI.BMF has 9 + 4 = 13 characters, one over the limit. PIC.BMF lies in another directory
  // than pic.bmf, but members are told apart by bare name without regard to case, so the two
  // collide.
  const std::vector<Case> cases = {
      {"a name of 13 characters", {dvi, dir.Write("a/ABCDEFGHI.BMF", BmfWriter(8, 2).Plain())}, "longer than 12"},
      {"one name twice, in two cases", {dvi, pic, dir.Write("b/PIC.BMF", BmfWriter(8, 2).Plain())}, "given twice"},
      {"not a DVI file", {pic, pic}, "is not a DVI file"},
      {"a DVI file cut short", {cut, pic}, "not a DVI"},
      {"a DBA archive as the DVI file", {dir.Write("in.dba", DbaArchiveBytes(dviBytes, {})), pic},
       "is a DBA archive already"},
      {"a picture of no height", {dvi, dir.Write("flat.bmf", BmfWriter(8, 0).Plain())}, "is not a BMF picture"},
      {"plain rows cut short", {dvi, dir.Write("short.bmf", shortRows)}, "is not a BMF picture"},
      {"a missing picture", {dvi, dir.File("missing.bmf")}, "Cannot read BMF file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> arguments = {"pack"};
    arguments.insert(arguments.end(), c.files.begin(), c.files.end());
    arguments.insert(arguments.end(), {"-o", dir.File("out.dba")});
    const test::ProcessResult result = Bmftool(arguments);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_FALSE(Exists(dir.File("out.dba")));
  }
}

}  // namespace
}  // namespace zerevuviv
