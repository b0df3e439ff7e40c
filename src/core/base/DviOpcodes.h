// DVI opcodes, as the DVI standard numbers them, and the bytes of fixed
// parameters each one takes. The page interpreter, the prescan, the
// virtual-font packets and the opening of a document all read them here.
#pragma once

#include <array>
#include <cstdint>

namespace zerevuviv {

enum TDviOpcode : std::uint8_t {
  OpSetChar0 = 0,
  OpSet1 = 128,
  OpSetRule = 132,
  OpPut1 = 133,
  OpPutRule = 137,
  OpNop = 138,
  OpBop = 139,
  OpEop = 140,
  OpPush = 141,
  OpPop = 142,
  OpRight1 = 143,
  OpW0 = 147,
  OpW1 = 148,
  OpX0 = 152,
  OpX1 = 153,
  OpDown1 = 157,
  OpY0 = 161,
  OpY1 = 162,
  OpZ0 = 166,
  OpZ1 = 167,
  OpFntNum0 = 171,
  OpFnt1 = 235,
  OpXxx1 = 239,
  OpFntDef1 = 243,
  OpFntDef4 = 246,
  OpPre = 247,
  OpPost = 248,
  OpPostPost = 249,
};

constexpr std::array<std::int8_t, 256> MakeDviParameterBytes() {
  std::array<std::int8_t, 256> bytes{};  // set_char, nop, eop, push, pop, w0..z0, fnt_num: none
  for (int n = 1; n <= 4; ++n) {
    bytes[OpSet1 + n - 1] = std::int8_t(n);          // set1..4: the character
    bytes[OpPut1 + n - 1] = std::int8_t(n);          // put1..4: the character
    bytes[OpRight1 + n - 1] = std::int8_t(n);        // right1..4
    bytes[OpW1 + n - 1] = std::int8_t(n);            // w1..4
    bytes[OpX1 + n - 1] = std::int8_t(n);            // x1..4
    bytes[OpDown1 + n - 1] = std::int8_t(n);         // down1..4
    bytes[OpY1 + n - 1] = std::int8_t(n);            // y1..4
    bytes[OpZ1 + n - 1] = std::int8_t(n);            // z1..4
    bytes[OpFnt1 + n - 1] = std::int8_t(n);          // fnt1..4: the font number
    bytes[OpXxx1 + n - 1] = std::int8_t(n);          // xxx1..4: the length; the text follows
    bytes[OpFntDef1 + n - 1] = std::int8_t(n + 12);  // fnt_def1..4: k, c, s, d; a, l, name follow
  }
  bytes[OpSetRule] = 8;  // a, b
  bytes[OpPutRule] = 8;  // a, b
  bytes[OpBop] = 44;     // ten counters and the back pointer
  for (int op = OpPre; op < 256; ++op) bytes[op] = -1;  // pre, post, post_post, undefined
  return bytes;
}

// Bytes of fixed parameters after each opcode; -1 for the opcodes that may
// not stand inside a page (247..255). For xxx this is the length field, for
// fnt_def the number plus checksum, scale and design size; the variable
// part behind them is read by the command walker.
inline constexpr std::array<std::int8_t, 256> DviParameterBytes = MakeDviParameterBytes();

// A special shorter than this is read and dispatched; a longer one is
// skipped whole.
constexpr std::uint32_t SpecialLengthLimit = 255;

}  // namespace zerevuviv
