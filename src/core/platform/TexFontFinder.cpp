// kpathsea's font search behind TTexFontFinder.
#include <cstdlib>
#include <mutex>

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

kpse_file_format_type FormatOf(TTexFileKind kind) {
  switch (kind) {
    case TTexFileKind::FontMap: return kpse_fontmap_format;
    case TTexFileKind::Encoding: return kpse_enc_format;
    case TTexFileKind::TypeOne: return kpse_type1_format;
    case TTexFileKind::MetafontSource: return kpse_mf_format;
    case TTexFileKind::Metrics: return kpse_tfm_format;
    case TTexFileKind::GlyphList: return kpse_fontmap_format;
    case TTexFileKind::SubfontScheme: return kpse_sfd_format;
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
    return path;
  }

  std::string FindVf(const std::string& name) override {
    if (!IsPlainName(name)) return std::string();
    std::lock_guard<std::mutex> lock(mutex_);
    return Take(kpse_find_file(name.c_str(), kpse_vf_format, 0));
  }

  std::string FindFile(const std::string& name, TTexFileKind kind) override {
    if (!IsPlainName(name)) return std::string();
    std::lock_guard<std::mutex> lock(mutex_);
    return Take(kpse_find_file(name.c_str(), FormatOf(kind), 0));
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
