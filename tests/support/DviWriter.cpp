/*
 * Writes DVI files byte by byte for tests, and DBA archives around them. Each command appends to
 * one buffer and returns the writer, so calls chain in file order. Along the way the writer
 * remembers the preamble's units, where each page began and the deepest push, and the postamble
 * takes its defaults from these; it therefore has to follow the last page, and the post-postamble
 * has to follow it. Explicit arguments override those defaults, and the patch methods change bytes
 * already written. Two ready-made builders show the whole sequence.
 */
#include "support/DviWriter.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "writers/DbaArchiveWriter.h"

namespace zerevuviv {

// The fewest bytes that hold the value unsigned: 255 takes 1, 256 takes 2.
int UnsignedBytes(std::uint32_t value) {
  if (value < 0x100u) return 1;
  if (value < 0x10000u) return 2;
  if (value < 0x1000000u) return 3;
  return 4;
}

namespace {

void CheckByteCount(int count) {
  if (count < 1 || count > 4) throw std::invalid_argument("byte count must be 1..4");
}

}  // namespace

// Highest byte first, as DVI wants: 0x1234 in 2 bytes is 12 34. Bits above `count` bytes are
// dropped.
void AppendUnsigned(std::vector<std::uint8_t>& bytes, std::uint32_t value, int count) {
  CheckByteCount(count);
  for (int i = count - 1; i >= 0; --i) bytes.push_back(std::uint8_t(value >> (8 * i)));
}

DviWriter& DviWriter::Raw(std::uint8_t byte) {
  bytes_.push_back(byte);
  return *this;
}

DviWriter& DviWriter::Raw(const std::vector<std::uint8_t>& bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

DviWriter& DviWriter::Unsigned(std::uint32_t value, int count) {
  AppendUnsigned(bytes_, value, count);
  return *this;
}

DviWriter& DviWriter::PatchByte(std::size_t position, std::uint8_t byte) {
  bytes_.at(position) = byte;
  return *this;
}

// Overwrites in place without growing the buffer; at() throws std::out_of_range when a position
// lies past the end, and bytes before it are then already changed.
DviWriter& DviWriter::PatchUnsigned(std::size_t position, std::uint32_t value, int count) {
  CheckByteCount(count);
  for (int i = 0; i < count; ++i) bytes_.at(position + i) = std::uint8_t(value >> (8 * (count - 1 - i)));
  return *this;
}

// The opcodes of the one- to four-byte forms follow each other, so `first` names the one-byte form
// and a 3-byte operand gives first + 2.
DviWriter& DviWriter::Command(std::uint8_t first, std::uint32_t value, int bytes) {
  CheckByteCount(bytes);
  Raw(std::uint8_t(first + bytes - 1));
  return Unsigned(value, bytes);
}

DviWriter& DviWriter::Preamble(std::uint32_t num, std::uint32_t den, std::uint32_t mag, const std::string& comment,
                               std::uint8_t id) {
  num_ = num;
  den_ = den;
  mag_ = mag;
  Raw(dvi_op::Pre).Raw(id).Unsigned(num, 4).Unsigned(den, 4).Unsigned(mag, 4);
  // The length has one byte, so the comment may be at most 255 characters long.
  Raw(std::uint8_t(comment.size()));
  bytes_.insert(bytes_.end(), comment.begin(), comment.end());
  return *this;
}

DviWriter& DviWriter::BeginPage(const Counters& counters, std::optional<std::int32_t> previous) {
  // Read before this page is recorded, so it points to the page before; the first page gets -1. A
  // given `previous` changes only the pointer written, not the recorded positions.
  const std::int32_t back = previous ? *previous : (bops_.empty() ? -1 : bops_.back());
  bops_.push_back(std::int32_t(bytes_.size()));
  Raw(dvi_op::Bop);
  for (std::int32_t c : counters) Signed(c, 4);
  Signed(back, 4);
  // Each page starts with an empty stack, while maxDepth_ keeps the maximum over the whole file.
  depth_ = 0;
  return *this;
}

DviWriter& DviWriter::EndPage() { return Raw(dvi_op::Eop); }

DviWriter& DviWriter::SetChar(std::uint32_t code) {
  // Codes 0 to 127 are opcodes themselves. Code 200 needs Set with a one-byte operand, 0x4E00 one
  // with two bytes.
  if (code < 128) return Raw(std::uint8_t(dvi_op::SetChar0 + code));
  return Set(code, UnsignedBytes(code));
}

DviWriter& DviWriter::Set(std::uint32_t code, int bytes) { return Command(dvi_op::Set1, code, bytes); }
DviWriter& DviWriter::Put(std::uint32_t code, int bytes) { return Command(dvi_op::Put1, code, bytes); }

DviWriter& DviWriter::SetRule(std::int32_t height, std::int32_t width) {
  return Raw(dvi_op::SetRule).Signed(height, 4).Signed(width, 4);
}

DviWriter& DviWriter::PutRule(std::int32_t height, std::int32_t width) {
  return Raw(dvi_op::PutRule).Signed(height, 4).Signed(width, 4);
}

DviWriter& DviWriter::Push() {
  if (++depth_ > maxDepth_) maxDepth_ = depth_;
  return Raw(dvi_op::Push);
}

DviWriter& DviWriter::Pop() {
  // The tracked depth stops at 0, but the pop is written all the same, so an unbalanced page can
  // be made.
  if (depth_ > 0) --depth_;
  return Raw(dvi_op::Pop);
}

// A negative amount goes out as the low bytes of its two's complement: -5 in 2 bytes is FF FB. The
// amount must fit the signed range of `bytes`, because a reader extends the sign.
DviWriter& DviWriter::Right(std::int32_t amount, int bytes) {
  return Command(dvi_op::Right1, std::uint32_t(amount), bytes);
}
DviWriter& DviWriter::W(std::int32_t amount, int bytes) { return Command(dvi_op::W1, std::uint32_t(amount), bytes); }
DviWriter& DviWriter::W0() { return Raw(dvi_op::W0); }
DviWriter& DviWriter::X(std::int32_t amount, int bytes) { return Command(dvi_op::X1, std::uint32_t(amount), bytes); }
DviWriter& DviWriter::X0() { return Raw(dvi_op::X0); }
DviWriter& DviWriter::Down(std::int32_t amount, int bytes) {
  return Command(dvi_op::Down1, std::uint32_t(amount), bytes);
}
DviWriter& DviWriter::Y(std::int32_t amount, int bytes) { return Command(dvi_op::Y1, std::uint32_t(amount), bytes); }
DviWriter& DviWriter::Y0() { return Raw(dvi_op::Y0); }
DviWriter& DviWriter::Z(std::int32_t amount, int bytes) { return Command(dvi_op::Z1, std::uint32_t(amount), bytes); }
DviWriter& DviWriter::Z0() { return Raw(dvi_op::Z0); }

DviWriter& DviWriter::FontNum(std::uint32_t number) {
  // Numbers 0 to 63 have opcodes of their own; 64 is the first to need an operand.
  if (number < 64) return Raw(std::uint8_t(dvi_op::FntNum0 + number));
  return Font(number, UnsignedBytes(number));
}

DviWriter& DviWriter::Font(std::uint32_t number, int bytes) { return Command(dvi_op::Fnt1, number, bytes); }

DviWriter& DviWriter::Special(const std::string& text, int bytes) {
  // `bytes` is the width of the length field, so one byte allows a text of up to 255 characters.
  Command(dvi_op::Xxx1, std::uint32_t(text.size()), bytes);
  bytes_.insert(bytes_.end(), text.begin(), text.end());
  return *this;
}

DviWriter& DviWriter::Nop() { return Raw(dvi_op::Nop); }

DviWriter& DviWriter::FontDef(std::uint32_t number, const std::string& name, std::uint32_t checksum,
                              std::uint32_t scale, std::uint32_t designSize, int bytes, const std::string& area) {
  Command(dvi_op::FntDef1, number, bytes);
  Unsigned(checksum, 4).Unsigned(scale, 4).Unsigned(designSize, 4);
  // Both lengths come before both strings, area first, and each has a single byte.
  Raw(std::uint8_t(area.size())).Raw(std::uint8_t(name.size()));
  bytes_.insert(bytes_.end(), area.begin(), area.end());
  bytes_.insert(bytes_.end(), name.begin(), name.end());
  return *this;
}

DviWriter& DviWriter::Postamble(const PostValues& values) {
  // Taken before the opcode is written, so that it is the position PostPost points back to.
  post_ = std::int32_t(bytes_.size());
  const std::int32_t last = bops_.empty() ? -1 : bops_.back();
  Raw(dvi_op::Post);
  Signed(values.lastBop ? *values.lastBop : last, 4);
  Unsigned(values.num ? *values.num : num_, 4);
  Unsigned(values.den ? *values.den : den_, 4);
  Unsigned(values.mag ? *values.mag : mag_, 4);
  Unsigned(values.maxHeight, 4).Unsigned(values.maxWidth, 4);
  // Depth and page count have 16 bits each; the tracked depth is the one reached by Push calls,
  // not by raw bytes.
  Unsigned(values.stackDepth ? *values.stackDepth : std::uint16_t(maxDepth_), 2);
  Unsigned(values.pageCount ? *values.pageCount : std::uint16_t(bops_.size()), 2);
  return *this;
}

DviWriter& DviWriter::PostPost(std::optional<std::int32_t> postPointer, std::uint8_t id, std::optional<int> padding) {
  Raw(dvi_op::PostPost).Signed(postPointer ? *postPointer : post_, 4).Raw(id);
  int count = 4;
  if (padding) {
    count = *padding;
  } else {
    while ((bytes_.size() + count) % 4 != 0) ++count;
  }
  bytes_.insert(bytes_.end(), std::size_t(count < 0 ? 0 : count), dvi_op::Trailer);
  return *this;
}

namespace {

void DefineFont(DviWriter& w, const DviFont& f) {
  w.FontDef(f.number, f.name, f.checksum, f.scale, f.designSize, UnsignedBytes(f.number));
}

}  // namespace

// DVI wants every font defined before its first use and again after the postamble, hence the two
// rounds of definitions. Each page sets an "A" in the first font, or stays empty when there are no
// fonts.
std::vector<std::uint8_t> MakeDvi(const std::vector<DviWriter::Counters>& pages, const std::vector<DviFont>& fonts,
                                  std::uint32_t mag, const std::string& comment) {
  DviWriter w;
  w.Preamble(TexNum, TexDen, mag, comment);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    w.BeginPage(pages[i]);
    if (i == 0) {
      for (const DviFont& f : fonts) DefineFont(w, f);
    }
    if (!fonts.empty()) w.FontNum(fonts.front().number).SetChar('A');
    w.EndPage();
  }
  w.Postamble();
  for (const DviFont& f : fonts) DefineFont(w, f);
  w.PostPost();
  return w.Bytes();
}

// Puts all fonts on one page and sets an "A" in the first `used` of them. Chinese fonts and
// ccdummy are passed over but still count: with ccfnt first and `used` 2, only the second font
// gets an "A".
std::vector<std::uint8_t> MakeDviUsingFonts(const std::vector<DviFont>& fonts, std::size_t used, std::uint32_t mag) {
  DviWriter w;
  w.Preamble(TexNum, TexDen, mag);
  w.BeginPage({1});
  for (const DviFont& f : fonts) DefineFont(w, f);
  for (std::size_t k = 0; k < fonts.size() && k < used; ++k) {
    const std::string& name = fonts[k].name;
    const bool chinese = name.size() >= 5 && (name.compare(0, 5, "ccfnt") == 0 || name.compare(0, 5, "CCFNT") == 0);
    if (!chinese && name != "ccdummy") w.FontNum(fonts[k].number).SetChar('A');
  }
  w.EndPage();
  w.Postamble();
  for (const DviFont& f : fonts) DefineFont(w, f);
  w.PostPost();
  return w.Bytes();
}

DbaWriter& DbaWriter::SetDvi(std::vector<std::uint8_t> dvi) {
  dvi_ = std::move(dvi);
  return *this;
}

DbaWriter& DbaWriter::AddMember(const std::string& name, std::vector<std::uint8_t> data) {
  members_.push_back(Member{name, std::move(data)});
  return *this;
}

DbaWriter& DbaWriter::ForceDviLength(std::uint32_t length) {
  dviLength_ = length;
  return *this;
}

DbaWriter& DbaWriter::ForceEntryCount(std::int16_t count) {
  entryCount_ = count;
  return *this;
}

// The product's archive, with the forced header values patched in.
std::vector<std::uint8_t> DbaWriter::Bytes() const {
  std::vector<TDbaMember> members;
  for (const Member& m : members_) members.push_back(TDbaMember{m.name, m.data});
  std::vector<std::uint8_t> out = DbaArchiveBytes(dvi_, members);
  // Archive fields are little-endian, unlike DVI's. The DVI length lies at offset 4 and the entry
  // count at 8; only these header bytes change, so a forced value can disagree with the contents.
  const auto patch = [&out](std::size_t at, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) out[at + std::size_t(i)] = std::uint8_t(value >> (8 * i));
  };
  if (dviLength_) patch(4, *dviLength_, 4);
  if (entryCount_) patch(8, std::uint16_t(*entryCount_), 2);
  return out;
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // Flushing first brings out errors still hidden by the buffer; a file that could not be opened
  // also gives false.
  return bool(out.flush());
}

bool WriteFile(const std::string& path, const std::string& text) {
  return WriteFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// A file that cannot be opened gives an empty vector, just as an empty file does.
std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace zerevuviv
