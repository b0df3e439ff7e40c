/*
 * Parses a TeX virtual font held in memory into its table of local fonts and the DVI packets of
 * its characters. ReadVirtualFont runs one cursor over the bytes: preamble, font definitions, then
 * packets up to post. The definitions must come first, because CheckPacket looks up the fonts a
 * packet selects before ReadCharacter stores it. The kept packets share one byte vector, and each
 * character holds its offset and length there. A returned message means failure, and none means
 * success.
 */
#include "fonts/VirtualFont.h"

#include "base/DviOpcodes.h"

namespace zerevuviv {

namespace {

constexpr std::uint8_t VfId = 202;
constexpr std::uint8_t LongChar = 242;  // below it, a short packet's length byte

TMessage Truncated() { return TMessage("虚拟字库文件意外结束", "Unexpected end of VF file"); }

std::optional<TMessage> ReadPreamble(TMemoryBytes& in, TVirtualFont& font) {
  // The three bytes include the comment length read next, which so needs no check of its own.
  if (!in.Has(3) || in.Unsigned(1) != OpPre || in.Unsigned(1) != VfId)
    return TMessage("非法虚拟字库文件(文件头错)", "Invalid VF file (bad preamble)");
  const std::uint32_t comment = in.Unsigned(1);
  // The 8 are the checksum and the design size after the comment.
  if (!in.Has(comment + 8)) return Truncated();
  in.Skip(comment);
  font.checksum = in.Unsigned(4);
  font.designSize = in.Unsigned(4);
  return std::nullopt;
}

std::optional<TMessage> ReadLocalFont(TMemoryBytes& in, std::uint8_t opcode, TVirtualFont& font) {
  // The opcode gives the size of the font number: OpFntDef1 + 2 means 3 bytes.
  const int numberBytes = opcode - OpFntDef1 + 1;
  // 14 is three 4-byte fields plus the two length bytes of area and name.
  if (!in.Has(std::size_t(numberBytes) + 14)) return Truncated();
  TVfLocalFont local;
  local.number = in.Unsigned(numberBytes);
  local.checksum = in.Unsigned(4);
  local.scale = in.Unsigned(4);
  local.designSize = in.Unsigned(4);
  const std::uint32_t area = in.Unsigned(1), name = in.Unsigned(1);
  if (!in.Has(area + name)) return Truncated();
  for (std::uint32_t i = 0; i < area + name; ++i) local.name += char(in.Unsigned(1));
  // Each definition is compared with those before it.
  if (font.localFonts.size() >= MaxDocumentFonts)
    return FormatPair("非法虚拟字库文件(超过%d个字库)", "Invalid VF file (more than %d fonts)", int(MaxDocumentFonts));
  // LocalFontIndex returns the first match, so a second font of the same number could never be
  // selected.
  if (font.LocalFontIndex(local.number) >= 0)
    return FormatPair("非法虚拟字库文件(字库%u定义了两次)", "Invalid VF file (font %u is defined twice)", local.number);
  font.localFonts.push_back(std::move(local));
  return std::nullopt;
}

// Checks one packet's commands; `code` names the character in messages.
std::optional<TMessage> CheckPacket(const TVirtualFont& font, std::uint32_t code, const std::uint8_t* packet,
                                    std::size_t length) {
  TMemoryBytes in(packet, packet + length);
  // A packet starts in the file's first local font, so characters may come before any font command
  // if one is defined.
  bool fontSelected = !font.localFonts.empty();
  // The position reported counts from the packet's start, not the file's.
  auto broken = [&](const char* zh, const char* en) {
    return FormatPair(zh, en, code, unsigned(in.Offset()));
  };
  auto endsInsideCommand = [&] {
    return broken("非法虚拟字库文件(字符%u的命令不完整, 位置%u)", "Invalid VF file (character %u ends inside a command, at %u)");
  };
  while (!in.AtEnd()) {
    const std::uint8_t op = in.Unsigned(1);
    if (op == OpBop || op == OpEop || op >= OpFntDef1)
      return broken("非法虚拟字库文件(字符%u的DVI命令中, 位置%u)", "Invalid VF file (forbidden command in character %u, at %u)");
    const int parameters = DviParameterBytes[op];
    if (!in.Has(std::size_t(parameters))) return endsInsideCommand();
    // For these commands the parameter is itself a length, and that many bytes of text follow it.
    if (op >= OpXxx1) {
      const std::uint32_t text = in.Unsigned(parameters);
      if (!in.Has(text)) return endsInsideCommand();
      in.Skip(text);
    } else if (op >= OpFntNum0) {
      // The short commands hold the number in the opcode: OpFntNum0 + 5 selects font 5.
      const std::uint32_t number = op < OpFnt1 ? std::uint32_t(op - OpFntNum0) : in.Unsigned(parameters);
      if (font.LocalFontIndex(number) < 0)
        return FormatPair("非法虚拟字库文件(字符%u选择了没有定义的字库%u)",
                          "Invalid VF file (character %u selects font %u, which the file does not define)", code,
                          number);
      fontSelected = true;
    } else {
      // Rules and movements need no font.
      const bool placesCharacter = op < OpSetRule || (op >= OpPut1 && op < OpPutRule);
      if (placesCharacter && !fontSelected)
        return broken("非法虚拟字库文件(字符%u在选择字库之前, 位置%u)", "Invalid VF file (character %u sets a character before any font, at %u)");
      in.Skip(std::size_t(parameters));
    }
  }
  return std::nullopt;
}

std::optional<TMessage> ReadCharacter(TMemoryBytes& in, TVirtualFont& font, const std::uint8_t* data) {
  const std::uint8_t first = in.Unsigned(1);
  std::uint32_t length, code;
  std::int32_t width;
  if (first == LongChar) {
    if (!in.Has(12)) return Truncated();
    length = in.Unsigned(4);
    code = in.Unsigned(4);
    width = in.Signed(4);
  } else {
    if (!in.Has(4)) return Truncated();
    length = first;
    code = in.Unsigned(1);
    width = std::int32_t(in.Unsigned(3));  // the short form's width is unsigned: 0 .. 2^24 - 1
  }
  if (!in.Has(length))
    return FormatPair("非法虚拟字库文件(字符%u的DVI命令超出文件末尾)",
                      "Invalid VF file (the packet of character %u runs past the end of the file)", code);
  // Taken before the skip, while the cursor still stands at the packet; `data` must be the start
  // of the cursor's own buffer.
  const std::uint8_t* packet = data + in.Offset();
  in.Skip(length);
  // Larger codes are passed over, their packets neither checked nor kept.
  if (code > 255) return std::nullopt;
  if (auto problem = CheckPacket(font, code, packet, length)) return problem;
  TVfCharacter& character = font.characters[code];
  character.defined = true;
  character.tfmWidth = width;
  // Taken before the append: with 40 bytes stored, a 6-byte packet gets start 40. An offset stays
  // valid when the vector reallocates.
  character.packetStart = std::uint32_t(font.packets.size());
  character.packetLength = length;
  font.packets.insert(font.packets.end(), packet, packet + length);
  return std::nullopt;
}

}  // namespace

int TVirtualFont::LocalFontIndex(std::uint32_t number) const {
  for (std::size_t i = 0; i < localFonts.size(); ++i)
    if (localFonts[i].number == number) return int(i);
  return -1;
}

std::optional<TMessage> ReadVirtualFont(const std::vector<std::uint8_t>& bytes, TVirtualFont& font) {
  font = TVirtualFont();
  TMemoryBytes in(bytes.data(), bytes.data() + bytes.size());
  if (auto problem = ReadPreamble(in, font)) return problem;
  // Font definitions first, then the packets up to post.
  while (in.Has(1) && in.Peek() >= OpFntDef1 && in.Peek() < OpFntDef1 + 4) {
    if (auto problem = ReadLocalFont(in, std::uint8_t(in.Unsigned(1)), font)) return problem;
  }
  for (;;) {
    if (!in.Has(1)) return Truncated();
    const std::uint8_t op = in.Peek();
    // Must precede the range test below, which would reject post as well. Nothing after post is
    // read.
    if (op == OpPost) return std::nullopt;
    if (op > LongChar)
      return FormatPair("非法虚拟字库文件(命令%u, 位置%u)", "Invalid VF file (command %u at %u)", unsigned(op),
                        unsigned(in.Offset()));
    if (auto problem = ReadCharacter(in, font, bytes.data())) return problem;
  }
}

// Multiplies size by a TFM fix_word, whose unit is 2^-20: 524288 (0.5) times 655360 gives 327680.
// The 64-bit product cannot overflow, and the division truncates toward zero.
std::int32_t ScaleFixWord(std::int32_t value, std::int32_t size) {
  return std::int32_t(std::int64_t(value) * std::int64_t(size) / (std::int64_t(1) << 20));
}

}  // namespace zerevuviv
