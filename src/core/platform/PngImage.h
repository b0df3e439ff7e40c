// An image in memory written as a PNG file: grey at 1, 4 or 8 bits when every
// colour is a grey of that depth, otherwise an 8-bit palette; an image in
// colour (TMemoryDevice::IsRgb) as 8-bit red, green and blue, or 8-bit grey
// when all its pixels are grey.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/MemoryDevice.h"

namespace zerevuviv {

// The image as a PNG file in memory; empty when it could not be encoded.
std::vector<std::uint8_t> EncodePng(const TMemoryDevice& image);
// Writes the PNG file; on failure returns false with the reason in error.
// These two let std::bad_alloc through, for the caller's memory message.
bool WritePng(const TMemoryDevice& image, const std::string& path, std::string& error);
// The two halves of WritePng, for a file written by another thread than the
// one that encodes it: the image as PNG, then those bytes as the file.
bool EncodePng(const TMemoryDevice& image, std::vector<std::uint8_t>& png, std::string& error);
bool WriteEncodedPng(const std::vector<std::uint8_t>& png, const std::string& path, std::string& error);

}  // namespace zerevuviv
