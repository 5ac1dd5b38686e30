// The registry preference classes: lazily opened keys, the per-user copy over a machine key, typed values.
#include "foundation/RegistryPrefs.h"

#include "foundation/Exceptions.h"
#include "platform/SystemErrors.h"

namespace foundation {
namespace {

using platform::ERROR_SUCCESS;
using platform::RegistryKey;
using platform::RegistryValue;

// Reads and writes typed values below a registry key that is opened on first use and kept open
// between calls. The getters of Registry return false and leave the output untouched when the key,
// the value or the expected type is missing, while its setters and deletes create missing key
// levels and throw RegistryKeyMissing when the path cannot be opened. ConfigPrefs lays a user key
// over a machine key: reads ask the user key first, setters write only there, and deletes try
// both. The remaining classes just choose a hive and a path.
constexpr std::uint32_t kReadAccess = platform::KEY_READ;
// Read access is included because a key opened for writing also serves later reads without being
// reopened.
constexpr std::uint32_t kWriteAccess = platform::KEY_READ | platform::KEY_CREATE_SUB_KEY | platform::KEY_SET_VALUE;

std::vector<std::string> SplitPath(const std::string& path)
{
    std::vector<std::string> components;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        // Empty pieces from leading, doubled or final backslashes are skipped, so "\a\\b\" gives
        // "a" and "b".
        if (end > start) {
            components.push_back(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return components;
}

}  // namespace

bool Registry_Base::ReadBool(const std::string& name, bool defaultValue)
{
    bool flag = false;
    // The default applies only when no usable value is found; a stored false is returned as false.
    return GetBool(name, flag) ? flag : defaultValue;
}

std::uint32_t Registry_Base::ReadDword(const std::string& name, std::uint32_t defaultValue)
{
    std::uint32_t number = 0;
    return GetDword(name, number) ? number : defaultValue;
}

std::string Registry_Base::ReadString(const std::string& name, const std::string& defaultValue)
{
    std::string text;
    return GetString(name, text) ? text : defaultValue;
}

std::string Registry_Base::ReadString(const std::string& name, const char* defaultValue)
{
    // A null default becomes the empty string, since building a std::string from a null pointer is
    // undefined.
    return ReadString(name, std::string(defaultValue != nullptr ? defaultValue : ""));
}

Registry::Registry(RegistryRoot hive, std::string path) : hive_(hive), path_(std::move(path)) {}

void Registry::Close()
{
    key_.Close();
    // The flag is cleared together with the key, so that the next write goes through the full
    // opening again.
    openForWriting_ = false;
}

bool Registry::OpenForReading()
{
    if (key_.IsOpen()) {
        return true;
    }
    openForWriting_ = false;
    // A failure is not remembered, so a key created in the meantime is found by the next read.
    return RegistryKey::Open(hive_, path_, kReadAccess, key_) == ERROR_SUCCESS;
}

void Registry::OpenForWriting()
{
    // A key that is open only for reading is not enough; it is closed and the path is walked again
    // with write access.
    if (openForWriting_ && key_.IsOpen()) {
        return;
    }
    key_.Close();
    openForWriting_ = false;
    // The first component is only opened: a key path never starts a new branch at the root of a hive.
    std::vector<std::string> components = SplitPath(path_);
    RegistryKey key;
    // An empty path has no first component to open and is refused in the same way.
    if (components.empty() || RegistryKey::Open(hive_, components[0], kWriteAccess, key) != ERROR_SUCCESS) {
        throw RegistryKeyMissing(path_);
    }
    // For "Software\X\Preferences" the steps open "Software", then create or open "X" in it, then
    // "Preferences" in that. Levels made before a failure stay in the registry.
    for (std::size_t i = 1; i < components.size(); ++i) {
        RegistryKey next;
        if (key.CreateSubKey(components[i], kWriteAccess, next) != ERROR_SUCCESS) {
            throw RegistryKeyMissing(path_);
        }
        key = std::move(next);
    }
    // Handing the key over only after the whole walk means that an exception leaves the object
    // closed and not half opened.
    key_ = std::move(key);
    openForWriting_ = true;
}

bool Registry::GetBinary(const std::string& name, std::vector<std::uint8_t>& data)
{
    RegistryValue value;
    // An empty binary value counts as missing, which lets ConfigPrefs go on to the machine key.
    if (!OpenForReading() || key_.QueryValue(name, value) != ERROR_SUCCESS || value.type != platform::REG_BINARY ||
        value.data.empty()) {
        return false;
    }
    data = std::move(value.data);
    return true;
}

bool Registry::GetString(const std::string& name, std::string& text)
{
    RegistryValue value;
    if (!OpenForReading() || key_.QueryValue(name, value) != ERROR_SUCCESS || value.type != platform::REG_SZ) {
        return false;
    }
    // Drops one final NUL, the one SetString stores; a value written without it is taken whole.
    if (!value.data.empty() && value.data.back() == 0) {
        value.data.pop_back();
    }
    text.assign(value.data.begin(), value.data.end());
    return true;
}

bool Registry::GetDword(const std::string& name, std::uint32_t& number)
{
    RegistryValue value;
    if (!OpenForReading() || key_.QueryValue(name, value) != ERROR_SUCCESS || value.type != platform::REG_DWORD ||
        value.data.size() != 4) {
        return false;
    }
    // The lowest byte comes first: 10 27 00 00 in hexadecimal gives 0x2710, which is 10000. The
    // last byte is widened to unsigned before the shift so that it cannot run into the sign bit of
    // an int.
    number = value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) |
             (static_cast<std::uint32_t>(value.data[3]) << 24);
    return true;
}

bool Registry::GetBool(const std::string& name, bool& flag)
{
    std::uint32_t number = 0;
    if (!GetDword(name, number)) {
        return false;
    }
    // Flags are stored as numbers, and any number other than 0 reads as true.
    flag = number != 0;
    return true;
}

void Registry::SetString(const std::string& name, const char* text)
{
    // Null is stored as the empty string. Passing a std::string selects the other overload, whose
    // status is dropped here.
    SetString(name, std::string(text != nullptr ? text : ""));
}

int Registry::SetBinary(const std::string& name, std::span<const std::uint8_t> data)
{
    OpenForWriting();
    return key_.SetValue(name, platform::REG_BINARY, data);
}

int Registry::SetString(const std::string& name, const std::string& text)
{
    OpenForWriting();
    std::vector<std::uint8_t> data(text.begin(), text.end());
    // The terminating NUL is part of the stored data, as is usual for REG_SZ, and GetString takes
    // it off again.
    data.push_back(0);
    return key_.SetValue(name, platform::REG_SZ, data);
}

int Registry::SetDword(const std::string& name, std::uint32_t number)
{
    OpenForWriting();
    // Writing the bytes out by shifts fixes the order GetDword expects, whatever the byte order of
    // the machine.
    const std::uint8_t data[] = {static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
                                 static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(number >> 24)};
    return key_.SetValue(name, platform::REG_DWORD, data);
}

int Registry::SetBool(const std::string& name, bool flag) { return SetDword(name, flag ? 1 : 0); }

bool Registry::DeleteValue(const std::string& name)
{
    // Opening for writing creates missing levels of the path, so a delete can leave a new empty
    // key behind, and it can throw before anything is deleted.
    OpenForWriting();
    return key_.DeleteValue(name) == ERROR_SUCCESS;
}

bool Registry::DeleteSubKey(const std::string& name)
{
    OpenForWriting();
    return key_.DeleteTree(name) == ERROR_SUCCESS;
}

std::vector<std::string> Registry::EnumValueNamesWithPrefix(const std::string& prefix)
{
    std::vector<std::string> names;
    for (std::string& name : EnumValueNames()) {
        // The length test comes first so that the loop never reads past a short name. Case is
        // ignored for ASCII letters only: the prefix "url" matches "URL1".
        bool matches = name.size() >= prefix.size();
        for (std::size_t i = 0; matches && i < prefix.size(); ++i) {
            auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
            matches = lower(name[i]) == lower(prefix[i]);
        }
        if (matches) {
            names.push_back(std::move(name));
        }
    }
    return names;
}

std::vector<std::string> Registry::EnumValueNames()
{
    std::vector<std::string> names;
    if (!OpenForReading()) {
        return names;
    }
    std::string name;
    // Indexes run from 0 until the first call that fails. The names are gathered before returning,
    // so a caller can delete values while going through the list.
    for (std::uint32_t index = 0; key_.EnumValue(index, name) == ERROR_SUCCESS; ++index) {
        // The unnamed default value has no name to list.
        if (!name.empty()) {
            names.push_back(name);
        }
    }
    return names;
}

std::vector<std::string> Registry::EnumSubKeys()
{
    std::vector<std::string> names;
    if (!OpenForReading()) {
        return names;
    }
    std::string name;
    for (std::uint32_t index = 0; key_.EnumKey(index, name) == ERROR_SUCCESS; ++index) {
        names.push_back(name);
    }
    return names;
}

// Only the hive and the path come from the parent; the new object opens a key of its own when
// first used.
SubKey::SubKey(const Registry& parent, const std::string& name)
    : Registry(parent.GetHive(), parent.GetPath() + "\\" + name)
{
}

Preferences::Preferences() : Registry(HKEY_CURRENT_USER, MakePreferencesKeyPath()) {}

ConfigPrefs::ConfigPrefs() : ConfigPrefs(MakeConfigurationKeyPath()) {}

// The given path is the machine path; the user path is derived from it and differs only where the
// brand word occurs.
ConfigPrefs::ConfigPrefs(const std::string& path)
    : machine_(HKEY_LOCAL_MACHINE, path), user_(HKEY_CURRENT_USER, MakeUserConfigurationPath(path))
{
}

bool ConfigPrefs::GetBinary(const std::string& name, std::vector<std::uint8_t>& data)
{
    // The machine key is asked only when the user key has no usable value. A user value of another
    // type does not hide the machine value, and the other getters follow the same order.
    return user_.GetBinary(name, data) || machine_.GetBinary(name, data);
}

bool ConfigPrefs::GetString(const std::string& name, std::string& text)
{
    return user_.GetString(name, text) || machine_.GetString(name, text);
}

bool ConfigPrefs::GetDword(const std::string& name, std::uint32_t& number)
{
    return user_.GetDword(name, number) || machine_.GetDword(name, number);
}

bool ConfigPrefs::GetBool(const std::string& name, bool& flag)
{
    return user_.GetBool(name, flag) || machine_.GetBool(name, flag);
}

void ConfigPrefs::SetString(const std::string& name, const char* text) { user_.SetString(name, text); }

// The machine value is left alone and is hidden from then on by the user's copy.
int ConfigPrefs::SetBinary(const std::string& name, std::span<const std::uint8_t> data)
{
    return user_.SetBinary(name, data);
}

int ConfigPrefs::SetString(const std::string& name, const std::string& text) { return user_.SetString(name, text); }

int ConfigPrefs::SetDword(const std::string& name, std::uint32_t number) { return user_.SetDword(name, number); }

int ConfigPrefs::SetBool(const std::string& name, bool flag) { return user_.SetBool(name, flag); }

bool ConfigPrefs::DeleteValue(const std::string& name)
{
    bool machineDeleted = false;
    // Both copies have to go, because a machine value left behind would show through again once
    // the user's copy is gone.
    try {
        machineDeleted = machine_.DeleteValue(name);
    } catch (const QuorvantaException&) {
        // A user who may not write machine keys deletes only the own copy.
    }
    // Runs whether or not the machine delete worked. It stands outside the try block, so a failure
    // to open the user key reaches the caller.
    bool userDeleted = user_.DeleteValue(name);
    return machineDeleted || userDeleted;
}

bool ConfigPrefs::DeleteSubKey(const std::string& name)
{
    bool machineDeleted = false;
    try {
        machineDeleted = machine_.DeleteSubKey(name);
    } catch (const QuorvantaException&) {
    }
    bool userDeleted = user_.DeleteSubKey(name);
    return machineDeleted || userDeleted;
}

std::vector<std::string> ConfigPrefs::EnumValueNamesWithPrefix(const std::string& prefix)
{
    // The two lists are not merged: a single match in the user key hides all the machine names.
    // With "b" in the user key and "a" and "b" in the machine key, only "b" is returned.
    std::vector<std::string> names = user_.EnumValueNamesWithPrefix(prefix);
    return names.empty() ? machine_.EnumValueNamesWithPrefix(prefix) : names;
}

std::vector<std::string> ConfigPrefs::EnumValueNames()
{
    std::vector<std::string> names = user_.EnumValueNames();
    return names.empty() ? machine_.EnumValueNames() : names;
}

std::vector<std::string> ConfigPrefs::EnumSubKeys()
{
    // Here too the machine key is listed only when the user key has no subkeys or cannot be
    // opened.
    std::vector<std::string> names = user_.EnumSubKeys();
    return names.empty() ? machine_.EnumSubKeys() : names;
}

// The cache of a local server lives in the machine hive, any other in the user's. The choice is
// made once, at construction, and may trigger the write test in IsLimitedUser.
ServerCachePrefs::ServerCachePrefs(const std::string& group, const std::string& serverUrl)
    : Registry(IsLocalServer(serverUrl) ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER,
               MakeServerCacheKeyPath(group, serverUrl))
{
}

}  // namespace foundation
