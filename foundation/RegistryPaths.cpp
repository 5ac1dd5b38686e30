// Registry key path rules, the once-per-process package, limited-user and dictionary values, numbered lists.
#include "foundation/RegistryPrefs.h"

#include "foundation/CodePageConversion.h"
#include "foundation/Exceptions.h"
#include "foundation/FileUtilities.h"
#include "foundation/PathUtilities.h"
#include "foundation/StringUtilities.h"

#include <mutex>
#include <optional>

namespace foundation {
namespace {

// Builds the registry key paths for preferences, configuration and server caches, and stores
// string lists as numbered values. The package name, read from a file beside the program, becomes
// part of the company key and so moves the preference and configuration paths built on it. The
// package name, the limited-user answer and the two dictionary settings are computed on first use
// and then kept, so later changes to the file or the registry go unnoticed until the test hook
// resets them.
constexpr const char* kBrandWord = "Quorvanta";
constexpr const char* kCompanyAbbreviation = "HGX";
// The maker's own service domains: a server address within them is known by its host name alone.
constexpr const char* kServiceDomainSuffixes[] = {".quorvanta.com", ".quorvanta.net"};

// A value computed once per process on first use; the test hook forgets it.
template <typename T>
class ProcessValue {
public:
    template <typename Compute>
    T Get(Compute compute)
    {
        // The lock is held while compute runs, so threads arriving together wait and share one
        // result. Compute must not call Get on the same object, since the mutex is not recursive.
        // If compute throws, nothing is stored and the next call tries again.
        std::lock_guard lock(mutex_);
        if (!value_) {
            value_ = compute();
        }
        // The caller gets a copy made under the lock, so a later Reset cannot disturb it.
        return *value_;
    }
    void Reset()
    {
        std::lock_guard lock(mutex_);
        value_.reset();
    }

private:
    std::mutex mutex_;
    std::optional<T> value_;
};

ProcessValue<std::string> packageName;
ProcessValue<bool> limitedUser;
ProcessValue<bool> supportsUserDictionaries;
ProcessValue<bool> supportsTechnicalDictionaries;

// "package.xxx" as UTF-16 text: a little-endian byte-order mark is dropped and the text ends at a NUL.
// The package name file beside the program: UTF-16, read up to its first NUL; missing means no package.
std::u16string ReadPackageFile()
{
    try {
        return ReadUtf16TextFile(GetProgramFolder() + "\\package.xxx");
    } catch (const SystemErrorException&) {
        return {};
    }
}

}  // namespace

std::string ConfigValueName(int index)
{
    switch (index) {
    case kConfigValueUseWendlemarkServer:
        return "UseWendlemarkServer";
    case kConfigValueLocalInstallation:
        return "Local Installation";
    case kConfigValueOnlySupportLocalServer:
        return "OnlySupportLocalServer";
    default:
        return {};
    }
}

std::string GetPackageName()
{
    return packageName.Get([] {
        return WideToAnsi(ReadPackageFile());
    });
}

bool IsDefaultPackage() { return GetPackageName().empty(); }

std::string GetCompanyKeyName()
{
    std::string package = GetPackageName();
    // A package named "Lite" adds one key level below the brand word, and preferences then live in
    // that package's own branch.
    return package.empty() ? std::string(kBrandWord) : std::string(kBrandWord) + "\\" + package;
}

bool IsLimitedUser()
{
    return limitedUser.Get([] {
        try {
            // The test is a real write to the machine hive. Only a key that cannot be opened for
            // writing marks the user as limited; the status that SetDword returns is not looked
            // at.
            Registry(HKEY_LOCAL_MACHINE, std::string("Software\\") + kBrandWord).SetDword("limitedUser", 0);
            return false;
        } catch (const RegistryKeyMissing&) {
            return true;
        }
    });
}

std::string MakePreferencesKeyPath() { return "Software\\" + GetCompanyKeyName() + "\\Preferences"; }

std::string MakePreferencesKeyPath(const std::string& component)
{
    return "Software\\" + GetCompanyKeyName() + "\\" + component + "\\Preferences";
}

std::string MakeConfigurationKeyPath() { return "Software\\" + GetCompanyKeyName() + "\\Configuration"; }

std::string MakeConfigurationKeyPath(const std::string& sub)
{
    return "Software\\" + GetCompanyKeyName() + "\\Configuration\\" + sub;
}

std::string MakeBrandConfigurationKeyPath(const std::string& sub)
{
    // Leaves out the package name, unlike MakeConfigurationKeyPath, so every package gets the same
    // path.
    std::string path = std::string("Software\\") + kBrandWord + "\\Configuration";
    return sub.empty() ? path : path + "\\" + sub;
}

std::string MakeUserConfigurationPath(const std::string& path)
{
    std::string user = path;
    // The per-user path mirrors the machine path with the brand word exchanged for the
    // abbreviation; ConfigPrefs builds its user half on this.
    UtilReplaceAll(user, kBrandWord, kCompanyAbbreviation);
    return user;
}

std::string MakeServerCacheKeyPath(const std::string& group, const std::string& serverUrl)
{
    return std::string("Software\\") + kCompanyAbbreviation + "\\ServerCache\\" + MakeServerCacheKeyWord(serverUrl) +
           "\\" + group;
}

std::string MakeServerCacheKeyWord(const std::string& serverUrl)
{
    std::string word = serverUrl;
    if (word.starts_with("http://")) {
        word.erase(0, 7);
    }
    // Only the start is compared, so a port or path does not matter: "localhost:8080/x" also gives
    // "localhost".
    if (word.starts_with("localhost") || word.starts_with("127.0.0.1")) {
        return "localhost";
    }
    for (const char* suffix : kServiceDomainSuffixes) {
        std::size_t at = word.find(suffix);
        if (at != std::string::npos) {
            // Erases the suffix and all that follows it, so a host "eu1" in a listed domain gives
            // "eu1" even with a port and path behind it.
            word.erase(at);
        }
    }
    // A backslash left in the word would split it into several key levels. "a.b/c" becomes "a b
    // c".
    for (char& c : word) {
        if (c == '.' || c == '/' || c == '\\') {
            c = ' ';
        }
    }
    return word;
}

bool IsLocalServer(const std::string& serverUrl)
{
    // A limited user cannot write the machine hive, so even a server on this machine does not
    // count as local, and ServerCachePrefs falls back to the user's hive.
    return !IsLimitedUser() && MakeServerCacheKeyWord(serverUrl) == "localhost";
}

bool ReadLocalInstallationSetting()
{
    return ConfigPrefs().ReadBool(ConfigValueName(kConfigValueLocalInstallation), false);
}

bool ReadSupportsUserDictionaries()
{
    return supportsUserDictionaries.Get(
        [] { return Registry(HKEY_LOCAL_MACHINE, kServerKeyPath).ReadBool("SupportsUserDictionaries", false); });
}

bool ReadSupportsTechnicalDictionaries()
{
    return supportsTechnicalDictionaries.Get(
        [] { return Registry(HKEY_LOCAL_MACHINE, kServerKeyPath).ReadBool("SupportsTechnicalDictionaries", false); });
}

void DeleteNumberedValues(Registry_Base& prefs, const std::string& name)
{
    // Stops at the first index that cannot be deleted, which relies on the numbering having no
    // gaps.
    for (int index = 0; prefs.DeleteValue(name + std::to_string(index)); ++index) {
    }
}

void WriteStringList(Registry_Base& prefs, const std::string& name, const std::vector<std::string>& list)
{
    // Old items have to go first: writing two items over a list of three would leave the third in
    // place, and ReadStringList would return it.
    DeleteNumberedValues(prefs, name);
    // The flag under the bare name tells a stored empty list from one that was never written.
    prefs.SetBool(name, true);
    for (std::size_t index = 0; index < list.size(); ++index) {
        prefs.SetString(name + std::to_string(index), list[index]);
    }
}

bool ReadStringList(Registry_Base& prefs, const std::string& name, std::vector<std::string>& list)
{
    bool present = prefs.ReadBool(name, false);
    if (present) {
        std::string item;
        for (int index = 0; prefs.GetString(name + std::to_string(index), item); ++index) {
            // Items are added behind whatever the list already holds; it is not cleared here.
            list.push_back(item);
        }
    }
    return present;
}

void ResetRegistryPrefsForTesting()
{
    packageName.Reset();
    limitedUser.Reset();
    supportsUserDictionaries.Reset();
    supportsTechnicalDictionaries.Reset();
}

}  // namespace foundation
