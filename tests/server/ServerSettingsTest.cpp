// Tests of the server settings: every default, the dependent flags, re-read values, secrets and the lists.
#include "foundation/RegistryPrefs.h"
#include "platform/DataProtection.h"
#include "server/AddressLists.h"
#include "server/ServerSettings.h"
#include "tests/support/TemporaryRegistry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using namespace server;
using foundation::HKEY_LOCAL_MACHINE;
using foundation::kServerKeyPath;
using foundation::Registry;
using foundation::SubKey;
using testing_support::TemporaryRegistry;

namespace {

// Gives each test an empty registry and forgets remembered settings and lists on both sides of it.
// A value written before the first getter call is therefore the one that getter finds.
class ServerSettingsTest : public ::testing::Test {
protected:
    ServerSettingsTest() { Reset(); }
    ~ServerSettingsTest() override { Reset(); }

    static void Reset()
    {
        ResetServerSettingsForTesting();
        ResetAddressListsForTesting();
    }

    TemporaryRegistry registry_;
    Registry key_{HKEY_LOCAL_MACHINE, kServerKeyPath};
};

// Nothing is written to the registry, so each getter must fall back to its built-in value. The
// getters are wrapped to return long long, which lets flags (0 or 1) and numbers share one table.
TEST_F(ServerSettingsTest, EveryDefault)
{
    struct Case {
        const char* name;
        std::function<long long()> get;
        long long expected;
    };
    // RD expects 1 because the getter reports whether remote use is enabled, although the stored
    // value means the opposite. GetListenPortSettings returns the port and hands back the dynamic
    // flag through its argument, so it takes two rows to check both.
    const Case cases[] = {
        {"AuthenticationRequired", [] { return IsAuthenticationRequired(); }, 0},
        {"request logging", [] { return IsRequestLoggingEnabled(); }, 0},
        {"LogLastRequest", [] { return ShouldLogLastRequest(); }, 0},
        {"LogLastOutput", [] { return ShouldLogLastOutput(); }, 0},
        {"RestrictDictUsage", [] { return IsDictUsageRestricted(); }, 0},
        {"SOAPService", [] { return IsSOAPService(); }, 0},
        {"UseDB", [] { return IsDBEnabled(); }, 0},
        {"SupportTranslationCaching", [] { return IsTranslationCachingEnabled(); }, 0},
        {"TimeBeforeResettingEngines", [] { return GetTimeBeforeResettingEngines(); }, -1},
        {"MxRS", [] { return GetMaxRequestSize(); }, -1},
        {"MaxSourceLength", [] { return MaxSourceLength(); }, 250000},
        {"AlwaysWriteInputToFile", [] { return GetAlwaysWriteInputToFile(); }, 0},
        {"RD", [] { return IsRemoteEnabled(); }, 1},
        {"PreferDeluxe", [] { return PreferDeluxe(); }, 0},
        {"BlessAll", [] { return BlessAll(); }, 0},
        {"BlessTrimsalEngines", [] { return BlessTrimsalEngines(); }, 1},
        {"BlessCorvellEngines", [] { return BlessCorvellEngines(); }, 0},
        {"GoogleTranslateKey", [] { return HasGoogleTranslateKey(); }, 0},
        {"DynamicLookup", [] { bool dynamic = false; GetListenPortSettings(dynamic); return dynamic; }, 1},
        {"ProxyPort", [] { bool dynamic = false; return GetListenPortSettings(dynamic); }, 80},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.get(), c.expected) << c.name;
    }
    EXPECT_EQ(ServerName(), "");
    EXPECT_EQ(ServerURL(), "");
    EXPECT_EQ(GetDBConnectString(), "");
    EXPECT_EQ(GetGoogleTranslateKey(), "");
    EXPECT_EQ(GetRemoteStatusText(), u"Remote Enabled");
    EXPECT_TRUE(GetDeadbeats().empty());
    EXPECT_TRUE(GetBlockedAddresses().empty());
    EXPECT_TRUE(GetWebSiteIPs().empty());
    EXPECT_TRUE(GetAdminAddresses().empty());
}

