// PK rasters: the run-length encoding (runs and row repeat counts packed in
// nybbles) and the raw bit stream of dyn_f 14.
#include "fonts/PkRaster.h"

#include <cstring>

#include "base/ByteReader.h"
#include "bitmaps/GlyphTables.h"

namespace zerevuviv {
namespace {

constexpr int RawDynF = 14;  // dyn_f 14 (and 15): the raster is a plain bit stream
constexpr int RowBufferBytes = MaxPkRunLengthWidth / 8;
constexpr int RepeatCountNybble = 14;  // a packed repeat count follows
constexpr int RepeatOnceNybble = 15;   // the row occurs once more

// The nybbles of a run-length raster, high nybble of each byte first, and the
// packed numbers built from them.
class TNybbleStream {
 public:
  TNybbleStream(TByteReader& reader, int rasterLength, int dynF)
      : reader_(reader), bytesLeft_(rasterLength), dynF_(std::uint32_t(dynF)) {}

  int Next() {
    if (haveLow_) {
      haveLow_ = false;
      return low_;
    }
    const std::uint8_t byte = reader_.ReadByte();
    --bytesLeft_;
    low_ = byte & 0x0F;
    haveLow_ = true;
    return byte >> 4;
  }

  std::uint32_t PackedNumber() { return PackedNumber(Next()); }
  std::uint32_t PackedNumber(int first);

  bool UsedUpExactly() const { return bytesLeft_ == 0; }

 private:
  TByteReader& reader_;
  int bytesLeft_;  // signed: a raster whose runs read past its length goes below 0
  std::uint32_t dynF_;
  int low_ = 0;
  bool haveLow_ = false;
};

// The packed number starting with nybble `first`. Arithmetic is 32-bit and
// wraps, so that a hostile number is merely a huge run, never undefined.
std::uint32_t TNybbleStream::PackedNumber(int first) {
  const std::uint32_t i = std::uint32_t(first);
  if (i == 0) {
    // j zero nybbles, this one included, announce j more hex digits after the first nonzero one.
    std::int64_t zeros = 0;
    std::uint32_t value;
    do {
      value = std::uint32_t(Next());
      ++zeros;
    } while (value == 0);
    for (; zeros > 0; --zeros) value = value * 16 + std::uint32_t(Next());
    return value - 15 * dynF_ + 193;
  }
  if (i <= dynF_) return i;
  return (i - dynF_ - 1) * 16 + std::uint32_t(Next()) + dynF_ + 1;
}

// Sets `count` bits from bit `start` of `row`: masks for the partial bytes at
// either end, whole 0xFF bytes in between.
void SetBits(std::uint8_t* row, int start, int count) {
  if (count <= 0) return;
  std::uint8_t* byte = row + start / 8;
  const int used = start % 8;  // bits of the first byte before the run
  if (used + count <= 8) {
    *byte |= std::uint8_t(((1u << count) - 1) << (8 - used - count));
    return;
  }
  if (used != 0) {
    *byte++ |= std::uint8_t((1u << (8 - used)) - 1);
    count -= 8 - used;
  }
  for (; count >= 8; count -= 8) *byte++ = 0xFF;
  if (count > 0) *byte |= std::uint8_t(~((1u << (8 - count)) - 1));
}

// Run-length decoding into one row buffer; a finished row is copied into the
// output once and once more per repeat.
class TRunLengthDecoder {
 public:
  TRunLengthDecoder(TNybbleStream& nybbles, bool blackFirst, int width, int height, std::uint8_t* out)
      : nybbles_(nybbles), width_(width), height_(height), rowBytes_(int(GlyphRowBytes(width))),
        out_(out), ink_(blackFirst) {
    std::memset(row_, 0, std::size_t(rowBytes_));
  }

  int Decode();

 private:
  int TakeRepeat(std::uint32_t count);
  void PaintRun(std::uint32_t run);
  void EmitRow();

