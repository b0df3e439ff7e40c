// What the benches that write their own documents share: a scratch
// directory for the files, and a document opened the way the viewer opens
// one, with default settings and a headless platform.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/Messenger.h"
#include "dvi/DviDocument.h"
#include "options/ViewerOptions.h"
#include "platform/HeadlessPlatform.h"
#include "session/DocumentSession.h"
#include "support/DviWriter.h"

namespace zerevuviv {

// A fresh directory under the system's temporary directory, removed with
// everything in it when the bench ends.
class TScratchDir {
 public:
  TScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zerevuviv-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch directory");
    path_ = pattern;
  }
  ~TScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TScratchDir(const TScratchDir&) = delete;
  TScratchDir& operator=(const TScratchDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

  template <typename Bytes>
  std::string Write(const std::string& name, const Bytes& bytes) const {
    const std::string path = File(name);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
    return path;
  }

 private:
  std::string path_;
};

// The viewer's settings with its messages going to standard error, the
// PK tree and the Chinese fonts in `dir`'s PIXEL and HZFONTS, and a session
// that opens documents as the viewer does.
struct TBenchViewer {
  explicit TBenchViewer(const TScratchDir& dir) {
    options.Chinese = 0;
    options.PkPathTemplate = dir.File("PIXEL/DPI$d");
    options.FontDir = dir.File("HZFONTS");
  }
  THeadlessPlatform platform;
  TViewerOptions options;
  TMessenger messenger{platform, options};
  TDocumentSession session{platform, options, std::string()};
};

// The two bytes of a GB2312 position as a Chinese font's characters set
// them (high bits cleared: 33 .. 126).
inline std::uint32_t GbFirstByte(int row) { return std::uint32_t(row + 32); }
inline std::uint32_t GbSecondByte(int cell) { return std::uint32_t(cell + 32); }

// A document of `characters` distinct level-1 characters of ziti A (GB2312
// from row 16 cell 1 on, each once) in the Chinese font ccfnt10 (10 pt
// cells), set in lines of 40 on pages of 1000.
inline std::vector<std::uint8_t> ChineseDocumentBytes(int characters) {
  constexpr std::uint32_t Size = 10u << 16;        // 10 pt in DVI units (TeX's num/den)
  constexpr std::uint32_t Checksum = 10u << 20;    // a Chinese font's height in points
  constexpr int PerLine = 40, PerPage = 1000;
  DviWriter w;
  w.Preamble();
  for (int first = 0; first < characters; first += PerPage) {
    w.BeginPage({first / PerPage + 1});
    if (first == 0) w.FontDef(1, "ccfnt10", Checksum, Size, Size);
    w.FontNum(1).Special("ZiTi=A");
    for (int k = first; k < std::min(characters, first + PerPage); ++k) {
      if (k % PerLine == 0) w.Push();
      w.SetChar(GbFirstByte(16 + k / 94)).SetChar(GbSecondByte(1 + k % 94));
      if (k % PerLine == PerLine - 1 || k + 1 == characters) w.Pop().Down(std::int32_t(Size * 6 / 5));
    }
    w.EndPage();
  }
  w.Postamble();
  w.FontDef(1, "ccfnt10", Checksum, Size, Size);
  w.PostPost();
  return w.Bytes();
}

}  // namespace zerevuviv
