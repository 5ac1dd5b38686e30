// The server key's settings: each read on first use and kept, except the values that are read again.
#include "server/ServerSettings.h"

#include "foundation/Exceptions.h"
#include "foundation/RegistryPrefs.h"
#include "platform/DataProtection.h"
#include "server/OnceValue.h"

#include <atomic>
#include <mutex>

namespace server {
namespace {

// Supplies the server's settings from its key under HKEY_LOCAL_MACHINE, with a default for each
// value that is absent. The accessors share one Settings object: a OnceValue field runs its reader
// on first use and keeps the result, so a later change in the registry goes unnoticed by it. The
// last-request flag and the database string can be read again under a mutex, while the remote
// switch and the port live in atomics. Some answers combine settings: required authentication also
// turns request logging on, and translation caching needs the database.
foundation::Registry ServerKey() { return foundation::Registry(foundation::HKEY_LOCAL_MACHINE, foundation::kServerKeyPath); }

bool ReadFlag(const char* name, bool defaultValue) { return ServerKey().ReadBool(name, defaultValue); }

// The registry value is unsigned, so a default of 0xFFFFFFFF comes out as -1.
int ReadNumber(const char* name, std::uint32_t defaultValue)
{
    return static_cast<int>(ServerKey().ReadDword(name, defaultValue));
}

// A secret stored protected (or, from older set-ups, in the clear); one that cannot be decrypted with this
// machine's key reads as empty, so the service it belongs to stays off.
std::string ReadSecret(const char* name)
{
    std::string plain;
    if (!platform::UnprotectMachineSecret(ServerKey().ReadString(name, ""), plain)) {
        // Drops whatever a failed call may have left in the string.
        plain.clear();
    }
    return plain;
}

// A field added here must also be added to ResetServerSettingsForTesting, or its value survives
// from one test to the next.
struct Settings {
    OnceValue<bool> authenticationRequired;
    OnceValue<bool> alwaysLogRequests;
    OnceValue<bool> logLastOutput;
    OnceValue<bool> restrictDictUsage;
    OnceValue<bool> soapService;
    OnceValue<bool> useDB;
    OnceValue<bool> translationCaching;
    OnceValue<bool> blessAll;
    OnceValue<bool> blessTrimsal;
    OnceValue<bool> blessCorvell;
    OnceValue<bool> preferDeluxe;
    OnceValue<int> maxRequestSize;
    OnceValue<int> timeBeforeResettingEngines;
    OnceValue<int> maxSourceLength;
    OnceValue<int> alwaysWriteInputToFile;
    OnceValue<std::string> googleTranslateKey;
    OnceValue<std::string> serverName;
    OnceValue<std::string> serverURL;
    OnceValue<bool> dynamicLookup;
    OnceValue<text::ScramblerKey> scramblerKey;
    OnceValue<std::uint32_t> ticketDateKey;
    OnceValue<std::uint32_t> ticketCheckKey;
    OnceValue<std::string> supportAddress;

