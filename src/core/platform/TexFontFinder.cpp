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

// kpathsea gives these characters a meaning in a name: "/" makes it a path
// of its own, "$", "{", "}" and "~" expand variables, braces and home
// directories (the program sets MAKETEX_MODE=/ itself), "!", "," and ";"
// belong to its path syntax. A font name from a document holding one never
// reaches kpathsea.
bool IsPlainName(const std::string& name) {
  static const std::string meaningful("/$~{}!,;\0", 9);
  return !name.empty() && name.find_first_of(meaningful) == std::string::npos;
}

kpse_file_format_type FormatOf(TTexFileKind kind) {
  switch (kind) {
    case TTexFileKind::FontMap: return kpse_fontmap_format;
    case TTexFileKind::Encoding: return kpse_enc_format;
    case TTexFileKind::TypeOne: return kpse_type1_format;
    case TTexFileKind::MetafontSource: return kpse_mf_format;
    case TTexFileKind::Tfm: return kpse_tfm_format;
    case TTexFileKind::GlyphList: return kpse_fontmap_format;
    case TTexFileKind::SubfontScheme: return kpse_sfd_format;
    case TTexFileKind::PsHeader: return kpse_tex_ps_header_format;
  }
  return kpse_fontmap_format;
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
    kpse_set_program_enabled(kpse_mf_format, 0, kpse_src_cmdline);
    kpse_set_program_enabled(kpse_tfm_format, 0, kpse_src_cmdline);
  }

  std::string FindPk(const std::string& name, int dpi) override {
    if (!IsPlainName(name) || dpi <= 0) return std::string();
    std::lock_guard<std::mutex> lock(mutex_);
    kpse_glyph_file_type found;
    std::string path = Take(kpse_find_glyph(name.c_str(), unsigned(dpi), kpse_pk_format, &found));
    // kpathsea may answer with a fallback font or resolution; those are not
    // the font asked for.
    if (!path.empty() && (name != found.name || int(found.dpi) != dpi)) return std::string();
    return InSearchPath(path, kpse_pk_format);
  }

  std::string FindVf(const std::string& name) override { return FindFile(name, kpse_vf_format); }

  std::string FindFile(const std::string& name, TTexFileKind kind) override { return FindFile(name, FormatOf(kind)); }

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
  // Every look-up of a file by a name from outside goes through here.
  std::string FindFile(const std::string& name, kpse_file_format_type format) {
    if (!IsPlainName(name)) return std::string();
    std::lock_guard<std::mutex> lock(mutex_);
    return InSearchPath(Take(kpse_find_file(name.c_str(), format, 0)), format);
  }

  // `path` when it lies in a directory of the format's search path (the TeX
  // trees, the working directory), else empty. Called with the lock held.
  static std::string InSearchPath(const std::string& path, kpse_file_format_type format) {
    if (path.empty()) return path;
    const char* searchPath = kpse_init_format(format);
    return searchPath && LiesInSearchPath(path, searchPath) ? path : std::string();
  }

  std::mutex mutex_;
};

}  // namespace

bool LiesInSearchPath(const std::string& path, const std::string& searchPath) {
  if (path.empty() || path == ".." || path.compare(0, 3, "../") == 0 || path.find("/../") != std::string::npos ||
      (path.size() >= 3 && path.compare(path.size() - 3, 3, "/..") == 0))
    return false;
  for (std::size_t start = 0; start <= searchPath.size();) {
    std::size_t end = searchPath.find(':', start);
    if (end == std::string::npos) end = searchPath.size();
    std::string element = searchPath.substr(start, end - start);
    start = end + 1;
    if (element.compare(0, 2, "!!") == 0) element.erase(0, 2);
    // "dir//" (or "dir//sub") covers every directory below dir.
    const std::size_t doubled = element.find("//");
    const bool below = doubled != std::string::npos;
    if (below) element.erase(doubled);
    while (element.size() > 1 && element.back() == '/') element.pop_back();
    if (element.empty()) continue;
    std::string rest;
    if (element == "." && path.find('/') == std::string::npos) {
      rest = path;
    } else if (path.size() > element.size() + 1 && path.compare(0, element.size(), element) == 0 &&
               path[element.size()] == '/') {
      rest = path.substr(element.size() + 1);
    } else {
      continue;
    }
    if (below || rest.find('/') == std::string::npos) return true;
  }
  return false;
}

TTexFontFinder& KpathseaFonts() {
  static TKpathseaFonts fonts;
  return fonts;
}

}  // namespace zerevuviv
