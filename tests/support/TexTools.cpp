/*
 * Runs TeX Live programs as child processes and turns their printed text into structs that tests
 * can compare with. The readers take the same path: run the program, return the still empty or
 * not-ok result on a non-zero exit code, then match the output. Those that read pages or glyphs
 * carry state from line to line, such as the position, the font or the glyph being gathered, so
 * the lines have to be taken in printed order. The two pktype readers share one helper for the
 * scratch copy and differ in whether they decode the rasters.
 */
#include "support/TexTools.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

#include "support/ProcessRunner.h"

namespace zerevuviv::test {

std::string CompileLatex(const std::string& dir, const std::string& name, const std::string& source,
                         std::string* log, bool twice) {
  // The stream is a temporary, so the file is flushed and closed when this statement ends, before
  // latex opens it.
  std::ofstream(dir + "/" + name + ".tex") << source;
  const std::vector<std::string> command = {"latex", "-interaction=nonstopmode", "-halt-on-error", name + ".tex"};
  ProcessResult result = RunProcess(command, {}, dir);
  // The second run can read the .aux file the first one left. It replaces `result`, so the log and
  // the exit code are those of the last run.
  if (twice && result.exitCode == 0) result = RunProcess(command, {}, dir);
  // The log is handed out on success too, so a test can look for warnings.
  if (log) *log = result.out + result.err;
  if (result.exitCode != 0) return std::string();
  return dir + "/" + name + ".dvi";
}

std::string CompileLatexWith(const std::string& dir, const std::string& name, const std::string& source,
                             const std::vector<std::string>& latexOptions, int runs, std::string* log) {
  std::ofstream(dir + "/" + name + ".tex") << source;
  std::vector<std::string> command = {"latex", "-interaction=nonstopmode", "-halt-on-error"};
  command.insert(command.end(), latexOptions.begin(), latexOptions.end());
  command.push_back(name + ".tex");
  ProcessResult result;
  // `run == 0` lets the first run start before there is any exit code to judge. A failure ends the
  // loop with that run's result in place: if the second of three runs fails, its log and exit code
  // are reported.
  for (int run = 0; run < runs && (run == 0 || result.exitCode == 0); ++run) result = RunProcess(command, {}, dir);
  if (log) *log = result.out + result.err;
  if (result.exitCode != 0) return std::string();
  return dir + "/" + name + ".dvi";
}

DvitypeReport RunDvitype(const std::string& dviPath) {
  DvitypeReport report;
  const ProcessResult result = RunProcess({"dvitype", dviPath});
  if (result.exitCode != 0) return report;
  // "42: beginning of page 1.0.3" and "Font 23: cmr10 scaled 1200---loaded at size 655360 DVI units"
  const std::regex pageLine(R"(^(\d+): beginning of page (-?\d+))");
  // The name is matched lazily, so it ends before " scaled" or, without that part, before
  // "---loaded", which no blank separates from it. The sample line gives 23, cmr10 and 655360.
  const std::regex fontLine(R"(^Font (\d+): (\S+?)(?: scaled \d+)?---loaded at size (-?\d+) DVI units)");
  std::istringstream lines(result.out);
  std::string line;
  bool inPostamble = false;
  while (std::getline(lines, line)) {
    std::smatch m;
    // Font lines count only between this line and the next page line, so a definition met inside a
    // page does not add the font a second time. The page line resets the flag because the
    // postamble may be printed before the pages.
    if (line.rfind("Postamble starts at", 0) == 0) inPostamble = true;
    if (std::regex_search(line, m, pageLine)) {
      inPostamble = false;
      report.pages.push_back({std::stoll(m[1]), std::int32_t(std::stol(m[2]))});
    } else if (inPostamble && std::regex_search(line, m, fontLine)) {
      report.fonts.push_back({std::uint32_t(std::stoul(m[1])), m[2], std::stoll(m[3])});
    }
  }
  report.ok = true;
  return report;
}

DvitypeUnits RunDvitypeUnits(const std::string& dviPath) {
  DvitypeUnits units;
  // The preamble's numbers come first; no page needs to be read.
  const ProcessResult result = RunProcess({"dvitype", "-output-level=0", "-max-pages=1", dviPath});
  if (result.exitCode != 0) return units;
  std::istringstream lines(result.out);
  std::string line;
  int found = 0;
  // "numerator/denominator=25400000/473628672", "magnification=1000;  ..."
  while (std::getline(lines, line)) {
    // sscanf returns the number of fields it filled, so 2 means that both numbers were there.
    if (std::sscanf(line.c_str(), "numerator/denominator=%u/%u", &units.num, &units.den) == 2) ++found;
    if (std::sscanf(line.c_str(), "magnification=%u;", &units.mag) == 1) ++found;
  }
  // One count comes from the fraction line and one from the magnification line; with either
  // missing the units are not ok.
  units.ok = found == 2;
  return units;
}

TfmFacts RunTftopl(const std::string& fontName) {
  TfmFacts facts;
  const ProcessResult where = RunProcess({"kpsewhich", fontName + ".tfm"});
  if (where.exitCode != 0) return facts;
  // kpsewhich ends the path with a newline, which must not reach tftopl's argument. Without a
  // newline find gives npos and substr keeps the whole text.
  std::string path = where.out.substr(0, where.out.find('\n'));
  // Octal codes give every character the form "O 101"; the pattern below does not know tftopl's
  // letter form "C A".
  const ProcessResult pl = RunProcess({"tftopl", "-charcode-format=octal", path});
  if (pl.exitCode != 0) return facts;
  std::smatch m;
  const std::regex checksum(R"(\(CHECKSUM O (\d+)\))");
  const std::regex design(R"(\(DESIGNSIZE R ([0-9.]+)\))");
  // An early return from here on may leave some fields filled, so `ok` has to be checked before
  // the others.
  if (!std::regex_search(pl.out, m, checksum)) return facts;
  facts.checksum = std::uint32_t(std::stoul(m[1], nullptr, 8));
  if (!std::regex_search(pl.out, m, design)) return facts;
  facts.designSizePoints = std::stod(m[1]);
  // "(CHARACTER O 101" and, on a later line, "   (CHARWD R 0.750002)".
  const std::regex character(R"(^\(CHARACTER O ([0-7]+))"), width(R"(^\s+\(CHARWD R (-?[0-9.]+)\))");
  std::istringstream lines(pl.out);
  // The code stays in force until the next CHARACTER line, so a CHARWD line goes to the character
  // above it: "O 101" makes it 65. At -1 no character has been seen and widths are ignored.
  int code = -1;
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_search(line, m, character))
      code = int(std::stoul(m[1], nullptr, 8));
    else if (code >= 0 && std::regex_search(line, m, width))
      facts.widths[code] = std::stod(m[1]);
  }
  facts.ok = true;
  return facts;
}

}  // namespace zerevuviv::test

