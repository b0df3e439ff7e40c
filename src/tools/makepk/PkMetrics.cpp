#include "PkMetrics.h"

#include "fonts/VirtualFont.h"

namespace zerevuviv {

namespace {

constexpr std::uint8_t Xxx1 = 240, Xxx4 = 243, Yyy = 244, Post = 245, NoOp = 246, Pre = 247, Id = 89;

// `value` into the `count` bytes at `at`, big-endian.
void Put(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value, int count) {
  for (int k = count - 1; k >= 0; --k, value >>= 8) bytes[at + std::size_t(k)] = std::uint8_t(value);
}

// Skips `count` bytes when the file has them.
bool Skip(TMemoryBytes& in, std::uint64_t count) {
  if (!in.Has(count)) return false;
  in.Skip(std::size_t(count));
  return true;
}

bool GivePreamble(std::vector<std::uint8_t>& pk, TMemoryBytes& in, const TTfmMetrics& tfm) {
  if (!in.Has(3) || in.Byte() != Pre || in.Byte() != Id) return false;
  const std::uint8_t comment = in.Byte();
  if (!Skip(in, comment) || !in.Has(16)) return false;
  Put(pk, in.Offset(), std::uint32_t(tfm.designSize), 4);
  Put(pk, in.Offset() + 4, tfm.checksum, 4);
  return Skip(in, 16);
}

// The packet after flag byte `flag`: short, extended short or long form,
// each with the packet's length, the code and the width, and the length
// counted from the end of the code.
bool GivePacket(std::vector<std::uint8_t>& pk, TMemoryBytes& in, std::uint8_t flag, const TTfmMetrics& tfm) {
  const int form = flag & 7, high = flag & 3;
  const int lengthBytes = form <= 3 ? 1 : form <= 6 ? 2 : 4;
  const int codeBytes = form == 7 ? 4 : 1, widthBytes = form == 7 ? 4 : 3;
  if (!in.Has(std::size_t(lengthBytes + codeBytes))) return false;
  std::uint64_t length = in.Unsigned(lengthBytes);
  if (form != 7) length += std::uint64_t(high) << (8 * lengthBytes);
  const std::uint32_t code = in.Unsigned(codeBytes);
  if (length < std::uint64_t(widthBytes) || !in.Has(std::size_t(widthBytes))) return false;
  if (code < tfm.widths.size() && tfm.widths[code]) {
    const std::int32_t width = *tfm.widths[code];
    if (widthBytes == 4 || (width >= 0 && width < (1 << 24))) Put(pk, in.Offset(), std::uint32_t(width), widthBytes);
  }
  return Skip(in, length);
}

}  // namespace

bool GiveTfmMetrics(std::vector<std::uint8_t>& pk, const TTfmMetrics& tfm) {
  TMemoryBytes in(pk.data(), pk.data() + pk.size());
  if (!GivePreamble(pk, in, tfm)) return false;
  while (in.Has(1)) {
    const std::uint8_t flag = in.Byte();
    if (flag == Post) return true;
    if (flag == NoOp) continue;
    if (flag == Pre) return false;
    bool fine = true;
    if (flag >= Xxx1 && flag <= Xxx4) {
      const int bytes = flag - Xxx1 + 1;
      fine = in.Has(std::size_t(bytes)) && Skip(in, in.Unsigned(bytes));
    } else if (flag == Yyy) {
      fine = Skip(in, 4);
    } else if (flag < Xxx1) {
      fine = GivePacket(pk, in, flag, tfm);
    } else {
      fine = false;  // 248 to 255 are undefined
    }
    if (!fine) return false;
  }
  return false;  // no postamble
}

}  // namespace zerevuviv