// The first call of a getter fixes its value until the reset, so all values are written before any
// getter is called.
TEST_F(ServerSettingsTest, StoredValuesAreReadOnce)
{
    key_.SetDword("MaxSourceLength", 1000);
    key_.SetDword("MxRS", 5000);
    key_.SetDword("TimeBeforeResettingEngines", 30);
    key_.SetDword("AlwaysWriteInputToFile", 2);
    key_.SetDword("BlessTrimsalEngines", 0);
    // Any nonzero number turns a flag on, not just 1.
    key_.SetDword("PreferDeluxe", 7);
    key_.SetDword("DynamicLookup", 0);
    key_.SetDword("ProxyPort", 8080);
    key_.SetString("Server Name", std::string("Alpha"));
    key_.SetString("Server URL", std::string("http://alpha.example/"));
    EXPECT_EQ(MaxSourceLength(), 1000);
    EXPECT_EQ(GetMaxRequestSize(), 5000);
    EXPECT_EQ(GetTimeBeforeResettingEngines(), 30);
    EXPECT_EQ(GetAlwaysWriteInputToFile(), 2);
    EXPECT_FALSE(BlessTrimsalEngines());
    EXPECT_TRUE(PreferDeluxe());
    // Starts as true so that the false expected below can only come from the call.
    bool dynamic = true;
    EXPECT_EQ(GetListenPortSettings(dynamic), 8080);
    EXPECT_FALSE(dynamic);
    EXPECT_EQ(ServerName(), "Alpha");
    EXPECT_EQ(ServerURL(), "http://alpha.example/");

    // A change takes effect at the next start only; the listener's chosen port replaces the read one.
    key_.SetDword("MaxSourceLength", 2000);
    key_.SetString("Server Name", std::string("Beta"));
    // The registry now holds 2000, but the value remembered from the first call still counts.
    EXPECT_EQ(MaxSourceLength(), 1000);
    EXPECT_EQ(ServerName(), "Alpha");
    SetListenPort(41234);
    EXPECT_EQ(GetListenPortSettings(dynamic), 41234);
}

// Some flags count only together with others, so each row gives the stored numbers and the four
// results that must follow from them.
TEST_F(ServerSettingsTest, DependentFlags)
{
    struct Case {
        int authentication, alwaysLog, logLastRequest, logLastOutput, useDB, caching;  // -1: absent
        bool logging, lastRequest, lastOutput, cachingOn;
    };
    // Logging is on when either AuthenticationRequired or AlwaysLogRequests is set: row two has
    // only the first, row three only the second. The two LogLast flags count only while logging is
    // on, so in row four both are stored as 1 and still read false. Caching needs both UseDB and
    // SupportTranslationCaching, which only row two has.
    const Case cases[] = {
        {1, -1, 1, 1, -1, 1, true, true, true, false},
        {1, 0, 0, 0, 1, 1, true, false, false, true},
        {0, 1, 1, -1, 0, 1, true, true, false, false},
        {0, 0, 1, 1, 1, 0, false, false, false, false},
        {-1, -1, 1, 1, 1, -1, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.authentication << c.alwaysLog << c.logLastRequest << c.useDB << c.caching);
        // Without this the getters would keep answering with the values of the previous row.
        Reset();
        const std::pair<const char*, int> values[] = {{"AuthenticationRequired", c.authentication},
                                                      {"AlwaysLogRequests", c.alwaysLog},
                                                      {"LogLastRequest", c.logLastRequest},
                                                      {"LogLastOutput", c.logLastOutput},
                                                      {"UseDB", c.useDB},
                                                      {"SupportTranslationCaching", c.caching}};
        for (const auto& [name, value] : values) {
            // The registry outlives the row, so the old value is removed first; otherwise -1 would
            // leave the previous row's number in place instead of an absent value.
            key_.DeleteValue(name);
            if (value >= 0) {
                key_.SetDword(name, static_cast<std::uint32_t>(value));
            }
        }
        EXPECT_EQ(IsRequestLoggingEnabled(), c.logging);
        EXPECT_EQ(ShouldLogLastRequest(), c.lastRequest);
        EXPECT_EQ(ShouldLogLastOutput(), c.lastOutput);
        EXPECT_EQ(IsTranslationCachingEnabled(), c.cachingOn);
    }
}

