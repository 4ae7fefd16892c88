// How the Windows file layer names a file to the system.
#pragma once

#include <string>

namespace viewer {

// The path in the form CreateFileW opens: as it is while its full form is
// shorter than MAX_PATH (260) characters, else that full form (absolute,
// "\" only, no "." or "..") behind the \\?\ prefix, which lifts the limit
// but makes the system take the path literally.
std::wstring WithinLengthLimit(const std::wstring& path);

}  // namespace viewer
