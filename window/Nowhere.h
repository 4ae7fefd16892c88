// A place in the file system where no folder or file can ever be made.
#pragma once

#include <string_view>

// Qt's user settings are pointed here, so that nothing is read from or
// written to them.
#ifdef _WIN32
// No Windows file system allows '<' or '>' in a name.
inline constexpr std::string_view kNowhere = "C:/<nowhere>";
#else
// A device, never a folder, even for root.
inline constexpr std::string_view kNowhere = "/dev/null";
#endif
