// Path parts, folder creation, unique names, recursive deletion and whole-file text, in a fresh folder.
#include "foundation/FileUtilities.h"

#include "foundation/Exceptions.h"
#include "foundation/PathUtilities.h"
#include "platform/Files.h"
#include "platform/SystemErrors.h"
#include "tests/foundation/TempFolderFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace foundation {
namespace {

namespace fs = std::filesystem;

// Checks the path and file helpers against a real directory tree. The helpers get backslash paths
// built from folder_, while std::filesystem prepares and inspects the same folder through root_,
// so the outcome is mostly judged by independent code. ToSystemPath and FromSystemPath translate
// where one form has to serve the other side. Plain files in place of folders, symbolic links and
// missing files provoke the failures.
TEST(PathUtilities, PathParts)
{
    EXPECT_EQ(GetPathRoot("C:\\a\\b"), "C:");
    EXPECT_EQ(GetPathRoot("\\tmp\\x"), "");
    EXPECT_EQ(GetPathRoot("file"), "");
    struct Case {
        std::string_view path;
        std::size_t start;
        std::string_view component;
        std::size_t position;
    };
    // A component counts only when a backslash closes it, which leaves a file name at the end out.
    // In a\b\c the search from 0 passes the backslash at 1 and returns b with position 2; from 2
    // it passes the one at 3, finds c unclosed and returns nothing with position 4. Without any
    // backslash the position stays at 0.
    const Case cases[] = {
        {"a\\b\\c", 0, "b", 2}, {"a\\b\\c", 2, "", 4}, {"abc", 0, "", 0}, {"\\tmp\\x\\", 0, "tmp", 1},
        {"\\tmp\\x\\", 1, "x", 5},
    };
    for (const Case& c : cases) {
        std::size_t position = c.start;
        EXPECT_EQ(NextPathComponent(c.path, position), c.component) << c.path << " " << c.start;
        EXPECT_EQ(position, c.position) << c.path << " " << c.start;
    }
    EXPECT_EQ(ResolveShellPath("\\a\\b"), "\\a\\b");
}

TEST_F(FileUtilitiesTest, CreateFolderPathLeavesTheFileNameAlone)
{
    EXPECT_TRUE(CreateFolderPath(folder_ + "\\a\\b\\file.txt"));
    EXPECT_TRUE(fs::is_directory(root_ / "a" / "b"));
    EXPECT_FALSE(fs::exists(root_ / "a" / "b" / "file.txt"));
    EXPECT_TRUE(CreateFolderPath(folder_ + "\\a\\b\\"));  // existing folders are no failure
    // The temporary stream creates an empty file and closes it at the end of the statement. With a
    // file in the path the next call returns false rather than throwing.
    std::ofstream(root_ / "plain");
    EXPECT_FALSE(CreateFolderPath(folder_ + "\\plain\\c\\"));
}

TEST_F(FileUtilitiesTest, FileExistsWithWildcards)
{
    std::ofstream(root_ / "ErrorLog12.txt");
    EXPECT_TRUE(FileExists(folder_ + "\\ErrorLog12.txt"));
    EXPECT_TRUE(FileExists(folder_ + "\\ErrorLog*.txt"));
    EXPECT_TRUE(FileExists(folder_));
    EXPECT_FALSE(FileExists(folder_ + "\\Missing*.txt"));
}

TEST_F(FileUtilitiesTest, MakeUniqueTempFileNameFailsQuietly)
{
    // Every name taken: a pattern without a number.
    std::ofstream(root_ / "fixed.txt");
    EXPECT_EQ(MakeUniqueTempFileName(folder_ + "\\fixed.txt"), "");
    // An error other than "exists": the folder cannot be made, because a file stands in its place.
    std::ofstream(root_ / "blocker");
    EXPECT_EQ(MakeUniqueTempFileName(folder_ + "\\blocker\\File%d.xml"), "");
}

TEST_F(FileUtilitiesTest, DeleteFilesRecursivelyNeverFollowsLinks)
{
    const fs::path outside = root_ / "outside";
    fs::create_directories(outside / "deep");
    std::ofstream(outside / "keep.txt") << "keep";
    std::ofstream(outside / "deep" / "keep2.txt") << "keep";

    const fs::path target = root_ / "conversion";
    fs::create_directories(target / "sub" / "subsub");
    std::ofstream(target / "a.txt");
    std::ofstream(target / "sub" / "b.txt");
    std::ofstream(target / "sub" / "subsub" / "c.txt");
    fs::create_directory_symlink(outside, target / "linked-folder");
    fs::create_directory_symlink(outside / "deep", target / "sub" / "linked-deep");
    fs::create_symlink(outside / "keep.txt", target / "linked-file");

    DeleteFilesRecursively(platform::FromSystemPath(target.string()));
    // symlink_status does not follow links, so a link left at this path would count as existing
    // even if its target were gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
    EXPECT_TRUE(fs::exists(outside / "deep" / "keep2.txt"));

    // The folder itself a link to the outside: nothing behind it is touched.
    fs::create_directory_symlink(outside, target);
    DeleteFilesRecursively(platform::FromSystemPath(target.string()));
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
    EXPECT_TRUE(fs::exists(outside / "deep" / "keep2.txt"));
}

TEST_F(FileUtilitiesTest, RegisteredTempFilesAreDeletedOnce)
{
    const std::string path = folder_ + "\\temp.xml";
    std::ofstream(platform::ToSystemPath(path));
    RegisterTempFile(path);
    // A second entry for the same path must do no harm when the file is already gone.
    RegisterTempFile(path);
    DeleteRegisteredTempFiles();
    EXPECT_FALSE(FileExists(path));
}

TEST_F(FileUtilitiesTest, TextFilesRoundTrip)
{
    const std::u16string text = u"Gr\u00FC\u00DFe \u65E5\u672C";
    const std::string path = folder_ + "\\text.txt";
    WriteTextFile(path, text, 1200, true);
    // The mark takes 2 bytes and the eight units take 16, so 18 in all.
    EXPECT_EQ(fs::file_size(root_ / "text.txt"), 2 + 2 * text.size());
    EXPECT_EQ(ReadUtf16TextFile(path), text);

    WriteTextFile(path, text, 65001, true);
    EXPECT_EQ(ReadTextFile(path, 65001, false), text);  // the mark is skipped
    EXPECT_EQ(ReadTextFile(path, -1, false), text);     // detected from the mark
    // Four bytes go over a longer file; reading back just these four characters shows that the old
    // content is replaced.
    WriteTextFile(path, u"caf\u00E9", 1252, false);
    EXPECT_EQ(ReadTextFile(path, 1252, false), u"caf\u00E9");
}

TEST_F(FileUtilitiesTest, OpenFailuresThrowSystemErrors)
{
    try {
        ReadTextFile(folder_ + "\\missing.txt", 1252, false);
        FAIL() << "no exception";
    } catch (const SystemErrorException& e) {
        EXPECT_EQ(e.CallName(), "CFile::Open");
        EXPECT_EQ(e.Error(), platform::ERROR_FILE_NOT_FOUND);
    }
    // WriteTextFile does not make missing folders; CreateFolderPath has to run before it.
    EXPECT_THROW(WriteTextFile(folder_ + "\\no\\such\\file.txt", u"x", 1252, false), SystemErrorException);
}

TEST_F(FileUtilitiesTest, TempAndProgramFolders)
{
    const char* saved = std::getenv("TMPDIR");
    // Copied at once, because setenv may invalidate the pointer from getenv; afterwards saved
    // serves only as a null test.
    const std::string restore = saved != nullptr ? saved : "";
    setenv("TMPDIR", (root_ / "t" / "").string().c_str(), 1);
    EXPECT_EQ(GetTempFolder(), folder_ + "\\t");
    unsetenv("TMPDIR");
    EXPECT_EQ(GetTempFolder(), "\\tmp");
    // TMPDIR belongs to the whole process, so later tests would see a changed value. If it was not
    // set before, the unsetenv above has already restored that state.
    if (saved != nullptr) {
        setenv("TMPDIR", restore.c_str(), 1);
    }
    // The folder depends on where the test program lies, so only its form and existence are
    // checked.
    const std::string program = GetModuleFolder();
    EXPECT_TRUE(program.starts_with("\\")) << program;
    EXPECT_TRUE(fs::is_directory(platform::ToSystemPath(program))) << program;
}

}  // namespace
}  // namespace foundation
