// Hive files: re-read when another process replaced them, written whole under an flock on a lock file.
#include "platform/HiveFile.h"
#include "platform/ProgramFolder.h"

#include "platform/RegFileFormat.h"
#include "platform/SystemErrors.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// An open descriptor, closed by the destructor.
class FileDescriptor {
public:
    // Takes ownership of the descriptor. A negative value from a failed open is accepted, so
    // callers must test Get() before use.
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    // A copy would close the same number twice, and the second close could hit a descriptor that
    // another thread has just been given.
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }
    // Hands the descriptor to the caller and leaves -1 behind, so the destructor closes nothing.
    // Save needs this to see the result of close itself.
    int Release()
    {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// Holds an exclusive flock on the lock file beside a hive: the hive file itself is replaced by every write,
// so a lock on it would not exclude a writer that opened the new file.
class HiveLock {
public:
    // Creates the lock file when it is missing and blocks until the lock is granted. A failed open
    // or flock leaves Locked() false, and the caller must then not write.
    explicit HiveLock(const std::string& lockPath)
        : fd_(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        if (fd_.Get() < 0) {
            return;
        }
        int result;
        // A signal can interrupt the wait with EINTR; only other errors count as a failure to
        // lock.
        do {
            result = ::flock(fd_.Get(), LOCK_EX);
        } while (result != 0 && errno == EINTR);
        locked_ = result == 0;
    }
    bool Locked() const { return locked_; }

private:
    FileDescriptor fd_;  // closing the descriptor releases the lock
    bool locked_ = false;
};

// Creates each missing folder from the top down. For "/a/b" the search from index 1 skips the
// leading slash, giving "/a" and then "/a/b". EEXIST is accepted, so another process creating the
// same folder meanwhile does no harm.
bool CreateFolders(const std::string& folder)
{
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        std::string part = folder.substr(0, slash);
        if (!part.empty() && ::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) {
            return true;
        }
    }
}

// Repeats until every byte is out, because write may take fewer than asked: if 4096 of 10000 are
// taken, the next round offers the remaining 5904.
bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// HiveFile::Write does not consult these flags; a caller that must respect them asks
// IsHiveWritable first.
std::atomic<bool> machineWritable{true};
std::atomic<bool> userWritable{true};

std::mutex reporterMutex;

// The default reporter. When the log cannot be opened the line is dropped, since there is nowhere
// else to report it.
void AppendToProgramErrorLog(std::string_view line)
{
    std::string path = ProgramFolder() + "/ErrorLog.txt";
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    if (fd.Get() >= 0) {
        // One write per line, so that lines of several writers never interleave; text-mode line end.
        std::string whole(line);
        whole += "\r\n";
        (void)WriteAll(fd.Get(), whole);
    }
}

// Returns a reference to the shared reporter, so callers hold reporterMutex for as long as they
// use it.
RegistryErrorReporter& CurrentReporter()
{
    static RegistryErrorReporter reporter = AppendToProgramErrorLog;
    return reporter;
}

}  // namespace

// Looks at the environment on each call. Trailing slashes are cut, so "/srv/reg//" and "/srv/reg"
// give HiveFor the same key; a lone "/" is kept.
std::string RegistryFolder()
{
    const char* folder = std::getenv("WENDLEMARK_REGISTRY");
    if (folder != nullptr && *folder != '\0') {
        std::string path(folder);
        while (path.size() > 1 && path.back() == '/') {
            path.pop_back();
        }
        return path;
    }
    return ProgramFolder() + "/registry";
}

std::string HiveFilePath(RegistryRoot root)
{
    return RegistryFolder() + (root == HKEY_CURRENT_USER ? "/HKEY_CURRENT_USER.reg" : "/HKEY_LOCAL_MACHINE.reg");
}

void SetHiveWritable(RegistryRoot root, bool writable)
{
    (root == HKEY_CURRENT_USER ? userWritable : machineWritable).store(writable);
}

