// A virtual font (VF file): its local fonts and, for every character, a
// packet of DVI commands over those fonts that stands for the character.
//
// Every dimension inside the file (the local fonts' sizes, the widths, the
// movements and rules of the packets) is a fix_word: a fraction of the
// size at which the virtual font is used, with 20 fraction bits.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "messages/Message.h"

namespace zerevuviv {

// Big-endian reads of bytes in memory, [begin, end); the caller checks
// Has() before each read.
class TMemoryBytes {
 public:
  TMemoryBytes(const std::uint8_t* begin, const std::uint8_t* end) : at_(begin), begin_(begin), end_(end) {}

  bool Has(std::size_t count) const { return std::size_t(end_ - at_) >= count; }
  bool AtEnd() const { return at_ >= end_; }
  std::size_t Offset() const { return std::size_t(at_ - begin_); }
  std::uint8_t Peek() const { return *at_; }
  std::uint8_t Byte() { return *at_++; }
  std::uint32_t Unsigned(int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | *at_++;
    return value;
  }
  std::int32_t Signed(int count) {
    const std::uint32_t value = Unsigned(count);
    const int unused = 32 - 8 * count;
    return unused == 0 ? std::int32_t(value) : std::int32_t(value << unused) >> unused;
  }
  void Skip(std::size_t count) { at_ += count; }

 private:
  const std::uint8_t* at_;
  const std::uint8_t* const begin_;
  const std::uint8_t* const end_;
};

// The most fonts a document holds: its own and the base fonts its virtual
// fonts bring in. A virtual font that names itself at other sizes would
// otherwise multiply them at every level; a VF file defining more local
// fonts is refused.
constexpr std::size_t MaxDocumentFonts = 4096;

// The largest VF file read: TeX Live's largest are a few hundred kilobytes.
constexpr std::int64_t MaxVfFileBytes = std::int64_t(16) << 20;

struct TVfLocalFont {
  std::uint32_t number = 0;      // as the packets select it
  std::uint32_t checksum = 0;
  std::uint32_t scale = 0;       // fix_word of the virtual font's size
  std::uint32_t designSize = 0;  // fix_word, 2^-20 pt
  std::string name;              // area and name joined
};

struct TVfCharacter {
  bool defined = false;
  std::int32_t tfmWidth = 0;        // fix_word of the virtual font's size
  std::uint32_t packetStart = 0;    // into TVirtualFont::packets
  std::uint32_t packetLength = 0;
};

struct TVirtualFont {
  std::uint32_t checksum = 0;
  std::uint32_t designSize = 0;           // fix_word, 2^-20 pt
  std::vector<TVfLocalFont> localFonts;   // in file order; the first is each packet's initial font
  std::array<TVfCharacter, 256> characters{};
  std::vector<std::uint8_t> packets;      // the packets of the defined characters

  // The position in localFonts of local font `number`, or -1.
  int LocalFontIndex(std::uint32_t number) const;
};

// Reads a VF file's bytes. Each packet is checked here: only commands that
// may stand in a character (no bop, eop, font definitions, pre or post), all
// their bytes inside the packet, every font selection naming a local font.
// Characters beyond 255 are skipped: a DVI file cannot set them. The
// message says what is wrong with a damaged file.
std::optional<TMessage> ReadVirtualFont(const std::vector<std::uint8_t>& bytes, TVirtualFont& font);

// A fix_word times a size in DVI units, as DVI drivers scale the
// dimensions of a virtual font: (value x size) / 2^20 in 64 bits,
// truncated towards zero.
std::int32_t ScaleFixWord(std::int32_t value, std::int32_t size);

}  // namespace zerevuviv
