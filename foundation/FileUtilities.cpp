// Files: existence, unique temporary names, deletion at exit and of whole folders, whole-file text.
#include "foundation/FileUtilities.h"

#include "foundation/CodePageConversion.h"
#include "foundation/CodePageDetection.h"
#include "foundation/Exceptions.h"
#include "foundation/PathUtilities.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/SystemErrors.h"

#include <algorithm>
#include <mutex>
#include <random>
#include <vector>

namespace foundation {
namespace {

constexpr int kUniqueNameTries = 100;

// The files to delete at exit; deleting them is the list's last act.
class TempFileList {
public:
    ~TempFileList() { DeleteAll(); }

    void Add(std::string_view path)
    {
        std::lock_guard guard(lock_);
        if (std::find(paths_.begin(), paths_.end(), path) == paths_.end()) {
            paths_.emplace_back(path);
        }
    }

    void DeleteAll()
    {
        // The list is emptied under the lock and the files are deleted after its release, so slow
        // deletions do not hold up Add, and a second call does not delete the same entries again.
        std::vector<std::string> paths;
        {
            std::lock_guard guard(lock_);
            paths.swap(paths_);
        }
        for (const std::string& path : paths) {
            platform::DeleteFileQuietly(path);
        }
    }

private:
    std::mutex lock_;
    std::vector<std::string> paths_;
};

// Built at the first use, which C++ makes thread-safe, and destroyed at normal process exit, when
// the destructor deletes what is still listed.
TempFileList& TempFiles()
{
    static TempFileList list;
    return list;
}

std::string ReadFileOrThrow(std::string_view path)
{
    std::string bytes;
    const int error = platform::ReadWholeFile(path, bytes);
    if (error != platform::NO_ERROR) {
        throw SystemErrorException("CFile::Open", error);
    }
    return bytes;
}

}  // namespace

bool FileExists(std::string_view path)
{
    return platform::PathMatchExists(path);
}

std::string MakeUniqueTempFileName(std::string_view pattern)
{
    // One generator serves all callers, and drawing a number changes it, hence the lock.
    static std::mutex lock;
    static std::minstd_rand random(static_cast<std::minstd_rand::result_type>(platform::WallClockSeconds()));
    std::lock_guard guard(lock);

    const std::size_t slash = pattern.rfind('\\');
    if (slash != std::string_view::npos) {
        // The trailing backslash stays in the argument: the pattern "C:\tmp\a%d.txt" passes
        // "C:\tmp\".
        CreateFolderPath(pattern.substr(0, slash + 1));
    }
    // The number goes in as text, so a "%" elsewhere in the path is left alone.
    const std::size_t number = pattern.rfind("%d");
    // Without "%d" each try would give the same name, so one is enough.
    const int tries = number == std::string_view::npos ? 1 : kUniqueNameTries;
    for (int i = 0; i < tries; ++i) {
        std::string name(pattern);
        if (number != std::string_view::npos) {
            // Numbers run from 0 to 32767; with 417, "a%d.txt" becomes "a417.txt".
            name.replace(number, 2, std::to_string(random() % 32768));
        }
        const int error = platform::CreateNewFile(name);
        if (error == platform::NO_ERROR) {
            return name;
        }
        // Only a name already taken is worth another number; after any other error the search ends
        // with an empty name.
        if (error != platform::ERROR_FILE_EXISTS) {
            return {};
        }
    }
    return {};
}

void RegisterTempFile(std::string_view path)
{
    TempFiles().Add(path);
}

void DeleteRegisteredTempFiles()
{
    TempFiles().DeleteAll();
}

void DeleteFilesRecursively(std::string_view folder)
{
    platform::DeleteFolderTree(folder);
}

std::u16string ReadUtf16TextFile(std::string_view path)
{
    return BytesToWide(ReadFileOrThrow(path), kCodePageUtf16Le, true);
}

std::u16string ReadTextFile(std::string_view path, int codePage, bool detect)
{
    const std::string bytes = ReadFileOrThrow(path);
    if (detect || codePage == -1) {
        // The mark length is not asked for, because BytesToWide skips the mark of the code page it
        // is given: EF BB BF 41 is detected as 65001 and read as "A".
        codePage = DetectCodePage(bytes, codePage);
    }
    return BytesToWide(bytes, codePage, true);
}

// The flag matters only for code pages 1200, 1201, 65000 and 65001, which have a mark; with 1252
// the file starts with the text itself.
void WriteTextFile(std::string_view path, std::u16string_view text, int codePage, bool writeByteOrderMark)
{
    const int error = platform::WriteWholeFile(path, WideToBytes(text, codePage, writeByteOrderMark));
    if (error != platform::NO_ERROR) {
        throw SystemErrorException("CFile::Open", error);
    }
}

}  // namespace foundation
