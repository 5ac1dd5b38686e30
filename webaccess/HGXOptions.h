// The process-wide client option store: local or remote translation host, its address and login, the local
// server's address and the language-pair filter, all kept in the registry.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace webaccess {

// The remote translation host used when none is configured, and the former default that a stored address is
// moved away from.
inline constexpr const char* kDefaultTranslationHostURL = "http://translation.quorvanta.net";
inline constexpr const char* kDefaultTranslationHostName = "translation.quorvanta.net";
inline constexpr const char* kRetiredTranslationHostURL = "http://translate.quorvanta.com";

// The choice between the remote host and the local machine.
class QuorvantaOptionsOwner {
public:
    virtual ~QuorvantaOptionsOwner() = default;
    // No part of the system asks for it.
    virtual std::uint32_t GetRefreshInterval() const { return 60000; }
    // The user works with the remote host: always when the local machine is not allowed, else the
    // preference "UseWendlemarkServer" (default: not "Local Installation"), read once.
    virtual bool UseWendlemarkServer();
    // -1 forgets the cached choice; persist writes the preference too.
    virtual void SetUseWendlemarkServer(int value, bool persist);
    virtual bool AllowsLocalMachine();
    virtual bool AllowsRemoteServer();
    virtual void OnOptionsChanged() {}

protected:
    // -1 not yet read, else 0 or 1; written only with the value read, so racing first readers agree.
    std::atomic<int> useWendlemarkServer_{-1};
};

class HGXOptions : public QuorvantaOptionsOwner {
public:
    // Reads the login from the configuration.
    HGXOptions();
    ~HGXOptions() override;
    HGXOptions(const HGXOptions&) = delete;
    HGXOptions& operator=(const HGXOptions&) = delete;

    // Read afresh on every call, apart from the cached remote-host choice.
    bool IsLocalInstallation();
    std::string GetTranslationHostURL();
    // "http://localhost" or "http://127.0.0.1", whichever answered first in this process, with the port of
    // the local server when it is not 80.
    std::string GetLocalServerURL();
    bool IsDefaultTranslationHost();
    // The localised "local machine" for a local installation, else the host address.
    std::string GetHostDisplayName();

    std::string GetUserName() const;
    std::string GetUserPassword() const;
    // Replace the in-memory login; persist also stores it in protected form. False when it was to be
    // stored but could not be protected: then nothing is written, never the clear text.
    bool SetUserName(const std::string& name, bool persist);
    // Does nothing at all when the password is the current one.
    bool SetUserPassword(const std::string& password, bool persist);

    // 0 every pair, 1 pairs with the required language, 2 selected pairs; read once.
    int GetLanguagePairFilterMode();
    std::string GetRequiredLanguage();
    // The selected pairs among the given pair keys ("en to de"); kept once some are found.
    std::vector<std::string> LoadAllowedLanguagePairs(const std::vector<std::string>& allPairs);
    bool IsLanguagePairAllowed(const std::string& pairKey);

private:
    QuorvantaOptionsOwner* owner_;
    mutable std::mutex mutex_;  // the text and list members below
    std::string userName_;
    std::string password_;
    std::vector<std::string> allowedPairs_;
    std::atomic<int> filterMode_{-1};
    std::string requiredLanguage_;
};

// True when a server answers its status page at the address ("http://" is put in front when missing).
bool ProbeServerURL(const std::string& address);

// The store shared by the process. It is made on first use with the creator's use, given back at exit;
// a global object that uses the store while the process ends holds a use of its own (OptionsUse).
HGXOptions& GetOptions();
void CreateOptions();
// Adds a signed number of uses; the store is deleted when none is left.
void AdjustOptionsUseCount(int delta);
void DeleteOptions();

class OptionsUse {
public:
    OptionsUse() { AdjustOptionsUseCount(1); }
    ~OptionsUse() { AdjustOptionsUseCount(-1); }
    OptionsUse(const OptionsUse&) = delete;
    OptionsUse& operator=(const OptionsUse&) = delete;
};

// The store's answers, for the HTTP sessions and the client components.
bool IsLocalInstallation();
std::string GetTranslationHostURL();
std::string GetHostUserName();
std::string GetHostUserPassword();
int GetLanguagePairFilterMode();
std::string GetRequiredLanguage();

// Where IsLanguagePairAllowed gets the unfiltered pair keys from: the engine lists install their builder
// here. Until one is installed the list is empty. Returns the previous source.
using LanguagePairListSource = std::function<std::vector<std::string>()>;
LanguagePairListSource SetUnfilteredLanguagePairSource(LanguagePairListSource source);

// Deletes the store and forgets the process's local-server choice, so the next use reads afresh.
void ResetOptionsForTesting();

}  // namespace webaccess