  TNybbleStream& nybbles_;
  const int width_, height_;  // pixels, width at most MaxPkRunLengthWidth
  const int rowBytes_;
  std::uint8_t* const out_;
  std::uint8_t row_[RowBufferBytes];
  int rowPixels_ = 0;  // pixels of the current row so far, also its write position in bits
  std::uint32_t repeat_ = 0;
  bool hasRepeat_ = false;
  int rowsDone_ = 0;
  std::uint32_t carry_ = 0;  // the part of the last run beyond the end of its row
  bool ink_;
};

// Each pass takes one item: the carry, a repeat count, or a run.
int TRunLengthDecoder::Decode() {
  for (;;) {
    std::uint32_t run;
    if (carry_ != 0) {
      run = carry_;
      carry_ = 0;
    } else {
      const int first = nybbles_.Next();
      if (first == RepeatOnceNybble || first == RepeatCountNybble) {
        const std::uint32_t count = first == RepeatOnceNybble ? 1 : nybbles_.PackedNumber();
        const int error = TakeRepeat(count);
        if (error != PkRasterOk) return error;
        continue;
      }
      run = nybbles_.PackedNumber(first);
    }
    PaintRun(run);
    if (rowPixels_ == width_) {
      EmitRow();
      if (rowsDone_ == height_)
        return carry_ != 0 || !nybbles_.UsedUpExactly() ? PkRasterLengthMismatch : PkRasterOk;
    }
    // A run cut at the row end goes on in the same colour on the next row.
    if (carry_ == 0) ink_ = !ink_;
  }
}

// Records the current row's repeat count; an error when the row has one
// already or the repeats would run past the last row.
int TRunLengthDecoder::TakeRepeat(std::uint32_t count) {
  if (hasRepeat_) return PkRasterSecondRepeat;
  hasRepeat_ = true;
  repeat_ = count;
  if (repeat_ >= std::uint32_t(height_ - rowsDone_)) return PkRasterRepeatPastEnd;
  return PkRasterOk;
}

// Paints as much of the run as fits in the current row; the rest becomes the carry.
void TRunLengthDecoder::PaintRun(std::uint32_t run) {
  const std::uint32_t room = std::uint32_t(width_ - rowPixels_);
  if (run > room) {
    carry_ = run - room;
    run = room;
  }
  if (ink_) SetBits(row_, rowPixels_, int(run));
  rowPixels_ += int(run);
}

// Copies the finished row into the next 1 + repeat output rows (TakeRepeat
// keeps them inside the bitmap) and starts a fresh row.
void TRunLengthDecoder::EmitRow() {
  for (std::uint32_t copy = 0; copy <= repeat_; ++copy, ++rowsDone_)
    std::memcpy(out_ + std::size_t(rowsDone_) * std::size_t(rowBytes_), row_, std::size_t(rowBytes_));
  std::memset(row_, 0, std::size_t(rowBytes_));
  rowPixels_ = 0;
  repeat_ = 0;
  hasRepeat_ = false;
}

// The raw raster's bits, most significant first, taken up to 8 at a time.
class TBitStream {
 public:
  explicit TBitStream(TByteReader& reader) : reader_(reader) {}

  // The next `count` (1 to 8) bits as the low bits of the result.
  std::uint8_t Take(int count) {
    if (held_ < count) {
      bits_ = (bits_ << 8) | reader_.ReadByte();
      held_ += 8;
    }
    held_ -= count;
    const std::uint8_t value = std::uint8_t((bits_ >> held_) & ((1u << count) - 1));
    bits_ &= (1u << held_) - 1;
    return value;
  }

 private:
  TByteReader& reader_;
  std::uint32_t bits_ = 0;  // its low held_ bits are not consumed yet
  int held_ = 0;
};

// Rows follow each other bit by bit; each output row gets its padding bits cleared.
void UnpackRaw(TByteReader& reader, int width, int height, std::uint8_t* out) {
  const std::size_t rowBytes = GlyphRowBytes(width);
  if (width % 8 == 0) {
    reader.Read(out, rowBytes * std::size_t(height));
    return;
  }
  const int lastBits = width - 8 * int(rowBytes - 1);
  TBitStream bits(reader);
  for (int row = 0; row < height; ++row) {
    for (std::size_t k = 1; k < rowBytes; ++k) *out++ = bits.Take(8);
    *out++ = std::uint8_t(bits.Take(lastBits) << (8 - lastBits));
  }
}

}  // namespace

int UnpackPkRaster(TByteReader& reader, std::uint16_t rasterLength, int dynF, bool blackFirst,
                   int width, int height, std::uint8_t* out) {
  if (width <= 0 || height <= 0) return PkRasterOk;  // no pixels, no raster to read
  if (dynF >= RawDynF) {
    UnpackRaw(reader, width, height, out);
    return PkRasterOk;
  }
  if (width > MaxPkRunLengthWidth) return PkRasterTooWide;
  TNybbleStream nybbles(reader, rasterLength, dynF);
  TRunLengthDecoder decoder(nybbles, blackFirst, width, height, out);
  return decoder.Decode();
}

}  // namespace zerevuviv
