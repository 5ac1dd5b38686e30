// A snapshot of the system's processes from /proc: each process id with the file name of its executable.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct PROCESSENTRY32 {
    std::uint32_t th32ProcessID = 0;
    // The executable's path: the target of /proc/<id>/exe, or, where that cannot be read (another user's
    // process), the first word of its command line; empty when neither can be read.
    std::string szExeFile;
};

// False when /proc cannot be read. Processes that end while the snapshot is taken are left out.
bool CreateProcessSnapshot(std::vector<PROCESSENTRY32>& entries);

}  // namespace platform
