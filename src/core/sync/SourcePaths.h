// Source file names as TeX wrote them (relative to the directory latex ran
// in, which is the document's, or absolute) made absolute and compared.
#pragma once

#include <string>

namespace zerevuviv {

// `name` made absolute against `baseDirectory` and cleaned: the real path
// when the file exists, otherwise without "." and ".." components.
std::string AbsoluteSourcePath(const std::string& name, const std::string& baseDirectory);
// The directory of a document (absolute): where TeX ran.
std::string DocumentDirectory(const std::string& documentPath);
// The working directory of the program, "/" when it cannot be had.
std::string WorkingDirectory();

}  // namespace zerevuviv
