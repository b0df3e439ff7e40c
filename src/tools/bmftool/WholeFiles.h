// Reading an input file whole; writing an output file whole or not at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zerevuviv {

// The file's bytes; false when it cannot be opened or read.
bool ReadFileWhole(const std::string& path, std::vector<std::uint8_t>& bytes);

// Writes `bytes` into a new file beside `path` and renames it over `path`,
// so that a failure (full disk, no permission) leaves no partial output and
// an older file of that name as it was. The file gets the usual permissions
// (0666 less the umask). false with errno's text in `reason` on failure.
bool WriteFileWhole(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& reason);

}  // namespace zerevuviv
