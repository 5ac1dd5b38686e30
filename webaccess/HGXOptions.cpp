// The client option store: remote-host choice, host address and login, local-server probing, pair filter,
// and the use-counted process-wide instance.
#include "webaccess/HGXOptions.h"

#include "foundation/CodePageConversion.h"
#include "foundation/Exceptions.h"
#include "foundation/RegistryPrefs.h"
#include "foundation/UiLanguage.h"
#include "platform/DataProtection.h"
#include "text/AsciiCase.h"
#include "webaccess/InternetSession.h"
#include "webaccess/OptionPrefs.h"
#include "webaccess/StatusReport.h"
#include "webaccess/WebAccessTexts.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

namespace webaccess {
namespace {

// Decides which translation host the process talks to, with which login and for which language
// pairs, from values kept in the registry. GetOptions makes the shared store on first use; uses
// are counted, and the store goes when the last one is given back. IsLocalInstallation settles
// local or remote first, and GetTranslationHostURL then returns the probed local address or the
// stored remote one. The instance, the pair source and each store's texts and lists have separate
// locks, while the cached numeric choices are atomics.
constexpr const char* kAllowLocalMachineUsage = "AllowLocalMachineUsage";
constexpr const char* kTranslationHostURL = "TranslationHostURL";
constexpr const char* kUserName = "UserName";
constexpr const char* kUserPassword = "UserPassword";
constexpr const char* kLanguagePairFilter = "Language Pair Filter";
constexpr const char* kRequiredLanguage = "Required Language";
constexpr const char* kPairFlagPrefix = "LanguagePairFilter_";
constexpr const char* kProxyPort = "ProxyPort";
constexpr std::uint32_t kDefaultServerPort = 80;

// The process's choice of loopback name for the local server.
enum LocalServerChoice : int { kChoiceOpen, kChoiceLocalhost, kChoiceLoopbackAddress };
// Kept outside the store, so deleting and remaking the store brings no new probe; only
// ResetOptionsForTesting opens the choice again.
std::atomic<int> localServerChoice{kChoiceOpen};

std::mutex instanceMutex;
std::unique_ptr<HGXOptions> instance;
int useCount = 0;
bool exitReleaseRegistered = false;

std::mutex pairSourceMutex;
LanguagePairListSource pairSource;

bool LocalInstallationFlag() { return foundation::ReadLocalInstallationSetting(); }

bool OnlySupportLocalServerFlag()
{
    return foundation::ConfigPrefs().ReadBool(foundation::ConfigValueName(foundation::kConfigValueOnlySupportLocalServer),
                                              false);
}

// A stored secret in the clear (older settings) or sealed for the user; one that cannot be opened reads empty.
std::string ReadSecret(const std::string& name)
{
    std::string plain;
    platform::UnprotectUserSecret(WendlemarkPreference().ReadString(name, ""), plain);
    return plain;
}

bool StoreSecret(const std::string& name, const std::string& plain)
{
    std::string stored;
    // Sealed before anything is written, so a failure leaves the value stored earlier untouched.
    if (!platform::ProtectUserSecret(plain, stored)) {
        return false;
    }
    WendlemarkPreference().SetString(name, stored);
    return true;
}

void ReleaseCreatorsUse() { AdjustOptionsUseCount(-1); }

// Under instanceMutex.
void CreateLocked()
{
    // Counts a use even when the store already exists, so each call has to be balanced by giving
    // one use back.
    ++useCount;
    if (!instance) {
        instance = std::make_unique<HGXOptions>();
    }
}

}  // namespace

bool QuorvantaOptionsOwner::UseWendlemarkServer()
{
    // Where the local machine is not allowed, neither the cached choice nor the stored preference
    // is consulted.
    if (!AllowsLocalMachine()) {
        return true;
    }
    int cached = useWendlemarkServer_.load();
    if (cached < 0) {
        std::string name = foundation::ConfigValueName(foundation::kConfigValueUseWendlemarkServer);
        // With nothing stored, the default is the opposite of the installation setting: true there
        // gives 0, false gives 1.
        cached = foundation::Preferences().ReadBool(name, !LocalInstallationFlag()) ? 1 : 0;
        useWendlemarkServer_.store(cached);
    }
    return cached != 0;
}

void QuorvantaOptionsOwner::SetUseWendlemarkServer(int value, bool persist)
{
    if (value == useWendlemarkServer_.load()) {
        return;
    }
    useWendlemarkServer_.store(value);
    // A value of -1 only empties the cache; the stored preference stays and can be read again by
    // UseWendlemarkServer.
    if (value != -1 && persist) {
        foundation::Preferences().SetBool(foundation::ConfigValueName(foundation::kConfigValueUseWendlemarkServer),
                                          value != 0);
    }
}

bool QuorvantaOptionsOwner::AllowsLocalMachine()
{
    // The default package needs this opt-in as well as the installation setting; other packages
    // need the setting alone.
    if (foundation::IsDefaultPackage() && !WendlemarkPreference().ReadBool(kAllowLocalMachineUsage, false)) {
        return false;
    }
    return LocalInstallationFlag();
}

bool QuorvantaOptionsOwner::AllowsRemoteServer() { return !OnlySupportLocalServerFlag(); }

HGXOptions::HGXOptions()
    : owner_(this), userName_(ReadSecret(kUserName)), password_(ReadSecret(kUserPassword))
{
}

HGXOptions::~HGXOptions() = default;

// The restriction to local servers wins over the user's preference, which in turn wins over the
// installation setting. With remote servers allowed and the cached choice at 1, the answer is
// false even on a local installation.
bool HGXOptions::IsLocalInstallation()
{
    if (!owner_->AllowsRemoteServer()) {
        return true;
    }
    if (owner_->UseWendlemarkServer()) {
        return false;
    }
    return LocalInstallationFlag();
}

std::string HGXOptions::GetTranslationHostURL()
{
    if (IsLocalInstallation()) {
        return GetLocalServerURL();
    }
    WendlemarkPreference preference;
    std::string address = preference.ReadString(kTranslationHostURL, kDefaultTranslationHostURL);
    // Only an exact match is moved to the new default; other stored addresses are returned as they
    // are.
    if (address == kRetiredTranslationHostURL) {
        address = kDefaultTranslationHostURL;
        try {
            preference.SetString(kTranslationHostURL, address);
        } catch (const foundation::RegistryKeyMissing&) {
            // The address is right for this call either way; the move is tried again on the next one.
        }
    }
    return address;
}

std::string HGXOptions::GetLocalServerURL()
{
    std::uint32_t port =
        foundation::Registry(foundation::HKEY_LOCAL_MACHINE, foundation::kServerKeyPath).ReadDword(kProxyPort,
                                                                                                    kDefaultServerPort);
    // Port 80 is left out: 80 gives an empty suffix, 8080 gives ":8080".
    std::string suffix = port == kDefaultServerPort ? std::string() : ":" + std::to_string(port);
    // The exchange below succeeds for one caller only, until the choice is reset, so the probes
    // are not repeated on every call.
    int open = kChoiceOpen;
    // Callers arriving while the first one probes get "localhost" at once.
    if (localServerChoice.compare_exchange_strong(open, kChoiceLocalhost)) {
        std::string localhost = "http://localhost" + suffix;
        std::string loopback = "http://127.0.0.1" + suffix;
        if (ProbeServerURL(localhost)) {
            ReportStatus(0, "Connecting to local server at " + localhost);
        } else if (ProbeServerURL(loopback)) {
            localServerChoice.store(kChoiceLoopbackAddress);
            ReportStatus(0, "Switching from localhost to " + loopback);
        } else {
            // Localhost remains the choice although nobody answered, and later calls return it
            // without probing again.
            ReportStatus(1, "Problem connecting to local server at " + localhost);
        }
    }
    return (localServerChoice.load() == kChoiceLoopbackAddress ? "http://127.0.0.1" : "http://localhost") + suffix;
}

bool HGXOptions::IsDefaultTranslationHost()
{
    std::string address = GetTranslationHostURL();
    // The search below is case-sensitive and the constant is in lower case. It looks for a
    // substring, so a scheme, port or path around the host name does not matter.
    for (char& c : address) {
        c = text::AsciiLower(c);
    }
    return address.find(kDefaultTranslationHostName) != std::string::npos;
}

std::string HGXOptions::GetHostDisplayName()
{
    return IsLocalInstallation() ? LocalMachineText() : GetTranslationHostURL();
}

std::string HGXOptions::GetUserName() const
{
    std::lock_guard lock(mutex_);
    return userName_;
}

std::string HGXOptions::GetUserPassword() const
{
    std::lock_guard lock(mutex_);
    return password_;
}

bool HGXOptions::SetUserName(const std::string& name, bool persist)
{
    {
        std::lock_guard lock(mutex_);
        userName_ = name;
    }
    // The name in memory has already changed and stays changed when storing fails, so false speaks
    // only of the stored copy.
    return !persist || StoreSecret(kUserName, name);
}

bool HGXOptions::SetUserPassword(const std::string& password, bool persist)
{
    {
        std::lock_guard lock(mutex_);
        if (password == password_) {
            return true;
        }
        password_ = password;
    }
    return !persist || StoreSecret(kUserPassword, password);
}

int HGXOptions::GetLanguagePairFilterMode()
{
    int mode = filterMode_.load();
    if (mode < 0) {
        std::string text = EngineFilterPrefs().ReadString(kLanguagePairFilter, "All");
        // Any text other than the two names counts as mode 2, so an unknown setting filters by
        // selected pairs and does not let everything through.
        mode = text == "All" ? 0 : text == "ByRequiredLanguage" ? 1 : 2;
        filterMode_.store(mode);
    }
    return mode;
}

std::string HGXOptions::GetRequiredLanguage()
{
    std::lock_guard lock(mutex_);
    // Empty stands for not yet read; once a language is found, later changes in the registry are
    // not seen.
    if (requiredLanguage_.empty()) {
        requiredLanguage_ = EngineFilterPrefs().ReadString(kRequiredLanguage, foundation::UiLanguageCode());
    }
    return requiredLanguage_;
}

std::vector<std::string> HGXOptions::LoadAllowedLanguagePairs(const std::vector<std::string>& allPairs)
{
    std::lock_guard lock(mutex_);
    // An empty result is not remembered: while no pair is selected, each call reads the flags
    // again. Once filled, the list is returned whatever allPairs holds.
    if (allowedPairs_.empty()) {
        EngineFilterPrefs filter;
        for (const std::string& pair : allPairs) {
            // The flag name is the prefix with the pair key, so "en to de" is looked up as
            // "LanguagePairFilter_en to de".
            if (filter.ReadBool(kPairFlagPrefix + pair, false)) {
                allowedPairs_.push_back(pair);
            }
        }
    }
    return allowedPairs_;
}

bool HGXOptions::IsLanguagePairAllowed(const std::string& pairKey)
{
    bool empty = false;
    {
        std::lock_guard lock(mutex_);
        // Only the emptiness is noted under the lock, because LoadAllowedLanguagePairs takes the
        // same non-recursive mutex and would deadlock if called while it is held.
        empty = allowedPairs_.empty();
    }
    // The unfiltered list is built without the lock: its builder does not ask the filter again.
    std::vector<std::string> allowed;
    if (empty) {
        LanguagePairListSource source;
        {
            std::lock_guard lock(pairSourceMutex);
            // Copied so that the builder runs with the mutex free and does not hold up
            // SetUnfilteredLanguagePairSource.
            source = pairSource;
        }
        allowed = LoadAllowedLanguagePairs(source ? source() : std::vector<std::string>());
    } else {
        std::lock_guard lock(mutex_);
        allowed = allowedPairs_;
    }
    // With no pair selected, or no source installed and nothing loaded yet, the list is empty and
    // every pair is refused. The filter mode plays no part here.
    return std::find(allowed.begin(), allowed.end(), pairKey) != allowed.end();
}

bool ProbeServerURL(const std::string& address)
{
    std::string full = address.starts_with("http://") ? address : "http://" + address;
    try {
        InternetSession session(full);
        return !session.GetStatusPage().empty();
    } catch (...) {
        // Whatever went wrong, nobody answered.
        return false;
    }
}

HGXOptions& GetOptions()
{
    std::lock_guard lock(instanceMutex);
    if (!instance) {
        CreateLocked();
        if (!exitReleaseRegistered) {
            // Registered once per process, so a store remade after DeleteOptions does not add a
            // second release at exit.
            exitReleaseRegistered = true;
            std::atexit(ReleaseCreatorsUse);
        }
    }
    // The reference outlives the lock, so it is valid only while some use keeps the store;
    // DeleteOptions ends it whatever the count.
    return *instance;
}

void CreateOptions()
{
    std::lock_guard lock(instanceMutex);
    CreateLocked();
}

void AdjustOptionsUseCount(int delta)
{
    std::lock_guard lock(instanceMutex);
    // CreateLocked adds one use itself, so one less is added before it: a count of 2 with a delta
    // of 3 becomes 4, then 5.
    if (delta > 0) {
        // A use always stands for a store.
        useCount += delta - 1;
        CreateLocked();
        return;
    }
    useCount += delta;
    // A use given back after DeleteOptions would leave -1; set back to 0, the next use counts as
    // the first.
    if (useCount <= 0) {
        useCount = 0;
        instance.reset();
    }
}

void DeleteOptions()
{
    std::lock_guard lock(instanceMutex);
    instance.reset();
    useCount = 0;
}

// These functions go through GetOptions, so merely asking creates the store when there is none.
bool IsLocalInstallation() { return GetOptions().IsLocalInstallation(); }
std::string GetTranslationHostURL() { return GetOptions().GetTranslationHostURL(); }
std::string GetHostUserName() { return GetOptions().GetUserName(); }
std::string GetHostUserPassword() { return GetOptions().GetUserPassword(); }
int GetLanguagePairFilterMode() { return GetOptions().GetLanguagePairFilterMode(); }
std::string GetRequiredLanguage() { return GetOptions().GetRequiredLanguage(); }

LanguagePairListSource SetUnfilteredLanguagePairSource(LanguagePairListSource source)
{
    std::lock_guard lock(pairSourceMutex);
    return std::exchange(pairSource, std::move(source));
}

void ResetOptionsForTesting()
{
    DeleteOptions();
    // The choice does not live in the store, so without this line the next store would keep the
    // old one and never probe.
    localServerChoice.store(kChoiceOpen);
}

}  // namespace webaccess
