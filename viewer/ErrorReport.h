// How a failure is put before the user.
#pragma once

#include <string>
#include <string_view>

namespace viewer {

// The failure's message, with a full stop added when its last character
// sorts after one (as letters and digits do) and does not already end a
// sentence ("?", "。", "！" and the like).
std::string ErrorReportText(std::string_view message);

// The program's name as a message box caption: the executable's file name
// up to its first full stop, all but the first character in lower case.
std::string ProgramTitle(std::string_view executableFileName);

}  // namespace viewer
