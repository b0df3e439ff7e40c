// Reading VF files: local fonts, character packets in both forms, and the
// damaged files that must be refused with a message.
#include "fonts/VirtualFont.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/DviWriter.h"
#include "support/VfWriter.h"

namespace zerevuviv {
namespace {

// Returns the bare bytes of the commands, without preamble or postamble, which is the form a
// character packet has inside a VF file.
std::vector<std::uint8_t> Packet(const std::function<void(DviWriter&)>& commands) {
  DviWriter w;
  commands(w);
  return w.Bytes();
}

// Writes one file that mixes ordinary and extreme entries, reads it back and compares every field
// that a later stage would use to expand a character.
TEST(VirtualFontTest, ReadsLocalFontsAndPacketsOfBothForms) {
  const std::vector<std::uint8_t> a = Packet([](DviWriter& w) { w.SetChar('A'); });
  // Font number 300 does not fit in one byte, so this packet makes the reader step over commands
  // with longer operands. Packet `a` selects no font and relies on the first local font being
  // current.
  const std::vector<std::uint8_t> b = Packet([](DviWriter& w) { w.Push().Right(1 << 18).FontNum(300).SetChar('b').Pop(); });
  VfWriter vf;
  // In the width of 'd' the top bit of the three bytes is set: read as signed, 0x900000 would
  // become -7340032. The scale 3u << 19 is 1.5 in units of 1 << 20.
  vf.Preamble(0x12345678, 12u << 20)
      .FontDef(0, "base", 1u << 20, 10u << 20, 77)
      .FontDef(300, "other", 3u << 19)
      .Character('a', 1 << 19, a)
      .Character('b', -5, b)  // a negative width needs the long form
      .Character(999, 1, a)   // beyond what a DVI file can set
      .Character('c', 7, a, true)
      .Character('d', 0x900000, a)  // a short form's three bytes are unsigned
      .Post();
  TVirtualFont font;
  ASSERT_FALSE(ReadVirtualFont(vf.Bytes(), font));
  EXPECT_EQ(font.checksum, 0x12345678u);
  EXPECT_EQ(font.designSize, 12u << 20);
  ASSERT_EQ(font.localFonts.size(), 2u);
  EXPECT_EQ(font.localFonts[0].name, "base");
  EXPECT_EQ(font.localFonts[0].checksum, 77u);
  EXPECT_EQ(font.localFonts[1].number, 300u);
  EXPECT_EQ(font.localFonts[1].scale, 3u << 19);
  // Returns the position in the file's order of definitions, not the font number, and -1 for a
  // number that was never defined.
  EXPECT_EQ(font.LocalFontIndex(300), 1);
  EXPECT_EQ(font.LocalFontIndex(1), -1);

  struct Expected {
    int code;
    std::int32_t width;
    std::vector<std::uint8_t> packet;
  };
  for (const Expected& e : std::vector<Expected>{{'a', 1 << 19, a}, {'b', -5, b}, {'c', 7, a}, {'d', 0x900000, a}}) {
    SCOPED_TRACE(char(e.code));
    const TVfCharacter& c = font.characters[std::size_t(e.code)];
    ASSERT_TRUE(c.defined);
    EXPECT_EQ(c.tfmWidth, e.width);
    // Packets share one buffer, and a character holds only its start and length there. The slice
    // must hold the commands alone, without the length, code and width that precede them in the
    // file.
    EXPECT_EQ(std::vector<std::uint8_t>(font.packets.begin() + c.packetStart,
                                        font.packets.begin() + c.packetStart + c.packetLength),
              e.packet);
  }
  EXPECT_FALSE(font.characters['e'].defined);
}

// Each case writes one kind of damage and names a part of the message it must produce, so a file
// refused for another reason fails the test too. Character 97 in the messages is 'a'.
TEST(VirtualFontTest, DamagedFilesAreRefusedWithTheirReason) {
  const std::vector<std::uint8_t> setA = Packet([](DviWriter& w) { w.SetChar('A'); });
  struct Case {
    const char* what;
    std::function<void(VfWriter&)> write;
    const char* message;
  };
  // The short packet promises 40 bytes and has one. The long one promises 0xFFFFFFF0, so near 2^32
  // that adding it to the position in 32 bits would wrap to a small number and seem to fit. The
  // cut command takes four operand bytes and has two; the special announces nine and has one.
  const std::vector<Case> cases = {
      {"a DVI file's id", [](VfWriter& w) { w.Preamble(0, 10u << 20, "", 2).Post(); }, "bad preamble"},
      {"no pre", [](VfWriter& w) { w.Raw(dvi_op::Post); }, "bad preamble"},
      {"a cut preamble", [](VfWriter& w) { w.Raw(dvi_op::Pre).Raw(202).Raw(9).Raw('x'); }, "Unexpected end of VF file"},
      {"a cut font definition", [](VfWriter& w) { w.Preamble().Raw(dvi_op::FntDef1).Raw(0).Unsigned(0, 4); },
       "Unexpected end of VF file"},
      {"no post", [&](VfWriter& w) { w.Preamble().FontDef(0, "base").Character('a', 1, setA); },
       "Unexpected end of VF file"},
      {"a packet past the end",
       [](VfWriter& w) { w.Preamble().FontDef(0, "base").Raw(40).Raw('a').Unsigned(1, 3).Raw('A'); },
       "the packet of character 97 runs past the end of the file"},
      {"a long packet past the end",
       [](VfWriter& w) { w.Preamble().FontDef(0, "base").Raw(242).Unsigned(0xFFFFFFF0u, 4).Unsigned('a', 4).Unsigned(1, 4); },
       "runs past the end of the file"},
      {"eop in a packet", [](VfWriter& w) { w.Preamble().FontDef(0, "base").Character('a', 1, {dvi_op::Eop}).Post(); },
       "forbidden command in character 97"},
      {"a font definition in a packet",
       [](VfWriter& w) {
         w.Preamble().FontDef(0, "base").Character('a', 1, Packet([](DviWriter& d) { d.FontDef(1, "x", 0, 1, 1); })).Post();
       },
       "forbidden command in character 97"},
      {"a command cut by the packet's end",
       [](VfWriter& w) { w.Preamble().FontDef(0, "base").Character('a', 1, {dvi_op::Right1 + 3, 0, 0}).Post(); },
       "character 97 ends inside a command"},
      {"a special longer than its packet",
       [](VfWriter& w) { w.Preamble().FontDef(0, "base").Character('a', 1, {dvi_op::Xxx1, 9, 'x'}).Post(); },
       "character 97 ends inside a command"},
      {"an undefined font",
       [](VfWriter& w) {
         // Only font 0 is defined, so the number is well formed but leads nowhere.
         w.Preamble().FontDef(0, "base").Character('a', 1, Packet([](DviWriter& d) { d.FontNum(5).SetChar('A'); })).Post();
       },
       "selects font 5, which the file does not define"},
      {"a character without local fonts", [&](VfWriter& w) { w.Preamble().Character('a', 1, setA).Post(); },
       "sets a character before any font"},
      {"a font defined twice", [](VfWriter& w) { w.Preamble().FontDef(3, "base").FontDef(3, "other").Post(); },
       "font 3 is defined twice"},
      {"more fonts than a document holds",
       [](VfWriter& w) {
         w.Preamble();
         // The bound is inclusive, so this writes one definition more than the limit.
         for (std::uint32_t k = 0; k <= MaxDocumentFonts; ++k) w.FontDef(k, "base");
         w.Post();
       },
       "more than 4096 fonts"},
      {"a stray command", [](VfWriter& w) { w.Preamble().FontDef(0, "base").Raw(250).Post(); }, "command 250 at"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VfWriter w;
    c.write(w);
    TVirtualFont font;
    const std::optional<TMessage> problem = ReadVirtualFont(w.Bytes(), font);
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->english.find(c.message), std::string::npos) << problem->english;
    // Messages come in two languages, and the Chinese text must be filled in as well, though its
    // wording is not compared.
    EXPECT_FALSE(problem->chinese.empty());
  }
}

TEST(VirtualFontTest, FixWordsScaleAsDviDriversScaleThem) {
  struct Case {
    std::int32_t value, size, scaled;
  };
  // A fix word counts in units of 1 / 2^20, so 1 << 20 is 1.0 and returns the size itself. For 3
  // the product 1966080 / 1048576 = 1.875 becomes 1, and for -3 it becomes -1, where a plain right
  // shift would give -2. The first product is about 6.9e11, too large for 32 bits.
  const std::vector<Case> cases = {
      {1 << 20, 655360, 655360},        {1 << 19, 655360, 327680}, {3, 655360, 1},  // 1.875 truncated
      {-3, 655360, -1},  // towards zero
      {-(1 << 20), 786432, -786432},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " x " << c.size);
    EXPECT_EQ(ScaleFixWord(c.value, c.size), c.scaled);
  }
}

}  // namespace
}  // namespace zerevuviv
