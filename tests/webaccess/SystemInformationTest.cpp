// Tests of the version code, the system's version record and the windows of processes found by executable.
#include "platform/ProcessSnapshot.h"
#include "platform/SystemVersion.h"
#include "webaccess/SystemInformation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>

namespace {

using namespace platform;

TEST(WindowsVersionCode, ClassifiesEachPlatformAndVersion)
{
    struct Case {
        std::uint32_t platformId, major, minor;
        std::uint8_t productType;
        int code;
    };
    // Code 13 is the answer for each combination without a code of its own, such as 4.3 on the
    // Windows 9x platform, or NT 5.2, 6.2 and 10.0. Product type separates workstation from server
    // for NT 5.1, 6.0 and 6.1. The last row has the numbers of Windows 7 but another platform, so
    // the platform must be tested before the version.
    const Case cases[] = {
        {VER_PLATFORM_WIN32s, 3, 10, 0, 0},
        {VER_PLATFORM_WIN32_NT, 3, 51, VER_NT_WORKSTATION, 1},
        {VER_PLATFORM_WIN32_NT, 4, 0, VER_NT_SERVER, 2},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 0, 0, 3},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 10, 0, 4},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 90, 0, 5},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 3, 0, 13},
        {VER_PLATFORM_WIN32_NT, 5, 0, VER_NT_SERVER, 6},
        {VER_PLATFORM_WIN32_NT, 5, 1, VER_NT_WORKSTATION, 7},
        {VER_PLATFORM_WIN32_NT, 5, 1, VER_NT_SERVER, 8},
        {VER_PLATFORM_WIN32_NT, 5, 2, VER_NT_SERVER, 13},
        {VER_PLATFORM_WIN32_NT, 6, 0, VER_NT_WORKSTATION, 9},
        {VER_PLATFORM_WIN32_NT, 6, 0, VER_NT_SERVER, 10},
        {VER_PLATFORM_WIN32_NT, 6, 1, VER_NT_WORKSTATION, 11},  // Windows 7
        {VER_PLATFORM_WIN32_NT, 6, 1, VER_NT_SERVER, 12},       // its server
        {VER_PLATFORM_WIN32_NT, 6, 2, VER_NT_WORKSTATION, 13},  // Windows 8
        {VER_PLATFORM_WIN32_NT, 10, 0, VER_NT_WORKSTATION, 13},
        {VER_PLATFORM_LINUX, 6, 1, VER_NT_WORKSTATION, 13},
    };
    for (const Case& c : cases) {
        OSVERSIONINFOEX info;
        info.dwPlatformId = c.platformId;
        info.dwMajorVersion = c.major;
        info.dwMinorVersion = c.minor;
        info.wProductType = c.productType;
        // The product type is printed through int, because an 8-bit value would be streamed as a
        // character.
        EXPECT_EQ(webaccess::ClassifyWindowsVersion(info), c.code)
            << c.platformId << " " << c.major << "." << c.minor << " type " << int(c.productType);
    }
}

TEST(WindowsVersionCode, ThisSystemIsNoWindowsPlatform)
{
    OSVERSIONINFOEX info;
    ASSERT_TRUE(GetVersionEx(info));
    EXPECT_EQ(info.dwOSVersionInfoSize, 156u);
    EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_LINUX);
    EXPECT_EQ(webaccess::GetWindowsVersionCode(), 13);
    // Asked twice, because a repeated call must give the same code as the first.
    EXPECT_EQ(webaccess::GetWindowsVersionCode(), 13);

    const OsVersion version = ReadOsVersion();
    EXPECT_FALSE(version.name.empty());
    EXPECT_FALSE(version.kernelRelease.empty());
    // GetVersionEx and ReadOsVersion must agree on the major version of the running kernel.
    EXPECT_EQ(info.dwMajorVersion, version.major);
    EXPECT_GT(version.major, 0u);
}

TEST(SystemVersion, ReadsOsReleaseValuesAndKernelNumbers)
{
    // The sample covers double quotes, single quotes, escaped quotes within a value, no quotes,
    // and a last line without a newline.
    const std::string text = "NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\nID=debian\nPRETTY_NAME='Deb \\\"x\\\"'\n"
                             "VERSION_CODENAME=bookworm";
    EXPECT_EQ(OsReleaseValue(text, "NAME"), "Debian GNU/Linux");
    EXPECT_EQ(OsReleaseValue(text, "VERSION_ID"), "12");
    // The letters ID also end VERSION_ID, which stands earlier in the text. A search that did not
    // require the key to begin its line would return 12.
    EXPECT_EQ(OsReleaseValue(text, "ID"), "debian");
    // The surrounding single quotes are removed and each backslash escape is reduced to the
    // character it protects.
    EXPECT_EQ(OsReleaseValue(text, "PRETTY_NAME"), "Deb \"x\"");
    EXPECT_EQ(OsReleaseValue(text, "VERSION_CODENAME"), "bookworm");
    EXPECT_EQ(OsReleaseValue(text, "VERSION"), "");  // a prefix of another key is no match
    EXPECT_EQ(OsReleaseValue("", "NAME"), "");

    struct Case {
        const char* release;
        std::uint32_t major, minor;
    };
    for (const Case& c : {Case{"6.1.0-18-amd64", 6, 1}, Case{"5.15", 5, 15}, Case{"7", 7, 0}, Case{"", 0, 0},
                          Case{"x.y", 0, 0}}) {
        // Started at 99 so that a value left unwritten shows up. A missing minor number, as in
        // "7", and text without numbers must both be set to 0.
        std::uint32_t major = 99, minor = 99;
        ParseKernelRelease(c.release, major, minor);
        EXPECT_EQ(major, c.major) << c.release;
        EXPECT_EQ(minor, c.minor) << c.release;
    }
}

