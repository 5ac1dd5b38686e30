// The program folder from the environment or /proc/self/exe.
#include "platform/ProgramFolder.h"

#include <cstdlib>
#include <unistd.h>

namespace platform {

std::string ProgramFolder()
{
    // Read on every call, so that tests and tools can point the program at a folder of their own.
    const char* home = std::getenv("WENDLEMARK_HOME");
    if (home != nullptr && *home != '\0') {
        std::string folder(home);
        while (folder.size() > 1 && folder.back() == '/') {
            folder.pop_back();
        }
        return folder;
    }
    static const std::string executableFolder = [] {
        std::string buffer(4096, '\0');
        ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length <= 0) {
            return std::string(".");
        }
        buffer.resize(static_cast<std::size_t>(length));
        std::size_t slash = buffer.rfind('/');
        return slash == 0 ? std::string("/") : buffer.substr(0, slash);
    }();
    return executableFolder;
}

}  // namespace platform
