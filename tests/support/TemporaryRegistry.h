// Test fixture helper: a fresh temporary folder that serves as registry folder and program folder.
#pragma once

#include "platform/Registry.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testing_support {

// Gives a test its own registry by making a unique folder, pointing the program's environment
// variables at it, opening both hives for writing and collecting registry error lines. The
// destructor puts the earlier reporter back and deletes the folder. The environment and the
// reporter belong to the whole process, so create it before the code under test touches the
// registry, and do not let two overlap across threads.
class TemporaryRegistry {
public:
    TemporaryRegistry()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "wm-registry-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable buffer that ends in
        // zero.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        folder_ = ::mkdtemp(buffer.data());
        ::setenv("WENDLEMARK_HOME", folder_.c_str(), 1);
        ::setenv("WENDLEMARK_REGISTRY", (folder_ + "/registry").c_str(), 1);
        platform::SetHiveWritable(platform::HKEY_LOCAL_MACHINE, true);
        platform::SetHiveWritable(platform::HKEY_CURRENT_USER, true);
        // The reporter captures this, which is why the class cannot be copied and why the
        // destructor must take the reporter out again.
        previousReporter_ = platform::SetRegistryErrorReporter([this](std::string_view line) {
            // The line is only a view, so its text is copied into the list.
            reports_.emplace_back(line);
        });
    }
    ~TemporaryRegistry()
    {
        // Comes first, so that no later report reaches a list that is about to be destroyed.
        platform::SetRegistryErrorReporter(previousReporter_);
        // A test may have closed the machine hive; the next one should find it writable.
        platform::SetHiveWritable(platform::HKEY_LOCAL_MACHINE, true);
        std::error_code ignored;
        // This overload reports through the error code instead of throwing, which would end the
        // process from a destructor.
        std::filesystem::remove_all(folder_, ignored);
    }
    TemporaryRegistry(const TemporaryRegistry&) = delete;
    TemporaryRegistry& operator=(const TemporaryRegistry&) = delete;

    const std::string& Folder() const { return folder_; }
    std::string RegistryFolder() const { return folder_ + "/registry"; }
    std::string MachineHive() const { return RegistryFolder() + "/HKEY_LOCAL_MACHINE.reg"; }
    std::string UserHive() const { return RegistryFolder() + "/HKEY_CURRENT_USER.reg"; }
    const std::vector<std::string>& Reports() const { return reports_; }

    void WriteFile(const std::string& path, const std::string& bytes) const
    {
        // Creates missing parent folders, so a hive file can be written before the registry folder
        // exists.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        // A file that cannot be opened reads as an empty string.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::string folder_;
    std::vector<std::string> reports_;
    platform::RegistryErrorReporter previousReporter_;
};

// UTF-8 text as UTF-16LE bytes with a byte-order mark, the form regedit exports.
inline std::string Utf16LeFile(const std::u16string& text)
{
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : text) {
        // Low byte first: 'A', 0x0041, becomes 41 00. A character outside the basic plane arrives
        // as two units and gives four bytes.
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

}  // namespace testing_support
