/*
 * Gathers from the interpreted document what the PostScript drawing needs: the pieces of the
 * prologue, and a page's fragments with the contents of their figure files. A file named by the
 * document is first completed with the document's directory and put to CheckPictureFile; a header
 * not allowed there is looked for through Kpathsea. What cannot be read becomes a notice, and the
 * prologue or job is returned without it.
 */
#include "postscript/PsJobs.h"

#include <cstdio>
#include <cstdlib>

#include "dvi/Pictures.h"
#include "platform/FileAccess.h"
#include "platform/PrintableText.h"
#include "platform/TexFontFinder.h"

namespace zerevuviv {

namespace {

constexpr std::size_t MaxPostScriptFile = std::size_t(256) << 20;

const char* const DvipsPrologues[] = {"tex.pro", "special.pro", "color.pro"};

// False when the file cannot be opened, fails while being read or is larger than the limit. The
// size is tested before each append, so text passes the limit by at most one buffer; after a
// failure it may hold the part already read.
bool ReadWhole(const std::string& path, std::string& text) {
  std::FILE* file = OpenForReading(path);
  if (file == nullptr) return false;
  text.clear();
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0 && text.size() <= MaxPostScriptFile) text.append(buffer, n);
  const bool good = !std::ferror(file) && text.size() <= MaxPostScriptFile;
  std::fclose(file);
  return good;
}

// The slash stays, so that a name can be appended: "/a/b.dvi" gives "/a/". "b.dvi" gives an empty
// string, which leaves names relative to the working directory.
std::string DocumentDirectory(const TDviDocument& document) {
  const std::string& name = document.File.FileName;
  const std::size_t slash = name.find_last_of('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// A file named by the document: relative names are the document directory's.
std::string CompletedName(const TDviDocument& document, const std::string& name) {
  return !name.empty() && name.front() == '/' ? name : DocumentDirectory(document) + name;
}

void AddHeaderFile(const TDviDocument& document, const std::string& name, TPsPrologueSource& source,
                   std::vector<TMessage>& notices) {
  std::string path;
  const std::string local = CompletedName(document, name);
  // A copy in the document's directory comes before the one in the TeX trees.
  if (CheckPictureFile(document, local) == TPictureAccess::Allowed) path = local;
  if (path.empty()) path = KpathseaFonts().FindFile(name, TTexFileKind::PsHeader);
  std::string code;
  if (path.empty() || !ReadWhole(path, code)) {
    notices.push_back(FormatPair("找不到PostScript头文件\"%s\"", "PostScript header \"%s\" not found",
                                 PrintableText(name).c_str()));
    return;
  }
  source.pieces.push_back(TPsPiece{name, code});
}

}  // namespace

TPsPrologueSource MakePsPrologue(const TDviDocument& document, std::vector<TMessage>& notices) {
  TPsPrologueSource source;
  source.resX = document.options.ResX;
  source.resY = document.options.ResY;
  // Mag counts thousandths: 1200 becomes 1.2. TPsProgram::Prologue multiplies by 1000 again for
  // @start.
  source.mag = document.File.Mag * 0.001;
  for (const char* prologue : DvipsPrologues) AddHeaderFile(document, prologue, source, notices);
  // These follow the dvips prologues because the ! code is wrapped in @defspecial, which
  // special.pro defines.
  for (const TPsHeader& header : document.PostScript.headers) {
    if (header.kind == TPsSpecialKind::Header)
      AddHeaderFile(document, header.text, source, notices);
    else
      source.pieces.push_back(TPsPiece{"!" + SpecialForNotice(header.text),
                                       "TeXDict begin @defspecial\n" + header.text + "\n@fedspecial end"});
  }
  return source;
}

TPsPageJob MakePsPageJob(const TDviDocument& document, int page, const TPsPageGeometry& geometry,
                         std::vector<TMessage>& notices) {
  TPsPageJob job;
  job.page = page;
  if (page >= 0 && std::size_t(page) < document.File.Pages.size()) job.count0 = document.File.Pages[std::size_t(page)].count0;
  job.geometry = geometry;
  // The fragments are those of the page interpreted last, while count0 and the colours are looked
  // up by `page`: both must mean the same page.
  const TPsPage& ps = document.Page.PostScript;
  if (page >= 0 && std::size_t(page) < document.PostScript.startColours.size())
    job.startColours = document.PostScript.startColours[std::size_t(page)];
  job.fragments = ps.fragments;
  // Parallel to the fragments: figures[i] belongs to fragments[i] and stays empty for other kinds
  // than File.
  job.figures.resize(job.fragments.size());
  for (std::size_t i = 0; i < job.fragments.size(); ++i) {
    const TPsFragment& fragment = job.fragments[i];
    if (fragment.kind != TPsSpecialKind::File) continue;
    const std::string shown = PrintableText(fragment.file);
    if (fragment.file.front() == '`') {  // dvips would run it as a command
      notices.push_back(TMessage(Format("第%ld页的PostScript图形\"%s\"是一个命令, 不予执行", job.count0, shown.c_str()),
                                 Format("The PostScript figure \"%s\" on page %ld is a command: not run", shown.c_str(),
                                        job.count0)));
      continue;
    }
    const std::string path = CompletedName(document, fragment.file);
    switch (CheckPictureFile(document, path)) {
      case TPictureAccess::Allowed:
        // A figure that was read goes on to the next fragment, past the clear() below; one that
        // fails shares the notice of a missing file.
        if (ReadWhole(path, job.figures[i])) continue;
        [[fallthrough]];
      case TPictureAccess::Missing:
        notices.push_back(TMessage(Format("第%ld页的PostScript图形文件\"%s\"不存在或无法读入", job.count0, shown.c_str()),
                                   Format("The PostScript figure \"%s\" on page %ld is missing or cannot be read",
                                          shown.c_str(), job.count0)));
        break;
      case TPictureAccess::Outside:
        notices.push_back(TMessage(
            Format("第%ld页的PostScript图形\"%s\"不在文档的目录中, 未读入", job.count0, shown.c_str()),
            Format("The PostScript figure \"%s\" on page %ld lies outside the document's directory, not read",
                   shown.c_str(), job.count0)));
        break;
    }
    // Drops a partly read file: PageJob leaves out a File fragment whose figure is empty.
    job.figures[i].clear();
  }
  return job;
}

std::vector<std::string> PsReadableDirs(const TDviDocument& document) {
  std::string dir = DocumentDirectory(document);
  std::vector<std::string> dirs;
  // realpath allocates the result, hence the free. If the directory cannot be resolved, only the
  // TeX trees are returned.
  char* real = ::realpath(dir.empty() ? "." : dir.c_str(), nullptr);
  if (real != nullptr) {
    dirs.push_back(real);
    std::free(real);
  }
  for (const std::string& tree : KpathseaFonts().TexTrees()) dirs.push_back(tree);
  return dirs;
}

bool PageDrawsPostScript(const TDviDocument& document, int page) {
  const std::vector<std::uint8_t>& draws = document.PostScript.drawsPostScript;
  // The sign is tested before the cast, which would turn -1 into a huge index.
  return page >= 0 && std::size_t(page) < draws.size() && draws[std::size_t(page)] != 0;
}

}  // namespace zerevuviv
