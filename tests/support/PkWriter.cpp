// The encoders follow the PK format as gftopk writes it: run lengths as
// packed numbers of dyn_f, a repeat count (14 then a packed number, or 15 for
// one repeat) placed before the first run that starts in the repeated row.
#include "support/PkWriter.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace zerevuviv {
namespace {

constexpr char InkPixel = '*';
constexpr char PaperPixel = '.';
constexpr std::uint8_t PkXxx1 = 240, PkYyy = 244, PkPost = 245, PkNoOp = 246;
// Run-length rasters use dyn_f 0 to 13, so a smaller value than this one means the raster holds
// runs.
constexpr int RawDynF = 14;
constexpr int RepeatCountNybble = 14, RepeatOnceNybble = 15;

// Each row is measured against the first. Art with no rows passes, because the loop body that
// calls front() never runs.
void CheckArt(const GlyphArt& art) {
  for (const std::string& row : art) {
    if (row.size() != art.front().size()) throw std::invalid_argument("glyph art rows differ in length");
    if (row.find_first_not_of("*.") != std::string::npos)
      throw std::invalid_argument("glyph art holds a character other than '*' and '.'");
  }
}

// Rows of one colour and rows of width 0 are not mixed, so BuildRunItems never gives them a repeat
// count.
bool MixedRow(const std::string& row) {
  return row.find(InkPixel) != std::string::npos && row.find(PaperPixel) != std::string::npos;
}

// One item of a run-length raster.
struct RunItem {
  bool isRepeat = false;
  std::uint32_t value = 0;  // run length in pixels, or repeat count
};

struct RunItems {
  std::vector<RunItem> items;
  bool blackFirst = false;
};

// The runs over the rows that are spelled out, with each repeat count before
// the first run starting in its row. A mixed row always has such a run.
RunItems BuildRunItems(const GlyphArt& art, bool useRepeats) {
  const int width = ArtWidth(art), height = ArtHeight(art);
  std::string pixels;
  // Holds the copies that follow each spelled-out row. For the rows "*.", "*.", ".." the pixels
  // become "*..." and the repeats {1, 0}, which gives the items repeat 1, run 1, run 3.
  std::vector<std::uint32_t> repeats;  // per spelled-out row
  for (int row = 0; row < height;) {
    int copies = 0;
    if (useRepeats && MixedRow(art[row]))
      while (row + 1 + copies < height && art[row + 1 + copies] == art[row]) ++copies;
    pixels += art[row];
    repeats.push_back(std::uint32_t(copies));
    row += 1 + copies;
  }
  RunItems result;
  if (pixels.empty()) return result;
  result.blackFirst = pixels[0] == InkPixel;
  for (std::size_t start = 0; start < pixels.size();) {
    std::size_t end = start;
    while (end < pixels.size() && pixels[end] == pixels[start]) ++end;
    // Runs cross row ends, so the row is that of the run's first pixel, counted among the
    // spelled-out rows. The width is not 0 here, since pixels is not empty.
    std::uint32_t& repeat = repeats[start / std::size_t(width)];
    if (repeat != 0) {
      result.items.push_back({true, repeat});
      // Cleared so that later runs starting in the same row do not write the count again.
      repeat = 0;
    }
    result.items.push_back({false, std::uint32_t(end - start)});
    start = end;
  }
  return result;
}

void AppendPacked(std::vector<int>& nybbles, std::uint32_t n, int dynF) {
  const std::vector<int> packed = PackedNumberNybbles(n, dynF);
  nybbles.insert(nybbles.end(), packed.begin(), packed.end());
}

// A single repeat takes one nybble. A larger count takes the marker and then a packed number in
// the same dyn_f as the runs, so the choice of dyn_f changes its length too.
std::vector<int> ItemNybbles(const std::vector<RunItem>& items, int dynF) {
  std::vector<int> nybbles;
  for (const RunItem& item : items) {
    if (!item.isRepeat) {
      AppendPacked(nybbles, item.value, dynF);
    } else if (item.value == 1) {
      nybbles.push_back(RepeatOnceNybble);
    } else {
      nybbles.push_back(RepeatCountNybble);
      AppendPacked(nybbles, item.value, dynF);
    }
  }
  return nybbles;
}

// The shortest form whose fields hold every value of the packet.
PkForm SmallestForm(const PkCharacter& c, std::uint32_t width, std::uint32_t height,
                     std::size_t rasterLength) {
  // The two shorter forms store dx as whole pixels and have no dy field, so a fractional or
  // negative dx, or any dy, needs the long form.
  const bool wholeDx = c.dx >= 0 && c.dx % 65536 == 0 && c.dy == 0;
  const bool common = c.code < 256 && c.tfmWidth >= 0 && c.tfmWidth < (1 << 24) && wholeDx;
  // The range of a two's complement field: for 8 bits, -128 to 127.
  auto within = [](std::int32_t v, int bits) { return v >= -(1 << (bits - 1)) && v < (1 << (bits - 1)); };
  // The short form has 10 bits of length: one byte and two flag bits. With 8 bytes of fields
  // counted in it, the raster may have at most 1015 bytes.
  if (common && rasterLength + 8 < 1024 && (c.dx >> 16) < 256 && width < 256 && height < 256 &&
      within(c.hoff, 8) && within(c.voff, 8))
    return PkForm::Short;
  if (common && rasterLength + 13 < 65536 && width < 65536 && height < 65536 && within(c.hoff, 16) &&
      within(c.voff, 16))
    return PkForm::ExtendedShort;
  return PkForm::Long;
}

}  // namespace

