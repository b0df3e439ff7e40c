/*
 * Locates the built PK font tree and, on request, copies it into a test's own directory.
 */
#include "support/PkTree.h"

#include <filesystem>

#include "support/ProcessRunner.h"

namespace zerevuviv::test {

std::string SharedPkTree() { return BinDir() + "/PIXEL"; }

std::string PrivatePkTree(const std::string& dir) {
  namespace fs = std::filesystem;
  const fs::path tree = fs::path(dir) / "PIXEL";
  fs::create_directories(tree);
  // With no shared tree to copy, the private one stays an empty directory.
  if (fs::is_directory(SharedPkTree()))
    fs::copy(SharedPkTree(), tree, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  return tree.string() + "/DPI$d";
}

}  // namespace zerevuviv::test
