/*
 * Opens DVI files and archives built in memory and checks the document that results, or the one
 * message and the closed state that a broken file must leave. A DviWriter lays down preamble,
 * pages, postamble and trailer in file order, and most broken files are a valid one with a single
 * value forced or a single part changed. The fixture's document, options and platform are shared
 * by all steps of a test, so loops over cases set the options and often clear the recorded
 * messages before each opening. Many expected numbers follow from byte positions, so a change to
 * the writer's layout can shift them.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <unistd.h>

#include "OpeningFixture.h"

namespace zerevuviv {
namespace {

// Each message holds its Chinese and its English text. Several faults share one Chinese text, so
// only the English text shows which check refused the file.
const TMessage CannotOpen("打不开DVI文件或非法文件类型", "Cannot open DVI file or invalid file type.");
const TMessage InvalidFile("非法DVI文件", "Invalid DVI file");
const TMessage InvalidId("非法DVI文件", "Invalid id.");
const TMessage NoPostPost("非法DVI文件", "Can not find the post_post command");
const TMessage NoPostamble("非法DVI文件", "Can not find the postamble");
const TMessage InvalidChain("非法DVI文件", "Invalid page pointer chaine");
const TMessage InvalidPagePointer("非法DVI文件", "Invalid page pointer");
const TMessage NoSelectedPages("没有选中的页号", "No page(s) found in the selected range");
const TMessage ForbiddenCommand("非法DVI文件", "Forbidden command found in postamble");
const TMessage FontNumberTooLarge("字库号>255", "Font no.>255");
const TMessage EndOfData("DVI文件意外结束", "Unexpected end of DVI file");

// 600 dpi font pixels per TeX point.
constexpr double PixelsPerPoint600 = 600 / 72.27;
// Scales and design sizes are written in these units, so 10 * Points is a ten-point font.
constexpr std::uint32_t Points = 65536;  // DVI units of a TeX point

// Used in a page and again in the postamble, so that both definitions of font 0 agree.
void DefineCmr10(DviWriter& w) { w.FontDef(0, "cmr10", 0x4BF16079, 10 * Points, 10 * Points); }

// Two pages numbered 1 and 2 with one font, up to the postamble.
DviWriter TwoPages() {
  // Stops before the postamble so that each case can add an ending of its own, valid or not.
  DviWriter w;
  w.Preamble();
  w.BeginPage({1});
  DefineCmr10(w);
  w.FontNum(0).SetChar('A').EndPage();
  w.BeginPage({2}).FontNum(0).SetChar('B').EndPage();
  return w;
}

// The postamble (with forced values), its font and post_post.
std::vector<std::uint8_t> Finish(DviWriter w, const DviWriter::PostValues& values = {},
                                 std::optional<int> padding = std::nullopt) {
  // The writer was taken by value, so the caller's pages stay unfinished. The 2 is the id byte of
  // a valid file, and padding is the number of 223 bytes after it; without a value the writer
  // chooses it.
  w.Postamble(values);
  DefineCmr10(w);
  w.PostPost(std::nullopt, 2, padding);
  return w.Bytes();
}

// One page for each number, with that number as the page's first counter; the page-selection tests
// need nothing else of a page.
std::vector<std::uint8_t> Pages(const std::vector<std::int32_t>& numbers) {
  std::vector<DviWriter::Counters> pages;
  for (std::int32_t n : numbers) pages.push_back(DviWriter::Counters{n});
  return MakeDvi(pages);
}

using OpeningTest = OpeningFixture;

TEST_F(OpeningTest, ReadsPostamblePagesAndFonts) {
  DviWriter w;
  w.Preamble(TexNum, TexDen, 1000, "TeX output 2024.01.01:1200");
  w.BeginPage({3, 7});
  // Font 7 is defined before font 3, here and in the postamble, so that the order found later can
  // only come from sorting. The area "fonts/" must end up in front of the font's name.
  w.FontDef(7, "cmr10", 0xABCDEF01, 20 * Points, 10 * Points, 1, "fonts/");
  w.FontDef(3, "cmbx12", 0x11, 12 * Points, 12 * Points);
  // Two nested pushes make the greatest stack depth 2, to which the reader adds 10 levels of
  // reserve.
  w.Push().Push().Pop().Pop().EndPage();
  w.BeginPage({-4}).EndPage();
  w.Postamble();
  w.FontDef(7, "cmr10", 0xABCDEF01, 20 * Points, 10 * Points, 1, "fonts/");
  // A nop between font definitions is allowed in a postamble and must not end the reading of
  // fonts.
  w.Nop();
  w.FontDef(3, "cmbx12", 0x11, 12 * Points, 12 * Points);
  w.PostPost();
  const std::string path = dir.Write("doc.dvi", w.Bytes());

  ASSERT_EQ(OpenDocument(document, path), 0) << OnlyError();
  EXPECT_TRUE(document.IsOpen);
  EXPECT_TRUE(document.File.Reader.IsOpen());
  EXPECT_TRUE(platform.Boxes().empty());
  EXPECT_EQ(platform.Title(), path + ": 'TeX output 2024.01.01:1200'");

  EXPECT_EQ(document.File.BaseOffset, 0);
  EXPECT_EQ(document.File.EntryCount, 0);
  EXPECT_EQ(document.File.Num, TexNum);
  EXPECT_EQ(document.File.Den, TexDen);
  EXPECT_EQ(document.File.Mag, 1000u);
  EXPECT_EQ(document.File.MaxHeight, 43725786u);
  EXPECT_EQ(document.File.MaxWidth, 26362526u);
  EXPECT_EQ(document.File.StackLevels, 2 + 10);

  ASSERT_EQ(document.File.PageCount, 2);
  ASSERT_EQ(document.File.Pages.size(), 2u);
  EXPECT_EQ(document.File.Pages[0].count0, 3);
  // The page chain runs backwards from the last bop, while the table must list pages in file
  // order.
  EXPECT_EQ(document.File.Pages[0].offset, std::uint32_t(w.BopPositions()[0]));
  EXPECT_EQ(document.File.Pages[1].count0, -4);
  EXPECT_EQ(document.File.Pages[1].offset, std::uint32_t(w.BopPositions()[1]));

  ASSERT_EQ(document.Fonts.PkFonts.size(), 2u);
  EXPECT_EQ(document.Fonts.PkFonts[0].number, 3);
  EXPECT_EQ(document.Fonts.PkFonts[0].name, "cmbx12");
  EXPECT_EQ(document.Fonts.PkFonts[1].number, 7);
  EXPECT_EQ(document.Fonts.PkFonts[1].name, "fonts/cmr10");
  EXPECT_EQ(document.Fonts.PkFonts[1].checksum, 0xABCDEF01u);
  EXPECT_EQ(document.Fonts.PkFonts[1].scale, std::int32_t(20 * Points));
  EXPECT_EQ(document.Fonts.PkFonts[1].designSize, std::int32_t(10 * Points));
  EXPECT_TRUE(document.Fonts.CcFonts.empty());
  EXPECT_EQ(document.Fonts.DummyFontNumber, -1);

  ASSERT_EQ(document.Fonts.ZitiSlots.size(), std::size_t(ZitiSlotCount));
  for (const TZitiSlot& slot : document.Fonts.ZitiSlots) EXPECT_EQ(slot.Count(), 0u);

  // At 600 dpi and magnification 1000 a point is about 8.3022 pixels, so a DVI unit is that over
  // 65536. The fixed-point factor is the same value times 2^32, about 544093, and may differ by 1
  // through rounding.
  EXPECT_NEAR(document.File.PixelsPerUnitX, PixelsPerPoint600 / Points, 1e-15);
  EXPECT_NEAR(document.File.PixelsPerUnitY, PixelsPerPoint600 / Points, 1e-15);
  EXPECT_NEAR(double(document.File.FixedX), PixelsPerPoint600 * Points, 1.0);  // factor x 2^32
  EXPECT_EQ(document.File.FixedY, document.File.FixedX);
}

TEST_F(OpeningTest, EmptyCommentShowsNoTitle) {
  ASSERT_EQ(Open(MakeDvi()), 0) << OnlyError();
  EXPECT_TRUE(platform.Titles().empty());
  EXPECT_EQ(document.File.Comment, "");
}

TEST_F(OpeningTest, ResolutionsScaleTheirOwnAxis) {
  options.ResX = 300;
  options.ResY = 1200;
  ASSERT_EQ(Open(MakeDvi()), 0) << OnlyError();
  // 1200 dpi is four times 300 dpi. The fixed-point values get a tolerance of 4 because the
  // rounding error of FixedX is multiplied by four as well.
  EXPECT_NEAR(document.File.PixelsPerUnitX * 4, document.File.PixelsPerUnitY, 1e-18);
  EXPECT_NEAR(double(document.File.FixedX) * 4, double(document.File.FixedY), 4.0);
}

TEST_F(OpeningTest, MagnificationOverrideReplacesTheFiles) {
  struct Case {
    std::uint32_t fileMag;
    std::int32_t override;
    std::uint32_t mag;
  };
  // An override of 0 leaves the file's magnification in force, and another value replaces it
  // without multiplying: 1200 with 500 gives 500, a factor of 0.5.
  const std::vector<Case> cases = {{1000, 0, 1000}, {1000, 2000, 2000}, {1200, 0, 1200}, {1200, 500, 500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fileMag) + " / " + std::to_string(c.override));
    options.MagOverride = c.override;
    ASSERT_EQ(Open(MakeDvi({{1}}, {DviFont{}}, c.fileMag)), 0) << OnlyError();
    EXPECT_EQ(document.File.Mag, c.mag);
    const double factor = c.mag / 1000.0;
    EXPECT_NEAR(document.File.PixelsPerUnitX, factor * PixelsPerPoint600 / Points, 1e-15);
    EXPECT_NEAR(double(document.File.FixedX), factor * PixelsPerPoint600 * Points, 1.0);
  }
}

TEST_F(OpeningTest, TrailerNeedsFourBytes223) {
  // Four is the minimum and there is no fixed maximum; 5 and 7 show that the count need not be a
  // multiple of four either.
  for (int padding : {3, 4, 5, 7, 8, 20}) {
    SCOPED_TRACE(padding);
    platform.Clear();
    const int result = Open(Finish(TwoPages(), {}, padding));
    if (padding < 4) {
      EXPECT_EQ(result, 1);
      EXPECT_EQ(OnlyError(), InvalidFile.chinese);
    } else {
      EXPECT_EQ(result, 0) << OnlyError();
      EXPECT_EQ(document.File.PageCount, 2);
    }
  }
}

// The file is built by a function so that it is made only when its case runs, under the trace that
// names it.
struct BrokenCase {
  std::string name;
  std::function<std::vector<std::uint8_t>()> build;
  TMessage expected;
};

// The prefix comes first in the file and the repeated byte fills the rest.
std::vector<std::uint8_t> Repeated(std::size_t count, std::uint8_t byte, std::vector<std::uint8_t> prefix = {}) {
  prefix.insert(prefix.end(), count, byte);
  return prefix;
}

std::vector<BrokenCase> BrokenCases() {
  using PV = DviWriter::PostValues;
  std::vector<BrokenCase> cases;
  cases.push_back({"empty file", [] { return std::vector<std::uint8_t>(); }, EndOfData});
  cases.push_back({"three bytes", [] { return std::vector<std::uint8_t>{247, 2, 1}; }, EndOfData});
  cases.push_back({"text file", [] {
                     std::string t;
                     for (int i = 0; i < 4; ++i) t += "This is not a DVI file, only a line of text.\n";
                     return std::vector<std::uint8_t>(t.begin(), t.end());
                   },
                   InvalidFile});
  cases.push_back({"no 223 at the end", [] { return Finish(TwoPages(), {}, 0); }, InvalidFile});
  cases.push_back({"three 223 at the end", [] { return Finish(TwoPages(), {}, 3); }, InvalidFile});
  cases.push_back({"id 3", [] {
                     DviWriter w = TwoPages();
                     w.Postamble();
                     DefineCmr10(w);
                     w.PostPost(std::nullopt, 3);
                     return w.Bytes();
                   },
                   InvalidId});
  // With 223 bytes throughout, the search for the id meets no other value, so the id check fails
  // before post_post is looked for.
  cases.push_back({"nothing but 223", [] { return Repeated(400, 223); }, InvalidId});
  // The 2 at position 1 passes as an id, but the post_post opcode lies five bytes before its id,
  // which here would be position -4.
  cases.push_back({"id too near the start", [] { return Repeated(300, 223, {247, 2}); }, NoPostPost});
  cases.push_back({"post_post replaced", [] {
                     DviWriter w = TwoPages();
                     w.Postamble();
                     DefineCmr10(w);
                     // Position of the post_post opcode, taken before it is written; 138 is a nop,
                     // so only the opcode is lost and the pointer, id and trailer stay valid.
                     const std::size_t at = w.Position();
                     w.PostPost();
                     w.PatchByte(at, 138);
                     return w.Bytes();
                   },
                   NoPostPost});
  // The preamble with an empty comment takes 15 bytes, so 15 is a position inside the file that
  // holds a valid opcode, only not that of a postamble.
  for (std::int32_t q : {0x7FFFFF00, -7, 15}) {  // beyond the file, negative, at the first bop
    cases.push_back({"postamble pointer " + std::to_string(q), [q] {
                       DviWriter w = TwoPages();
                       w.Postamble();
                       DefineCmr10(w);
                       w.PostPost(q);
                       return w.Bytes();
                     },
                     NoPostamble});
  }
  cases.push_back({"postamble cut by the end of data", [] {
                     DviWriter w;
                     w.Preamble();
                     const std::int32_t at = std::int32_t(w.Position());
                     // A lone post opcode. Its 28 bytes of parameters would have to come from
                     // post_post and the trailer, which are shorter than that.
                     w.Raw(248);
                     w.PostPost(at);
                     return w.Bytes();
                   },
                   EndOfData});
  // 0 is the preamble's opcode and 14 its last byte; both lie inside the file but neither holds a
  // bop.
  for (std::int32_t p : {0x7FFFFFF0, -2, 0, 14}) {  // beyond the file, negative, the preamble
    cases.push_back({"last bop pointer " + std::to_string(p), [p] {
                       PV v;
                       v.lastBop = p;
                       return Finish(TwoPages(), v);
                     },
                     InvalidPagePointer});
  }
  cases.push_back({"back pointer into a bop's counters", [] {
                     DviWriter w;
                     w.Preamble();
                     w.BeginPage({1}).EndPage();
                     // The first bop stands at 15 and its ten counters fill 16 to 55, so a back
                     // pointer of 20 lands among them, on a byte that is no bop opcode.
                     w.BeginPage({2}, 20).EndPage();
                     return Finish(w);
                   },
                   InvalidPagePointer});
  cases.push_back({"last bop cut by the end of data", [] {
                     // A comment of 124 bytes puts post at 139, so the low byte of
                     // post_post's pointer is a bop opcode 5 bytes before the end.
                     DviWriter w;
                     // The postamble takes 29 bytes, so post_post stands at 168 and its pointer at
                     // 169 to 172. Byte 172 then holds 139, which is both the position of post and
                     // the opcode of bop. The pointer passes the opcode test, and the fault must
                     // be found while reading the 44 bytes of parameters.
                     w.Preamble(TexNum, TexDen, 1000, std::string(124, 'c'));
                     PV v;
                     v.lastBop = 139 + 29 + 4;
                     v.pageCount = 1;
                     w.Postamble(v);
                     w.PostPost();
                     return w.Bytes();
                   },
                   EndOfData});
  cases.push_back({"more bops than t", [] {
                     // t is the page count in the postamble. Both bops are sound here, so only
                     // comparing the length of the chain with t can refuse the file.
                     PV v;
                     v.pageCount = 1;
                     return Finish(TwoPages(), v);
                   },
                   InvalidChain});
  cases.push_back({"bops but t = 0", [] {
                     PV v;
                     v.pageCount = 0;
                     return Finish(TwoPages(), v);
                   },
                   InvalidChain});
  cases.push_back({"fewer bops than t", [] {
                     PV v;
                     v.pageCount = 3;
                     return Finish(TwoPages(), v);
                   },
                   InvalidChain});
  cases.push_back({"page chain in a loop", [] {
                     DviWriter w;
                     w.Preamble();
                     w.BeginPage({1}).EndPage();
                     // The position is taken before the page is written, so this bop points back
                     // to itself. The walk has to be bounded by the page count, as it would never
                     // reach the -1 that ends a chain.
                     w.BeginPage({2}, std::int32_t(w.Position())).EndPage();
                     return Finish(w);
                   },
                   InvalidChain});
  // An empty chain agrees with a count of 0, so the structure is accepted and the refusal comes
  // from page selection.
  cases.push_back({"no pages", [] {
                     DviWriter w;
                     w.Preamble();
                     w.Postamble();
                     w.PostPost();
                     return w.Bytes();
                   },
                   NoSelectedPages});
  cases.push_back({"set_char in the postamble", [] {
                     DviWriter w = TwoPages();
                     w.Postamble();
                     DefineCmr10(w);
                     w.SetChar('A');
                     w.PostPost();
                     return w.Bytes();
                   },
                   ForbiddenCommand});
  cases.push_back({"font number 256", [] {
                     DviWriter w = TwoPages();
                     w.Postamble();
                     // The final 2 is the width of the font number in bytes, since 256 does not
                     // fit in one.
                     w.FontDef(256, "cmr10", 0, 10 * Points, 10 * Points, 2);
                     w.PostPost();
                     return w.Bytes();
                   },
                   FontNumberTooLarge});
  cases.push_back({"a font number defined twice in the postamble", [] {
                     DviWriter w = TwoPages();
                     w.Postamble();
                     // The two definitions of font 7 are kept apart by font 3, so comparing
                     // neighbours in file order would miss them.
                     w.FontDef(7, "cmr10", 0, 10 * Points, 10 * Points);
                     w.FontDef(3, "cmr10", 0, 12 * Points, 10 * Points);
                     w.FontDef(7, "cmr10", 0, 11 * Points, 10 * Points);
                     w.PostPost();
                     return w.Bytes();
                   },
                   TMessage("字库号7在文件尾重复定义", "Font no. 7 is defined twice in the postamble")});
  cases.push_back({"font number 2^32-1", [] {
                     DviWriter w = TwoPages();
                     w.Postamble();
                     // Read as a signed 32-bit value this number is -1, which would slip past a
                     // test for more than 255.
                     w.FontDef(0xFFFFFFFFu, "cmr10", 0, 10 * Points, 10 * Points, 4);
                     w.PostPost();
                     return w.Bytes();
                   },
                   FontNumberTooLarge});
  cases.push_back({"font name beyond the end of data", [] {
                     DviWriter w = TwoPages();
                     w.Postamble();
                     // A font definition written byte by byte: opcode, number 0, checksum, scale,
                     // design size, an empty area and a name said to be 255 bytes long, more than
                     // the file still holds.
                     w.Raw(243).Raw(0).Unsigned(0, 4).Unsigned(0, 4).Unsigned(0, 4).Raw(0).Raw(255);
                     w.PostPost();
                     return w.Bytes();
                   },
                   EndOfData});
  cases.push_back({"archive length beyond the file", [] {
                     const std::vector<std::uint8_t> dvi = Finish(TwoPages());
                     return DbaWriter().SetDvi(dvi).ForceDviLength(std::uint32_t(dvi.size() + 100)).Bytes();
                   },
                   EndOfData});
  cases.push_back({"archive length 0xFFFFFFFF", [] {
                     // As a signed 32-bit number this length would be -1, so it must be compared
                     // with the file size as an unsigned or wider value.
                     return DbaWriter().SetDvi(Finish(TwoPages())).ForceDviLength(0xFFFFFFFFu).Bytes();
                   },
                   EndOfData});
  cases.push_back({"archive length 0", [] {
                     return DbaWriter().SetDvi(Finish(TwoPages())).ForceDviLength(0).Bytes();
                   },
                   EndOfData});
  cases.push_back({"archive length one short", [] {
                     // With exactly four 223 bytes at the end, a length one short leaves three
                     // inside the DVI data. The fourth is still in the file but must not be
                     // counted.
                     const std::vector<std::uint8_t> dvi = Finish(TwoPages(), {}, 4);
                     return DbaWriter().SetDvi(dvi).ForceDviLength(std::uint32_t(dvi.size() - 1)).Bytes();
                   },
                   InvalidFile});
  cases.push_back({"archive with -1 entries", [] {
                     return DbaWriter().SetDvi(Finish(TwoPages())).ForceEntryCount(-1).Bytes();
                   },
                   InvalidFile});
  cases.push_back({"archive entries beyond the file", [] {
                     // At 24 bytes an entry, 30000 entries would need a directory of 720000 bytes.
                     return DbaWriter().SetDvi(Finish(TwoPages())).ForceEntryCount(30000).Bytes();
                   },
                   EndOfData});
  cases.push_back({"archive page pointer into the directory", [] {
                     // Relative to the DVI data, -10 would be inside the directory.
                     PV v;
                     // With one member the DVI data starts at 12 + 24 = 36, so -10 would be byte
                     // 26 of the file. The pointer must be checked before the base offset is
                     // added.
                     v.lastBop = -10;
                     return DbaWriter().SetDvi(Finish(TwoPages(), v)).AddMember("A.BMF", {1, 2, 3}).Bytes();
                   },
                   InvalidPagePointer});
  return cases;
}

TEST_F(OpeningTest, BrokenFilesGiveTheirMessageInBothLanguages) {
  for (const BrokenCase& c : BrokenCases()) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> bytes = c.build();
    // The same bytes are opened once for each language, so the cause of failure is the same and
    // just the text and caption differ.
    for (int chinese : {1, 0}) {
      options.Chinese = std::int16_t(chinese);
      platform.Clear();
      EXPECT_EQ(Open(bytes), 1);
      // Exactly one box: a failure must not be reported again on its way out. The assertion also
      // guards front() below.
      ASSERT_EQ(platform.Boxes().size(), 1u);
      const ScriptedPlatform::Box& box = platform.Boxes().front();
      EXPECT_EQ(box.text, c.expected.Text(chinese != 0));
      EXPECT_EQ(box.caption, chinese ? "错误信息" : "Error message");
      EXPECT_EQ(box.icon, TBoxIcon::Information);
      EXPECT_EQ(box.buttons, TBoxButtons::Ok);
      ExpectClosed();
    }
  }
}

TEST_F(OpeningTest, MissingFileOrDirectoryCannotBeOpened) {
  // A directory exists and may even be opened by the system, yet it must give the same message as
  // a missing file.
  for (const std::string& path : {dir.File("absent.dvi"), dir.MakeDir("folder.dvi")}) {
    SCOPED_TRACE(path);
    for (int chinese : {1, 0}) {
      options.Chinese = std::int16_t(chinese);
      platform.Clear();
      EXPECT_EQ(OpenDocument(document, path), 1);
      EXPECT_EQ(OnlyError(), CannotOpen.Text(chinese != 0));
      ExpectClosed();
    }
  }
}

// An empty name is a failure by its result alone, without a box for the user.
TEST_F(OpeningTest, NoNameFailsWithoutMessage) {
  EXPECT_EQ(OpenDocument(document, ""), 1);
  EXPECT_TRUE(platform.Boxes().empty());
}

TEST_F(OpeningTest, FailureClosesThePreviousDocument) {
  options.MagOverride = 1500;
  ASSERT_EQ(Open(Pages({1, 2, 3})), 0) << OnlyError();
  // Two 223 bytes make this file fail at its trailer, after the three-page document was open.
  // Closing leaves Mag at the 1500 set by the override.
  ASSERT_EQ(Open(Finish(TwoPages(), {}, 2), "bad.dvi"), 1);
  ExpectClosed();
  EXPECT_EQ(document.File.Mag, 1500u);
}

TEST_F(OpeningTest, ArchiveOpensLikeTheDviFileInside) {
  DviWriter w;
  w.Preamble(TexNum, TexDen, 1000, "inside");
  w.BeginPage({5});
  DefineCmr10(w);
  // In a ccfnt font the checksum carries the character height in units of 2^-20 point, so 12u <<
  // 20 means 12 points.
  w.FontDef(9, "ccfnt12", 12u << 20, 12 * Points, 12 * Points);
  w.Special("BMF=PIC1.BMF").EndPage();
  w.BeginPage({6}).EndPage();
  w.Postamble();
  DefineCmr10(w);
  w.FontDef(9, "ccfnt12", 12u << 20, 12 * Points, 12 * Points);
  w.PostPost();
  const std::vector<std::uint8_t> dvi = w.Bytes();

  ASSERT_EQ(Open(dvi), 0) << OnlyError();
  // Copies, because the next opening replaces the contents of the same document.
  const std::vector<TPageEntry> pages = document.File.Pages;
  const std::uint32_t fixedX = document.File.FixedX;
  const std::int16_t ccWidth = document.Fonts.CcFonts.at(0).width;

  DbaWriter archive;
  archive.SetDvi(dvi).AddMember("PIC1.BMF", std::vector<std::uint8_t>(100, 0x55)).AddMember("PIC2.BMF", {1});
  ASSERT_EQ(Open(archive.Bytes(), "doc.dba"), 0) << OnlyError();
  EXPECT_EQ(document.File.EntryCount, 2);
  // A header of 12 bytes and two directory entries of 24 put the DVI data at 60. Page offsets
  // exclude this base, which has to be added when reading from the file.
  EXPECT_EQ(document.File.BaseOffset, 12 + 24 * 2);
  EXPECT_EQ(document.File.DviLength, std::int64_t(dvi.size()));
  EXPECT_EQ(document.File.Comment, "inside");
  ASSERT_EQ(document.File.Pages.size(), pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i) {
    EXPECT_EQ(document.File.Pages[i].count0, pages[i].count0);
    EXPECT_EQ(document.File.Pages[i].offset, pages[i].offset);  // relative to the DVI data
  }
  EXPECT_EQ(document.File.FixedX, fixedX);
  ASSERT_EQ(document.Fonts.PkFonts.size(), 1u);
  ASSERT_EQ(document.Fonts.CcFonts.size(), 1u);
  EXPECT_EQ(document.Fonts.CcFonts[0].width, ccWidth);
}

// PageCount ends at the last page of the wanted parity, so unwanted pages before it are still
// counted. For odd pages among 1, 3, 4, 6, 8 the last match is 3, in second place, which gives 2.
// By sequence the place in the file decides and not the page's number.
TEST_F(OpeningTest, OddEvenTrimsOnlyTheLastPages) {
  struct Case {
    std::int16_t oddEven, bySequence;
    std::vector<std::int32_t> numbers;
    int pageCount;  // 0: "No page(s) found"
  };
  const std::vector<Case> cases = {
      {1, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 9},
      {2, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 10},
      {1, 0, {1, 3, 4, 6, 8}, 2},
      {2, 0, {1}, 0},
      {1, 0, {-3, -2}, 1},   // -3 is odd
      {1, 1, {5, 5, 5, 5}, 3},  // by position: 4 is even
      {2, 1, {5, 5, 5}, 2},
      {0, 0, {2, 4}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "OddEven " << c.oddEven << " sequence " << c.bySequence << " pages "
                                      << c.numbers.size());
    options.OddEven = c.oddEven;
    options.UseSequenceNumbers = c.bySequence;
    platform.Clear();
    const int result = Open(Pages(c.numbers));
    if (c.pageCount == 0) {
      EXPECT_EQ(result, 1);
      EXPECT_EQ(OnlyError(), NoSelectedPages.chinese);
      continue;
    }
    ASSERT_EQ(result, 0) << OnlyError();
    EXPECT_EQ(document.File.PageCount, c.pageCount);
    EXPECT_EQ(document.File.Pages.size(), c.numbers.size());  // every page stays in the table
  }
}

TEST_F(OpeningTest, SortsFontsIntoKinds) {
  DviWriter w;
  w.Preamble();
  w.BeginPage({1}).EndPage();
  w.Postamble();
  // Numbers are out of order and kinds are mixed. Names are compared without regard to case: a
  // "ccfnt" prefix makes a Chinese font, the whole name "ccdummy" the dummy font, and anything
  // else a PK font.
  w.FontDef(9, "cmr10", 1, 10 * Points, 10 * Points);
  w.FontDef(4, "CCFNTK12", 12u << 20, 12 * Points, 12 * Points);
  w.FontDef(7, "CCDUMMY", 0, 10 * Points, 10 * Points);
  w.FontDef(2, "cmmi10", 2, 10 * Points, 10 * Points);
  w.FontDef(5, "ccfn", 3, 10 * Points, 10 * Points);       // too short for "ccfnt"
  w.FontDef(6, "ccdummyx", 4, 10 * Points, 10 * Points);   // not exactly "ccdummy"
  w.PostPost();
  ASSERT_EQ(Open(w.Bytes()), 0) << OnlyError();
  EXPECT_EQ(document.Fonts.DummyFontNumber, 7);
  ASSERT_EQ(document.Fonts.CcFonts.size(), 1u);
  EXPECT_EQ(document.Fonts.CcFonts[0].number, 4);
  std::vector<int> pkNumbers;
  for (const TPkFontDef& f : document.Fonts.PkFonts) pkNumbers.push_back(f.number);
  // PK fonts come out sorted by number; 5 and 6 are here because their names only resemble the
  // special ones.
  EXPECT_EQ(pkNumbers, (std::vector<int>{2, 5, 6, 9}));
}

TEST_F(OpeningTest, ChineseFontCellsAndOrder) {
  options.ResY = 300;  // height follows ResY, width the X factor
  struct Font {
    std::uint32_t number;
    std::uint32_t designPoints;  // width
    double heightPoints;         // in the checksum
  };
  const std::vector<Font> fonts = {{1, 12, 10}, {2, 12, 14}, {3, 20, 5}, {4, 0, 0}, {5, 12, 12}};
  DviWriter w;
  w.Preamble();
  w.BeginPage({1}).EndPage();
  w.Postamble();
  for (const Font& f : fonts) {
    // The height goes into the checksum in units of 2^-20 point, hence the factor 1048576.
    w.FontDef(f.number, "ccfnt" + std::to_string(f.number), std::uint32_t(f.heightPoints * 1048576),
              f.designPoints * Points, f.designPoints * Points);
  }
  w.PostPost();
  ASSERT_EQ(Open(w.Bytes()), 0) << OnlyError();

  std::vector<int> order;
  for (const TCcFontDef& f : document.Fonts.CcFonts) order.push_back(f.number);
  // Wider cells come first and, at equal width, higher ones. Font 3 leads with 166 pixels although
  // it is only 21 high; fonts 2, 5 and 1 are all 100 wide and follow by heights 58, 50 and 42.
  EXPECT_EQ(order, (std::vector<int>{3, 2, 5, 1, 4}));
  for (const TCcFontDef& cc : document.Fonts.CcFonts) {
    SCOPED_TRACE(int(cc.number));
    // Font numbers run from 1 in table order, so the number less 1 finds the row.
    const Font& f = fonts[cc.number - 1];
    // A cell is at least one pixel each way, which font 4 with its zero sizes shows.
    const int width = std::max(1, int(std::lround(f.designPoints * PixelsPerPoint600)));
    const int height = std::max(1, int(std::lround(f.heightPoints * 300 / 72.27)));
    EXPECT_EQ(cc.width, width);
    EXPECT_EQ(cc.height, height);
    EXPECT_EQ(cc.designSize, std::int32_t(f.designPoints * Points));
  }
}

TEST_F(OpeningTest, ChineseHeightFollowsMagnification) {
  options.MagOverride = 2000;
  DviWriter w;
  w.Preamble();
  w.BeginPage({1}).EndPage();
  w.Postamble();
  w.FontDef(1, "ccfnt10", 10u << 20, 10 * Points, 10 * Points);
  w.PostPost();
  ASSERT_EQ(Open(w.Bytes()), 0) << OnlyError();
  ASSERT_EQ(document.Fonts.CcFonts.size(), 1u);
  // Magnification 2000 doubles ten points to 20, about 166 pixels. The height must be scaled too,
  // though it comes from the checksum and not from the font's scale.
  EXPECT_EQ(document.Fonts.CcFonts[0].width, std::lround(20 * PixelsPerPoint600));
  EXPECT_EQ(document.Fonts.CcFonts[0].height, std::lround(20 * PixelsPerPoint600));
}

TEST_F(OpeningTest, Mer2DviBoundsDoNotOutliveTheirDocument) {
  struct Case {
    std::string comment;
    std::array<std::int16_t, 3> bounds;
  };
  // The comment must begin with exactly "Mer2Dvi", case included, which raises each bound by 470.
  // Matching and other comments take turns, so bounds left over from the document before would
  // show up.
  const std::vector<Case> cases = {{"Mer2Dvi 1.0", {{1880, 5640, 8648}}},
                                   {"TeX output", {{1410, 5170, 8178}}},
                                   {"Mer2Dvi", {{1880, 5640, 8648}}},
                                   {"Mer2Dv", {{1410, 5170, 8178}}},
                                   {"mer2dvi", {{1410, 5170, 8178}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comment);
    ASSERT_EQ(Open(MakeDvi({{1}}, {DviFont{}}, 1000, c.comment)), 0) << OnlyError();
    EXPECT_EQ(document.File.IsMer2Dvi, c.bounds[0] == 1880);
    EXPECT_EQ(document.File.HanziBounds, c.bounds);
  }
}

TEST_F(OpeningTest, ReopensAClosedReader) {
  const std::string path = dir.Write("doc.dvi", MakeDvi());
  ASSERT_EQ(OpenDocument(document, path), 0) << OnlyError();
  document.File.Reader.Close();
  // ReopenIfClosed reports failure through RunDocumentOperation, which turns it into the result 1,
  // the message and a closed document.
  EXPECT_EQ(RunDocumentOperation(document, [this] { ReopenIfClosed(document); }), 0);
  EXPECT_TRUE(document.File.Reader.IsOpen());
  EXPECT_TRUE(document.IsOpen);

  document.File.Reader.Close();
  // The file is removed while the reader is closed, so the next reopening has nothing to open.
  ASSERT_EQ(::unlink(path.c_str()), 0);
  for (int chinese : {1, 0}) {
    options.Chinese = std::int16_t(chinese);
    platform.Clear();
    // Set in each round, because the failure in the first round closes the document and the second
    // must start from the same path.
    document.File.FileName = path;
    EXPECT_EQ(RunDocumentOperation(document, [this] { ReopenIfClosed(document); }), 1);
    EXPECT_EQ(OnlyError(), chinese ? "DVI文件打开失败" : "Cannot reopen DVI file!");
    ExpectClosed();
  }
}

TEST_F(OpeningTest, CloseDocumentTwiceIsSafe) {
  ASSERT_EQ(Open(MakeDvi()), 0) << OnlyError();
  CloseDocument(document);
  // The second call meets a document that is already closed and must change nothing and show no
  // message.
  CloseDocument(document);
  ExpectClosed();
  EXPECT_TRUE(platform.Boxes().empty());
  // A closed document opens again.
  ASSERT_EQ(Open(Pages({4, 5})), 0) << OnlyError();
  // Two pages, not the single one of the first document, so the table was filled afresh.
  EXPECT_EQ(document.File.PageCount, 2);
}

}  // namespace
}  // namespace zerevuviv