int ArtWidth(const GlyphArt& art) { return art.empty() ? 0 : int(art.front().size()); }
int ArtHeight(const GlyphArt& art) { return int(art.size()); }

std::vector<std::uint8_t> BitmapFromArt(const GlyphArt& art) {
  CheckArt(art);
  // Each row starts on a new byte, so a width of 9 takes 2 bytes a row.
  const std::size_t rowBytes = (std::size_t(ArtWidth(art)) + 7) / 8;
  std::vector<std::uint8_t> bitmap(rowBytes * art.size(), 0);
  for (std::size_t row = 0; row < art.size(); ++row)
    for (std::size_t column = 0; column < art[row].size(); ++column)
      if (art[row][column] == InkPixel) bitmap[row * rowBytes + column / 8] |= std::uint8_t(0x80 >> (column % 8));
  return bitmap;
}

// The inverse of BitmapFromArt. The caller must supply height rows of (width + 7) / 8 bytes;
// padding bits are not looked at.
GlyphArt ArtFromBitmap(const std::uint8_t* bitmap, int width, int height) {
  const std::size_t rowBytes = (std::size_t(width) + 7) / 8;
  GlyphArt art(std::size_t(height), std::string(std::size_t(width), PaperPixel));
  for (std::size_t row = 0; row < art.size(); ++row)
    for (std::size_t column = 0; column < std::size_t(width); ++column)
      if (bitmap[row * rowBytes + column / 8] & (0x80 >> (column % 8))) art[row][column] = InkPixel;
  return art;
}

// Small numbers take one nybble, middling ones two, and larger ones a string of hex digits behind
// zeros. Raising dynF widens the one-nybble range and narrows the two-nybble range, which is why
// EncodeRunLength tries several values.
std::vector<int> PackedNumberNybbles(std::uint32_t n, int dynF) {
  if (n == 0) throw std::invalid_argument("a packed number is at least 1");
  if (dynF < 0 || dynF > 13) throw std::invalid_argument("dyn_f of a packed number is 0 to 13");
  const std::uint32_t d = std::uint32_t(dynF);
  if (n <= d) return {int(n)};
  // With dynF 4, 1 to 4 take one nybble and 5 to 148 take two. With dynF 13 the two-nybble range
  // is empty.
  if (n <= (13 - d) * 16 + d) {
    // For dynF 4 and n = 21, m is 16 and the nybbles are 6, 0. The first nybble lies between dynF
    // + 1 and 13, so it cannot be taken for a repeat marker.
    const std::uint32_t m = n - d - 1;
    return {int(m / 16 + d + 1), int(m % 16)};
  }
  // Larger numbers: k - 1 zero nybbles, then the k hex digits of n + 15 dyn_f - 193.
  std::uint64_t value = std::uint64_t(n) + 15 * d - 193;
  // The value is at least 16 here, so there are two or more digits and at least one leading zero.
  // With dynF 4, n = 149 gives 149 + 60 - 193 = 16, hex 10, and so the nybbles 0, 1, 0.
  std::vector<int> digits;
  for (; value != 0; value /= 16) digits.insert(digits.begin(), int(value % 16));
  std::vector<int> nybbles(digits.size() - 1, 0);
  nybbles.insert(nybbles.end(), digits.begin(), digits.end());
  return nybbles;
}

// The nybble list is rounded up to whole bytes: 5, 15, 6 becomes the bytes 0x5F, 0x60.
std::vector<std::uint8_t> PackNybbles(const std::vector<int>& nybbles) {
  std::vector<std::uint8_t> bytes((nybbles.size() + 1) / 2, 0);
  for (std::size_t k = 0; k < nybbles.size(); ++k)
    bytes[k / 2] |= std::uint8_t((nybbles[k] & 0x0F) << (k % 2 == 0 ? 4 : 0));
  return bytes;
}

