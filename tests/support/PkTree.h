// The PK fonts of the tests. The build's tree (bin/PIXEL) is made by the
// set-up before the tests and no test writes it (the suite checks that at
// its end); a test whose programs may make, replace or delete PK files
// works on a copy of its own, so no test sees another's fonts come and go.
#pragma once

#include <string>

namespace zerevuviv::test {

// bin/PIXEL of the build: read it, never write it.
std::string SharedPkTree();

// Copies the shared tree to <dir>/PIXEL and returns the template
// "<dir>/PIXEL/DPI$d" for -P or the options; what a test's pages need
// beyond the copied fonts the generator makes there.
std::string PrivatePkTree(const std::string& dir);

}  // namespace zerevuviv::test
