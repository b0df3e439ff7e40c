/*
 * Runs the two bytes of a code through one iconv descriptor, which lives as long as the object and
 * is reset before each conversion.
 */
#include "platform/Gb2312Decoder.h"

#include <cstddef>

namespace zerevuviv {

TGb2312Decoder::TGb2312Decoder() : cd_(iconv_open("UTF-32LE", "GB2312")) {}

TGb2312Decoder::~TGb2312Decoder() {
  if (Valid()) iconv_close(cd_);
}

char32_t TGb2312Decoder::Decode(unsigned gbCode) {
  if (!Valid() || gbCode > 0xFFFF) return 0;
  char in[2] = {char(gbCode >> 8), char(gbCode & 0xFF)};
  unsigned char out[8] = {};
  char* inPtr = in;
  char* outPtr = reinterpret_cast<char*>(out);
  std::size_t inLeft = sizeof in, outLeft = sizeof out;
  iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // no state carries over
  // 0xB0A1 yields 4A 55 00 00, hence U+554A; 0x4141 yields two characters in 8 bytes and is
  // refused.
  if (iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) == std::size_t(-1) || inLeft != 0 || sizeof out - outLeft != 4)
    return 0;
  return char32_t(out[0]) | char32_t(out[1]) << 8 | char32_t(out[2]) << 16 | char32_t(out[3]) << 24;
}

}  // namespace zerevuviv
