// The system's name and version from uname and the os-release file.
#include "platform/SystemVersion.h"

#include <fstream>
#include <sstream>
#include <sys/utsname.h>

namespace platform {
namespace {

// Builds a description of the running system from two sources: uname gives the kernel name and
// release, and the first os-release file that opens gives the distribution's name and version.
// ReadOsVersion gathers both, using OsReleaseValue to pick single keys out of the text and
// ParseKernelRelease to split the release into numbers. GetVersionEx then copies the numeric part
// into the Windows-shaped record. Nothing is cached between calls.
std::string ReadOsReleaseText()
{
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::ifstream file(path);
        if (file) {
            std::ostringstream text;
            text << file.rdbuf();
            return text.str();
        }
    }
    return {};
}

// Advances the caller's position past the digits it reads, so parsing can continue there; without
// a digit it returns 0 and leaves the position alone.
std::uint32_t LeadingNumber(std::string_view text, std::size_t& position)
{
    std::uint32_t number = 0;
    while (position < text.size() && text[position] >= '0' && text[position] <= '9') {
        number = number * 10 + static_cast<std::uint32_t>(text[position] - '0');
        ++position;
    }
    return number;
}

}  // namespace

std::string OsReleaseValue(std::string_view text, std::string_view key)
{
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // The size test keeps the index of '=' in range. Matching from the line start keeps "NAME"
        // from finding "PRETTY_NAME=".
        if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == '=') {
            std::string_view value = line.substr(key.size() + 1);
            // At least two characters are needed, or a lone quote would count as both opening and
            // closing.
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
                value = value.substr(1, value.size() - 2);
            }
            std::string unescaped;
            for (std::size_t i = 0; i < value.size(); ++i) {
                // A backslash is dropped and the character after it kept, so a\"b becomes a"b; a
                // trailing backslash stays.
                if (value[i] == '\\' && i + 1 < value.size()) {
                    ++i;
                }
                unescaped += value[i];
            }
            return unescaped;
        }
    }
    return {};
}

void ParseKernelRelease(std::string_view release, std::uint32_t& major, std::uint32_t& minor)
{
    std::size_t position = 0;
    major = LeadingNumber(release, position);
    minor = 0;
    if (position < release.size() && release[position] == '.') {
        ++position;
        minor = LeadingNumber(release, position);
    }
}

OsVersion ReadOsVersion()
{
    OsVersion version;
    utsname names{};
    if (::uname(&names) == 0) {
        version.kernelRelease = names.release;
        version.name = names.sysname;
    }
    // If uname failed, the release is still empty and both numbers become 0.
    ParseKernelRelease(version.kernelRelease, version.major, version.minor);
    const std::string text = ReadOsReleaseText();
    std::string name = OsReleaseValue(text, "PRETTY_NAME");
    if (name.empty()) {
        name = OsReleaseValue(text, "NAME");
    }
    if (!name.empty()) {
        version.name = name;
    }
    version.versionId = OsReleaseValue(text, "VERSION_ID");
    return version;
}

bool GetVersionEx(OSVERSIONINFOEX& info)
{
    const OsVersion version = ReadOsVersion();
    // Clears whatever the caller left in the record and restores the default size field.
    info = OSVERSIONINFOEX{};
    info.dwMajorVersion = version.major;
    info.dwMinorVersion = version.minor;
    info.dwPlatformId = VER_PLATFORM_LINUX;
    info.wProductType = VER_NT_WORKSTATION;
    return true;
}

}  // namespace platform
