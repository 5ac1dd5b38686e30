// The program folder from the environment or /proc/self/exe, and the local time from localtime_r.
#include "platform/ProgramFolder.h"

#include <climits>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace platform {

std::string ProgramFolder()
{
    const char* home = std::getenv("WENDLEMARK_HOME");
    std::string folder;
    if (home != nullptr && *home != '\0') {
        folder = home;
    } else {
        char path[PATH_MAX];
        ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
        if (length > 0) {
            folder.assign(path, static_cast<std::size_t>(length));
            folder.erase(folder.find_last_of('/') == std::string::npos ? 0 : folder.find_last_of('/'));
        }
    }
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

LocalTime CurrentLocalTime()
{
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    ::localtime_r(&now, &parts);
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

}  // namespace platform
