// The number that classifies the running system's version, and the top-level windows of the processes
// started from one executable file.
#pragma once

#include "platform/SystemVersion.h"
#include "platform/TopLevelWindows.h"

#include <string>
#include <vector>

namespace webaccess {

// The version code of a version record: 0 Win32s; 1, 2 NT 3.x, 4.x; 3, 4, 5 Windows 4.0, 4.10, 4.90; 6 NT 5.0;
// 7, 8 NT 5.1; 9, 10 NT 6.0; 11, 12 NT 6.1 (workstation, other product type); 13 anything else.
int ClassifyWindowsVersion(const platform::OSVERSIONINFOEX& info);
// The code of this system, computed once per process. Here it is 13: no Windows platform.
int GetWindowsVersionCode();

// Every top-level window whose process was started from a file with exactly this name (the part after
// the last "\" or "/" of the executable's path, upper-cased). The name must be given in upper case.
std::vector<platform::HWND> FindProcessWindows(const std::string& executableName);

void ToUpperInPlace(std::string& text);

}  // namespace webaccess
