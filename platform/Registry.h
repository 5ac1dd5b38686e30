// Registry hives: keys with typed values, case-insensitive and case-preserving, persisted as .reg text files.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The hives a key can live in. HKEY_CLASSES_ROOT is HKEY_LOCAL_MACHINE\Software\Classes.
enum class RegistryRoot { ClassesRoot, CurrentUser, LocalMachine };
inline constexpr RegistryRoot HKEY_CLASSES_ROOT = RegistryRoot::ClassesRoot;
inline constexpr RegistryRoot HKEY_CURRENT_USER = RegistryRoot::CurrentUser;
inline constexpr RegistryRoot HKEY_LOCAL_MACHINE = RegistryRoot::LocalMachine;

// Value types.
inline constexpr std::uint32_t REG_NONE = 0;
inline constexpr std::uint32_t REG_SZ = 1;
inline constexpr std::uint32_t REG_EXPAND_SZ = 2;
inline constexpr std::uint32_t REG_BINARY = 3;
inline constexpr std::uint32_t REG_DWORD = 4;
inline constexpr std::uint32_t REG_MULTI_SZ = 7;
inline constexpr std::uint32_t REG_QWORD = 11;

// Access rights; a key opened without KEY_SET_VALUE or KEY_CREATE_SUB_KEY refuses writes.
inline constexpr std::uint32_t KEY_QUERY_VALUE = 0x0001;
inline constexpr std::uint32_t KEY_SET_VALUE = 0x0002;
inline constexpr std::uint32_t KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr std::uint32_t KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr std::uint32_t KEY_READ = 0x20019;
inline constexpr std::uint32_t KEY_WRITE = 0x20006;

// One stored value. Text values (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) are handed out and taken in as narrow
// text in the system code page with their terminating NUL(s), as the ANSI registry calls do; other types
// are raw bytes.
struct RegistryValue {
    std::uint32_t type = REG_NONE;
    std::vector<std::uint8_t> data;
};

// An open key. Every call answers a Windows status (ERROR_SUCCESS, ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED,
// ERROR_NO_MORE_ITEMS, ERROR_KEY_DELETED, ERROR_BADDB for a hive whose file is broken, ERROR_CANTWRITE when
// the hive file cannot be written). Names and paths are narrow text in the system code page, components
// separated by "\"; names match without regard to case. Each call sees what other processes wrote.
class RegistryKey {
public:
    RegistryKey() = default;
    RegistryKey(RegistryKey&& other) noexcept;
    RegistryKey& operator=(RegistryKey&& other) noexcept;
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;
    ~RegistryKey() = default;

    // Opens an existing key (an empty path opens the hive's root).
    static int Open(RegistryRoot root, std::string_view path, std::uint32_t access, RegistryKey& key);
    // Opens an existing key below this one.
    int OpenSubKey(std::string_view path, std::uint32_t access, RegistryKey& key) const;
    // Opens a key below this one, creating every missing component.
    int CreateSubKey(std::string_view path, std::uint32_t access, RegistryKey& key) const;

    bool IsOpen() const { return open_; }
    void Close();

    // An empty name is the key's unnamed default value.
    int QueryValue(std::string_view name, RegistryValue& value) const;
    int SetValue(std::string_view name, std::uint32_t type, std::span<const std::uint8_t> data) const;
    int DeleteValue(std::string_view name) const;
    // Deletes the key below this one with all of its sub keys and values.
    int DeleteTree(std::string_view path) const;

    // Enumeration by index in a stable order sorted without regard to case; ERROR_NO_MORE_ITEMS past the end.
    int EnumValue(std::uint32_t index, std::string& name) const;
    int EnumKey(std::uint32_t index, std::string& name) const;

private:
    RegistryRoot root_ = RegistryRoot::LocalMachine;
    std::u16string path_;  // below the hive's root, "\"-separated, in stored case
    std::uint32_t access_ = 0;
    bool open_ = false;
};

// The folder that holds the hive files: WENDLEMARK_REGISTRY, or "registry" in the program folder.
std::string RegistryFolder();

// The hive file of a root: "HKEY_LOCAL_MACHINE.reg" or "HKEY_CURRENT_USER.reg" in the registry folder.
std::string HiveFilePath(RegistryRoot root);

// Makes a hive refuse to open keys for writing (as the machine hive does for a limited user). Process-wide.
void SetHiveWritable(RegistryRoot root, bool writable);

// Receives the one line that reports a broken hive file (file name, line number and what is wrong).
// The default reporter appends the line to "ErrorLog.txt" in the program folder. Returns the previous one.
using RegistryErrorReporter = std::function<void(std::string_view line)>;
RegistryErrorReporter SetRegistryErrorReporter(RegistryErrorReporter reporter);

}  // namespace platform
