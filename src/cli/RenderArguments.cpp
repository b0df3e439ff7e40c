/*
 * Sorts the command line of zerevuviv-render in one pass from left to right. An argument beginning
 * with "-j" or "--" is settled here and fills a field of TRenderArguments; the others are
 * collected in order in viewerArguments for the viewer's parser. Numbers are checked on the spot,
 * while texts such as LINE:COLUMN:FILE are stored as they stand and parsed by the commands that
 * use them. The first bad argument ends the pass with a message, which main prints together with
 * RenderUsage.
 */
#include "RenderArguments.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace zerevuviv {

// Callers print this through "%s" or fputs and not as a format, so "%d" and "%01d" in the text
// need no doubling. An option added to ParseRenderArguments needs its line here too. The extern
// declaration in the header gives this constant external linkage; without it a const at namespace
// scope would be local to its translation unit.
const char* const RenderUsage =
    "Usage: zerevuviv-render [viewer options] [--answer=yes|no] [--verbose] [-j N] ACTION DOCUMENT\n"
    "\n"
    "Opens DOCUMENT (a DVI file or DBA archive) as the viewer does, reading the\n"
    "options variable ZEREVUVIVOPTS, the file zerevuviv.INI beside the program and\n"
    "the command line.\n"
    "\n"
    "Actions:\n"
    "  --info            print what the document holds, as one JSON object\n"
    "  --dump-page=N     print the display list of page N (counting from 0) as JSON lines\n"
    "  --text=N          print the text of page N (counting from 0) as copying it would\n"
    "  --find=TEXT       print each place of TEXT in the document as one JSON line: its\n"
    "                    page (from 0) and rectangle in pixels of the font resolution\n"
    "  --output=PATTERN  render every selected page into a PNG file; %d (or %01d .. %09d)\n"
    "                    in PATTERN is the page's position in the file, counting from 1\n"
    "  --frame           with --output: draw the dotted page frame as the screen does\n"
    "  --synctex-view=LINE:COLUMN:FILE  print the boxes that the source line set, one\n"
    "                    JSON object each: page (from 0), x, y, width, height in font\n"
    "                    pixels from the DVI origin (SyncTeX, else source specials)\n"
    "  --synctex-edit=PAGE:X:Y  print the source file, line and column that set the\n"
    "                    point X, Y (font pixels) of page PAGE (from 0), as JSON\n"
    "  --links=N         print the links of page N (from 0), one JSON object each: its\n"
    "                    rectangle x0, y0, x1, y1 and its destination page, x, y or uri\n"
    "  -j N, --jobs=N    draw the Chinese glyphs and the pages on N threads (default:\n"
    "                    the machine's cores, at most ZEREVUVIV_THREADS); -j 1 one by one\n"
    "  --type1=pk|freetype  what a Type 1 font of TeX Live's psfonts.map is drawn from:\n"
    "                    PK files, found or made by makepk (pk), or its Type 1 file by\n"
    "                    FreeType (freetype, the default; ZEREVUVIV_TYPE1=pk chooses pk)\n"
    "  --list-truetype   print which TrueType face draws each ziti\n"
    "  --assign-truetype=Z:FACE  let the TrueType face FACE draw ziti Z (@, A .. Z)\n"
    "  --remove-truetype=Z       draw ziti Z from the outline fonts again\n"
    "                    (both write the file zerevuviv.FNT beside the program)\n"
    "  --help            print this text\n"
    "  --version         print the version and the build date\n"
    "\n"
    "Other options:\n"
    "  --answer=yes|no   the answer to every question (default yes)\n"
    "  --verbose         show progress texts on standard error\n"
    "\n"
    "Viewer options (a letter after one \"-\"): -R<dpi>[:<dpi>] resolution, -Z<zoom>,\n"
    "-M<mag>, -N<page list>, -U<0|1|2> odd/even, -V<0|1> sequence numbers,\n"
    "-P<PK path template with $d>, -I<Chinese font directory>, -B<x>:<y> border,\n"
    "-^<gamma>, -e English messages.\n";

namespace {

// The comparison stops at the terminator of a text shorter than the prefix, so nothing is read
// beyond it. After a match, text plus the prefix length is a valid string, at worst an empty one.
bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// A number of decimal digits alone (no sign, no blank) in lowest .. highest.
bool ParseBoundedNumber(const char* text, long lowest, long highest, int& value) {
  // strtol would skip leading blanks and take a sign, so the first character is tested before it
  // runs. This also turns away the empty text.
  if (*text < '0' || *text > '9') return false;
  // strtol sets errno on overflow but does not clear it on success; a value left by an earlier
  // call would make a good number fail.
  errno = 0;
  char* end = nullptr;
  const long parsed = std::strtol(text, &end, 10);
  // "12x" stops at the x and is refused by the test of *end. The range is tested while the number
  // is still a long, so the conversion to int below cannot cut it. On failure `value` keeps what
  // it had.
  if (errno != 0 || *end != '\0' || parsed < lowest || parsed > highest) return false;
  value = int(parsed);
  return true;
}

// 0 is refused because result.threads uses it for "not given".
bool ParseThreads(const char* text, int& value) { return ParseBoundedNumber(text, 1, 1024, value); }

// Checks the form and a fixed range; the page count is unknown until the document is loaded, so a
// number that passes here can still be out of range there.
bool ParsePageIndex(const char* text, int& value) { return ParseBoundedNumber(text, 0, 65535, value); }

}  // namespace

