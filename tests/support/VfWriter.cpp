/*
 * Appends the commands of a virtual font to one byte vector in call order. The methods build on
 * Raw and Unsigned and return the writer for chaining; the caller keeps the order of preamble,
 * font definitions, characters and post.
 */
#include "support/VfWriter.h"

#include "support/DviWriter.h"

namespace zerevuviv {

namespace {
constexpr std::uint8_t VfPre = 247, VfPost = 248, LongChar = 242, FntDef1 = 243;
}  // namespace

VfWriter& VfWriter::Raw(std::uint8_t byte) {
  bytes_.push_back(byte);
  return *this;
}

VfWriter& VfWriter::Raw(const std::vector<std::uint8_t>& bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

VfWriter& VfWriter::Unsigned(std::uint32_t value, int count) {
  AppendUnsigned(bytes_, value, count);
  return *this;
}

VfWriter& VfWriter::Preamble(std::uint32_t checksum, std::uint32_t designSize, const std::string& comment,
                             std::uint8_t id) {
  Raw(VfPre).Raw(id).Raw(std::uint8_t(comment.size()));
  for (char c : comment) Raw(std::uint8_t(c));
  return Unsigned(checksum, 4).Unsigned(designSize, 4);
}

VfWriter& VfWriter::FontDef(std::uint32_t number, const std::string& name, std::uint32_t scale,
                            std::uint32_t designSize, std::uint32_t checksum) {
  const int bytes = UnsignedBytes(number);
  // The opcode grows with the number's length: 300 needs two bytes, so it is 243 + 2 - 1 = 244.
  Raw(std::uint8_t(FntDef1 + bytes - 1)).Unsigned(number, bytes);
  Unsigned(checksum, 4).Unsigned(scale, 4).Unsigned(designSize, 4);
  // The zero is the length of the font's area, which is left empty.
  Raw(0).Raw(std::uint8_t(name.size()));
  for (char c : name) Raw(std::uint8_t(c));
  return *this;
}

VfWriter& VfWriter::Character(std::uint32_t code, std::int32_t tfmWidth, const std::vector<std::uint8_t>& packet,
                              bool longForm) {
  // A short packet starts with its length, so that byte must stay below 242, where the command
  // codes begin.
  const bool fitsShort = code < 256 && packet.size() < LongChar && tfmWidth >= 0 && tfmWidth < (1 << 24);
  if (longForm || !fitsShort) {
    Raw(LongChar).Unsigned(std::uint32_t(packet.size()), 4).Unsigned(code, 4).Unsigned(std::uint32_t(tfmWidth), 4);
  } else {
    Raw(std::uint8_t(packet.size())).Raw(std::uint8_t(code)).Unsigned(std::uint32_t(tfmWidth), 3);
  }
  return Raw(packet);
}

VfWriter& VfWriter::Post() {
  // Always one post byte, then padding: 9 bytes become 10, then 12.
  Raw(VfPost);
  while (bytes_.size() % 4 != 0) Raw(VfPost);
  return *this;
}

}  // namespace zerevuviv
