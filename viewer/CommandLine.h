// The program has no command line: a file is opened from its window. What
// it is started with past the options that the platform takes for itself
// (Qt's -platform, -style, -display and the like) is named in one line, and
// the program starts as it would without it.
#pragma once

#include <string>
#include <vector>

namespace viewer {

// The line that names the arguments left over, in the order given, and
// tells how a file is opened; empty when none is left. An argument that
// would not read as one word (empty, or holding a space, a quote of either
// kind, a backslash or a control character) is shown in double quotes,
// with \" and \\ inside and every control character as an escape (\n,
// \t, \x1B, ...), so that the line stays one line whatever the arguments
// hold.
std::string IgnoredArgumentsLine(const std::vector<std::string>& arguments);

}  // namespace viewer