bool IsHiveWritable(RegistryRoot root)
{
    return (root == HKEY_CURRENT_USER ? userWritable : machineWritable).load();
}

// An empty reporter restores the default log, so the stored one can be called without a test.
RegistryErrorReporter SetRegistryErrorReporter(RegistryErrorReporter reporter)
{
    std::lock_guard lock(reporterMutex);
    RegistryErrorReporter previous = std::move(CurrentReporter());
    CurrentReporter() = reporter ? std::move(reporter) : RegistryErrorReporter(AppendToProgramErrorLog);
    return previous;
}

// Copies the reporter under the lock and calls it outside, so a reporter may itself report or
// install another without deadlock. One that was just replaced can therefore still receive a last
// line.
void ReportRegistryError(std::string_view line)
{
    RegistryErrorReporter reporter;
    {
        std::lock_guard lock(reporterMutex);
        reporter = CurrentReporter();
    }
    reporter(line);
}

HiveFile::HiveFile(RegistryRoot root, std::string folder)
    : root_(root), folder_(std::move(folder)),
      path_(folder_ + (root == HKEY_CURRENT_USER ? "/HKEY_CURRENT_USER.reg" : "/HKEY_LOCAL_MACHINE.reg"))
{
}

// A file that stat cannot reach counts as missing. The inode shows a replacement by rename, and
// the change time shows an edit that kept the size and put the modification time back.
HiveFile::Stamp HiveFile::StampOf(const std::string& path)
{
    struct stat info {};
    Stamp stamp;
    if (::stat(path.c_str(), &info) != 0) {
        return stamp;
    }
    stamp.exists = true;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = static_cast<unsigned long long>(info.st_size);
    stamp.modifiedSeconds = info.st_mtim.tv_sec;
    stamp.modifiedNanoseconds = info.st_mtim.tv_nsec;
    stamp.changedSeconds = info.st_ctim.tv_sec;
    stamp.changedNanoseconds = info.st_ctim.tv_nsec;
    return stamp;
}

