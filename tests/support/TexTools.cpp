#include "support/TexTools.h"

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "support/ProcessRunner.h"

namespace zerevuviv::test {

std::string CompileLatex(const std::string& dir, const std::string& name, const std::string& source,
                         std::string* log, bool twice) {
  std::ofstream(dir + "/" + name + ".tex") << source;
  const std::vector<std::string> command = {"latex", "-interaction=nonstopmode", "-halt-on-error", name + ".tex"};
  ProcessResult result = RunProcess(command, {}, dir);
  if (twice && result.exitCode == 0) result = RunProcess(command, {}, dir);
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
  const std::regex fontLine(R"(^Font (\d+): (\S+?)(?: scaled \d+)?---loaded at size (-?\d+) DVI units)");
  std::istringstream lines(result.out);
  std::string line;
  bool inPostamble = false;
  while (std::getline(lines, line)) {
    std::smatch m;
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

TfmFacts RunTftopl(const std::string& fontName) {
  TfmFacts facts;
  const ProcessResult where = RunProcess({"kpsewhich", fontName + ".tfm"});
  if (where.exitCode != 0) return facts;
  std::string path = where.out.substr(0, where.out.find('\n'));
  const ProcessResult pl = RunProcess({"tftopl", path});
  if (pl.exitCode != 0) return facts;
  std::smatch m;
  const std::regex checksum(R"(\(CHECKSUM O (\d+)\))");
  const std::regex design(R"(\(DESIGNSIZE R ([0-9.]+)\))");
  if (!std::regex_search(pl.out, m, checksum)) return facts;
  facts.checksum = std::uint32_t(std::stoul(m[1], nullptr, 8));
  if (!std::regex_search(pl.out, m, design)) return facts;
  facts.designSizePoints = std::stod(m[1]);
  facts.ok = true;
  return facts;
}

}  // namespace zerevuviv::test
