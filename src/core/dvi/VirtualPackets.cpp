#include "dvi/VirtualPackets.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <type_traits>

#include "base/DocumentError.h"
#include "dvi/CommandWalker.h"
#include "dvi/PageInterpreter.h"
#include "fonts/VirtualFonts.h"

namespace zerevuviv {

namespace {

// Packets are walked from their VF file's bytes while the prescan may add
// virtual fonts: the bytes must not move with their entry.
static_assert(std::is_nothrow_move_constructible_v<TDocumentVirtualFont>);

constexpr std::size_t PacketStackLevels = 32;  // push nesting inside one packet
// Item counts stop here instead of wrapping: packets over packets multiply.
constexpr std::size_t SaturatedCount = SIZE_MAX / 2;

// total + n, both at most SaturatedCount, held at SaturatedCount.
void AddItems(std::size_t& total, std::size_t n) { total = std::min(total + n, SaturatedCount); }

// One packet's commands, as the command walker's hooks: its characters and
// rules placed (the interpreter) or recorded and counted (the prescan).
class TPacketHooks {
 public:
  TPacketHooks(TDviDocument& document, std::size_t* counted, std::size_t vf, std::int32_t size, TMemoryBytes& in,
               int depth)
      : document_(document), counted_(counted), vf_(vf), size_(size), in_(in), depth_(depth),
        font_(LocalFonts().empty() ? -1 : LocalFonts()[0]) {}

  // Every dimension of a packet is a fix_word of the virtual font's size.
  std::int32_t Dimension(std::int32_t value) const { return ScaleFixWord(value, size_); }

  std::int32_t Character(std::uint8_t c, const TStackEntry& at) {
    const std::size_t base = std::size_t(font_);
    // The prescan looks a base font up when it is first used; the fonts
    // grow then, so nothing of theirs is held across the call.
    if (counted_) LookUpBaseFont(document_, base);
    if (IsVirtualFont(document_.Fonts, base)) return RunPacket(document_, counted_, base, c, at.h, at.v, depth_ + 1);
    if (!counted_) return SetCharacter(document_, int(base), c, at.h, at.v);
    document_.Fonts.PkUsedMaps[base][c >> 3] = std::uint8_t(document_.Fonts.PkUsedMaps[base][c >> 3] | 1u << (c & 7));
    AddItems(*counted_, 1);
    return 0;
  }

  void Rule(std::int32_t a, std::int32_t b, const TStackEntry& at) {
    if (counted_)
      AddItems(*counted_, 1);
    else
      AppendRule(document_, a, b, at.h, at.v);
  }

  void Font(std::uint32_t number) {
    font_ = LocalFonts()[std::size_t(document_.Fonts.VirtualFonts[vf_].font.LocalFontIndex(number))];
  }

  void Special(std::uint32_t length, const TStackEntry&) { in_.Skip(length); }  // specials of packets are not shown

  void Push(const TStackEntry& registers) {
    if (levels_ >= PacketStackLevels) DocumentError(document_, TMessage("DVI堆栈上溢", "DVI stack overflow!"));
    stack_[levels_++] = registers;
  }

  void Pop(TStackEntry& registers) {
    if (levels_ == 0) DocumentError(document_, TMessage("DVI堆栈下溢", "DVI stack underflow!"));
    registers = stack_[--levels_];
  }

  // ReadVirtualFont refuses packets with these commands.
  [[noreturn]] void Forbidden(std::uint8_t) { DocumentError(document_, TMessage("非法虚拟字库文件", "Invalid VF file")); }

  void OtherCommand() {}

  // The packet of character c of virtual font `font` at (h, v); returns the
  // character's advance. `counted` is the prescan's item count, null while
  // placing; the prescan walks each packet once, as its items and the base
  // characters it records are the same wherever the character stands.
  static std::int32_t RunPacket(TDviDocument& document, std::size_t* counted, std::size_t font, std::uint8_t c,
                                std::int32_t h, std::int32_t v, int depth) {
    if (depth > MaxVirtualFontDepth)
      DocumentError(document, FormatPair("虚拟字库\"%s\"嵌套太深或引用自身",
                                         "Virtual font \"%s\" nests too deeply or refers to itself",
                                         document.Fonts.PkFonts[font].name.c_str()));
    const std::int32_t scale = document.Fonts.PkFonts[font].scale;
    const std::size_t vfIndex = std::size_t(document.Fonts.PkFonts[font].virtualFont);
    const TDocumentVirtualFont& vf = document.Fonts.VirtualFonts[vfIndex];
    const TVfCharacter character = vf.font.characters[c];
    if (!character.defined)
      DocumentError(document, FormatPair("虚拟字库\"%s\"中没有字符%d", "Virtual font \"%s\" has no character %d",
                                         vf.path.c_str(), int(c)));
    const std::int32_t advance = ScaleFixWord(character.tfmWidth, scale);
    if (counted && vf.itemCounts[c] != 0) {
      AddItems(*counted, vf.itemCounts[c] - 1);
      return advance;
    }
    // ReadVirtualFont has checked that every command lies wholly inside. The
    // packet bytes stay where they are when VirtualFonts grows (its
    // entries move), and the walk takes the entry by index.
    const std::uint8_t* start = vf.font.packets.data() + character.packetStart;
    TMemoryBytes in(start, start + character.packetLength);
    std::size_t own = 0;
    TPacketHooks hooks(document, counted ? &own : nullptr, vfIndex, scale, in, depth);
    TCommandWalker<TMemoryBytes, TPacketHooks>(in, hooks, TStackEntry{h, v, 0, 0, 0, 0}).RunAll();
    if (counted) {
      document.Fonts.VirtualFonts[vfIndex].itemCounts[c] = own + 1;
      AddItems(*counted, own);
    }
    return advance;
  }

 private:
  const std::vector<int>& LocalFonts() const { return document_.Fonts.VirtualFonts[vf_].localFonts; }

  TDviDocument& document_;
  std::size_t* const counted_;
  const std::size_t vf_;  // VirtualFonts index
  const std::int32_t size_;  // DVI units: the scale of every dimension
  TMemoryBytes& in_;
  const int depth_;
  int font_;  // PkFonts index of the current local font
  std::array<TStackEntry, PacketStackLevels> stack_{};
  std::size_t levels_ = 0;
};

}  // namespace

std::int32_t SetVirtualCharacter(TDviDocument& document, std::size_t font, std::uint8_t c, std::int32_t h,
                                 std::int32_t v) {
  return TPacketHooks::RunPacket(document, nullptr, font, c, h, v, 1);
}

void RecordVirtualCharacter(TDviDocument& document, std::size_t font, std::uint8_t c, std::size_t& items) {
  TPacketHooks::RunPacket(document, &items, font, c, 0, 0, 1);
}

}  // namespace zerevuviv
