// Test helper: registers classes, ProgIDs and engine subkeys in the machine hive of a temporary registry.
#pragma once

#include "platform/ComObjects.h"
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// Writes the machine-hive entries through which classes and translation engines are found, and
// reads the engine names back. RegisterClass and RegisterEngine are independent and linked only by
// the ProgID text, so a test that needs a creatable engine calls both. Each makes its keys with
// CreateMachineKey and fills them with SetText or SetNumber. Failures are reported as test
// expectations, not return values, and writing needs a machine hive that is open for it.
inline constexpr const char* kEnginesKey = "Software\\Quorvanta\\Wendlemark Server\\Translation Engines";

// Opens the hive root through an empty path and creates the key below it. EXPECT is used because
// ASSERT cannot return from a function with a result; after a failure the test goes on.
inline platform::RegistryKey CreateMachineKey(const std::string& path)
{
    constexpr std::uint32_t access = platform::KEY_READ | platform::KEY_WRITE;
    platform::RegistryKey root;
    platform::RegistryKey key;
    EXPECT_EQ(platform::RegistryKey::Open(platform::HKEY_LOCAL_MACHINE, "", access, root), 0);
    EXPECT_EQ(root.CreateSubKey(path, access, key), 0) << path;
    return key;
}

inline void SetText(const platform::RegistryKey& key, const std::string& name, const std::string& text)
{
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    // Registry strings are stored with their closing zero, so "1.0" becomes four bytes.
    bytes.push_back(0);
    EXPECT_EQ(key.SetValue(name, platform::REG_SZ, bytes), 0);
}

inline void SetNumber(const platform::RegistryKey& key, const std::string& name, std::uint32_t number)
{
    std::vector<std::uint8_t> bytes(4);
    for (int i = 0; i < 4; ++i) {
        // Lowest byte first, whatever the host's order: 0x01020304 is stored as 04 03 02 01.
        bytes[i] = static_cast<std::uint8_t>(number >> (8 * i));
    }
    EXPECT_EQ(key.SetValue(name, platform::REG_DWORD, bytes), 0);
}

// ProgID -> CLSID, and the class's "LocalServer32" command line (omitted when empty).
inline void RegisterClass(const std::string& progId, const platform::CLSID& clsid, const std::string& localServer)
{
    std::string classText = platform::GuidToString(clsid);
    // The empty value name is the key's default value, which is where COM keeps both the CLSID and
    // the server command.
    SetText(CreateMachineKey("Software\\Classes\\" + progId + "\\CLSID"), "", classText);
    if (!localServer.empty()) {
        SetText(CreateMachineKey("Software\\Classes\\CLSID\\" + classText + "\\LocalServer32"), "", localServer);
    }
}

// Version and numbers have defaults, so a test can list just the first four texts. Each entry of
// numbers becomes a DWORD value of the engine's key.
struct EngineRegistration {
    std::string name;
    std::string source;
    std::string target;
    std::string progId;
    std::string version = "1.0";
    std::vector<std::pair<std::string, std::uint32_t>> numbers = {};
};

inline void RegisterEngine(const EngineRegistration& engine)
{
    platform::RegistryKey key = CreateMachineKey(std::string(kEnginesKey) + "\\" + engine.name);
    SetText(key, "SourceLanguage", engine.source);
    SetText(key, "TranslationLanguage", engine.target);
    SetText(key, "ProgID", engine.progId);
    SetText(key, "Version", engine.version);
    for (const auto& [name, number] : engine.numbers) {
        SetNumber(key, name, number);
    }
}

// The engine subkey names left in the registry, in enumeration order.
inline std::vector<std::string> RegisteredEngineNames()
{
    std::vector<std::string> names;
    platform::RegistryKey key;
    // A missing engines key counts as no engines, not as a test failure.
    if (platform::RegistryKey::Open(platform::HKEY_LOCAL_MACHINE, kEnginesKey, platform::KEY_READ, key) != 0) {
        return names;
    }
    std::string name;
    // Any nonzero answer ends the loop, the normal end of the enumeration as well as an error.
    for (std::uint32_t i = 0; key.EnumKey(i, name) == 0; ++i) {
        names.push_back(name);
    }
    return names;
}

}  // namespace testing_support
