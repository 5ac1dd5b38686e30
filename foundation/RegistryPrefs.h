// The registry preference classes rooted in Registry_Base, the key path rules and numbered value lists.
#pragma once

#include "platform/Registry.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace foundation {

using platform::HKEY_CURRENT_USER;
using platform::HKEY_LOCAL_MACHINE;
using platform::RegistryRoot;

// Typed access to one registry key. Reads report a missing key, a missing value or a wrong type as false;
// writes open the key for writing first and throw RegistryKeyMissing when it cannot be opened or created.
class Registry_Base {
public:
    virtual ~Registry_Base() = default;

    virtual bool GetBinary(const std::string& name, std::vector<std::uint8_t>& data) = 0;
    virtual bool GetString(const std::string& name, std::string& text) = 0;
    virtual bool GetDword(const std::string& name, std::uint32_t& number) = 0;
    virtual bool GetBool(const std::string& name, bool& flag) = 0;
    virtual void SetString(const std::string& name, const char* text) = 0;
    virtual int SetBinary(const std::string& name, std::span<const std::uint8_t> data) = 0;
    virtual int SetString(const std::string& name, const std::string& text) = 0;
    virtual int SetDword(const std::string& name, std::uint32_t number) = 0;
    virtual int SetBool(const std::string& name, bool flag) = 0;
    virtual bool DeleteValue(const std::string& name) = 0;
    virtual bool DeleteSubKey(const std::string& name) = 0;
    virtual std::vector<std::string> EnumValueNamesWithPrefix(const std::string& prefix) = 0;
    virtual std::vector<std::string> EnumValueNames() = 0;
    virtual std::vector<std::string> EnumSubKeys() = 0;

    // The value, or the default when it is missing.
    bool ReadBool(const std::string& name, bool defaultValue);
    std::uint32_t ReadDword(const std::string& name, std::uint32_t defaultValue);
    std::string ReadString(const std::string& name, const std::string& defaultValue);
    std::string ReadString(const std::string& name, const char* defaultValue);
};

// One key of one hive, opened lazily: for reading on the first read, for writing on the first write.
class Registry : public Registry_Base {
public:
    Registry(RegistryRoot hive, std::string path);

    std::string GetPath() const { return path_; }
    RegistryRoot GetHive() const { return hive_; }
    // Closes the key; the next access opens it again.
    void Close();

    bool GetBinary(const std::string& name, std::vector<std::uint8_t>& data) override;
    bool GetString(const std::string& name, std::string& text) override;
    bool GetDword(const std::string& name, std::uint32_t& number) override;
    bool GetBool(const std::string& name, bool& flag) override;
    void SetString(const std::string& name, const char* text) override;
    int SetBinary(const std::string& name, std::span<const std::uint8_t> data) override;
    int SetString(const std::string& name, const std::string& text) override;
    int SetDword(const std::string& name, std::uint32_t number) override;
    int SetBool(const std::string& name, bool flag) override;
    bool DeleteValue(const std::string& name) override;
    bool DeleteSubKey(const std::string& name) override;
    std::vector<std::string> EnumValueNamesWithPrefix(const std::string& prefix) override;
    std::vector<std::string> EnumValueNames() override;
    std::vector<std::string> EnumSubKeys() override;

private:
    bool OpenForReading();
    void OpenForWriting();

    RegistryRoot hive_;
    platform::RegistryKey key_;
    std::string path_;
    bool openForWriting_ = false;
};

// A key below a parent key, in the parent's hive.
class SubKey : public Registry {
public:
    SubKey(const Registry& parent, const std::string& name);
};

// The user's preferences: HKEY_CURRENT_USER "Software\<company key>\Preferences".
class Preferences : public Registry {
public:
    Preferences();
};

// A machine-wide configuration key with a per-user copy that is read first and written alone.
class ConfigPrefs : public Registry_Base {
public:
    ConfigPrefs();
    explicit ConfigPrefs(const std::string& path);

    std::string GetPath() const { return machine_.GetPath(); }

    bool GetBinary(const std::string& name, std::vector<std::uint8_t>& data) override;
    bool GetString(const std::string& name, std::string& text) override;
    bool GetDword(const std::string& name, std::uint32_t& number) override;
    bool GetBool(const std::string& name, bool& flag) override;
    void SetString(const std::string& name, const char* text) override;
    int SetBinary(const std::string& name, std::span<const std::uint8_t> data) override;
    int SetString(const std::string& name, const std::string& text) override;
    int SetDword(const std::string& name, std::uint32_t number) override;
    int SetBool(const std::string& name, bool flag) override;
    bool DeleteValue(const std::string& name) override;
    bool DeleteSubKey(const std::string& name) override;
    std::vector<std::string> EnumValueNamesWithPrefix(const std::string& prefix) override;
    std::vector<std::string> EnumValueNames() override;
    std::vector<std::string> EnumSubKeys() override;

private:
    Registry machine_;
    Registry user_;
};

// A per-server cache key: under HKEY_LOCAL_MACHINE for the local server of a user who may write machine
// keys, else under HKEY_CURRENT_USER.
class ServerCachePrefs : public Registry {
public:
    ServerCachePrefs(const std::string& group, const std::string& serverUrl);
};

// The server's own key, where its settings live.
inline constexpr const char* kServerKeyPath = "Software\\Quorvanta\\Wendlemark Server";

// Client configuration value names shared with the option store, by number.
inline constexpr int kConfigValueUseWendlemarkServer = 0;
inline constexpr int kConfigValueLocalInstallation = 15;
inline constexpr int kConfigValueOnlySupportLocalServer = 25;
// The name of a value of the table; empty for a number the program does not use.
std::string ConfigValueName(int index);

// The package word from "package.xxx" in the program folder (empty for the default package), and the
// company key: "Quorvanta", followed by "\" and the package word when there is one. Once per process.
std::string GetPackageName();
bool IsDefaultPackage();
std::string GetCompanyKeyName();

// Whether the user may not write machine keys (probed once per process by writing "limitedUser").
bool IsLimitedUser();

std::string MakePreferencesKeyPath();
std::string MakePreferencesKeyPath(const std::string& component);
std::string MakeConfigurationKeyPath();
std::string MakeConfigurationKeyPath(const std::string& sub);
std::string MakeBrandConfigurationKeyPath(const std::string& sub);
std::string MakeUserConfigurationPath(const std::string& path);
std::string MakeServerCacheKeyPath(const std::string& group, const std::string& serverUrl);
std::string MakeServerCacheKeyWord(const std::string& serverUrl);
bool IsLocalServer(const std::string& serverUrl);

bool ReadLocalInstallationSetting();
// Dictionary flags of the server key (default false), each read once per process.
bool ReadSupportsUserDictionaries();
bool ReadSupportsTechnicalDictionaries();

// Lists stored as a flag value named like the list and string values "<name>0", "<name>1", ...
void WriteStringList(Registry_Base& prefs, const std::string& name, const std::vector<std::string>& list);
bool ReadStringList(Registry_Base& prefs, const std::string& name, std::vector<std::string>& list);
void DeleteNumberedValues(Registry_Base& prefs, const std::string& name);

// Forgets the once-per-process values above, so that a test can start from a fresh read.
void ResetRegistryPrefsForTesting();

}  // namespace foundation
