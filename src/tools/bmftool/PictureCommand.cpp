// bmftool picture: an image file into a BMF picture.
#include <cmath>
#include <cstdio>
#include <limits>

#include "BitImage.h"
#include "Commands.h"
#include "WholeFiles.h"

namespace zerevuviv {

namespace {

// To be asked before a cast to int16_t, which would otherwise change a larger value without
// notice.
bool FitsInt16(long value) {
  return value >= std::numeric_limits<std::int16_t>::min() && value <= std::numeric_limits<std::int16_t>::max();
}

// The header's offsets count from the left edge to the reference column and
// from the reference row down to the bottom row.
bool MakeHeader(const TPictureRequest& request, const TBitImage& image, TPictureHeader& header) {
  // Without a given point, x = 0 and y = height - 1 make both offsets 0.
  const long x = request.haveReference ? request.referenceX : 0;
  const long y = request.haveReference ? request.referenceY : image.height - 1;
  // In an image 100 high, row 20 gives 79 and the bottom row 99 gives 0. Row 120, below the image,
  // gives -21, which is allowed: the point may lie outside as long as the offsets fit.
  const long yOffset = long(image.height) - 1 - y;
  if (!FitsInt16(x) || !FitsInt16(yOffset)) return false;
  // Fixed point with 16 fraction bits, rounded to nearest: 300 dpi becomes 19660800.
  header.resolutionX = std::uint32_t(std::lround(request.dpiX * 65536));
  header.resolutionY = std::uint32_t(std::lround(request.dpiY * 65536));
  header.width = std::int16_t(image.width);
  header.height = std::int16_t(image.height);
  header.xOffset = std::int16_t(x);
  header.yOffset = std::int16_t(yOffset);
  return true;
}

}  // namespace

int RunPictureCommand(const TPictureRequest& request, bool chinese) {
  TBitImage image;
  TMessage problem;
  if (!ReadBitImage(request.input, image, problem)) {
    Complain(problem, chinese);
    return ExitFailure;
  }
  TPictureHeader header;
  if (!MakeHeader(request, image, header)) {
    Complain(TMessage("参考点离图像太远 (偏移须在 -32768 到 32767 之间)",
                      "The reference point lies too far from the image (offsets must be -32768 to 32767)"),
             chinese);
    return ExitFailure;
  }
  // Stays empty when plain rows were asked for or the encoder gives up; either way the plain
  // encoder fills it below. Giving up is only a notice, and the exit status can still be 0.
  std::optional<std::vector<std::uint8_t>> bytes;
  if (!request.plain) {
    bytes = EncodeBmfCompressed(header, image.rows);
    if (!bytes)
      Complain(
          TMessage("有的行太宽, 压缩不了; 写不压缩的图像", "Some rows are too wide to compress; writing plain rows"),
          chinese);
  }
  const bool compressed = bytes.has_value();
  if (!compressed) bytes = EncodeBmfPlain(header, image.rows);
  std::string reason;
  if (!WriteFileWhole(request.output, *bytes, reason)) {
    Complain(FormatPair("写不了 \"%s\": %s", "Cannot write \"%s\": %s", request.output.c_str(), reason.c_str()),
             chinese);
    return ExitFailure;
  }
  // Both formats must take the same arguments in the same order, since one printf call serves
  // them.
  const char* const zh = "%s: %d x %d 像素, %g x %g dpi, %s, %zu 字节\n";
  const char* const en = "%s: %d x %d pixels, %g x %g dpi, %s, %zu bytes\n";
  std::printf(chinese ? zh : en, request.output.c_str(), image.width, image.height, request.dpiX, request.dpiY,
              compressed ? (chinese ? "压缩" : "compressed") : (chinese ? "不压缩" : "plain"), bytes->size());
  return 0;
}

}  // namespace zerevuviv
