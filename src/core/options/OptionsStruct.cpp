/*
 * Turns settings into the length-limited texts a dialog edits, and the edited texts back into
 * settings. MakeOptionsStruct fills the record, CheckOptionsStruct judges its two numbers, and
 * ApplyOptionsStruct parses the same texts again and stores them. Applying does no checking of its
 * own, so a record has to pass the check first.
 */
#include "options/OptionsStruct.h"

#include <cmath>

#include "options/NumberParsing.h"

namespace zerevuviv {

namespace {

struct TStandardResolution {
  double dpi;
  const char* text;
};
const TStandardResolution StandardResolutions[] = {{180, "180"}, {300, "300"}, {600, "600"}};

}  // namespace

TOptionsStruct MakeOptionsStruct(const TViewerOptions& options) {
  TOptionsStruct record;
  for (const TStandardResolution& standard : StandardResolutions) {
    record.resolutions.push_back(standard.text);
    if (options.ResX == standard.dpi) record.resolution = standard.text;
  }
  // A ResX of 300 has selected "300" by now; 144 matches no entry, so "144.00" becomes the text
  // and is appended as a fourth choice.
  if (record.resolution.empty()) {
    record.resolution = Format("%0.2lf", options.ResX).substr(0, ResolutionTextLimit);
    record.resolutions.push_back(record.resolution);
  }
  record.pkPath = options.PkPathTemplate.substr(0, PathTextLimit);
  record.fontDir = options.FontDir.substr(0, PathTextLimit);
  record.gamma = Format("%0.4lf", options.Gamma).substr(0, GammaTextLimit);
  return record;
}

std::optional<TMessage> CheckOptionsStruct(const TOptionsStruct& record) {
  const double resolution = LeadingDecimal(record.resolution.c_str());
  const double gamma = LeadingDecimal(record.gamma.c_str());
  // Infinite or undefined values would make every pixel size meaningless.
  if (gamma == 0 || !std::isfinite(gamma)) return TMessage("非法辉度修正值", "Invalid gamma value!");
  // The negated comparison refuses NaN along with zero and negative numbers, because NaN > 0 is
  // false.
  if (!(resolution > 0) || !std::isfinite(resolution)) return TMessage::Same("Invalid resolution!");
  return std::nullopt;
}

TOptionsChange ApplyOptionsStruct(const TOptionsStruct& record, TViewerOptions& options) {
  const double resolution = LeadingDecimal(record.resolution.c_str());
  const double gamma = LeadingDecimal(record.gamma.c_str());
  TOptionsChange change;
  // Both flags must be worked out before the assignments below overwrite the old values. ResY
  // counts too: with 600 by 300 in force, the text "600" still reports a change.
  change.resolution = resolution != options.ResX || resolution != options.ResY;
  change.gamma = gamma != options.Gamma;
  options.ResX = options.ResY = resolution;
  options.PkPathTemplate = record.pkPath;
  options.FontDir = record.fontDir;
  options.Gamma = gamma;
  return change;
}

TMessage OptionsSaveMessage(bool saved, const std::string& optionsFilePath) {
  const char* path = optionsFilePath.c_str();
  return saved ? FormatPair("参数保存在文件\"%s\"中", "Options saved in \"%s\"", path)
               : FormatPair("写文件\"%s\"失败", "Cannot save options to \"%s\"", path);
}

}  // namespace zerevuviv
