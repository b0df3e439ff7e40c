// Two-byte GB2312 codes (EUC-CN, both bytes 0xA1 or above) into Unicode
// characters through iconv.
#pragma once

#include <iconv.h>

namespace zerevuviv {

class TGb2312Decoder {
 public:
  TGb2312Decoder();
  ~TGb2312Decoder();
  TGb2312Decoder(const TGb2312Decoder&) = delete;
  TGb2312Decoder& operator=(const TGb2312Decoder&) = delete;

  // false when iconv has no GB2312 converter.
  bool Valid() const { return cd_ != iconv_t(-1); }
  // The character of a code such as 0xB0A1, 0 when GB2312 assigns none.
  char32_t Decode(unsigned gbCode);

 private:
  iconv_t cd_;
};

}  // namespace zerevuviv
