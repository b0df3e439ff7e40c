/*
 * Loads DVI documents against PK files built for the purpose in a test directory, and checks what
 * the font loader makes of them: bitmaps, metrics, advances, message boxes, generator starts and
 * whether the PK file survives on disk. A test writes the file and sets options or limits first,
 * then calls OpenAndLoad on a document from MakeFontDocument, and only then reads the results.
 * OpenAndLoad gives 0 for a document that opened and 1 for one that was refused. Case tables that
 * load documents build a new TFontSetup for each row, so the files and boxes of one row cannot
 * answer for another.
 */
#include "fonts/PkFont.h"

#include <algorithm>
#include <functional>
#include <map>

#include <unistd.h>

#include "FontFixture.h"

namespace zerevuviv {
namespace {

// A star is ink and a dot is blank. The three shapes differ in width and height as well as in
// pixels, so a glyph stored under the wrong code cannot pass by chance.
const GlyphArt ArtA = {
    "..**..",
    ".*..*.",
    "******",
    "*....*",
};
const GlyphArt ArtB = {
    "***.",
    "*..*",
    "***.",
    "*..*",
    "***.",
};
// Within a row no two neighbouring pixels agree, so run lengths gain nothing here; that makes it a
// fitting shape for the raw encoding below.
const GlyphArt ArtC = {
    "*.*.*.*.*.",
    ".*.*.*.*.*",
};

// F_OK asks only whether the path exists, so a file that is present but unreadable still counts.
bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// 10 pt at 600 dpi with TeX's units: one TFM unit (2^-20 of the design
// size) is 0.625 sp, so half the design size advances 327680 sp.
constexpr std::int32_t HalfDesignAdvance = 327680;

using PkFontTest = TFontFixture;

// The file holds A, C, B while the document asks for B and A, so neither order may matter, and C
// has to be stepped over to reach B.
TEST_F(PkFontTest, LoadsTheNeededGlyphsWithTheirMetrics) {
  PkCharacter a = PkChar('A', ArtA, -1, 3);
  PkCharacter b = PkChar('B', ArtB, 2, -4);
  b.tfmWidth = 1 << 20;  // the whole design size
  const std::string path = WritePk("cmr10", {a, PkChar('C', ArtC), b});
  ASSERT_EQ(OpenAndLoad(MakeFontDocument({{"cmr10", {'B', 'A'}}})), 0) << platform.LastBoxText();

  EXPECT_EQ(Art(0, 'A'), ArtA);
  EXPECT_EQ(Art(0, 'B'), ArtB);
  // Glyph gives a null pointer for a character that was not loaded, so the pointer is checked
  // before its fields are read.
  const TPkGlyph* glyphA = Glyph(0, 'A');
  ASSERT_NE(glyphA, nullptr);
  EXPECT_EQ(glyphA->width, 6);
  EXPECT_EQ(glyphA->height, 4);
  EXPECT_EQ(glyphA->hoff, -1);
  EXPECT_EQ(glyphA->voff, 3);
  // A keeps the TFM width PkChar gives it, half the design size: 655360 sp / 2 = 327680 sp. B was
  // set to the whole size and must advance twice as far.
  EXPECT_EQ(glyphA->advance, HalfDesignAdvance);
  EXPECT_EQ(Glyph(0, 'B')->hoff, 2);
  EXPECT_EQ(Glyph(0, 'B')->voff, -4);
  EXPECT_EQ(Glyph(0, 'B')->advance, 2 * HalfDesignAdvance);
  // C is in the file but not used by the document, so it gets no glyph at all. A character that is
  // used but absent from the file gets a blank one instead.
  EXPECT_EQ(Glyph(0, 'C'), nullptr);
  ASSERT_EQ(document.Fonts.PkPaths.size(), 1u);
  EXPECT_EQ(document.Fonts.PkPaths[0], path);
  // The reader must be closed after a successful load, and a load that found everything shows no
  // box and starts no generator.
  EXPECT_FALSE(document.Loader.PkReader.IsOpen());
  EXPECT_TRUE(platform.Boxes().empty());
  EXPECT_TRUE(platform.Starts().empty());
}

// In TeX's unit a character advances by the width TeX added to h: the TFM
// width times the scaled size with TeX's truncating steps. In another unit
// the width times the font's factor, rounded.
TEST(PkFontAdvance, IsTexsScaledWidthInTexsUnitAndTheRoundedProductOtherwise) {
  struct Case {
    const char* name;
    std::uint32_t num;
    std::uint32_t scale;
    std::int32_t tfmWidth;
    std::int32_t advance;
  };
  // 0x080003 is 524291, three units above half of 2^20, which is what leaves a fraction to drop or
  // round. At 2^27 the factor is 2^27 / 2^20 = 128, so the product is exact: 524291 x 128 =
  // 67109248.
  const std::vector<Case> cases = {
      // 524291 x 655360 / 2^20 = 327681.875
      {"TeX's unit drops the fraction", TexNum, 655360, 0x080003, 327681},
      {"TeX's unit, exact", TexNum, 655360, 0x080000, 327680},
      // a DVI unit of 2 sp: 327681.875 / 2 = 163840.94
      {"another unit rounds", 2 * TexNum, 655360, 0x080003, 163841},
      // 2048 pt: TeX refuses the font; 524291 x 128
      {"a size beyond TeX's rounds", TexNum, 1u << 27, 0x080003, 67109248},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFontSetup setup;
    PkCharacter a = PkChar('A', ArtA);
    a.tfmWidth = c.tfmWidth;
    setup.WritePk("cmr10", {a});
    TFontUse use("cmr10", {'A'});
    // With scale and design size equal the font is not magnified, so the large size of the last
    // case does not move the search away from the 600 dpi directory.
    use.scale = use.designSize = c.scale;  // at its design size: the PK file at 600 dpi
    ASSERT_EQ(setup.OpenAndLoad(MakeFontDocument({use}, 1000, {}, c.num)), 0) << setup.platform.LastBoxText();
    ASSERT_NE(setup.Glyph(0, 'A'), nullptr);
    EXPECT_EQ(setup.Glyph(0, 'A')->advance, c.advance);
  }
}

// The order is 599, then 600, then 601: with all three present 599 wins, and without it 600 wins
// over 601. The first file found ends the search, even when a later one has the exact resolution.
TEST_F(PkFontTest, SearchesTheResolutionsBelowAtAndAbove) {
  struct Case {
    std::vector<int> present;
    int found;
  };
  const std::vector<Case> cases = {
      {{601}, 601},
      {{599}, 599},
      {{600, 601}, 600},
      {{599, 600, 601}, 599},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "found at " << c.found);
    TFontSetup setup;
    // The rows number dpi - 595: 4 for 599, 5 for 600 and 6 for 601. Checking height as well as
    // path shows that the glyph really came from the file whose path was recorded.
    for (int dpi : c.present) {
      // The glyph's height tells the files apart.
      setup.WritePk("cmr10", {PkChar('A', GlyphArt(std::size_t(dpi - 595), "*"))}, dpi);
    }
    ASSERT_EQ(setup.OpenAndLoad(MakeFontDocument({{"cmr10", {'A'}}})), 0) << setup.platform.LastBoxText();
    EXPECT_EQ(setup.document.Fonts.PkPaths[0], setup.PkPath("cmr10", c.found));
    EXPECT_EQ(setup.Glyph(0, 'A')->height, c.found - 595);
    EXPECT_TRUE(setup.platform.Starts().empty());
  }
}

// The document asks for the name in lower case while the file on disk has upper-case letters and a
// lower-case extension; the search has to match them regardless of case.
TEST_F(PkFontTest, FindsAndDeletesTheFileUnderItsOwnCase) {
  PkWriter pk;
  pk.Preamble().Character(PkChar('A', ArtA)).Post();
  // PkPaths must hold the name as it stands on disk, not the one put together from the document.
  // On a case-sensitive file system only the former can be opened or deleted.
  const std::string good = dir.Write("PIXEL/DPI600/CMR10.pk", pk.Bytes());
  ASSERT_EQ(OpenAndLoad(MakeFontDocument({{"cmr10", {'A'}}})), 0) << platform.LastBoxText();
  EXPECT_EQ(document.Fonts.PkPaths[0], good);
  EXPECT_EQ(Art(0, 'A'), ArtA);

  // A damaged file is deleted under the name it was opened by.
  TFontSetup other;
  // The first byte, 1, is neither a no-op (246) nor pre (247), so the file is rejected at once.
  const std::string damaged = other.dir.Write("PIXEL/DPI600/CMBX10.pk", std::vector<std::uint8_t>{1, 2, 3});
  ASSERT_EQ(other.OpenAndLoad(MakeFontDocument({{"cmbx10", {'A'}}})), 1);
  EXPECT_FALSE(Exists(damaged));
  EXPECT_EQ(other.platform.LastBoxText(),
            "Invalid PK file.\n\"" + damaged + "\" deleted.\nPlease reopen the DVI file.");
}

TEST_F(PkFontTest, LongFontNamesAndPathsLoad) {
  // Forty characters, well past the eight of a classic file name, combined below with a directory
  // of a hundred.
  const std::string name = "a-font-name-of-forty-characters-for-test";
  // Replaces the template before the load that reads it. It has no closing slash, and $d becomes
  // the resolution, so the directory searched is DPI600.
  options.PkPathTemplate = dir.Path() + "/" + std::string(100, 'p') + "/PIXEL/DPI$d";
  const std::string path = dir.Write(std::string(100, 'p') + "/PIXEL/DPI600/" + name + ".PK", [] {
    PkWriter pk;
    pk.Preamble().Character(PkChar('A', ArtA)).Post();
    return pk.Bytes();
  }());
  ASSERT_EQ(OpenAndLoad(MakeFontDocument({{name, {'A'}}})), 0) << platform.LastBoxText();
  EXPECT_EQ(document.Fonts.PkPaths[0], path);
  EXPECT_EQ(Art(0, 'A'), ArtA);
}

// Files that load, each with the glyphs it must give.
TEST_F(PkFontTest, AcceptsWellFormedVariants) {
  struct Case {
    std::string what;
    std::function<void(PkWriter&)> write;
    std::vector<std::uint32_t> needed;
    std::map<std::uint32_t, GlyphArt> expected;
  };
  // Takes the character by value and returns the changed copy. The encoding is overwritten too, so
  // leaving out the last argument sets it to Smallest.
  auto forced = [](PkCharacter c, PkForm form, PkEncoding encoding = PkEncoding::Smallest) {
    c.form = form;
    c.encoding = encoding;
    return c;
  };
  // Loading stops at the last needed glyph, which is why the damaged tail passes: flag byte 250 is
  // refused when the loader still has to read past it, as RejectsDamagedFiles shows. For a
  // character listed twice the first packet stands, so ArtA and not ArtB is expected.
  const std::vector<Case> cases = {
      {"two no-ops before pre",
       [](PkWriter& pk) {
         PkPreamble preamble;
         preamble.leadingNoOps = 2;
         pk.Preamble(preamble).Character(PkChar('A', ArtA)).Post();
       },
       {'A'},
       {{'A', ArtA}}},
      {"specials, numeric specials and no-ops between packets",
       [](PkWriter& pk) {
         // 300 bytes do not fit a one-byte count, so this special carries a two-byte one. A reader
         // that misjudged the size of any count would lose its place before the first character.
         pk.Preamble().Special("mode=ljfour").Special(std::string(300, 'x'), 2).NumSpecial(7).NoOp(3);
         pk.Character(PkChar('B', ArtB)).Special("between", 4).Character(PkChar('A', ArtA)).Post();
       },
       {'A', 'B'},
       {{'A', ArtA}, {'B', ArtB}}},
      {"a needed character listed twice gives its first occurrence",
       [](PkWriter& pk) { pk.Preamble().Character(PkChar('A', ArtA)).Character(PkChar('A', ArtB)).Post(); },
       {'A'},
       {{'A', ArtA}}},
      {"characters in descending order",
       [](PkWriter& pk) {
         // A reader that took the codes to be ascending could give up on A after seeing C.
         pk.Preamble().Character(PkChar('C', ArtC)).Character(PkChar('B', ArtB)).Character(PkChar('A', ArtA));
         pk.Post();
       },
       {'A', 'B', 'C'},
       {{'A', ArtA}, {'B', ArtB}, {'C', ArtC}}},
      {"once every needed glyph is loaded, a damaged tail goes unnoticed",
       [](PkWriter& pk) { pk.Preamble().Character(PkChar('A', ArtA)).RawBytes({250, 251, 0, 7}); },
       {'A'},
       {{'A', ArtA}}},
      {"extended short, long and raw packets",
       [&](PkWriter& pk) {
         // The offsets -300 and 500 do not fit the signed bytes of the short form, so A needs the
         // extended form on its own account. Between them the three packets cover three header
         // layouts.
         pk.Preamble()
             .Character(forced(PkChar('A', ArtA, -300, 500), PkForm::ExtendedShort))
             .Character(forced(PkChar('B', ArtB), PkForm::Long))
             .Character(forced(PkChar('C', ArtC), PkForm::Short, PkEncoding::Raw))
             .Post();
       },
       {'A', 'B', 'C'},
       {{'A', ArtA}, {'B', ArtB}, {'C', ArtC}}},
      {"unused characters of every form are skipped",
       [&](PkWriter& pk) {
         // Each form stores its packet length in a field of another size. A wrong length for X, Y
         // or Z would put the reader in the middle of a packet, and A would not be found.
         pk.Preamble()
             .Character(forced(PkChar('X', ArtB), PkForm::Long))
             .Character(forced(PkChar('Y', ArtC), PkForm::ExtendedShort))
             .Character(forced(PkChar('Z', ArtA), PkForm::Short, PkEncoding::Raw))
             .Character(PkChar('A', ArtA))
             .Post();
       },
       {'A'},
       {{'A', ArtA}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TFontSetup setup;
    PkWriter pk;
    c.write(pk);
    const std::string path = setup.WritePkBytes("cmr10", pk.Bytes());
    ASSERT_EQ(setup.OpenAndLoad(MakeFontDocument({{"cmr10", c.needed}})), 0) << setup.platform.LastBoxText();
    for (const auto& [code, art] : c.expected) EXPECT_EQ(setup.Art(0, std::uint8_t(code)), art) << char(code);
    // A file that loads must stay on disk; only the damaged ones in the tests below are removed.
    EXPECT_TRUE(Exists(path));
    EXPECT_FALSE(setup.document.Loader.PkReader.IsOpen());
  }
}

// A side of 0 is raised to 1 and the other is kept: five rows of no width become five rows of one
// blank pixel, and a character with neither rows nor columns becomes a single blank pixel.
TEST_F(PkFontTest, ZeroSizedCharacterIsABlankOnePixelGlyphWithItsAdvance) {
  PkCharacter space = PkChar(' ', GlyphArt(5, ""));
  // 3 x 2^18 is 786432 of 2^20 units. The advance is then 655360 x 3/4 = 491520 sp, the same as 3
  // x 327680 / 2 below; the missing ink does not shorten it.
  space.tfmWidth = 3 << 18;  // three quarters of the design size
  PkCharacter empty = PkChar('-', GlyphArt());
  WritePk("cmr10", {space, empty, PkChar('A', ArtA)});
  ASSERT_EQ(OpenAndLoad(MakeFontDocument({{"cmr10", {' ', '-', 'A'}}})), 0) << platform.LastBoxText();
  EXPECT_EQ(Art(0, ' '), GlyphArt(5, "."));
  EXPECT_EQ(Glyph(0, ' ')->advance, 3 * HalfDesignAdvance / 2);
  EXPECT_EQ(Art(0, '-'), GlyphArt(1, "."));
  EXPECT_EQ(Art(0, 'A'), ArtA);
}

// Damaged files: the document closes with the reason; a file that is bad
// (not merely too big) is deleted so that it is made afresh.
TEST_F(PkFontTest, RejectsDamagedFiles) {
  struct Case {
    std::string what;
    std::function<std::vector<std::uint8_t>()> bytes;
    std::string reason;  // English
    bool deleted;
  };
  // Turns a function that fills a writer into one that returns the finished bytes. The inner
  // lambda captures write by value because it outlives this call inside the table.
  auto file = [](std::function<void(PkWriter&)> write) {
    return [write] {
      PkWriter pk;
      write(pk);
      return pk.Bytes();
    };
  };
  // The runs already fill the glyph when one byte of the packet is still unread. The encoding is
  // fixed to run lengths so that the decoder's count of runs against length is what fails, with
  // code 4.
  PkCharacter overlong = PkChar('A', ArtA);
  overlong.extraRaster = {0x00};
  overlong.encoding = PkEncoding::RunLength;
  // The long form is chosen because its four-byte length can state a value above 65535; the raster
  // itself stays small. The limit is checked on the stated length, and the file is kept.
  PkCharacter tooBig = PkChar('A', ArtA);
  tooBig.form = PkForm::Long;
  tooBig.lengthAdjust = 70000;
  PkCharacter extended = PkChar('A', ArtA);
  extended.form = PkForm::ExtendedShort;
  extended.encoding = PkEncoding::Raw;
  // The low two bits of the flag are the high part of the length, here 1, so the packet claims at
  // least 65536 bytes. The raw encoding above agrees with dyn_f 14.
  extended.flag = 0xE5;  // dyn_f 14, extended short with a length beyond 16 bits
  PkCharacter backwards = PkChar('A', ArtA);
  // Takes off the whole raster and three bytes more, so the stated end lies three bytes before the
  // raster begins. The cast comes before the minus because size() is unsigned and would wrap
  // round.
  backwards.lengthAdjust = -std::int64_t(EncodePkRaster(ArtA, PkEncoding::Smallest).bytes.size()) - 3;
  const std::vector<Case> cases = {
      {"first byte after the no-ops is not pre",
       file([](PkWriter& pk) {
         // One no-op is allowed and skipped; the byte that follows it must then be pre, and 0x42
         // is not.
         PkPreamble preamble;
         preamble.leadingNoOps = 1;
         preamble.preByte = 0x42;
         pk.Preamble(preamble).Character(PkChar('A', ArtA)).Post();
       }),
       "Invalid PK file", true},
      {"identification byte is not 89",
       file([](PkWriter& pk) {
         PkPreamble preamble;
         preamble.id = 88;
         pk.Preamble(preamble).Character(PkChar('A', ArtA)).Post();
       }),
       "Invalid PK id", true},
      {"flag byte 247 to 255 among the commands",
       file([](PkWriter& pk) { pk.Preamble().RawBytes({250}).Character(PkChar('A', ArtA)).Post(); }),
       "Invalid PK command.", true},
      {"raster with a byte left over",
       file([&](PkWriter& pk) { pk.Preamble().Character(overlong).Post(); }),
       "failed to unpack the character. Error code=4", true},
      {"file ends inside a raster",
       [] {
         PkWriter pk;
         pk.Preamble().Character(PkChar('B', ArtB)).Character(PkChar('A', ArtA)).Post(false);
         std::vector<std::uint8_t> bytes = pk.Bytes();
         // LastPacket describes A, the character written last, so the cut leaves B whole and one
         // byte of A's raster. The failure thus comes while a needed glyph is being unpacked, not
         // while B is being skipped.
         bytes.resize(pk.LastPacket().rasterPosition + 1);
         return bytes;
       },
       "Unexpected end of PK file", true},
      {"file ends inside the preamble", [] { return std::vector<std::uint8_t>{247, 89, 20, 'x'}; },
       "Unexpected end of PK file", true},
      {"file ends without post", file([](PkWriter& pk) { pk.Preamble().Character(PkChar('B', ArtB)); }),
       "Unexpected end of PK file", true},
      {"packet length that would seek backwards",
       file([&](PkWriter& pk) { pk.Preamble().Character(backwards).Post(); }), "Invalid PK file", true},
      {"long-form packet longer than 65535 bytes",
       file([&](PkWriter& pk) { pk.Preamble().Character(tooBig).Post(); }), "Character too big!", false},
      {"extended short packet longer than 65535 bytes",
       file([&](PkWriter& pk) { pk.Preamble().Character(extended).Post(); }), "Character too big!", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TFontSetup setup;
    const std::string path = setup.WritePkBytes("cmr10", c.bytes());
    EXPECT_EQ(setup.OpenAndLoad(MakeFontDocument({{"cmr10", {'A'}}})), 1);
    EXPECT_FALSE(setup.document.IsOpen);
    EXPECT_FALSE(setup.document.Loader.PkReader.IsOpen());
    EXPECT_EQ(Exists(path), !c.deleted);
    // One box and no more: the reason for the rejection must not be followed by a second message
    // about the font that could not be loaded.
    ASSERT_EQ(setup.platform.Boxes().size(), 1u);
    // A deleted file gets the reason, its path and the request to reopen; a kept file gets the
    // bare reason. The frame adds its own full stop, so "Invalid PK command." shows two in a row.
    const std::string expected =
        c.deleted ? c.reason + ".\n\"" + path + "\" deleted.\nPlease reopen the DVI file." : c.reason;
    EXPECT_EQ(setup.platform.LastBoxText(), expected);
    EXPECT_TRUE(setup.platform.Starts().empty());
  }
}

// A file read to its end without a fault that lacks a character the document
// sets is kept, whatever the checksums: the character is blank, the reason is
// shown and the document stays open. Checksums that are both set and differ
// get the drivers' warning as well.
TEST_F(PkFontTest, ASoundFileIsNotDeletedForACharacterItLacks) {
  // Every row lacks B and so must show the same box. The checksums decide only whether the warning
  // appears, and a checksum of 0 on either side counts as not given.
  const struct {
    const char* what;
    std::uint32_t pkChecksum, documentChecksum;
    const char* fileName;
    bool mismatch;
  } cases[] = {
      {"checksums agree", 0x4BF16079, 0x4BF16079, "cmr10", false},
      {"checksums agree, file name in another case", 0x4BF16079, 0x4BF16079, "CMR10", false},
      {"checksums differ", 0x4BF16079, 0x12345678, "cmr10", true},
      {"document gives none", 0x4BF16079, 0, "cmr10", false},
      {"file gives none", 0, 0x4BF16079, "cmr10", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TFontSetup setup;
    PkPreamble preamble;
    preamble.checksum = c.pkChecksum;
    PkWriter pk;
    pk.Preamble(preamble).Character(PkChar('A', ArtA)).Post();
    const std::string path = setup.WritePkBytes(c.fileName, pk.Bytes());
    // B is what the file lacks. A is there to show that the glyphs which do exist are still
    // loaded.
    TFontUse use("cmr10", {'A', 'B'});
    use.checksum = c.documentChecksum;
    EXPECT_EQ(setup.OpenAndLoad(MakeFontDocument({use})), 0);
    EXPECT_TRUE(Exists(path));
    EXPECT_TRUE(setup.document.IsOpen);
    ASSERT_EQ(setup.platform.Boxes().size(), 1u);
    EXPECT_EQ(setup.platform.LastBoxText(), "undefined character(s) found.\n\"" + path + "\"");
    // The warning goes to the titles and not to a box, so the single box counted above holds in
    // the mismatch case too. It names the font as the document does, and the file by its path.
    const std::vector<std::string>& titles = setup.platform.Titles();
    const std::string warning = "Warning: checksum mismatch in font cmr10 (\"" + path + "\")";
    EXPECT_EQ(std::count(titles.begin(), titles.end(), warning), c.mismatch ? 1 : 0);
    EXPECT_TRUE(setup.platform.Starts().empty());
    EXPECT_EQ(setup.Art(0, 'A'), ArtA);
    // The absent character still gets an entry, one blank pixel with advance 0, so Glyph is not
    // null here.
    EXPECT_EQ(setup.Art(0, 'B'), GlyphArt{"."});  // drawn as nothing
    EXPECT_EQ(setup.Glyph(0, 'B')->advance, 0);
  }
}

// cmr10 at 10 pt and 600 dpi is 83 pixels; a glyph may be up to 64 times
// that and 256 pixels more (5569) before it is refused, unread, with the
// file kept. The size is the packet's, whatever its raster holds.
TEST_F(PkFontTest, AGlyphFarLargerThanItsFontIsRefusedBeforeItsBitmapIsMade) {
  // 5500 lies below the bound of 5569 and 5600 above it, tried once as width and once as height,
  // since either side alone can lead to refusal. The last row is too large in height as well as
  // width.
  const struct {
    std::uint32_t width, height;
    bool loads;
  } cases[] = {{5500, 2, true}, {2, 5500, true}, {5600, 2, false}, {2, 5600, false}, {8192, 65535, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    TFontSetup setup;
    // Art is made at full size only below 6000; for 8192 x 65535 one pixel stands in, so that the
    // test need not build the huge picture itself. The sizes set below are what the packet states.
    PkCharacter big = PkChar('A', GlyphArt(c.height < 6000 ? c.height : 1, std::string(c.width < 6000 ? c.width : 1, '*')));
    // The short form has one byte each for width and height, at most 255, while this form has two,
    // at most 65535.
    big.form = PkForm::ExtendedShort;
    big.width = c.width;
    big.height = c.height;
    PkWriter pk;
    pk.Preamble().Character(big).Post();
    const std::string path = setup.WritePkBytes("cmr10", pk.Bytes());
    EXPECT_EQ(setup.OpenAndLoad(MakeFontDocument({{"cmr10", {'A'}}})), c.loads ? 0 : 1);
    EXPECT_TRUE(Exists(path));
    if (c.loads) {
      EXPECT_EQ(setup.Glyph(0, 'A')->width, c.width);
      continue;
    }
    EXPECT_EQ(setup.platform.LastBoxText(), "Character 65 of \"" + path + "\" is " + std::to_string(c.width) + "x" +
                                                std::to_string(c.height) +
                                                " pixels, far larger than its font at this resolution");
    // The last row is the one that can fail this: its bitmap would take 8192 / 8 x 65535 bytes,
    // some 67 million, so the buffer must not have been enlarged before the size was checked.
    EXPECT_LT(setup.document.Loader.GlyphBuffer.size(), 100000u);
  }
}

// The glyphs of a document together have a bound too: past it the memory
// message, before the memory is taken.
TEST_F(PkFontTest, GlyphMemoryHasABound) {
  // Four glyphs of 40 x 40 pixels take 200 bytes each.
  const GlyphArt square(40, std::string(40, '*'));
  // A row of 40 pixels is 5 bytes, and 40 rows make 200. The total may reach the limit: 800
  // passes, 799 fails at the fourth glyph (600 + 200), and 100 fails at the first.
  const struct {
    std::size_t limit;
    bool loads;
  } cases[] = {{800, true}, {799, false}, {100, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    TFontSetup setup;
    setup.WritePk("cmr10", {PkChar('A', square), PkChar('B', square), PkChar('C', square), PkChar('D', square)});
    // Must be set before OpenAndLoad, since the bound is applied while the glyphs are being
    // loaded.
    setup.document.Settings.GlyphMemoryLimit = c.limit;
    EXPECT_EQ(setup.OpenAndLoad(MakeFontDocument({{"cmr10", {'A', 'B', 'C', 'D'}}})), c.loads ? 0 : 1);
    if (c.loads) {
      EXPECT_EQ(setup.document.Loader.GlyphMemory, 800u);
      EXPECT_EQ(setup.Art(0, 'D'), square);
    } else {
      EXPECT_EQ(setup.platform.LastBoxText(), "Memory allocation error");
      EXPECT_FALSE(setup.document.IsOpen);
    }
  }
}

TEST_F(PkFontTest, DeletionNoticeKeepsItsEnglishFrameInChinese) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::string reason;
  };
  // In the first row 246 is a no-op and the 1 after it is not pre. In the second, pre and the
  // identification byte are right, but a comment of 30 bytes is announced and the file ends there.
  const std::vector<Case> cases = {
      {{246, 1, 2}, "非法PK文件"},
      {{247, 89, 30}, "PK文件意外结束"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    TFontSetup setup;
    setup.options.Chinese = 1;
    const std::string path = setup.WritePkBytes("cmr10", c.bytes);
    EXPECT_EQ(setup.OpenAndLoad(MakeFontDocument({{"cmr10", {'A'}}})), 1);
    EXPECT_EQ(setup.platform.LastBoxText(), c.reason + ".\n\"" + path + "\" deleted.\nPlease reopen the DVI file.");
  }
}

// A name from the document never reaches outside its directory: such a font
// is neither opened nor deleted, and no generator is started for it.
TEST_F(PkFontTest, RefusesFontNamesThatLeaveTheirDirectory) {
  struct Case {
    std::string area, name;
    std::string planted;  // where a file of that name would be, relative to the test directory
  };
  // The areas and names break out in different ways: upwards, into a subdirectory, through the
  // area, or by an absolute path. The last row passes the length 6 explicitly, as the string would
  // otherwise end at its zero byte; an empty name is refused as well.
  const std::vector<Case> cases = {
      {"", "../evil", "PIXEL/evil.PK"},
      {"", "sub/cmr10", "PIXEL/DPI600/sub/cmr10.PK"},
      {"DPI600/../", "cmr10", "PIXEL/DPI600/DPI600/../cmr10.PK"},
      {"/abs/", "cmr10", ""},
      {"", "", ""},
      {"", std::string("cm\0r10", 6), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area + c.name);
    TFontSetup setup;
    std::string planted;
    if (!c.planted.empty()) {
      PkWriter pk;
      // Such a file makes the outcome visible: had the loader opened it, the bad first byte would
      // have led to its deletion, so its survival shows it was left alone.
      pk.Preamble(PkPreamble{0, 0x42});  // would be deleted if it were opened
      planted = setup.dir.Write(c.planted, pk.Bytes());
    }
    TFontUse font;
    font.area = c.area;
    font.name = c.name;
    EXPECT_EQ(setup.OpenAndLoad(MakeFontDocument({font})), 1);
    ASSERT_EQ(setup.platform.Boxes().size(), 1u);
    // rfind from position 0 matches only at the start, so this is a prefix test; the rest of the
    // text depends on the name.
    EXPECT_EQ(setup.platform.LastBoxText().rfind("Cannot load \"", 0), 0u) << setup.platform.LastBoxText();
    EXPECT_TRUE(setup.platform.Starts().empty());
    if (!planted.empty()) {
      EXPECT_TRUE(Exists(planted));
    }
  }
  EXPECT_TRUE(IsSafePkFontName("cmr10"));
  // A single dot inside a name is allowed.
  EXPECT_TRUE(IsSafePkFontName("cm.r10"));
}

// The number may be negative and may stand in any directory of the template, as in /t/$D/pk, but
// it must be there and fill its place: DPI and DPI600x both fail. A template without a resolution
// has no tree, so the last row is false although the directory matches letter for letter.
TEST(PkTreeTest, OnlyFilesDirectlyInAResolutionDirectoryLieInTheTree) {
  struct Case {
    std::string expandedTemplate, path;
    bool inside;
  };
  const std::vector<Case> cases = {
      {"/t/PIXEL/DPI$d", "/t/PIXEL/DPI600/cmr10.PK", true},
      {"/t/PIXEL/DPI$d", "/t/PIXEL/DPI599/CMR10.pk", true},
      {"/t/PIXEL/DPI$d", "/t/PIXEL/DPI-1/cmr10.PK", true},
      {"/t/$D/pk", "/t/300/pk/cmr10.PK", true},
      {"/t/PIXEL/DPI$d", "/t/PIXEL/DPI/cmr10.PK", false},
      {"/t/PIXEL/DPI$d", "/t/PIXEL/DPI600/sub/cmr10.PK", false},
      {"/t/PIXEL/DPI$d", "/t/PIXEL/DPI600x/cmr10.PK", false},
      {"/t/PIXEL/DPI$d", "/t/PIXEL/DPI600/../cmr10.PK", false},
      {"/t/PIXEL/DPI$d", "/t/PIXEL/DPI600/..", false},
      {"/t/PIXEL/DPI$d", "/t/PIXEL/cmr10.PK", false},
      {"/t/PIXEL/DPI$d", "/elsewhere/DPI600/cmr10.PK", false},
      {"/t/PIXEL/DPI", "/t/PIXEL/DPI/cmr10.PK", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expandedTemplate + " " + c.path);
    // The answer comes from the text of the two paths; the files named here need not exist.
    EXPECT_EQ(LiesInPkTree(c.expandedTemplate, c.path), c.inside);
  }
}

}  // namespace
}  // namespace zerevuviv
