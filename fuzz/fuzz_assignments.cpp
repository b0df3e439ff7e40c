// The TrueType assignment file beside the program: read at start-up, each
// ziti's line of the assignment list formatted, written back and read
// again, which must give the same faces.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "bitmaps/GlyphTables.h"
#include "fonts/TrueTypeAssignments.h"

namespace {

using namespace zerevuviv;

bool SameFaces(const TTrueTypeAssignments& a, const TTrueTypeAssignments& b) {
  for (int z = 0; z < ZitiCount; ++z) {
    if (a.HasFace(z) != b.HasFace(z)) return false;
    if (a.HasFace(z) && a.Of(z)->logFont.FaceName() != b.Of(z)->logFont.FaceName()) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = AssignmentFileName(ScratchPath("zerevuviv.EXE"));
  // A file that is not an assignment file is deleted: it is written anew every run.
  WriteWholeFile(path, data, size);
  TTrueTypeAssignments read(path);
  ReadAssignments(read);
  std::size_t lines = 0;
  for (int z = 0; z < ZitiCount; ++z) lines += ZitiLine(read, z).english.size();
  if (lines == 0) std::abort();
  if (!WriteAssignments(read)) std::abort();
  TTrueTypeAssignments again(path);
  ReadAssignments(again);
  if (!SameFaces(read, again)) std::abort();
  return 0;
}
