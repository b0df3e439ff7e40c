// A DBA archive: the input follows the archive's "DBA\0" signature, so every
// run reads the header (DVI length, directory) and the DVI data behind it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = zerevuviv::ScratchPath("input.dba");
  std::vector<std::uint8_t> archive{'D', 'B', 'A', 0};
  archive.insert(archive.end(), data, data + size);
  zerevuviv::WriteWholeFile(path, archive);
  zerevuviv::OpenAndDrawWithoutFonts(path);
  return 0;
}
