/*
 * Creates a uniquely named directory, writes test files below it and deletes the whole tree on
 * destruction.
 */
#include "support/TempDir.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

#include "support/DviWriter.h"

namespace zerevuviv {

TempDir::TempDir() {
  char pattern[] = "/tmp/zerevuviv-test-XXXXXX";
  // mkdtemp replaces the X characters in place, so pattern must be a writable array and holds the
  // real path afterwards.
  if (!::mkdtemp(pattern)) throw std::runtime_error("TempDir: mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // With an error code, remove_all reports a failed removal without throwing from the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::File(const std::string& name) const { return path_ + "/" + name; }

std::string TempDir::Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
  const std::string path = File(name);
  // Lets name contain subdirectories, such as "a/b.txt".
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  if (!WriteFile(path, bytes)) throw std::runtime_error("TempDir: cannot write " + path);
  return path;
}

std::string TempDir::Write(const std::string& name, const std::string& text) const {
  return Write(name, std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::string TempDir::MakeDir(const std::string& name) const {
  const std::string path = File(name);
  std::filesystem::create_directories(path);
  return path;
}

}  // namespace zerevuviv