// Passing true reads the registry again and also replaces the remembered value, which is why the
// last plain call returns true as well.
TEST_F(ServerSettingsTest, LogLastRequestIsReadAgainOnRequest)
{
    // Logging has to be on, or LogLastRequest would read false whatever is stored.
    key_.SetDword("AlwaysLogRequests", 1);
    EXPECT_FALSE(ShouldLogLastRequest());
    key_.SetDword("LogLastRequest", 1);
    EXPECT_FALSE(ShouldLogLastRequest());
    EXPECT_TRUE(ShouldLogLastRequest(true));
    EXPECT_TRUE(ShouldLogLastRequest());
}

// SetRemoteEnabled changes both the remembered state and the stored RD value, so each direction is
// checked in both places.
TEST_F(ServerSettingsTest, RemoteSwitch)
{
    SetRemoteEnabled(false);
    EXPECT_EQ(GetRemoteStatusText(), u"Remote Disabled");
    // The fallback 7 is neither 0 nor 1, so a value that was never written cannot pass.
    EXPECT_EQ(key_.ReadDword("RD", 7), 1u);
    // A change by hand shows only when the value is read again.
    key_.SetDword("RD", 0);
    EXPECT_FALSE(IsRemoteEnabled());
    EXPECT_TRUE(IsRemoteEnabled(true));
    SetRemoteEnabled(true);
    EXPECT_EQ(key_.ReadDword("RD", 7), 0u);
    EXPECT_EQ(GetRemoteStatusText(), u"Remote Enabled");
}

// Follows a secret from storing to reading: protected in the registry, plain again from the
// getter, and empty when it cannot be opened.
TEST_F(ServerSettingsTest, SecretsAreStoredProtectedAndPlainOnesAccepted)
{
    const std::string connect = "DSN=wendlemark;UID=wm;PWD=very secret;";
    // ASSERT stops the test here, since the later checks mean nothing unless the secret was
    // stored.
    ASSERT_TRUE(StoreProtectedSetting("DBConnect", connect));
    ASSERT_TRUE(StoreProtectedSetting("GoogleTranslateKey", "AIzaKey"));
    std::string stored = key_.ReadString("DBConnect", "");
    EXPECT_TRUE(platform::IsProtectedSecret(stored));
    // Looks in the hive file itself for the word "very" in two-byte characters. The length 7 is
    // needed because the pattern contains zero bytes that would otherwise end it at the first
    // letter.
    EXPECT_EQ(TemporaryRegistry::ReadFile(registry_.MachineHive()).find(std::string("v\0e\0r\0y", 7)), std::string::npos);
    EXPECT_EQ(GetDBConnectString(), connect);
    EXPECT_EQ(GetGoogleTranslateKey(), "AIzaKey");
    EXPECT_TRUE(HasGoogleTranslateKey());

    // A value written in the clear is still accepted; it shows at the next re-read.
    key_.SetString("DBConnect", std::string("DSN=plain"));
    EXPECT_EQ(GetDBConnectString(), connect);
    EXPECT_EQ(GetDBConnectString(true), "DSN=plain");

    // A protected value this machine's key cannot open reads as empty, never as the stored text.
    std::string foreign = stored;
    // Changes one character near the end. The choice between A and B guarantees a different
    // character: an A becomes B, anything else becomes A.
    foreign[foreign.size() - 5] = foreign[foreign.size() - 5] == 'A' ? 'B' : 'A';
    key_.SetString("DBConnect", foreign);
    EXPECT_EQ(GetDBConnectString(true), "");
}

// Runs the real tool as a separate process and reads its result through key_ and the getter, so
// the tool has to write to the same registry and in the form the server expects.
TEST_F(ServerSettingsTest, ProtectToolStoresTheSecret)
{
    // The secret is piped in rather than passed as an argument. The doubled backslash leaves the
    // newline to the shell's printf, and the value read back below must not contain that newline.
    std::string command = "printf 'DSN=x;PWD=y\\n' | " + std::string(WENDLEMARK_PROTECT_TOOL) + " DBConnect >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_TRUE(platform::IsProtectedSecret(key_.ReadString("DBConnect", "")));
    EXPECT_EQ(GetDBConnectString(), "DSN=x;PWD=y");
    // The tool must report failure for this call. Its input is /dev/null, so it cannot sit waiting
    // for a secret.
    EXPECT_NE(std::system((std::string(WENDLEMARK_PROTECT_TOOL) + " Other </dev/null 2>/dev/null").c_str()), 0);
}