TEST(ToUpperInPlace, UpperCasesLettersOnly)
{
    std::string text = "abc1";
    webaccess::ToUpperInPlace(text);
    EXPECT_EQ(text, "ABC1");
}

TEST(ProcessSnapshot, HoldsThisProcessWithItsExecutable)
{
    std::vector<PROCESSENTRY32> processes;
    ASSERT_TRUE(CreateProcessSnapshot(processes));
    auto self = std::find_if(processes.begin(), processes.end(), [](const PROCESSENTRY32& entry) {
        return entry.th32ProcessID == static_cast<std::uint32_t>(::getpid());
    });
    ASSERT_NE(self, processes.end());
    // The snapshot holds the full path of the executable, whereas FindProcessWindows is given just
    // the file name.
    EXPECT_EQ(self->szExeFile, std::filesystem::read_symlink("/proc/self/exe").string());
}

// Windows given to processes by id; one of this process is hidden, which makes no difference.
class ScriptedWindows : public WindowSystem {
public:
    struct Entry {
        HWND handle;
        std::uint32_t processId;
        std::uint32_t style;
    };
    std::vector<Entry> windows;

    // Ends the enumeration as soon as the callback returns false, as the system's own function
    // does.
    void EnumWindows(const std::function<bool(HWND)>& each) override
    {
        for (const Entry& window : windows) {
            if (!each(window.handle)) {
                return;
            }
        }
    }
    bool IsWindow(HWND window) override { return Find(window) != nullptr; }
    std::uint32_t GetWindowProcessId(HWND window) override { return Find(window) ? Find(window)->processId : 0; }
    std::uint32_t GetWindowStyle(HWND window) override { return Find(window) ? Find(window)->style : 0; }
    // Accepts every message and drops it; these tests do not look at posted messages.
    bool PostMessage(HWND, std::uint32_t) override { return true; }

private:
    // The pointer refers into the public vector, so it is valid only until the entries change.
    // Callers use it within one call and answer 0 for a handle that is not listed.
    const Entry* Find(HWND window) const
    {
        for (const Entry& entry : windows) {
            if (entry.handle == window) {
                return &entry;
            }
        }
        return nullptr;
    }
};

TEST(FindProcessWindows, FindsEachWindowOfTheProgramByItsUpperCaseFileName)
{
    const std::string fileName = std::filesystem::read_symlink("/proc/self/exe").filename().string();
    std::string upper = fileName;
    webaccess::ToUpperInPlace(upper);
    // If the two names were equal, the later check that the unconverted name finds nothing could
    // not hold.
    ASSERT_NE(upper, fileName);  // the test binary's name has lower-case letters

    // The built-in window system has none.
    EXPECT_TRUE(webaccess::FindProcessWindows(upper).empty());

    auto windows = std::make_shared<ScriptedWindows>();
    const auto self = static_cast<std::uint32_t>(::getpid());
    // Windows 11 and 13 belong to this process, and 13 is found although its style is 0. Window 12
    // is given to process 1, and 14 to an id above the largest that Linux hands out, so no process
    // can be matched to it.
    windows->windows = {{11, self, WS_SYSMENU}, {12, 1, WS_SYSMENU}, {13, self, 0}, {14, 0x7FFFFFF0u, WS_SYSMENU}};
    SetWindowSystem(windows);
    EXPECT_EQ(webaccess::FindProcessWindows(upper), (std::vector<HWND>{11, 13}));
    // The argument is compared as it stands with an upper-case file name, so callers have to
    // upper-case it themselves.
    EXPECT_TRUE(webaccess::FindProcessWindows(fileName).empty());
    EXPECT_TRUE(webaccess::FindProcessWindows("NO-SUCH-PROGRAM").empty());
    // Passing null brings back the built-in window system, so the scripted windows do not reach
    // other tests.
    SetWindowSystem(nullptr);
    EXPECT_TRUE(webaccess::FindProcessWindows(upper).empty());
}

}  // namespace