// Call with mutex_ held. The stamp is taken before the file is read: if the file is replaced in
// between, the older stamp differs next time and forces another read, whereas a later stamp could
// hide stale contents.
void HiveFile::Refresh()
{
    Stamp now = StampOf(path_);
    if (loaded_ && now == stamp_) {
        return;
    }
    tree_ = RegistryTreeKey();
    broken_ = false;
    loaded_ = true;
    stamp_ = now;
    // A missing file is an empty hive and not a broken one, so the first Write can create it.
    if (!now.exists) {
        AddStandardKeys();
        return;
    }
    std::string bytes;
    RegFileError error;
    FileDescriptor fd(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
    bool readable = fd.Get() >= 0;
    while (readable) {
        char buffer[65536];
        ssize_t count = ::read(fd.Get(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            readable = count == 0;
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
    if (!readable) {
        error.reason = "the file cannot be read";
    } else if (ParseRegFile(bytes, root_, tree_, error)) {
        AddStandardKeys();
        return;
    }
    // Reads see an empty hive, so every reader falls back to its defaults; the file stays as it is.
    tree_ = RegistryTreeKey();
    broken_ = true;
    // Reads go on while the file is broken, so the message is prepared only when its stamp differs
    // from the last one reported.
    if (!(reported_ == now)) {
        reported_ = now;
        pendingReport_ = "Registry file " + path_ + " is broken at line " + std::to_string(error.line) + ": " +
                         error.reason + "; its values read as defaults and writes to it are refused";
    }
}

void HiveFile::AddStandardKeys()
{
    // Keys are created below an existing first component only, so every hive has "Software" and the
    // machine hive the classes key.
    RegistryTreeKey& software = tree_.Ensure(u"Software");
    if (root_ == HKEY_LOCAL_MACHINE) {
        software.Ensure(u"Classes");
    }
}

// Call with mutex_ and the file lock held. The temporary file lies in the hive's own folder, so
// the rename stays on one file system and readers see either the old file or the new one, whole.
bool HiveFile::Save()
{
    if (!CreateFolders(folder_)) {
        return false;
    }
    static std::atomic<unsigned> counter{0};
    // The process number and counter keep writers apart, as in ".tmp.4711.0" and then
    // ".tmp.4711.1"; O_EXCL makes the open fail on a leftover of the same name.
    std::string temporary = path_ + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
    FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (fd.Get() < 0) {
        return false;
    }
    // The rename puts a new file in place of the old, so the old permission bits are copied over
    // first or they would be lost.
    struct stat previous {};
    if (::stat(path_.c_str(), &previous) == 0) {
        (void)::fchmod(fd.Get(), previous.st_mode & 07777);
    }
    // The data must reach the disk before the rename, or a crash could leave the hive's name on an
    // incomplete file.
    bool written = WriteAll(fd.Get(), FormatRegFile(tree_, root_)) && ::fsync(fd.Get()) == 0;
    // Close stands first so that it runs after a failed write too; it can also report a late write
    // error.
    written = ::close(fd.Release()) == 0 && written;
    if (!written || ::rename(temporary.c_str(), path_.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename itself must reach the disk too.
    FileDescriptor folder(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() >= 0) {
        (void)::fsync(folder.Get());
    }
    // Taking the stamp of our own file spares the next Refresh from parsing what the tree already
    // holds.
    stamp_ = StampOf(path_);
    return true;
}

// Needs no file lock, as writers replace the file whole. The callback runs with mutex_ held: it
// must not call Read or Write on the same hive, and must leave the tree unchanged.
int HiveFile::Read(const std::function<int(RegistryTreeKey& root)>& read)
{
    int status;
    std::string report;
    {
        std::lock_guard lock(mutex_);
        Refresh();
        report.swap(pendingReport_);
        status = read(tree_);
    }
    if (!report.empty()) {
        ReportRegistryError(report);
    }
    return status;
}

int HiveFile::Write(const std::function<int(RegistryTreeKey& root, bool& changed)>& change)
{
    int status = ERROR_SUCCESS;
    std::string report;
    {
        std::lock_guard lock(mutex_);
        if (!CreateFolders(folder_)) {
            return ERROR_CANTWRITE;
        }
        // Taken before Refresh, so that the change is applied to the latest contents; otherwise a
        // write by another process between the two would be overwritten.
        HiveLock fileLock(path_ + ".lock");
        if (!fileLock.Locked()) {
            return ERROR_CANTWRITE;
        }
        Refresh();
        report.swap(pendingReport_);
        if (broken_) {
            status = ERROR_BADDB;
        } else {
            bool changed = false;
            // The callback must set changed for whatever it alters, as the file is written only
            // then.
            status = change(tree_, changed);
            if (status == ERROR_SUCCESS && changed && !Save()) {
                // The tree holds a change the file does not: read the file again next time.
                loaded_ = false;
                status = ERROR_CANTWRITE;
            }
        }
    }
    if (!report.empty()) {
        ReportRegistryError(report);
    }
    return status;
}

// Gives all threads one object per folder and root, so they share its mutex and tree. The map
// holds pointers and erases none, so the reference stays valid.
HiveFile& HiveFor(RegistryRoot root)
{
    // Never destroyed: threads that outlive main (engine callbacks, parked workers) may still read settings.
    static auto* mutex = new std::mutex;
    static auto* hives = new std::map<std::string, std::unique_ptr<HiveFile>>;
    RegistryRoot stored = root == HKEY_CURRENT_USER ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    std::string folder = RegistryFolder();
    std::string name = folder + (stored == HKEY_CURRENT_USER ? "\nU" : "\nM");
    std::lock_guard lock(*mutex);
    auto& hive = (*hives)[name];
    if (!hive) {
        hive = std::make_unique<HiveFile>(stored, folder);
    }
    return *hive;
}

}  // namespace platform