// Returns nullopt on success. Only viewerArguments is cleared at the start, so the caller should
// pass a fresh structure; after an error it holds what was read before the bad argument. When an
// option is repeated, the last one counts.
std::optional<std::string> ParseRenderArguments(int argc, const char* const* argv, TRenderArguments& result) {
  result.viewerArguments.clear();
  // Entry 0 is filled even when argc is 0, so the viewer's arguments start at index 1 in either
  // case.
  result.viewerArguments.push_back(argc > 0 ? argv[0] : "zerevuviv-render");
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // -j is no viewer option letter, so it may stand among them.
    if (StartsWith(arg, "-j")) {
      // The count is attached ("-j4") or is the next argument ("-j 4"), which ++i then takes out
      // of the pass. A "-j" at the very end yields an empty count, which ParseThreads refuses.
      const char* count = arg[2] != '\0' ? arg + 2 : (i + 1 < argc ? argv[++i] : "");
      if (!ParseThreads(count, result.threads)) return std::string("invalid thread count in -j ") + count;
      continue;
    }
    // A document name and the viewer's one-dash options leave here unexamined. A bare "--" does
    // not: it runs through the comparisons below and is reported as unknown.
    if (!StartsWith(arg, "--")) {
      result.viewerArguments.push_back(arg);
      continue;
    }
    if (std::strcmp(arg, "--help") == 0) {
      result.help = true;
    } else if (std::strcmp(arg, "--version") == 0) {
      result.version = true;
    } else if (std::strcmp(arg, "--info") == 0) {
      result.info = true;
    } else if (std::strcmp(arg, "--verbose") == 0) {
      result.verbose = true;
    } else if (std::strcmp(arg, "--frame") == 0) {
      result.frame = true;
    } else if (std::strcmp(arg, "--answer=yes") == 0) {
      result.answerYes = true;
    } else if (std::strcmp(arg, "--answer=no") == 0) {
      result.answerYes = false;
    } else if (StartsWith(arg, "--dump-page=")) {
      // The optional is set only after a successful parse, and main tests whether it is set, not
      // its value, so page 0 is a request like any other.
      int page = 0;
      if (!ParsePageIndex(arg + std::strlen("--dump-page="), page)) return std::string("invalid page index in ") + arg;
      result.dumpPage = page;
    } else if (StartsWith(arg, "--text=")) {
      int page = 0;
      if (!ParsePageIndex(arg + std::strlen("--text="), page)) return std::string("invalid page index in ") + arg;
      result.textPage = page;
    } else if (StartsWith(arg, "--find=") && arg[std::strlen("--find=")] != '\0') {
      // An empty TEXT fails the condition above, so "--find=" ends in the unknown option message;
      // "--output=" is treated alike.
      result.find = std::string(arg + std::strlen("--find="));
    } else if (StartsWith(arg, "--synctex-view=")) {
      result.synctexView = std::string(arg + std::strlen("--synctex-view="));
    } else if (StartsWith(arg, "--synctex-edit=")) {
      result.synctexEdit = std::string(arg + std::strlen("--synctex-edit="));
    } else if (StartsWith(arg, "--links=")) {
      int page = 0;
      if (!ParsePageIndex(arg + std::strlen("--links="), page)) return std::string("invalid page index in ") + arg;
      result.links = page;
    } else if (StartsWith(arg, "--jobs=")) {
      if (!ParseThreads(arg + std::strlen("--jobs="), result.threads)) return std::string("invalid thread count in ") + arg;
    } else if (std::strcmp(arg, "--type1=pk") == 0 || std::strcmp(arg, "--type1=freetype") == 0) {
      // The condition admits just two spellings, so anything but pk is freetype here. Either one
      // sets the optional, which keeps the environment from deciding.
      result.preferPkFiles = std::strcmp(arg, "--type1=pk") == 0;
    } else if (std::strcmp(arg, "--list-truetype") == 0) {
      result.listTrueType = true;
    } else if (StartsWith(arg, "--assign-truetype=")) {
      // An empty request passes here and is refused by ZitiOfRequest when the command runs.
      result.assignTrueType = std::string(arg + std::strlen("--assign-truetype="));
    } else if (StartsWith(arg, "--remove-truetype=")) {
      result.removeTrueType = std::string(arg + std::strlen("--remove-truetype="));
    } else if (StartsWith(arg, "--output=") && arg[std::strlen("--output=")] != '\0') {
      result.output = std::string(arg + std::strlen("--output="));
    } else {
      return std::string("unknown option ") + arg;
    }
  }
  return std::nullopt;
}

}  // namespace zerevuviv
