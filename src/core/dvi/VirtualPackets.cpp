#include "dvi/VirtualPackets.h"

#include <array>

#include "dvi/DocumentError.h"
#include "dvi/PageInterpreter.h"
#include "fonts/VirtualFonts.h"

namespace zerevuviv {

namespace {

constexpr std::size_t PacketStackLevels = 32;  // push nesting inside one packet

std::int32_t Add(std::int32_t a, std::int32_t b) { return std::int32_t(std::uint32_t(a) + std::uint32_t(b)); }

// Runs packets, placing their characters and rules (the interpreter) or
// recording and counting them (the prescan).
class TPacketRunner {
 public:
  TPacketRunner(TDviDocument& document, std::size_t* counted) : document_(document), counted_(counted) {}

  // The packet of character c of virtual font `font` at (h, v); returns the
  // character's advance.
  std::int32_t Run(std::size_t font, std::uint8_t c, std::int32_t h, std::int32_t v, int depth) {
    if (depth > MaxVirtualFontDepth) DocumentError(document_, TMessage("虚拟字库嵌套太深", "Virtual fonts nest too deeply"));
    const TPkFontDef& def = document_.PkFonts[font];
    const TDocumentVirtualFont& vf = document_.VirtualFonts[std::size_t(def.virtualFont)];
    const TVfCharacter& character = vf.font.characters[c];
    if (!character.defined)
      DocumentError(document_, FormatPair("虚拟字库\"%s\"中没有字符%d", "Virtual font \"%s\" has no character %d",
                                          vf.path.c_str(), int(c)));
    TPacket packet{vf, def.scale, {h, v, 0, 0, 0, 0}, vf.localFonts.empty() ? -1 : vf.localFonts[0], depth};
    // ReadVirtualFont has checked that every command lies wholly inside.
    const std::uint8_t* start = vf.font.packets.data() + character.packetStart;
    TMemoryBytes in(start, start + character.packetLength);
    while (!in.AtEnd()) Execute(packet, in, in.Byte());
    return ScaleFixWord(character.tfmWidth, def.scale);
  }

 private:
  struct TPacket {
    const TDocumentVirtualFont& vf;
    std::int32_t size;       // DVI units: the scale of every dimension
    TStackEntry registers;   // h, v, w, x, y, z
    int font;                // PkFonts index of the current local font
    int depth;
    std::array<TStackEntry, PacketStackLevels> stack{};
    std::size_t levels = 0;
  };

  void Execute(TPacket& p, TMemoryBytes& in, std::uint8_t op) {
    TStackEntry& r = p.registers;
    if (op < OpSet1) return Character(p, op, true);
    if (op == OpSet1) return Character(p, in.Byte(), true);
    if (op == OpPut1) return Character(p, in.Byte(), false);
    if (op == OpSetRule || op == OpPutRule) {
      const std::int32_t a = ScaleFixWord(in.Signed(4), p.size), b = ScaleFixWord(in.Signed(4), p.size);
      if (counted_)
        ++*counted_;
      else
        AppendRule(document_, a, b, r.h, r.v);
      if (op == OpSetRule) r.h = Add(r.h, b);
      return;
    }
    if (op == OpPush) {
      if (p.levels >= PacketStackLevels) DocumentError(document_, TMessage("DVI堆栈上溢", "DVI stack overflow!"));
      p.stack[p.levels++] = r;
      return;
    }
    if (op == OpPop) {
      if (p.levels == 0) DocumentError(document_, TMessage("DVI堆栈下溢", "DVI stack underflow!"));
      r = p.stack[--p.levels];
      return;
    }
    if (op >= OpXxx1) return in.Skip(in.Unsigned(DviParameterBytes[op]));  // specials of packets are not shown
    if (op >= OpFntNum0) {
      const std::uint32_t number = op < OpFnt1 ? std::uint32_t(op - OpFntNum0) : in.Unsigned(DviParameterBytes[op]);
      p.font = p.vf.localFonts[std::size_t(p.vf.font.LocalFontIndex(number))];
      return;
    }
    if (op >= OpRight1) return Move(p, in, op);
    in.Skip(std::uint32_t(DviParameterBytes[op]));  // set2..4, put2..4, nop
  }

  // right, w, x, down, y, z: the stored spacings are the file's, scaled when used.
  void Move(TPacket& p, TMemoryBytes& in, std::uint8_t op) {
    TStackEntry& r = p.registers;
    auto spacing = [&](std::int32_t& stored, int bytes) {
      if (bytes > 0) stored = in.Signed(bytes);
      return ScaleFixWord(stored, p.size);
    };
    if (op < OpW0)
      r.h = Add(r.h, ScaleFixWord(in.Signed(op - OpRight1 + 1), p.size));
    else if (op < OpX0)
      r.h = Add(r.h, spacing(r.w, op - OpW0));
    else if (op < OpDown1)
      r.h = Add(r.h, spacing(r.x, op - OpX0));
    else if (op < OpY0)
      r.v = Add(r.v, ScaleFixWord(in.Signed(op - OpDown1 + 1), p.size));
    else if (op < OpZ0)
      r.v = Add(r.v, spacing(r.y, op - OpY0));
    else
      r.v = Add(r.v, spacing(r.z, op - OpZ0));
  }

  void Character(TPacket& p, std::uint8_t c, bool advance) {
    const std::size_t base = std::size_t(p.font);
    std::int32_t width = 0;
    if (IsVirtualFont(document_, base)) {
      width = Run(base, c, p.registers.h, p.registers.v, p.depth + 1);
    } else if (counted_) {
      document_.PkUsedMaps[base][c >> 3] = std::uint8_t(document_.PkUsedMaps[base][c >> 3] | 1u << (c & 7));
      ++*counted_;
    } else {
      width = SetCharacter(document_, int(base), c, p.registers.h, p.registers.v);
    }
    if (advance) p.registers.h = Add(p.registers.h, width);
  }

  TDviDocument& document_;
  std::size_t* const counted_;  // the prescan's item count; none while placing
};

}  // namespace

std::int32_t SetVirtualCharacter(TDviDocument& document, std::size_t font, std::uint8_t c, std::int32_t h,
                                 std::int32_t v) {
  return TPacketRunner(document, nullptr).Run(font, c, h, v, 1);
}

void RecordVirtualCharacter(TDviDocument& document, std::size_t font, std::uint8_t c, std::size_t& items) {
  TPacketRunner(document, &items).Run(font, c, 0, 0, 1);
}

}  // namespace zerevuviv
