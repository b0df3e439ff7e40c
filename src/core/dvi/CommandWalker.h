// The one loop over DVI commands. The page interpreter, the prescan and the
// virtual-font packets differ only in what a command does, so each supplies
// a hooks class and the walker decodes the opcodes, reads their parameters
// and keeps the registers. Hooks are a template parameter: the calls inline
// and the loop has no virtual call.
//
// A hooks class provides:
//   std::int32_t Dimension(std::int32_t value)  a distance of the commands in DVI units
//   std::int32_t Character(std::uint8_t c, const TStackEntry& at)  returns the advance
//   void Rule(std::int32_t a, std::int32_t b, const TStackEntry& at)  height a, width b
//   void Font(std::uint32_t number)             fnt_num, fnt1..4
//   void Special(std::uint32_t length, const TStackEntry& at)  reads or skips the text
//   void Push(const TStackEntry& registers), void Pop(TStackEntry& registers)
//   void Forbidden(std::uint8_t op)             247..255; does not return
//   void OtherCommand()                         pages only: before each command from 128
//                                               up other than set1 and put1
#pragma once

#include <cstdint>

#include "base/ByteReader.h"
#include "base/DviOpcodes.h"
#include "dvi/DviDocument.h"

namespace zerevuviv {

// A file's bytes through TByteReader, under the names of TMemoryBytes, so
// that one walker reads both.
class TFileBytes {
 public:
  explicit TFileBytes(TByteReader& reader) : reader_(reader) {}
  std::uint8_t Byte() { return reader_.ReadByte(); }
  std::uint32_t Unsigned(int count) { return reader_.ReadUnsigned(count); }
  std::int32_t Signed(int count) { return reader_.ReadSigned(count); }
  void Skip(std::uint32_t count) { reader_.Skip(count); }

 private:
  TByteReader& reader_;
};

// DVI registers wrap around like the 32-bit words they are, instead of
// overflowing on a hostile file.
inline std::int32_t AddWrapping(std::int32_t a, std::int32_t b) {
  return std::int32_t(std::uint32_t(a) + std::uint32_t(b));
}

template <class Bytes, class Hooks>
class TCommandWalker {
 public:
  TCommandWalker(Bytes& in, Hooks& hooks, const TStackEntry& start) : in_(in), hooks_(hooks), registers_(start) {}

  // The commands of a page from the one the bytes stand on up to its eop.
  void RunPage() {
    for (;;) {
      const std::uint8_t op = in_.Byte();
      if (op > OpSet1 && op != OpPut1) hooks_.OtherCommand();
      if (op == OpEop) return;
      Execute(op);
    }
  }

  // Every command up to the end of the bytes (a virtual font's packet).
  void RunAll() {
    while (!in_.AtEnd()) Execute(in_.Byte());
  }

 private:
  void Execute(std::uint8_t op) {
    if (op < OpSet1) return Character(op, true);
    switch (op) {
      case OpSet1: return Character(in_.Byte(), true);
      case OpPut1: return Character(in_.Byte(), false);
      case OpSetRule: return Rule(true);
      case OpPutRule: return Rule(false);
      case OpPush: return hooks_.Push(registers_);
      case OpPop: return hooks_.Pop(registers_);
      default: break;
    }
    if (op >= OpPre) return hooks_.Forbidden(op);
    if (op >= OpFntDef1) return SkipFontDefinition(op);
    if (op >= OpXxx1) return hooks_.Special(in_.Unsigned(op - OpXxx1 + 1), registers_);
    if (op >= OpFntNum0)
      return hooks_.Font(op < OpFnt1 ? std::uint32_t(op - OpFntNum0) : in_.Unsigned(op - OpFnt1 + 1));
    if (op >= OpRight1) return Move(op);
    // set2..4, put2..4, nop and bop: nothing is placed.
    in_.Skip(std::uint32_t(DviParameterBytes[op]));
  }

  void Character(std::uint8_t c, bool advance) {
    const std::int32_t width = hooks_.Character(c, registers_);
    if (advance) registers_.h = AddWrapping(registers_.h, width);
  }

  void Rule(bool advance) {
    const std::int32_t a = hooks_.Dimension(in_.Signed(4));
    const std::int32_t b = hooks_.Dimension(in_.Signed(4));
    hooks_.Rule(a, b, registers_);
    if (advance) registers_.h = AddWrapping(registers_.h, b);
  }

  // right, w, x, down, y, z (143..170). The spacings keep the value the
  // commands give; the hooks' Dimension applies where they are used.
  void Move(std::uint8_t op) {
    TStackEntry& r = registers_;
    if (op < OpW0)
      r.h = AddWrapping(r.h, hooks_.Dimension(in_.Signed(op - OpRight1 + 1)));
    else if (op < OpX0)
      r.h = AddWrapping(r.h, Spacing(r.w, op - OpW0));
    else if (op < OpDown1)
      r.h = AddWrapping(r.h, Spacing(r.x, op - OpX0));
    else if (op < OpY0)
      r.v = AddWrapping(r.v, hooks_.Dimension(in_.Signed(op - OpDown1 + 1)));
    else if (op < OpZ0)
      r.v = AddWrapping(r.v, Spacing(r.y, op - OpY0));
    else
      r.v = AddWrapping(r.v, Spacing(r.z, op - OpZ0));
  }

  // w0/x0/y0/z0 (bytes 0) keep the spacing; the others set it first.
  std::int32_t Spacing(std::int32_t& spacing, int bytes) {
    if (bytes > 0) spacing = in_.Signed(bytes);
    return hooks_.Dimension(spacing);
  }

  // Font definitions inside pages repeat the postamble's and are passed over.
  void SkipFontDefinition(std::uint8_t op) {
    in_.Skip(std::uint32_t(DviParameterBytes[op]));
    const std::uint32_t area = in_.Byte();
    const std::uint32_t name = in_.Byte();
    in_.Skip(area + name);
  }

  Bytes& in_;
  Hooks& hooks_;
  TStackEntry registers_;  // h, v, w, x, y, z
};

template <class Hooks>
void WalkPage(TByteReader& reader, Hooks& hooks) {
  TFileBytes bytes(reader);
  TCommandWalker<TFileBytes, Hooks>(bytes, hooks, TStackEntry{0, 0, 0, 0, 0, 0}).RunPage();
}

}  // namespace zerevuviv