    // Values read again on request.
    std::mutex reReadMutex;
    // Both are guarded by reReadMutex. No value means not read yet, which differs from a false or
    // an empty string that was read.
    std::optional<bool> logLastRequest;
    std::optional<std::string> dbConnect;
    // Tells whether remoteDisabled holds the registry's value yet; it is set after that value is
    // stored.
    std::atomic<bool> remoteRead{false};
    std::atomic<std::uint32_t> remoteDisabled{0};
    // The port: read once, then replaced by the one the listener was given.
    std::atomic<bool> portRead{false};
    // The 80 is not handed out as it stands: portRead must be set first, by reading the key or by
    // SetListenPort.
    std::atomic<int> port{80};
};

Settings& Current()
{
    // Built on the first call; the language makes this initialisation thread-safe.
    static Settings settings;
    return settings;
}

}  // namespace

bool IsAuthenticationRequired()
{
    return Current().authenticationRequired.Get([] { return ReadFlag("AuthenticationRequired", false); });
}

bool IsRequestLoggingEnabled()
{
    // With authentication required the right side is not evaluated, so AlwaysLogRequests matters
    // only without it.
    return IsAuthenticationRequired() || Current().alwaysLogRequests.Get([] { return ReadFlag("AlwaysLogRequests", false); });
}

bool ShouldLogLastRequest(bool reRead)
{
    // While logging is off, even reRead does not touch the registry.
    if (!IsRequestLoggingEnabled()) {
        return false;
    }
    Settings& settings = Current();
    std::lock_guard lock(settings.reReadMutex);
    if (reRead || !settings.logLastRequest) {
        settings.logLastRequest = ReadFlag("LogLastRequest", false);
    }
    // Copied out while the lock is still held, since another thread may replace the value.
    return *settings.logLastRequest;
}

bool ShouldLogLastOutput()
{
    return IsRequestLoggingEnabled() && Current().logLastOutput.Get([] { return ReadFlag("LogLastOutput", false); });
}

bool IsDictUsageRestricted()
{
    return Current().restrictDictUsage.Get([] { return ReadFlag("RestrictDictUsage", false); });
}

bool IsSOAPService() { return Current().soapService.Get([] { return ReadFlag("SOAPService", false); }); }

bool IsDBEnabled() { return Current().useDB.Get([] { return ReadFlag("UseDB", false); }); }

bool IsTranslationCachingEnabled()
{
    // With the database off, the caching flag is neither read nor kept.
    return IsDBEnabled() &&
           Current().translationCaching.Get([] { return ReadFlag("SupportTranslationCaching", false); });
}

bool BlessAll() { return Current().blessAll.Get([] { return ReadFlag("BlessAll", false); }); }

bool BlessTrimsalEngines()
{
    // On unless the registry turns it off, unlike the other two "Bless" flags.
    return Current().blessTrimsal.Get([] { return ReadFlag("BlessTrimsalEngines", true); });
}

bool BlessCorvellEngines()
{
    return Current().blessCorvell.Get([] { return ReadFlag("BlessCorvellEngines", false); });
}

bool PreferDeluxe() { return Current().preferDeluxe.Get([] { return ReadFlag("PreferDeluxe", false); }); }

int GetMaxRequestSize() { return Current().maxRequestSize.Get([] { return ReadNumber("MxRS", 0xFFFFFFFFu); }); }

int GetTimeBeforeResettingEngines()
{
    return Current().timeBeforeResettingEngines.Get([] { return ReadNumber("TimeBeforeResettingEngines", 0xFFFFFFFFu); });
}

int MaxSourceLength() { return Current().maxSourceLength.Get([] { return ReadNumber("MaxSourceLength", 250000); }); }

int GetAlwaysWriteInputToFile()
{
    return Current().alwaysWriteInputToFile.Get([] { return ReadNumber("AlwaysWriteInputToFile", 0); });
}

std::string GetGoogleTranslateKey()
{
    // A key that could not be decrypted is kept as empty too, so HasGoogleTranslateKey stays false
    // until the process restarts.
    return Current().googleTranslateKey.Get([] { return ReadSecret("GoogleTranslateKey"); });
}

bool HasGoogleTranslateKey() { return !GetGoogleTranslateKey().empty(); }

std::string GetDBConnectString(bool reRead)
{
    Settings& settings = Current();
    std::lock_guard lock(settings.reReadMutex);
    // With reRead a changed string is picked up while the server runs; without it the kept one is
    // returned, even when empty.
    if (reRead || !settings.dbConnect) {
        settings.dbConnect = ReadSecret("DBConnect");
    }
    return *settings.dbConnect;
}

std::string ServerName() { return Current().serverName.Get([] { return ServerKey().ReadString("Server Name", ""); }); }

std::string ServerURL() { return Current().serverURL.Get([] { return ServerKey().ReadString("Server URL", ""); }); }

bool IsRemoteEnabled(bool reRead)
{
    Settings& settings = Current();
    // The acquire pairs with the release below: a thread that sees remoteRead set also sees the
    // stored value. Two first callers may both read the key, and each stores what it read.
    if (reRead || !settings.remoteRead.load(std::memory_order_acquire)) {
        settings.remoteDisabled.store(ServerKey().ReadDword("RD", 0));
        settings.remoteRead.store(true, std::memory_order_release);
    }
    // The stored value is the reverse of the answer: 0 or no value means enabled, anything else
    // disabled.
    return settings.remoteDisabled.load() == 0;
}

void SetRemoteEnabled(bool enabled)
{
    // Enabling writes false, because "RD" records the disabled state.
    ServerKey().SetBool("RD", !enabled);
    // Reads the value back so that later calls without reRead see the change at once.
    IsRemoteEnabled(true);
}

std::u16string GetRemoteStatusText() { return IsRemoteEnabled() ? u"Remote Enabled" : u"Remote Disabled"; }

int GetListenPortSettings(bool& dynamic)
{
    Settings& settings = Current();
    dynamic = settings.dynamicLookup.Get([] { return ReadFlag("DynamicLookup", true); });
    // Checked again under the mutex, so that a thread which waited there does not read the key a
    // second time. The relaxed load is enough because the mutex already orders it.
    if (!settings.portRead.load(std::memory_order_acquire)) {
        static std::mutex portMutex;
        std::lock_guard lock(portMutex);
        if (!settings.portRead.load(std::memory_order_relaxed)) {
            settings.port.store(ReadNumber("ProxyPort", 80));
            settings.portRead.store(true, std::memory_order_release);
        }
    }
    return settings.port.load();
}

void SetListenPort(int port)
{
    Settings& settings = Current();
    // The port is stored before the flag, so a reader that finds the flag set gets this port. From
    // then on "ProxyPort" is not read.
    settings.port.store(port);
    settings.portRead.store(true, std::memory_order_release);
}

text::ScramblerKey GetScramblerKey()
{
    return Current().scramblerKey.Get([] {
        foundation::Registry key = ServerKey();
        // A value outside its range is replaced by the fallback, not moved to the nearest limit:
        // 20 repeats give 3, while 16 are kept.
        const auto inRange = [&key](const char* name, std::uint32_t low, std::uint32_t high, std::uint32_t fallback) {
            const std::uint32_t value = key.ReadDword(name, fallback);
            return value >= low && value <= high ? value : fallback;
        };
        // The upper limits of 65535 keep the casts to 16 bits from losing anything, and the lower
        // limit of 1 keeps out a zero modulus.
        return text::ScramblerKey{static_cast<std::uint16_t>(inRange("ScrambleModulus", 1, 65535, 65521)),
                                  static_cast<int>(inRange("ScrambleRepeats", 1, 16, 3)),
                                  static_cast<std::uint16_t>(inRange("ScrambleShift", 0, 65535, 0x5A17))};
    });
}

std::uint32_t GetTicketDateKey()
{
    return Current().ticketDateKey.Get([] { return ServerKey().ReadDword("TicketDateKey", 0x6D2B79F5u); });
}

std::uint32_t GetTicketCheckKey()
{
    return Current().ticketCheckKey.Get([] { return ServerKey().ReadDword("TicketCheckKey", 0x2545F491u); });
}

std::string GetSupportAddress()
{
    return Current().supportAddress.Get([] { return ServerKey().ReadString("SupportAddress", "support@example.com"); });
}

// Nothing is written when protecting fails. Values already held are not refreshed: a new
// "DBConnect" is seen through a call with reRead, while "GoogleTranslateKey" once read stays as it
// was.
bool StoreProtectedSetting(const std::string& name, const std::string& plain)
{
    std::string stored;
    if (!platform::ProtectMachineSecret(plain, stored)) {
        return false;
    }
    try {
        // SetString reports success as 0. A missing server key arrives as an exception and becomes
        // false here; other exceptions pass to the caller.
        return ServerKey().SetString(name, stored) == 0;
    } catch (const foundation::RegistryKeyMissing&) {
        return false;
    }
}

void ResetServerSettingsForTesting()
{
    Settings& settings = Current();
    // The lists are split by type because each OnceValue type is a class of its own.
    for (OnceValue<bool>* value :
         {&settings.authenticationRequired, &settings.alwaysLogRequests, &settings.logLastOutput,
          &settings.restrictDictUsage, &settings.soapService, &settings.useDB, &settings.translationCaching,
          &settings.blessAll, &settings.blessTrimsal, &settings.blessCorvell, &settings.preferDeluxe,
          &settings.dynamicLookup}) {
        value->Reset();
    }
    for (OnceValue<int>* value : {&settings.maxRequestSize, &settings.timeBeforeResettingEngines,
                                  &settings.maxSourceLength, &settings.alwaysWriteInputToFile}) {
        value->Reset();
    }
    for (OnceValue<std::string>* value : {&settings.googleTranslateKey, &settings.serverName, &settings.serverURL}) {
        value->Reset();
    }
    settings.scramblerKey.Reset();
    settings.ticketDateKey.Reset();
    settings.ticketCheckKey.Reset();
    settings.supportAddress.Reset();
    std::lock_guard lock(settings.reReadMutex);
    settings.logLastRequest.reset();
    settings.dbConnect.reset();
    // Clearing the flags is enough: the old numbers stay behind but are overwritten by the next
    // read.
    settings.remoteRead.store(false);
    settings.portRead.store(false);
}

}  // namespace server
