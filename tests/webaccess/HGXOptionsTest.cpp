// The client option store: the local-or-remote decision, the host address and its migration, probing of the
// local server, the protected login, the pair filter and the use-counted instance.
#include "webaccess/HGXOptions.h"

#include "LoopbackHttpServer.h"
#include "SessionFixtures.h"
#include "foundation/RegistryPrefs.h"
#include "foundation/UiLanguage.h"
#include "platform/DataProtection.h"
#include "webaccess/OptionPrefs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace webaccess {
namespace {

using testing::Answer;
using testing::LoopbackHttpServer;
using testing::ReceivedRequest;
using testing::Responder;
using Report = std::pair<int, std::string>;

class HGXOptionsTest : public ::testing::Test {
protected:
    testing::ScopedProxyEnvironment noProxy_{nullptr};
    foundation::ScopedUiLanguageOverride english_{foundation::kUiEnglish};
    testing::ScopedOptionStore store_;

    void SetConfiguration(const char* name, bool value) { foundation::ConfigPrefs().SetBool(name, value); }
    void SetServerPort(int port)
    {
        foundation::Registry(foundation::HKEY_LOCAL_MACHINE, foundation::kServerKeyPath)
            .SetDword("ProxyPort", static_cast<std::uint32_t>(port));
    }
    static int ClosedPort()
    {
        LoopbackHttpServer closed([](const ReceivedRequest&, Responder&) {});
        return closed.Port();
    }
};

TEST_F(HGXOptionsTest, FreshRegistryGivesTheDefaults)
{
    HGXOptions& options = GetOptions();
    EXPECT_FALSE(options.IsLocalInstallation());
    EXPECT_EQ(options.GetTranslationHostURL(), kDefaultTranslationHostURL);
    EXPECT_TRUE(options.IsDefaultTranslationHost());
    EXPECT_EQ(options.GetHostDisplayName(), kDefaultTranslationHostURL);
    EXPECT_EQ(GetHostUserName(), "");
    EXPECT_EQ(GetHostUserPassword(), "");
    EXPECT_EQ(GetLanguagePairFilterMode(), 0);
    EXPECT_EQ(GetRequiredLanguage(), foundation::UiLanguageCode());
    EXPECT_EQ(options.GetRefreshInterval(), 60000u);
}

TEST_F(HGXOptionsTest, LocalOrRemoteFollowsTheConfigurationAndThePreference)
{
    struct Case {
        const char* name;
        const char* package;  // null: the default package
        bool localInstallation;
        bool allowLocalMachine;
        std::optional<bool> useRemoteHost;  // the user's preference, when stored
        bool expectedLocal;
    };
    const Case cases[] = {
        // A default package may use the local machine only when it is allowed to.
        {"local, not allowed", nullptr, true, false, std::nullopt, false},
        {"local, allowed", nullptr, true, true, std::nullopt, true},
        {"local, allowed, user chose the host", nullptr, true, true, true, false},
        {"local, allowed, user chose local", nullptr, true, true, false, true},
        {"remote, allowed", nullptr, false, true, std::nullopt, false},
        {"remote, allowed, preference ignored", nullptr, false, true, false, false},
        // A named package needs no permission.
        {"package, local", "acme", true, false, std::nullopt, true},
        {"package, remote", "acme", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::ScopedOptionStore store;
        if (c.package) {
            std::string word(c.package);
            store.Registry().WriteFile(store.Registry().Folder() + "/package.xxx",
                                       testing_support::Utf16LeFile(std::u16string(word.begin(), word.end())));
        }
        SetConfiguration("Local Installation", c.localInstallation);
        WendlemarkPreference().SetBool("AllowLocalMachineUsage", c.allowLocalMachine);
        if (c.useRemoteHost) {
            foundation::Preferences().SetBool("UseWendlemarkServer", *c.useRemoteHost);
        }
        EXPECT_EQ(IsLocalInstallation(), c.expectedLocal);
    }
}

TEST_F(HGXOptionsTest, OnlyLocalServerMakesEveryInstallationLocalAndTheHostTheLocalServer)
{
    LoopbackHttpServer server([](const ReceivedRequest&, Responder& out) { out.Send(Answer(200, "OK", "status")); });
    SetServerPort(server.Port());
    SetConfiguration("OnlySupportLocalServer", true);
    foundation::Preferences().SetBool("UseWendlemarkServer", true);
    WendlemarkPreference().SetString("TranslationHostURL", "http://elsewhere.example");

    EXPECT_TRUE(IsLocalInstallation());
    EXPECT_EQ(GetTranslationHostURL(), "http://localhost:" + std::to_string(server.Port()));
    EXPECT_FALSE(GetOptions().IsDefaultTranslationHost());
    {
        foundation::ScopedUiLanguageOverride german(foundation::kUiGerman);
        EXPECT_EQ(GetOptions().GetHostDisplayName(), "lokalem System");
    }
    {
        foundation::ScopedUiLanguageOverride chinese(foundation::kUiChinese);
        EXPECT_EQ(GetOptions().GetHostDisplayName(), "\xE6\x9C\xAC\xE5\x9C\xB0\xE6\x9C\xBA\xE5\x99\xA8");
    }
}

TEST_F(HGXOptionsTest, RemoteHostChoiceIsCachedUntilChanged)
{
    SetConfiguration("Local Installation", true);
    WendlemarkPreference().SetBool("AllowLocalMachineUsage", true);
    HGXOptions& options = GetOptions();
    EXPECT_FALSE(options.UseWendlemarkServer());
    // Read once: a change behind the store's back is not seen.
    foundation::Preferences().SetBool("UseWendlemarkServer", true);
    EXPECT_FALSE(options.UseWendlemarkServer());

    options.SetUseWendlemarkServer(1, false);
    EXPECT_TRUE(options.UseWendlemarkServer());
    foundation::Preferences().SetBool("UseWendlemarkServer", false);
    options.SetUseWendlemarkServer(-1, true);  // forgets, writes nothing
    EXPECT_FALSE(options.UseWendlemarkServer());
    options.SetUseWendlemarkServer(1, true);
    EXPECT_TRUE(foundation::Preferences().ReadBool("UseWendlemarkServer", false));
}

TEST_F(HGXOptionsTest, RetiredHostIsMovedToTheDefaultAndOtherHostsKept)
{
    foundation::Registry(foundation::HKEY_LOCAL_MACHINE, "Software\\Quorvanta\\Configuration\\Wendlemark")
        .SetString("TranslationHostURL", kRetiredTranslationHostURL);
    EXPECT_EQ(GetTranslationHostURL(), kDefaultTranslationHostURL);
    // Written back to the user's copy; the machine's value is left alone.
    EXPECT_EQ(foundation::Registry(foundation::HKEY_CURRENT_USER, "Software\\HGX\\Configuration\\Wendlemark")
                  .ReadString("TranslationHostURL", ""),
              kDefaultTranslationHostURL);

    for (const char* kept : {"http://translate.quorvanta.com/v2", "http://mirror.example:8080"}) {
        WendlemarkPreference().SetString("TranslationHostURL", kept);
        EXPECT_EQ(GetTranslationHostURL(), kept);
        EXPECT_EQ(WendlemarkPreference().ReadString("TranslationHostURL", ""), kept);
    }
    WendlemarkPreference().SetString("TranslationHostURL", "HTTP://Translation.Quorvanta.NET:81/service");
    EXPECT_TRUE(GetOptions().IsDefaultTranslationHost());
}

TEST_F(HGXOptionsTest, LocalServerAnsweringOnlyOnTheLoopbackAddressIsSwitchedToOnce)
{
    // Asked by the name "localhost", the server gives an empty status page: no answer.
    LoopbackHttpServer server([](const ReceivedRequest& request, Responder& out) {
        bool byAddress = request.headers.find("Host: 127.0.0.1") != std::string::npos;
        out.Send(Answer(200, "OK", byAddress ? "status" : ""));
    });
    SetServerPort(server.Port());
    testing::StatusRecorder recorder;
    std::string expected = "http://127.0.0.1:" + std::to_string(server.Port());
    EXPECT_EQ(GetOptions().GetLocalServerURL(), expected);
    EXPECT_EQ(recorder.TakeReports(), (std::vector<Report>{{0, "Switching from localhost to " + expected}}));
    EXPECT_EQ(GetOptions().GetLocalServerURL(), expected);
    EXPECT_TRUE(recorder.TakeReports().empty());
    EXPECT_EQ(server.RequestCount(), 2u);
}

TEST_F(HGXOptionsTest, LocalServerFoundByNameIsReportedAsConnecting)
{
    LoopbackHttpServer server([](const ReceivedRequest&, Responder& out) { out.Send(Answer(200, "OK", "status")); });
    SetServerPort(server.Port());
    testing::StatusRecorder recorder;
    std::string expected = "http://localhost:" + std::to_string(server.Port());
    EXPECT_EQ(GetOptions().GetLocalServerURL(), expected);
    EXPECT_EQ(recorder.TakeReports(), (std::vector<Report>{{0, "Connecting to local server at " + expected}}));
    ASSERT_EQ(server.RequestCount(), 1u);
    EXPECT_EQ(server.Requests()[0].target, "/Status.htm");
}

TEST_F(HGXOptionsTest, NoLocalServerKeepsLocalhostAndComplainsOnlyOnTheFirstCall)
{
    int port = ClosedPort();
    SetServerPort(port);
    testing::StatusRecorder recorder;
    std::string expected = "http://localhost:" + std::to_string(port);
    EXPECT_EQ(GetOptions().GetLocalServerURL(), expected);
    EXPECT_EQ(recorder.TakeReports(), (std::vector<Report>{{1, "Problem connecting to local server at " + expected}}));
    EXPECT_EQ(GetOptions().GetLocalServerURL(), expected);
    EXPECT_TRUE(recorder.TakeReports().empty());
    EXPECT_FALSE(ProbeServerURL("127.0.0.1:" + std::to_string(port)));
}

TEST_F(HGXOptionsTest, LoginIsStoredProtectedAndReadBackByTheNextStore)
{
    EXPECT_TRUE(GetOptions().SetUserName("translator", true));
    EXPECT_TRUE(GetOptions().SetUserPassword("pa55 word", true));
    for (const char* name : {"UserName", "UserPassword"}) {
        std::string stored = WendlemarkPreference().ReadString(name, "");
        EXPECT_TRUE(platform::IsProtectedSecret(stored)) << name;
    }
    std::string hive = testing_support::TemporaryRegistry::ReadFile(store_.Registry().UserHive());
    for (const std::u16string& secret : {std::u16string(u"translator"), std::u16string(u"pa55 word")}) {
        std::string wide = testing_support::Utf16LeFile(secret).substr(2);
        EXPECT_EQ(hive.find(wide), std::string::npos);
    }

    ResetOptionsForTesting();
    EXPECT_EQ(GetHostUserName(), "translator");
    EXPECT_EQ(GetHostUserPassword(), "pa55 word");

    // The same password again writes nothing at all.
    WendlemarkPreference().DeleteValue("UserPassword");
    EXPECT_TRUE(GetOptions().SetUserPassword("pa55 word", true));
    EXPECT_EQ(WendlemarkPreference().ReadString("UserPassword", "none"), "none");
    // Without persist only the store's copy changes.
    GetOptions().SetUserName("guest", false);
    EXPECT_EQ(GetHostUserName(), "guest");
    EXPECT_TRUE(platform::IsProtectedSecret(WendlemarkPreference().ReadString("UserName", "")));
}

TEST_F(HGXOptionsTest, OlderClearLoginIsAcceptedAndAnUnreadableOneIsEmpty)
{
    std::string sealedForMachine;
    ASSERT_TRUE(platform::ProtectMachineSecret("not for this user", sealedForMachine));
    WendlemarkPreference().SetString("UserName", "old name");
    WendlemarkPreference().SetString("UserPassword", sealedForMachine);
    EXPECT_EQ(GetHostUserName(), "old name");
    EXPECT_EQ(GetHostUserPassword(), "");
}

TEST_F(HGXOptionsTest, FilterModeIsReadOnceByExactText)
{
    const std::pair<const char*, int> cases[] = {
        {"All", 0}, {"ByRequiredLanguage", 1}, {"Selected", 2},
        // Letter case counts.
        {"byrequiredlanguage", 2}, {"all", 2}, {"", 2},
    };
    for (const auto& [text, mode] : cases) {
        SCOPED_TRACE(text);
        ResetOptionsForTesting();
        EngineFilterPrefs().SetString("Language Pair Filter", std::string(text));
        EXPECT_EQ(GetLanguagePairFilterMode(), mode);
        EngineFilterPrefs().SetString("Language Pair Filter", "ByRequiredLanguage");
        EXPECT_EQ(GetLanguagePairFilterMode(), mode);
    }
}

TEST_F(HGXOptionsTest, RequiredLanguageDefaultsToTheUiLanguageAndIsKept)
{
    EngineFilterPrefs().SetString("Required Language", "fr");
    EXPECT_EQ(GetRequiredLanguage(), "fr");
    EngineFilterPrefs().SetString("Required Language", "de");
    EXPECT_EQ(GetRequiredLanguage(), "fr");
    ResetOptionsForTesting();
    EngineFilterPrefs().DeleteValue("Required Language");
    EXPECT_EQ(GetRequiredLanguage(), foundation::UiLanguageCode());
}

TEST_F(HGXOptionsTest, SelectedPairsComeFromTheUnfilteredList)
{
    int builds = 0;
    LanguagePairListSource previous = SetUnfilteredLanguagePairSource([&builds] {
        ++builds;
        return std::vector<std::string>{"en to de", "en to fr", "fr to en"};
    });
    EngineFilterPrefs().SetBool("LanguagePairFilter_en to de", true);
    EngineFilterPrefs().SetBool("LanguagePairFilter_en to fr", false);
    EngineFilterPrefs().SetBool("LanguagePairFilter_fr to en", true);
    EXPECT_TRUE(GetOptions().IsLanguagePairAllowed("en to de"));
    EXPECT_FALSE(GetOptions().IsLanguagePairAllowed("en to fr"));
    EXPECT_TRUE(GetOptions().IsLanguagePairAllowed("fr to en"));
    EXPECT_FALSE(GetOptions().IsLanguagePairAllowed("de to en"));
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(GetOptions().LoadAllowedLanguagePairs({"xx to yy"}), (std::vector<std::string>{"en to de", "fr to en"}));

    // Nothing selected: the list stays empty, is built again for every question, and refuses every pair.
    ResetOptionsForTesting();
    EngineFilterPrefs().SetString("Language Pair Filter", "Selected");
    EngineFilterPrefs().DeleteValue("LanguagePairFilter_en to de");
    EngineFilterPrefs().DeleteValue("LanguagePairFilter_fr to en");
    builds = 0;
    EXPECT_EQ(GetLanguagePairFilterMode(), 2);
    for (const char* pair : {"en to de", "en to fr", "fr to en"}) {
        EXPECT_FALSE(GetOptions().IsLanguagePairAllowed(pair));
    }
    EXPECT_EQ(builds, 3);
    SetUnfilteredLanguagePairSource(previous);
}

TEST_F(HGXOptionsTest, StoreLivesAsLongAsItHasUses)
{
    GetOptions().SetUserName("kept in memory", false);
    {
        OptionsUse use;  // a second use beside the creator's
        AdjustOptionsUseCount(-1);
        EXPECT_EQ(GetHostUserName(), "kept in memory");
    }
    // The last use is gone: the next question makes a new store from the registry.
    EXPECT_EQ(GetHostUserName(), "");
    GetOptions().SetUserName("again", false);
    CreateOptions();
    AdjustOptionsUseCount(-1);
    EXPECT_EQ(GetHostUserName(), "again");
}

}  // namespace
}  // namespace webaccess
