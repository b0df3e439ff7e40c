#include "fonts/Gb2312Unicode.h"

#include <iconv.h>

#include <stdexcept>

namespace zerevuviv {

namespace {

// EUC-CN bytes (GB2312 with the high bits set) to UTF-32LE.
class TGbConverter {
 public:
  TGbConverter() : cd_(iconv_open("UTF-32LE", "GB2312")) {
    if (cd_ == iconv_t(-1)) throw std::runtime_error("iconv cannot convert GB2312 to UTF-32");
  }
  ~TGbConverter() { iconv_close(cd_); }
  TGbConverter(const TGbConverter&) = delete;
  TGbConverter& operator=(const TGbConverter&) = delete;

  char32_t Convert(int row, int cell) {
    char in[2] = {char(0xA0 + row), char(0xA0 + cell)};
    unsigned char out[8] = {};
    char* inPtr = in;
    char* outPtr = reinterpret_cast<char*>(out);
    std::size_t inLeft = sizeof in, outLeft = sizeof out;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // no state carries over
    if (iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) == std::size_t(-1) || inLeft != 0 ||
        sizeof out - outLeft != 4)
      return 0;
    return char32_t(out[0]) | char32_t(out[1]) << 8 | char32_t(out[2]) << 16 | char32_t(out[3]) << 24;
  }

 private:
  iconv_t cd_;
};

}  // namespace

std::vector<char32_t> Gb2312RangeToUnicode(const TGb2312Range& range) {
  TGbConverter converter;
  std::vector<char32_t> characters;
  characters.reserve(std::size_t(range.Count()));
  for (int row = range.firstRow; row < range.firstRow + range.rows; ++row)
    for (int cell = 1; cell <= Gb2312Cells; ++cell) characters.push_back(converter.Convert(row, cell));
  return characters;
}

}  // namespace zerevuviv
