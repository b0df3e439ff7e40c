/*
 * Joins the version and build date, both taken from macros at compile time, to English or Chinese
 * wording for display.
 */
#include "platform/ProgramVersion.h"

namespace zerevuviv {

const char* const ProgramVersion = ZEREVUVIV_VERSION;
const char* const BuildDate = ZEREVUVIV_BUILD_DATE;

std::string ProgramNameAndVersion(bool chinese) {
  return std::string(chinese ? "ZEREVUVIV DVI 显示程序 Linux 版 " : "ZEREVUVIV DVI Previewer for Linux ") + ProgramVersion;
}

std::string BuildDateLine(bool chinese) { return std::string(chinese ? "编译日期 " : "Built ") + BuildDate; }

}  // namespace zerevuviv
