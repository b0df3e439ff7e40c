// PBM images: "P1" (pixels as the characters 0 and 1) or "P4" (packed rows,
// first pixel in the top bit), width and height in decimal, 1 = ink.
// Comments run from "#" to the end of the line.
#include <cctype>

#include "BitImage.h"

namespace zerevuviv {

namespace {

class TPbmScanner {
 public:
  explicit TPbmScanner(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

  void SkipSpaceAndComments() {
    while (at_ < bytes_.size()) {
      if (bytes_[at_] == '#') {
        while (at_ < bytes_.size() && bytes_[at_] != '\n' && bytes_[at_] != '\r') ++at_;
      } else if (std::isspace(bytes_[at_])) {
        ++at_;
      } else {
        return;
      }
    }
  }
  // A decimal number after white space; -1 when there is none. Values beyond
  // any image size stop growing, so that they are refused, not wrapped.
  long Number() {
    SkipSpaceAndComments();
    if (at_ >= bytes_.size() || !std::isdigit(bytes_[at_])) return -1;
    long value = 0;
    for (; at_ < bytes_.size() && std::isdigit(bytes_[at_]); ++at_)
      if (value <= 1000000) value = value * 10 + (bytes_[at_] - '0');
    return value;
  }
  bool AtEnd() const { return at_ >= bytes_.size(); }
  std::uint8_t Next() { return bytes_[at_++]; }
  std::size_t Left() const { return bytes_.size() - at_; }
  std::size_t Position() const { return at_; }

 private:
  const std::vector<std::uint8_t>& bytes_;
  std::size_t at_ = 2;  // after the magic number
};

TMessage Truncated() { return TMessage("PBM 图像数据不完整", "The PBM image data is incomplete"); }

bool ReadPlainPixels(TPbmScanner& scanner, TBitImage& image, TMessage& problem) {
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      scanner.SkipSpaceAndComments();
      if (scanner.AtEnd()) {
        problem = Truncated();
        return false;
      }
      const std::uint8_t c = scanner.Next();
      if (c != '0' && c != '1') {
        problem = FormatPair("PBM 图像含非法字符 '%c'", "The PBM image holds an invalid character '%c'",
                             std::isprint(c) ? c : '?');
        return false;
      }
      if (c == '1') image.SetInk(x, y);
    }
  }
  return true;
}

bool ReadRawPixels(TPbmScanner& scanner, TBitImage& image, TMessage& problem) {
  // Exactly one white-space character separates the height from the rows.
  if (scanner.AtEnd() || !std::isspace(scanner.Next())) {
    problem = Truncated();
    return false;
  }
  const std::size_t rowBytes = std::size_t((image.width + 7) / 8);
  if (scanner.Left() / rowBytes < std::size_t(image.height)) {
    problem = Truncated();
    return false;
  }
  const int padding = int(rowBytes) * 8 - image.width;
  const std::uint8_t lastMask = std::uint8_t(0xFF << padding);
  for (TBmfRow& row : image.rows) {
    for (std::uint8_t& byte : row) byte = scanner.Next();
    row.back() &= lastMask;
  }
  return true;
}

}  // namespace

bool ReadPbm(const std::vector<std::uint8_t>& bytes, TBitImage& image, TMessage& problem) {
  TPbmScanner scanner(bytes);
  const bool plain = bytes[1] == '1';
  const long width = scanner.Number(), height = scanner.Number();
  if (width < 0 || height < 0) {
    problem = TMessage("PBM 图像头不完整", "The PBM image header is incomplete");
    return false;
  }
  if (!image.Resize(int(width), int(height))) {
    problem = BadSizeMessage(width, height);
    return false;
  }
  return plain ? ReadPlainPixels(scanner, image, problem) : ReadRawPixels(scanner, image, problem);
}

}  // namespace zerevuviv
