// Who the programs are: the name, the system, the version of the project and
// the date the tree was configured (SOURCE_DATE_EPOCH when set), as the
// title bar, the About box and --version say it.
#pragma once

#include <string>

namespace zerevuviv {

extern const char* const ProgramVersion;  // "1.0.0"
extern const char* const BuildDate;       // "2026-12-18"

// "ZEREVUVIV DVI Previewer for Linux 1.0.0" / "ZEREVUVIV DVI 显示程序 Linux 版 1.0.0"
std::string ProgramNameAndVersion(bool chinese);
// "Built 2026-12-18" / "编译日期 2026-12-18"
std::string BuildDateLine(bool chinese);

}  // namespace zerevuviv
