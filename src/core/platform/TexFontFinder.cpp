// kpathsea's font search behind TTexFontFinder.
#include <cstdlib>
#include <mutex>

#include <sys/stat.h>

#include "platform/FileAccess.h"
#include "platform/TexFontFinder.h"

extern "C" {
#include <kpathsea/kpathsea.h>
}

namespace zerevuviv {

namespace {

// A string kpathsea returned, freed after it has been copied.
std::string Take(char* path) {
  if (!path) return std::string();
  std::string copy(path);
  std::free(path);
  return copy;
}

// kpathsea takes a name with a "/" for a path of its own: a font name from a
// document must never reach a file outside the font trees that way.
bool IsPlainName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

class TKpathseaFonts : public TTexFontFinder {
 public:
  TKpathseaFonts() {
    // Without a mode, "/" makes the PK path cover the directories of every
    // mode, as kpsewhich does.
    setenv("MAKETEX_MODE", "/", 0);
    const std::string self = ExecutablePath();
    kpse_set_program_name(self.c_str(), "zerevuviv");
    // Finding only: fonts are made by makepk, in the viewer's own tree.
    kpse_set_program_enabled(kpse_pk_format, 0, kpse_src_cmdline);
  }

  std::string FindPk(const std::string& name, int dpi) override {
    if (!IsPlainName(name) || dpi <= 0) return std::string();
    std::lock_guard<std::mutex> lock(mutex_);
    kpse_glyph_file_type found;
    std::string path = Take(kpse_find_glyph(name.c_str(), unsigned(dpi), kpse_pk_format, &found));
    // kpathsea may answer with a fallback font or resolution; those are not
    // the font asked for.
    if (!path.empty() && (name != found.name || int(found.dpi) != dpi)) return std::string();
    return path;
  }

  std::string FindVf(const std::string& name) override {
    if (!IsPlainName(name)) return std::string();
    std::lock_guard<std::mutex> lock(mutex_);
    return Take(kpse_find_file(name.c_str(), kpse_vf_format, 0));
  }

  std::string FindPsHeader(const std::string& name) override {
    if (!IsPlainName(name)) return std::string();
    std::lock_guard<std::mutex> lock(mutex_);
    return Take(kpse_find_file(name.c_str(), kpse_tex_ps_header_format, 0));
  }

  std::vector<std::string> TexTrees() override {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> trees;
    for (const char* variable : {"TEXMFDIST", "TEXMFMAIN", "TEXMFLOCAL", "TEXMFSYSVAR", "TEXMFSYSCONFIG", "TEXMFVAR",
                                 "TEXMFHOME"}) {
      const std::string value = Take(kpse_var_value(variable));
      struct stat info;
      if (!value.empty() && value[0] == '/' && ::stat(value.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        trees.push_back(value);
    }
    return trees;
  }

 private:
  std::mutex mutex_;
};

}  // namespace

TTexFontFinder& KpathseaFonts() {
  static TKpathseaFonts fonts;
  return fonts;
}

}  // namespace zerevuviv