EncodedPkRaster EncodeRunLength(const GlyphArt& art, int dynF, bool useRepeats) {
  CheckArt(art);
  if (dynF < -1 || dynF > 13) throw std::invalid_argument("run-length dyn_f is 0 to 13");
  const RunItems runs = BuildRunItems(art, useRepeats);
  // The bounds meet when the caller forces a dyn_f, so the search loop below then does nothing.
  const int first = dynF < 0 ? 0 : dynF, last = dynF < 0 ? 13 : dynF;
  EncodedPkRaster raster;
  raster.blackFirst = runs.blackFirst;
  raster.dynF = first;
  std::vector<int> best = ItemNybbles(runs.items, first);
  for (int d = first + 1; d <= last; ++d) {
    std::vector<int> nybbles = ItemNybbles(runs.items, d);
    // Strictly fewer nybbles are needed to replace the best, so a tie keeps the lowest dyn_f.
    if (nybbles.size() < best.size()) {
      best = std::move(nybbles);
      raster.dynF = d;
    }
  }
  raster.bytes = PackNybbles(best);
  return raster;
}

// Bits run on from row to row without padding, unlike BitmapFromArt: a 3 by 3 glyph takes 9 bits,
// hence 2 bytes instead of 3. Only the last byte may have unused low bits, which stay 0.
EncodedPkRaster EncodeRaw(const GlyphArt& art) {
  CheckArt(art);
  EncodedPkRaster raster;
  raster.dynF = RawDynF;
  std::size_t bit = 0;
  for (const std::string& row : art)
    for (char pixel : row) {
      if (bit % 8 == 0) raster.bytes.push_back(0);
      if (pixel == InkPixel) raster.bytes.back() |= std::uint8_t(0x80 >> (bit % 8));
      ++bit;
    }
  return raster;
}

// The dynF argument counts only for RunLength, and useRepeats has no effect on Raw.
EncodedPkRaster EncodePkRaster(const GlyphArt& art, PkEncoding encoding, int dynF, bool useRepeats) {
  switch (encoding) {
    case PkEncoding::RunLength:
      return EncodeRunLength(art, dynF, useRepeats);
    case PkEncoding::Raw:
      return EncodeRaw(art);
    case PkEncoding::Smallest:
      break;
  }
  // As gftopk decides: run lengths unless they take more bytes than the bits.
  EncodedPkRaster runLength = EncodeRunLength(art, -1, useRepeats);
  EncodedPkRaster raw = EncodeRaw(art);
  // Compares whole bytes after packing, and a tie goes to run lengths.
  return runLength.bytes.size() <= raw.bytes.size() ? runLength : raw;
}

PkWriter& PkWriter::Preamble(const PkPreamble& preamble) {
  // These no-ops come before the pre byte, so any count above 0 moves the preamble away from the
  // file's start.
  NoOp(preamble.leadingNoOps);
  data_.push_back(preamble.preByte);
  data_.push_back(preamble.id);
  // The length field is one byte, so the comment is cut to 255 bytes to keep the two in step.
  const std::size_t commentLength = std::min<std::size_t>(preamble.comment.size(), 255);
  data_.push_back(std::uint8_t(commentLength));
  data_.insert(data_.end(), preamble.comment.begin(), preamble.comment.begin() + std::ptrdiff_t(commentLength));
  Put(preamble.designSize, 4);
  Put(preamble.checksum, 4);
  Put(preamble.hppp, 4);
  Put(preamble.vppp, 4);
  return *this;
}

