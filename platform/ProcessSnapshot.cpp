// Walks /proc for the process snapshot.
#include "platform/ProcessSnapshot.h"

#include <dirent.h>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace platform {
namespace {

// CreateProcessSnapshot scans /proc and keeps the folders whose names are all digits, since those
// are the processes. For each it asks ExecutableOf for a path: the exe link first, then the
// command line up to its first zero byte. An empty path keeps the process out of the list, which
// is cleared at the start of each call.
std::string ExecutableOf(const std::string& folder)
{
    char target[4096];
    const ssize_t length = ::readlink((folder + "/exe").c_str(), target, sizeof target);
    if (length > 0) {
        std::string path(target, static_cast<std::size_t>(length));
        // A replaced or removed executable keeps its old path with this mark.
        const std::string deleted = " (deleted)";
        if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0) {
            path.resize(path.size() - deleted.size());
        }
        return path;
    }
    std::ifstream commandLine(folder + "/cmdline", std::ios::binary);
    std::string first;
    std::getline(commandLine, first, '\0');
    return first;
}

}  // namespace

bool CreateProcessSnapshot(std::vector<PROCESSENTRY32>& entries)
{
    entries.clear();
    std::unique_ptr<DIR, int (*)(DIR*)> proc(::opendir("/proc"), ::closedir);
    if (!proc) {
        return false;
    }
    while (dirent* entry = ::readdir(proc.get())) {
        const std::string name = entry->d_name;
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        PROCESSENTRY32 process;
        process.th32ProcessID = static_cast<std::uint32_t>(std::stoul(name));
        process.szExeFile = ExecutableOf("/proc/" + name);
        // Kernel threads have no executable and no command line, and a process can end between
        // readdir and these reads; both yield an empty path.
        if (!process.szExeFile.empty()) {
            entries.push_back(std::move(process));
        }
    }
    return true;
}

}  // namespace platform
