// The program folder, where the registry, logs and dumps go.
#pragma once

#include <string>

namespace platform {

// WENDLEMARK_HOME when set (read on every call), else the folder of the running executable ("." when it cannot
// be found); without a trailing slash.
std::string ProgramFolder();

}  // namespace platform
