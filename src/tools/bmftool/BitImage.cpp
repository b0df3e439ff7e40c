/*
 * Sets up one-bit images and picks a reader for an image file by its leading bytes, whatever the
 * file is called. ReadBitImage loads the whole file first, then passes the bytes to ReadPng or
 * ReadPbm, whose result and message become its own.
 */
#include "BitImage.h"

#include <algorithm>

#include "WholeFiles.h"

namespace zerevuviv {

namespace {

bool StartsWith(const std::vector<std::uint8_t>& bytes, std::initializer_list<std::uint8_t> prefix) {
  // The size test comes first so that a file shorter than the prefix is not read past its end.
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

}  // namespace

bool TBitImage::Resize(int w, int h) {
  // A refused size leaves the image as it was.
  if (w < 1 || h < 1 || w > MaxImageSide || h > MaxImageSide) return false;
  width = w;
  height = h;
  rows.assign(std::size_t(h), TBmfRow(std::size_t((w + 7) / 8), 0));
  return true;
}

TMessage BadSizeMessage(long width, long height) {
  return FormatPair("图像大小 %ld x %ld 不行 (每边须为 1 到 %d 像素)",
                    "Image size %ld x %ld is not possible (each side must be 1 to %d pixels)", width, height,
                    MaxImageSide);
}

bool ReadBitImage(const std::string& path, TBitImage& image, TMessage& problem) {
  std::vector<std::uint8_t> bytes;
  if (!ReadFileWhole(path, bytes)) {
    problem = FormatPair("打不开图像文件 \"%s\"", "Cannot read image file \"%s\"", path.c_str());
    return false;
  }
  if (StartsWith(bytes, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'})) return ReadPng(path, bytes, image, problem);
  if (StartsWith(bytes, {'P', '1'}) || StartsWith(bytes, {'P', '4'})) return ReadPbm(bytes, image, problem);
  problem = FormatPair("\"%s\" 不是 PBM (P1, P4) 或 PNG 图像", "\"%s\" is not a PBM (P1, P4) or PNG image",
                       path.c_str());
  return false;
}

}  // namespace zerevuviv