// The raster is encoded and altered first, because the form and the packet length both depend on
// its final size. The flag and fields follow, then the raster itself.
PkWriter& PkWriter::Character(const PkCharacter& c) {
  EncodedPkRaster raster = EncodePkRaster(c.art, c.encoding, c.dynF, c.useRepeats);
  std::vector<std::uint8_t>& bytes = raster.bytes;
  // Dropping more bytes than there are leaves an empty raster, since the min keeps the subtraction
  // from wrapping. The cut comes before extraRaster is added, so the added bytes are kept whole.
  bytes.resize(bytes.size() - std::min(c.droppedRasterBytes, bytes.size()));
  bytes.insert(bytes.end(), c.extraRaster.begin(), c.extraRaster.end());
  const std::uint32_t width = c.width.value_or(std::uint32_t(ArtWidth(c.art)));
  const std::uint32_t height = c.height.value_or(std::uint32_t(ArtHeight(c.art)));
  const PkForm form = c.form == PkForm::Smallest ? SmallestForm(c, width, height, bytes.size()) : c.form;
  const bool blackFirst = raster.dynF < RawDynF && raster.blackFirst;
  // The upper nybble holds dyn_f and the next bit the first colour: dyn_f 3 starting with ink
  // gives 0x38. The low three bits are left for the form and the high bits of the length.
  const std::uint8_t flagHigh = std::uint8_t(raster.dynF << 4 | (blackFirst ? 8 : 0));

  lastPacket_ = PkPacketInfo();
  lastPacket_.flagPosition = data_.size();
  if (form == PkForm::Short) {
    // The length counts what follows the character code: here 8 bytes of fields and the raster.
    const std::uint64_t length = std::uint64_t(std::int64_t(8 + bytes.size()) + c.lengthAdjust);
    // Bits 8 and 9 of the length go into the flag. A raster of 300 bytes has length 308, hex 134,
    // so the flag gets 1 and the length byte is 0x34.
    data_.push_back(c.flag.value_or(std::uint8_t(flagHigh | ((length >> 8) & 3))));
    Put(length, 1);
    Put(c.code, 1);
    Put(std::uint32_t(c.tfmWidth), 3);
    // Keeps the whole pixels of dx and discards its 16 fraction bits.
    Put(std::uint32_t(c.dx) >> 16, 1);
    Put(width, 1);
    Put(height, 1);
    Put(std::uint32_t(c.hoff), 1);
    Put(std::uint32_t(c.voff), 1);
  } else if (form == PkForm::ExtendedShort) {
    // The wider fields after the code take 13 bytes: 3 for the width in the TFM and 2 for each of
    // the other five.
    const std::uint64_t length = std::uint64_t(std::int64_t(13 + bytes.size()) + c.lengthAdjust);
    // The form's flag values are 4 to 6, with bits 16 and up of the length in the last two bits.
    // The cap of 2 keeps the flag from reaching 7, which marks the long form.
    data_.push_back(c.flag.value_or(std::uint8_t(flagHigh | (4 + std::min<std::uint64_t>(length >> 16, 2)))));
    Put(length, 2);
    Put(c.code, 1);
    Put(std::uint32_t(c.tfmWidth), 3);
    Put(std::uint32_t(c.dx) >> 16, 2);
    Put(width, 2);
    Put(height, 2);
    Put(std::uint32_t(c.hoff), 2);
    Put(std::uint32_t(c.voff), 2);
  } else {
    // Seven fields of 4 bytes follow the code, hence 28.
    const std::uint64_t length = std::uint64_t(std::int64_t(28 + bytes.size()) + c.lengthAdjust);
    data_.push_back(c.flag.value_or(std::uint8_t(flagHigh | 7)));
    Put(length, 4);
    Put(c.code, 4);
    Put(std::uint32_t(c.tfmWidth), 4);
    Put(std::uint32_t(c.dx), 4);
    Put(std::uint32_t(c.dy), 4);
    Put(width, 4);
    Put(height, 4);
    Put(std::uint32_t(c.hoff), 4);
    Put(std::uint32_t(c.voff), 4);
  }
  lastPacket_.rasterPosition = data_.size();
  lastPacket_.rasterLength = bytes.size();
  lastPacket_.dynF = raster.dynF;
  lastPacket_.blackFirst = blackFirst;
  lastPacket_.form = form;
  data_.insert(data_.end(), bytes.begin(), bytes.end());
  return *this;
}

// The opcode tells how many length bytes follow, 240 for one up to 243 for four. A text over 255
// bytes needs lengthBytes of 2 or more, as Put keeps only the low bytes.
PkWriter& PkWriter::Special(const std::string& text, int lengthBytes) {
  if (lengthBytes < 1 || lengthBytes > 4) throw std::invalid_argument("xxx specials have 1 to 4 length bytes");
  data_.push_back(std::uint8_t(PkXxx1 + lengthBytes - 1));
  Put(text.size(), lengthBytes);
  data_.insert(data_.end(), text.begin(), text.end());
  return *this;
}

PkWriter& PkWriter::NumSpecial(std::uint32_t value) {
  data_.push_back(PkYyy);
  Put(value, 4);
  return *this;
}

PkWriter& PkWriter::NoOp(int count) {
  for (int k = 0; k < count; ++k) data_.push_back(PkNoOp);
  return *this;
}

// Padding counts from the start of the data, post included: 9 bytes after post become 12.
PkWriter& PkWriter::Post(bool pad) {
  data_.push_back(PkPost);
  while (pad && data_.size() % 4 != 0) data_.push_back(PkNoOp);
  return *this;
}

PkWriter& PkWriter::RawBytes(const std::vector<std::uint8_t>& bytes) {
  data_.insert(data_.end(), bytes.begin(), bytes.end());
  return *this;
}

// A failed open or write leaves the stream in a failed state, which the final flush passes on as
// false.
bool PkWriter::WriteFile(const std::string& path) const {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(data_.data()), std::streamsize(data_.size()));
  return bool(file.flush());
}

// Big-endian, the low `bytes` bytes of value.
void PkWriter::Put(std::uint64_t value, int bytes) {
  // Put(0x1234, 2) appends 0x12, then 0x34. Negative offsets arrive as unsigned values, so their
  // low bytes are the two's complement form: -1 in one byte is 0xFF.
  for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) data_.push_back(std::uint8_t(value >> shift));
}

}  // namespace zerevuviv
