// The version code and the process windows over the platform's version record, process snapshot and
// window system.
#include "webaccess/SystemInformation.h"

#include "platform/ProcessSnapshot.h"

#include <cctype>
#include <mutex>

namespace webaccess {

// Turns a version record into a small code and finds top-level windows by executable name.
// GetWindowsVersionCode passes the system's record to ClassifyWindowsVersion once and keeps the
// answer. FindProcessWindows goes from window to process id to snapshot entry, then compares that
// entry's file name, upper-cased by ToUpperInPlace.
int ClassifyWindowsVersion(const platform::OSVERSIONINFOEX& info)
{
    const std::uint32_t major = info.dwMajorVersion;
    const std::uint32_t minor = info.dwMinorVersion;
    const bool workstation = info.wProductType == platform::VER_NT_WORKSTATION;
    switch (info.dwPlatformId) {
    case platform::VER_PLATFORM_WIN32s:
        return 0;
    // Only the minor version decides here; the major version is not looked at.
    case platform::VER_PLATFORM_WIN32_WINDOWS:
        if (minor == 0) {
            return 3;
        }
        if (minor == 10) {
            return 4;
        }
        if (minor == 90) {
            return 5;
        }
        return 13;
    case platform::VER_PLATFORM_WIN32_NT:
        if (major == 3) {
            return 1;
        }
        if (major == 4) {
            return 2;
        }
        if (major == 5 && minor == 0) {
            return 6;
        }
        if (major == 5 && minor == 1) {
            return workstation ? 7 : 8;
        }
        if (major == 6 && minor == 0) {
            return workstation ? 9 : 10;
        }
        if (major == 6 && minor == 1) {
            return workstation ? 11 : 12;
        }
        // NT versions without a test above end here: 5.2 and 6.2 give 13 whatever the product
        // type.
        return 13;
    default:
        return 13;
    }
}

int GetWindowsVersionCode()
{
    // Initialised on the first call, with concurrent callers waiting for it. A failed query gives
    // 13, which is then kept as well.
    static const int code = [] {
        platform::OSVERSIONINFOEX info;
        return platform::GetVersionEx(info) ? ClassifyWindowsVersion(info) : 13;
    }();
    return code;
}

std::vector<platform::HWND> FindProcessWindows(const std::string& executableName)
{
    // One caller at a time walks the windows; each call works on its own list.
    static std::mutex findMutex;
    std::lock_guard<std::mutex> lock(findMutex);
    std::vector<platform::HWND> found;
    platform::EnumWindows([&](platform::HWND window) {
        const std::uint32_t processId = platform::GetWindowProcessId(window);
        std::vector<platform::PROCESSENTRY32> processes;
        // Ends the walk; the windows found so far are still returned.
        if (!platform::CreateProcessSnapshot(processes)) {
            return false;
        }
        for (const platform::PROCESSENTRY32& process : processes) {
            if (process.th32ProcessID != processId) {
                continue;
            }
            // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole
            // name is kept.
            std::string fileName = process.szExeFile.substr(process.szExeFile.find_last_of("\\/") + 1);
            ToUpperInPlace(fileName);
            if (fileName == executableName) {
                found.push_back(window);
            }
            // A process id occurs once in a snapshot, so the search ends here whether or not the
            // name matched.
            break;
        }
        return true;
    });
    return found;
}

void ToUpperInPlace(std::string& text)
{
    for (char& c : text) {
        // toupper is undefined for negative values other than EOF, hence the step through unsigned
        // char for bytes above 0x7F.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
}

}  // namespace webaccess
