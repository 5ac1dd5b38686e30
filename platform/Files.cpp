// The file system for code that writes paths with "\": each call turns "\" into "/" at the system call.
#include "platform/Files.h"

#include "platform/SystemErrors.h"

#include <dirent.h>
#include <fcntl.h>
#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

namespace platform {
namespace {

// A descriptor that closes itself.
class Descriptor {
public:
    // Takes ownership of fd. The negative result of a failed open may be passed in as well; it
    // tests false and is never closed.
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_;
};

// Nesting deeper than this is not walked, so a hostile tree cannot exhaust the descriptors.
constexpr int kMaxTreeDepth = 128;

// Deletes what the open folder holds: sub folders first, then every other entry (links included, as
// themselves). The entries are read whole before anything is removed.
void EmptyFolder(int folder, int depth)
{
    // closedir also closes the descriptor that fdopendir was given. The listing therefore runs on
    // a duplicate, and folder stays open for the openat and unlinkat calls below.
    const int listing = ::dup(folder);
    if (listing < 0) {
        return;
    }
    DIR* dir = ::fdopendir(listing);
    if (dir == nullptr) {
        ::close(listing);
        return;
    }
    std::vector<std::string> folders;
    std::vector<std::string> files;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        struct stat info {};
        // With AT_SYMLINK_NOFOLLOW a link to a folder is sorted among the files, so the link is
        // unlinked and its target is not entered. An entry that cannot be examined is left in
        // place, and the removal of its parent then fails.
        if (::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        (S_ISDIR(info.st_mode) ? folders : files).emplace_back(name);
    }
    ::closedir(dir);
    for (const std::string& name : folders) {
        // The starting folder has depth 0. A sub folder found at depth 128 is not opened, so the
        // unlinkat below removes it only if it is already empty.
        if (depth < kMaxTreeDepth) {
            // O_NOFOLLOW covers the time since fstatat: if the name has become a link meanwhile,
            // the open fails and nothing behind the link is deleted.
            Descriptor child(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (child) {
                EmptyFolder(child.get(), depth + 1);
            }
        }
        ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
    }
    for (const std::string& name : files) {
        ::unlinkat(folder, name.c_str(), 0);
    }
}

}  // namespace

// Both separators may be mixed: "data\logs/a.txt" becomes "data/logs/a.txt". A file whose name
// really contains "\" cannot be reached through these calls.
std::string ToSystemPath(std::string_view path)
{
    std::string result(path);
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

std::string FromSystemPath(std::string_view path)
{
    std::string result(path);
    std::replace(result.begin(), result.end(), '/', '\\');
    return result;
}

bool PathMatchExists(std::string_view path)
{
    const std::string systemPath = ToSystemPath(path);
    // Only "*" and "?" turn the path into a pattern. Any other path goes to stat, which follows
    // links, so a link whose target is gone counts as missing.
    if (systemPath.find_first_of("*?") == std::string::npos) {
        struct stat info {};
        return ::stat(systemPath.c_str(), &info) == 0;
    }
    glob_t matches{};
    const bool found = ::glob(systemPath.c_str(), GLOB_NOSORT, nullptr, &matches) == 0 && matches.gl_pathc > 0;
    ::globfree(&matches);
    return found;
}

int CreateFolder(std::string_view path)
{
    // Makes one level only: the parent must exist. The process's umask reduces the mode.
    if (::mkdir(ToSystemPath(path).c_str(), 0777) == 0) {
        return NO_ERROR;
    }
    return LastWindowsError(ExistingTarget::Folder);
}

int CreateNewFile(std::string_view path)
{
    // O_EXCL makes the test and the creation one step, so of two callers racing for a name only
    // one succeeds. The new file is left empty and closed on return.
    Descriptor file(::open(ToSystemPath(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    return file ? NO_ERROR : LastWindowsError(ExistingTarget::File);
}

int ReadWholeFile(std::string_view path, std::string& bytes)
{
    Descriptor file(::open(ToSystemPath(path).c_str(), O_RDONLY | O_CLOEXEC));
    if (!file) {
        return LastWindowsError();
    }
    // Cleared only once the file is open, so a failed open leaves the caller's bytes as they were.
    // A read error further on leaves the part read so far.
    bytes.clear();
    char block[65536];
    for (;;) {
        const ssize_t count = ::read(file.get(), block, sizeof block);
        if (count == 0) {
            return NO_ERROR;
        }
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return LastWindowsError();
        }
        bytes.append(block, static_cast<std::size_t>(count));
    }
}

namespace {

// Opens the file for writing with the given extra flags and writes all of the bytes.
int WriteBytes(std::string_view path, int flags, std::string_view bytes)
{
    // The extra flags decide what happens to existing content; a missing file is created either
    // way, even when there are no bytes to write.
    Descriptor file(::open(ToSystemPath(path).c_str(), O_WRONLY | O_CREAT | flags | O_CLOEXEC, 0666));
    if (!file) {
        return LastWindowsError();
    }
    while (!bytes.empty()) {
        const ssize_t count = ::write(file.get(), bytes.data(), bytes.size());
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return LastWindowsError();
        }
        // write may take fewer bytes than offered: if 4096 of 10000 are written, the next pass
        // offers the remaining 5904. After an error, what was already written stays in the file.
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return NO_ERROR;
}

}  // namespace

int AppendToFile(std::string_view path, std::string_view bytes) { return WriteBytes(path, O_APPEND, bytes); }

// The old content is gone as soon as the file is opened, so a write that fails later does not
// bring it back.
int WriteWholeFile(std::string_view path, std::string_view bytes) { return WriteBytes(path, O_TRUNC, bytes); }

void DeleteFileQuietly(std::string_view path)
{
    ::unlink(ToSystemPath(path).c_str());
}

void DeleteFolderTree(std::string_view path)
{
    const std::string systemPath = ToSystemPath(path);
    Descriptor folder(::open(systemPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder) {
        return;
    }
    // rmdir removes only an empty folder, so the contents go first. Whatever could not be deleted
    // keeps its parents in place, and the caller is not told.
    EmptyFolder(folder.get(), 0);
    // rmdir never follows a link, so a folder swapped for one in the meantime stays.
    ::rmdir(systemPath.c_str());
}

std::string ExecutablePath()
{
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
    // readlink adds no NUL, hence the explicit length below. A result that fills the buffer may
    // have been cut off and is treated as a failure.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path) {
        return {};
    }
    return FromSystemPath(std::string_view(path, static_cast<std::size_t>(length)));
}

std::string EnvironmentVariable(const char* name)
{
    // An unset variable and one set to empty text give the same result.
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

std::string HostName()
{
    char name[1000] = {};
    // Offering one byte less than the array keeps its last zero, so the name is terminated even if
    // it was cut to fit.
    if (::gethostname(name, sizeof name - 1) != 0) {
        return {};
    }
    return name;
}

}  // namespace platform
