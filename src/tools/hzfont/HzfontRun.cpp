#include "HzfontRun.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "writers/FaceOutlines.h"
#include "fonts/SlotFonts.h"
#include "platform/FileReplacement.h"

namespace zerevuviv {

namespace {

const char* const DefinitionName = "ccfonts.def";

class TRun {
 public:
  explicit TRun(const THzfontArguments& arguments) : a_(arguments), chinese_(!arguments.english) {}

  int Go() {
    if (auto problem = face_.Open(a_.fontFile, a_.faceIndex)) return Fail(*problem);
    std::error_code error;
    std::filesystem::create_directories(a_.outputDir, error);
    if (error) return Fail(FormatPair("无法建立目录\"%s\".", "Cannot create directory \"%s\".", a_.outputDir.c_str()));
    if (!a_.symbols.empty() && !Make(Gb2312Symbols, InDir(a_.symbols))) return 1;
    if (!a_.level1.empty() && !Make(Gb2312Level1, InDir(a_.level1))) return 1;
    if (!a_.level2.empty() && !Make(Gb2312Level2, InDir(a_.level2))) return 1;
    if (!a_.userFont.empty() && !Make(Gb2312Level1, a_.userFont)) return 1;
    if (a_.writeDefinition && !WriteDefinition()) return 1;
    return 0;
  }

 private:
  std::string InDir(const std::string& name) const { return (std::filesystem::path(a_.outputDir) / name).string(); }

  int Fail(const TMessage& message) const {
    std::fprintf(stderr, "hzfont: %s\n", message.Text(chinese_).c_str());
    return 1;
  }

  bool Make(const TGb2312Range& range, const std::string& path) {
    try {
      const TOutlineFontWriter writer = BuildOutlineFont(face_, range, a_.kind, a_.grid);
      if (!writer.WriteFile(path)) {
        Fail(FormatPair("无法写文件\"%s\".", "Cannot write file \"%s\".", path.c_str()));
        return false;
      }
    } catch (const std::exception& e) {
      Fail(FormatPair("无法生成\"%s\": %s", "Cannot make \"%s\": %s", path.c_str(), e.what()));
      return false;
    }
    std::printf("%s\n", FormatPair("已写 %s (%d 个字)", "Wrote %s (%d characters)", path.c_str(), range.Count())
                            .Text(chinese_)
                            .c_str());
    return true;
  }

  // The definitions already in the directory, so that runs for several
  // fonts add up to one file.
  TSlotFontTable ReadDefinition(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ParseSlotFonts(text);
  }

  // Read, changed and replaced under the file's lock, so that runs for other
  // zitis at the same time keep their entries.
  bool WriteDefinition() {
    const std::string path = InDir(DefinitionName);
    const TFileUpdateLock lock(path);
    const TMessage failure = FormatPair("无法写文件\"%s\".", "Cannot write file \"%s\".", path.c_str());
    if (!lock.Held()) {  // unprotected, it could undo another run's entries
      Fail(lock.Busy() ? LockedFileMessage(path) : failure);
      return false;
    }
    TSlotFontTable slots = ReadDefinition(path);
    const auto assign = [&slots](std::size_t slot, const std::string& name) {
      if (!name.empty()) slots[slot] = TSlotFont{name, SlotFontUnitScale};
    };
    assign(1, a_.symbols);
    for (char z : a_.zitis) {
      assign(std::size_t(2 * (z - '@')), a_.level1);
      assign(std::size_t(2 * (z - '@') + 1), a_.level2);
    }
    std::size_t used = 0;
    for (std::size_t s = 0; s < slots.size(); ++s)
      if (!slots[s].fileName.empty()) used = s + 1;
    std::vector<std::pair<std::string, double>> pairs;
    for (std::size_t s = 0; s < used; ++s) {
      const bool empty = slots[s].fileName.empty();
      pairs.push_back({empty ? UnassignedSlotName : slots[s].fileName, slots[s].scale / double(SlotFontUnitScale)});
    }
    if (!ReplaceFileContents(path, SlotFontsDefinition(pairs))) {
      Fail(failure);
      return false;
    }
    std::printf("%s\n", FormatPair("已写 %s", "Wrote %s", path.c_str()).Text(chinese_).c_str());
    return true;
  }

  const THzfontArguments& a_;
  bool chinese_;
  TFaceOutlines face_;
};

}  // namespace

int RunHzfont(const THzfontArguments& arguments) { return TRun(arguments).Go(); }

}  // namespace zerevuviv