namespace zerevuviv::test {

namespace {

// Paints the run list of one character into rows of '*' and '.'.
bool PaintRuns(const std::string& runs, PktypeGlyph& glyph, std::string& error) {
  // With width 4 and height 3, the runs "[1]1(2)1 4" paint "*..*", store it twice because of the
  // repeat count 1, then fill the last row with "****". The width must not be 0: no run would ever
  // shrink then. RunPktype handles empty glyphs itself.
  glyph.rows.assign(std::size_t(glyph.height), std::string());
  std::string row;
  std::size_t rowsDone = 0;
  int repeat = 0;
  std::size_t i = 0;
  auto number = [&](std::size_t& at) {
    int n = 0;
    while (at < runs.size() && std::isdigit(static_cast<unsigned char>(runs[at]))) n = n * 10 + (runs[at++] - '0');
    return n;
  };
  // Invariant: row holds the pixels of row rowsDone painted so far.
  while (i < runs.size()) {
    const char c = runs[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    if (c == '[') {
      ++i;
      // The count belongs to the row being painted, even when part of it is already there, and is
      // used once that row is full.
      repeat = number(i);
      ++i;  // ']'
      continue;
    }
    const bool white = c == '(';
    if (white) ++i;
    int run = number(i);
    if (white) ++i;  // ')'
    // A run may cross row ends: with width 4 and two pixels already in the row, a run of 10 is
    // taken as 2, 4 and 4.
    while (run > 0) {
      const int room = glyph.width - int(row.size());
      const int take = run < room ? run : room;
      row.append(std::size_t(take), white ? '.' : '*');
      run -= take;
      if (int(row.size()) == glyph.width) {
        // The row itself and its repeats, hence `<=`. The bound is tested before each store
        // because the repeat count comes from the text.
        for (int k = 0; k <= repeat; ++k) {
          if (rowsDone >= glyph.rows.size()) {
            error = "runs past the last row of character " + std::to_string(glyph.code);
            return false;
          }
          glyph.rows[rowsDone++] = row;
        }
        row.clear();
        repeat = 0;
      }
    }
  }
  // A last row that never filled up was not stored, so it counts as missing too. The result relies
  // on `error` being empty on entry.
  if (rowsDone != glyph.rows.size()) error = "rows missing in character " + std::to_string(glyph.code);
  return error.empty();
}

}  // namespace

namespace {

// pktype's output for a PK file, copied to kpathsea's name <font>.<dpi>pk in
// a scratch directory first.
ProcessResult PktypeOutput(const std::string& pkPath, const std::string& fontName, int dpi) {
  char scratch[] = "/tmp/zerevuviv-pktype-XXXXXX";
  // mkdtemp writes the final name over the X's, so the template is a writable array. The exit code
  // -1 sends callers down the same path as a failed pktype.
  if (!mkdtemp(scratch)) return {-1, "", "no scratch directory"};
  const std::string kpseName = fontName + "." + std::to_string(dpi) + "pk";
  RunProcess({"cp", pkPath, std::string(scratch) + "/" + kpseName});
  // Running in the scratch directory lets the bare name, such as cmr10.600pk, be found there.
  ProcessResult result = RunProcess({"pktype", kpseName}, {}, scratch);
  // The output is already held in `result`, so the directory can go before returning.
  RunProcess({"rm", "-rf", scratch});
  return result;
}

}  // namespace

PktypeMetrics RunPktypeMetrics(const std::string& pkPath, const std::string& fontName, int dpi) {
  PktypeMetrics metrics;
  const ProcessResult result = PktypeOutput(pkPath, fontName, dpi);
  if (result.exitCode != 0) {
    metrics.error = "pktype failed: " + result.err;
    return metrics;
  }
  const std::regex comment(R"(^'(.*)'$)"), design(R"(^Design size = (\d+))"), checksum(R"(^Checksum = (-?\d+))");
  const std::regex header(R"(Character = (\d+)\s+Packet length)"), tfm(R"(TFM width = (-?\d+)\s+dx = (-?\d+))");
  const std::regex size(R"(Height = (\d+)\s+Width = (\d+))");
  std::istringstream lines(result.out);
  bool designSeen = false;
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    // The first quoted line with text is the comment; once it is set, later quoted lines fall
    // through to the other patterns.
    if (metrics.comment.empty() && std::regex_search(line, m, comment)) {
      metrics.comment = m[1];
    } else if (std::regex_search(line, m, design)) {
      metrics.designSize = std::stoll(m[1]);
      designSeen = true;
    } else if (std::regex_search(line, m, checksum)) {
      // The cast wraps modulo 2^32, so a printed -2 becomes 0xFFFFFFFE, the unsigned form that the
      // TFM readers use.
      metrics.checksum = std::uint32_t(std::stoll(m[1]));  // pktype prints it signed
    } else if (std::regex_search(line, m, header)) {
      // The header opens a new entry, and the metric lines after it fill back(). The emptiness
      // tests below keep back() from being called before any header.
      metrics.characters.push_back({std::stoi(m[1]), 0, 0});
    } else if (!metrics.characters.empty() && std::regex_search(line, m, tfm)) {
      metrics.characters.back().tfmWidth = std::stoll(m[1]);
      metrics.characters.back().dx = std::stoll(m[2]);
    } else if (!metrics.characters.empty() && std::regex_search(line, m, size)) {
      metrics.characters.back().height = std::stoi(m[1]);
      metrics.characters.back().width = std::stoi(m[2]);
    }
  }
  // The design size serves as the sign that the output had the expected form.
  if (!designSeen) metrics.error = "no design size in pktype's output";
  return metrics;
}

PktypeReport RunPktype(const std::string& pkPath, const std::string& fontName, int dpi) {
  PktypeReport report;
  const ProcessResult result = PktypeOutput(pkPath, fontName, dpi);
  if (result.exitCode != 0) {
    report.error = "pktype failed: " + result.err;
    return report;
  }
  const std::regex header(R"(Character = (\d+)\s+Packet length)");
  const std::regex dynamic(R"(Dynamic packing variable = (\d+))");
  const std::regex tfm(R"(TFM width = (-?\d+))");
  const std::regex size(R"(Height = (\d+)\s+Width = (\d+)\s+X-offset = (-?\d+)\s+Y-offset = (-?\d+))");
  std::istringstream lines(result.out);
  std::string line;
  PktypeGlyph glyph;
  std::string runs;
  bool inGlyph = false;
  int dynF = 0;
  // Closes the glyph being gathered and appends it to the report; false means that report.error is
  // set. Clearing inGlyph first makes a second call harmless, as when a Special line closes a
  // glyph and the next header calls again.
  auto finish = [&]() {
    if (!inGlyph) return true;
    inGlyph = false;
    // In PK files the value 14 marks a plain bitmap instead of run counts, so there are no runs to
    // paint.
    if (dynF == 14) {
      report.error = "raw rasters are not decoded from pktype's text";
      return false;
    }
    // Width 0 and height 3 give three empty strings, and height 0 gives no rows. PaintRuns is not
    // entered, as its loop needs a positive width.
    if (glyph.width == 0 || glyph.height == 0) {
      glyph.rows.assign(std::size_t(glyph.height), std::string(std::size_t(glyph.width), '.'));
    } else if (!PaintRuns(runs, glyph, report.error)) {
      return false;
    }
    report.glyphs.push_back(glyph);
    return true;
  };
  while (std::getline(lines, line)) {
    std::smatch m;
    if (std::regex_search(line, m, header)) {
      // On failure the report keeps the glyphs decoded so far along with the error.
      if (!finish()) return report;
      glyph = PktypeGlyph();
      glyph.code = std::stoi(m[1]);
      runs.clear();
      inGlyph = true;
    } else if (!inGlyph) {
      // Preamble lines, and those after a special, belong to no glyph and must not end up in the
      // run list.
      continue;
    } else if (std::regex_search(line, m, dynamic)) {
      dynF = std::stoi(m[1]);
    } else if (std::regex_search(line, m, size)) {
      glyph.height = std::stoi(m[1]);
      glyph.width = std::stoi(m[2]);
      glyph.hoff = std::stoi(m[3]);
      glyph.voff = std::stoi(m[4]);
      // The TFM width is accepted on the size line as well as on a line of its own.
      if (std::regex_search(line, m, tfm)) glyph.tfmWidth = std::stoll(m[1]);
    } else if (std::regex_search(line, m, tfm)) {
      glyph.tfmWidth = std::stoll(m[1]);
    } else if (line.find("Postamble") != std::string::npos || line.find("Special") != std::string::npos) {
      if (!finish()) return report;
    } else {
      runs += line;
      // The blank keeps numbers on neighbouring lines apart: "12" followed by "3" would otherwise
      // read as 123.
      runs += ' ';
    }
  }
  // Stores the last glyph if the output ends without a Postamble line. The result can be dropped
  // because a failure is already in report.error.
  finish();
  return report;
}

namespace {

// The integer that starts at `at` in `line` (an optional '-', then digits);
// `at` moves past it. False when there is none.
bool ReadInteger(const std::string& line, std::size_t& at, std::int64_t& value) {
  const char* begin = line.c_str() + at;
  char* end = nullptr;
  // strtoll skips leading blanks and stops at the first character that is no digit; an unmoved
  // `end` means that no number was there.
  value = std::strtoll(begin, &end, 10);
  if (end == begin) return false;
  at += std::size_t(end - begin);
  return true;
}

// "A+B=C" or "A-B=C" after `key` (as in "h:=" or "v:="): B with its sign
// and C. False when the line has no such sum.
bool ReadMove(const std::string& line, const char* key, std::int64_t& step, std::int64_t& result) {
  std::size_t at = line.find(key);
  if (at == std::string::npos) return false;
  at += std::strlen(key);
  std::int64_t before = 0;
  // In "h:=5046272+491521=5537793" the first read stops at the plus sign, the step reads as 491521
  // and the result as 5537793. A line with a bare "h:=5046272" fails here and leaves `step`
  // untouched.
  if (!ReadInteger(line, at, before) || at >= line.size() || (line[at] != '+' && line[at] != '-')) return false;
  if (!ReadInteger(line, at, step)) return false;  // strtoll takes the sign along
  return at < line.size() && line[at++] == '=' && ReadInteger(line, at, result);
}

}  // namespace

std::vector<std::vector<DvitypeChar>> RunDvitypeCharacters(const std::string& dviPath) {
  std::vector<std::vector<DvitypeChar>> pages;
  const ProcessResult result = RunProcess({"dvitype", "-output-level=4", dviPath});
  if (result.exitCode != 0) return pages;
  // "166: setchar72 h:=5046272+491521=5537793, hh:=351", "... set1 200 h:=...",
  // "... put1 65 h:=5046272", "v:=0+41484288=41484288", "level 0:(h=0,v=0,...",
  // "fntnum23 current font is cmr10", "fnt1 200 current font is ...". A
  // book prints millions of lines, so they are read without regular expressions.
  std::istringstream lines(result.out);
  std::string line;
  std::int32_t v = 0;
  int current = 0;
  while (std::getline(lines, line)) {
    std::size_t at = 0;
    std::int64_t number = 0, step = 0, moved = 0;
    if (line.find("beginning of page") != std::string::npos) {
      pages.emplace_back();
      // A DVI page starts at the origin, so the position of the last page must not carry over.
      v = 0;
    } else if ((at = line.find(": setchar")) != std::string::npos || (at = line.find(": set1 ")) != std::string::npos ||
               (at = line.find(": put1 ")) != std::string::npos) {
      // Both lengths lead to the character code: ": setchar" has 9 characters and the code follows
      // at once, while ": set1 " and ": put1 " have 7 with their blank.
      at += line.compare(at, 9, ": setchar") == 0 ? 9 : 7;  // the code follows
      // The leading blank keeps the search from stopping at "hh:=", the rounded pixel position.
      const std::size_t h = line.find(" h:=", at);
      if (h == std::string::npos || !ReadInteger(line, at, number)) continue;
      DvitypeChar c;
      c.code = int(number);
      std::size_t hAt = h + 4;
      if (!ReadInteger(line, hAt, number)) continue;
      c.h = std::int32_t(number);
      // A put command prints no sum because it does not move, so its width stays 0.
      if (ReadMove(line, " h:=", step, moved)) c.width = std::int32_t(step);
      c.v = v;
      c.font = current;
      if (!pages.empty()) pages.back().push_back(c);
    } else if (ReadMove(line, "v:=", step, moved)) {
      // Vertical moves have to be followed because character lines print h but not v.
      v = std::int32_t(moved);
    } else if (line.rfind("level ", 0) == 0 && (at = line.find(",v=")) != std::string::npos) {
      at += 3;
      if (ReadInteger(line, at, number)) v = std::int32_t(number);
    } else if (line.find(" current font") != std::string::npos) {
      // "fntnum" is tested first because ": fnt" matches it as well. For "fntnum23" the number
      // starts 8 characters on, for "fnt1 200" it starts 7 on.
      if ((at = line.find(": fntnum")) != std::string::npos)
        at += 8;
      else if ((at = line.find(": fnt")) != std::string::npos)
        at += 7;  // "fnt1 " .. "fnt4 ", then the number
      if (at != std::string::npos && ReadInteger(line, at, number)) current = int(number);
    }
  }
  return pages;
}

std::vector<std::vector<DvitypeSpecial>> RunDvitypeSpecials(const std::string& dviPath) {
  std::vector<std::vector<DvitypeSpecial>> pages;
  const ProcessResult result = RunProcess({"dvitype", "-output-level=4", dviPath});
  if (result.exitCode != 0) return pages;
  // "153: xxx 'em:point 1'", "h:=0+5927902=5927902, hh:=375" (moves and
  // characters), "v:=14661428-9323350=5338078", "level 6:(h=0,v=14661428,..."
  // (the registers after push and pop).
  const std::regex special(R"(^\d+: xxx '(.*)'\s*$)");
  // The pattern needs a complete sum, so a put line, which has none, leaves h as it was.
  const std::regex hMove(R"(h:=-?\d+[-+]\d+=(-?\d+))");
  const std::regex vMove(R"(v:=-?\d+[-+]\d+=(-?\d+))");
  const std::regex level(R"(level \d+:\(h=(-?\d+),v=(-?\d+),)");
  std::istringstream lines(result.out);
  std::string line;
  std::int32_t h = 0, v = 0;
  while (std::getline(lines, line)) {
    std::smatch m;
    if (line.find("beginning of page") != std::string::npos) {
      pages.emplace_back();
      h = v = 0;
    } else if (std::regex_search(line, m, special)) {
      // A special's line carries no position, so h and v are those left by the moves, characters
      // and level lines before it.
      if (!pages.empty()) pages.back().push_back(DvitypeSpecial{h, v, m[1].str()});
    } else if (std::regex_search(line, m, level)) {
      h = std::int32_t(std::stol(m[1]));
      v = std::int32_t(std::stol(m[2]));
    } else {
      if (std::regex_search(line, m, hMove)) h = std::int32_t(std::stol(m[1]));
      if (std::regex_search(line, m, vMove)) v = std::int32_t(std::stol(m[1]));
    }
  }
  return pages;
}

}  // namespace zerevuviv::test
