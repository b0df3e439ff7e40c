// A fresh directory under /tmp for one test, removed with everything in it
// when the object goes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zerevuviv {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The directory, without a trailing "/".
  const std::string& Path() const { return path_; }
  // Path() + "/" + name (nothing is created).
  std::string File(const std::string& name) const;
  // Writes the file (creating missing directories of `name`) and returns its path.
  std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
  std::string Write(const std::string& name, const std::string& text) const;
  // Creates a subdirectory (and its parents) and returns its path.
  std::string MakeDir(const std::string& name) const;

 private:
  std::string path_;
};

}  // namespace zerevuviv
