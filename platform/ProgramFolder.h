// The program folder (where logs and dumps go) and the local wall-clock time.
#pragma once

#include <string>

namespace platform {

// WENDLEMARK_HOME when set (read on every call), else the folder of the running executable ("." when it cannot
// be found); without a trailing slash.
std::string ProgramFolder();

struct LocalTime {
    int year, month, day, hour, minute, second;
};
LocalTime CurrentLocalTime();

}  // namespace platform
