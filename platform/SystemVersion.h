// The running system's name and version, read from uname and /etc/os-release, in the shape of the
// extended version record that version checks expect.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::uint32_t VER_PLATFORM_WIN32s = 0;
inline constexpr std::uint32_t VER_PLATFORM_WIN32_WINDOWS = 1;
inline constexpr std::uint32_t VER_PLATFORM_WIN32_NT = 2;
// No Windows platform: what this system reports.
inline constexpr std::uint32_t VER_PLATFORM_LINUX = 0x100;
inline constexpr std::uint8_t VER_NT_WORKSTATION = 1;
inline constexpr std::uint8_t VER_NT_SERVER = 3;

// The fields of the extended version record that callers read. The size field is 156, as in the record.
struct OSVERSIONINFOEX {
    std::uint32_t dwOSVersionInfoSize = 156;
    std::uint32_t dwMajorVersion = 0;
    std::uint32_t dwMinorVersion = 0;
    std::uint32_t dwPlatformId = 0;
    std::uint8_t wProductType = 0;
};

struct OsVersion {
    std::string name;           // os-release PRETTY_NAME, else NAME, else the kernel name ("Linux")
    std::string versionId;      // os-release VERSION_ID, may be empty
    std::string kernelRelease;  // uname release, e.g. "6.1.0-18-amd64"
    std::uint32_t major = 0;    // leading numbers of the kernel release
    std::uint32_t minor = 0;
};

// Reads uname and /etc/os-release (or /usr/lib/os-release) on every call.
OsVersion ReadOsVersion();
// The value of one KEY=value line of an os-release text, unquoted; empty when absent.
std::string OsReleaseValue(std::string_view text, std::string_view key);
// "6.1.0-18-amd64" gives 6 and 1; missing numbers give 0.
void ParseKernelRelease(std::string_view release, std::uint32_t& major, std::uint32_t& minor);

// The version record of this system: platform VER_PLATFORM_LINUX, the kernel's major and minor version, and
// the workstation product type. Always succeeds here.
bool GetVersionEx(OSVERSIONINFOEX& info);

}  // namespace platform
