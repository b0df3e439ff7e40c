// Writes small virtual font (VF) files for test fixtures.
//
//   DviWriter packet;                              // a character's DVI commands
//   packet.Right(1 << 19).SetChar('A');            // fix_words of the font's size
//   VfWriter w;
//   w.Preamble();                                  // pre, id 202, 10 pt design size
//   w.FontDef(0, "base");                          // local font 0 at 1.0 x the size
//   w.Character('a', 1 << 19, packet.Bytes());     // short form when it fits
//   w.Post();
//   std::vector<std::uint8_t> bytes = w.Bytes();
//
// Raw() writes anything, for files no command makes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zerevuviv {

class VfWriter {
 public:
  VfWriter& Raw(std::uint8_t byte);
  VfWriter& Raw(const std::vector<std::uint8_t>& bytes);
  VfWriter& Unsigned(std::uint32_t value, int count);  // big-endian, 1..4 bytes

  VfWriter& Preamble(std::uint32_t checksum = 0, std::uint32_t designSize = 10u << 20,
                     const std::string& comment = "test", std::uint8_t id = 202);
  // fnt_def1..4 with the fewest bytes for `number`; scale is a fix_word of
  // the virtual font's size, designSize one of points.
  VfWriter& FontDef(std::uint32_t number, const std::string& name, std::uint32_t scale = 1u << 20,
                    std::uint32_t designSize = 10u << 20, std::uint32_t checksum = 0);
  // A short packet when code < 256, the width fits 24 bits and the packet
  // 241 bytes; a long one otherwise or when `longForm`.
  VfWriter& Character(std::uint32_t code, std::int32_t tfmWidth, const std::vector<std::uint8_t>& packet,
                      bool longForm = false);
  // post, then post bytes up to a multiple of four.
  VfWriter& Post();

  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace zerevuviv