// Writes a list in the layout the server reads: an on/off flag called name, and entries called
// name plus an index from 0, such as Blocked0 and Blocked1. The subkey can be spelled differently
// from the name, as with WebSiteIPs and WebSiteIP. Entries beyond the given items are not removed.
void WriteList(const char* subKey, const char* name, int flag, const std::vector<const char*>& items)
{
    SubKey key(Registry(HKEY_LOCAL_MACHINE, kServerKeyPath), subKey);
    // A negative flag writes nothing, which lets a test have entries without any flag.
    if (flag >= 0) {
        key.SetDword(name, static_cast<std::uint32_t>(flag));
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        key.SetString(name + std::to_string(i), std::string(items[i]));
    }
}

// An entry matches anywhere inside the ticket, but only in the same case, so [BAD-CLIENT] passes.
TEST_F(ServerSettingsTest, DeadbeatsAreFoundInsideTickets)
{
    WriteList("Deadbeats", "DeadBeats", 1, {"bad-client", "gr\xC3\xBC\xC3\x9F"});
    EXPECT_EQ(GetDeadbeats(), (std::vector<std::string>{"bad-client", "gr\xC3\xBC\xC3\x9F"}));
    EXPECT_TRUE(ContainsDeadbeat(u"[bad-client]Application:1234"));
    // Entries are stored as UTF-8 and tickets are UTF-16, so a match beyond ASCII shows that the
    // two are brought to one encoding before comparing.
    EXPECT_TRUE(ContainsDeadbeat(u"x-gr\u00FC\u00DF-y"));
    EXPECT_FALSE(ContainsDeadbeat(u"[BAD-CLIENT]Application:1234"));
    EXPECT_FALSE(ContainsDeadbeat(u"[good]"));
}

// Entries count only when the flag is on: 0 and a missing flag both leave the list without effect.
TEST_F(ServerSettingsTest, ListsWithTheFlagOffOrAnEmptyEntry)
{
    WriteList("Deadbeats", "DeadBeats", 0, {"bad"});
    WriteList("Blocked", "Blocked", -1, {"10.0.0.1"});
    EXPECT_FALSE(ContainsDeadbeat(u"bad"));
    EXPECT_FALSE(IsBlockedAddress("10.0.0.1"));

    // Both lists have been read by now, so they must be forgotten before the new flag and entry
    // can be seen.
    Reset();
    // This overwrites the earlier entry 0 with an empty string. An empty string is found inside
    // every string, so each ticket matches, even an empty one.
    WriteList("Deadbeats", "DeadBeats", 1, {""});
    EXPECT_TRUE(ContainsDeadbeat(u"[anyone]"));
    EXPECT_TRUE(ContainsDeadbeat(u""));
}

TEST_F(ServerSettingsTest, BlockedAddressesMatchExactly)
{
    WriteList("Blocked", "Blocked", 1, {"10.0.0.1", "Host"});
    WriteList("WebSiteIPs", "WebSiteIP", 1, {"192.0.2.7"});
    WriteList("AdminAddresses", "AdminAddresses", 1, {"10.0.0.9"});
    EXPECT_TRUE(IsAdminAddress("10.0.0.9"));
    // This address is on the blocked list only, so the lists must not mix.
    EXPECT_FALSE(IsAdminAddress("10.0.0.1"));
    EXPECT_TRUE(IsBlockedAddress("10.0.0.1"));
    EXPECT_FALSE(IsBlockedAddress("10.0.0.10"));
    EXPECT_FALSE(IsBlockedAddress("10.0.0."));
    EXPECT_FALSE(IsBlockedAddress("host"));
    EXPECT_EQ(GetWebSiteIPs(), (std::vector<std::string>{"192.0.2.7"}));
    // Read once: later entries wait for the next start.
    WriteList("Blocked", "Blocked", 1, {"10.0.0.1", "Host", "10.0.0.2"});
    EXPECT_FALSE(IsBlockedAddress("10.0.0.2"));
}

}  // namespace
