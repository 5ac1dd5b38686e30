// The translation host's language lists: parsing, the registry caches and the daily version check that
// throws them away, against a loopback host.
#include "webaccess/RemoteHostClient.h"

#include "FakeTranslationHost.h"
#include "LoopbackHttpServer.h"
#include "SessionFixtures.h"
#include "foundation/Exceptions.h"
#include "foundation/FeatureCachePrefs.h"
#include "platform/Clock.h"
#include "webaccess/ServerCaches.h"

#include <gtest/gtest.h>

namespace webaccess {
namespace {

using testing::FakeHost;
using Strings = std::vector<std::string>;

// Runs the language list fetches and the version check against a fake host, with the clock and the
// remembered state under the tests' control. A fetch first checks the host's version, then serves
// the list from the registry cache or asks the host and stores the answer. Tests change the host's
// answers, move the time or forget the in-memory state, and then count the calls to tell a cached
// result from a fresh one.
constexpr std::int64_t kDay = 24 * 3600;
// The division drops the part of the day: 1,700,000,000 becomes 19,675 whole days, or
// 1,699,920,000, and twelve hours make it 1,699,963,200. Starting at noon keeps well away from a
// change of date.
constexpr std::int64_t kNoonOfSomeDay = 1'700'000'000 / kDay * kDay + 12 * 3600;

constexpr const char* kTwoPairs =
    "<LanguagePairs><LanguagePair from=\"en\" to=\"fr\"></LanguagePair>"
    "<LanguagePair from=\"fr\" to=\"en\"></LanguagePair></LanguagePairs>";

class RemoteHostClientTest : public ::testing::Test {
protected:
    RemoteHostClientTest()
    {
        // The clock reads now_ through this fixture, so a test moves time by changing the field.
        // The destructor must remove it before the fixture is gone.
        platform::SetWallClockForTesting([this] { return now_; });
        // Versions remembered from an earlier test would otherwise spare this one its first check.
        ResetRemoteHostStateForTesting();
        host_.Set("/VersionInfo.htm", "version 1");
        host_.Set("/GetInstalledLanguagePairs", kTwoPairs);
        host_.Set("/GetGoogleLanguages?SuppressOverlaps=1", "<Languages><Language>hi</Language><Language>vi</Language></Languages>");
        host_.Set("/GetGoogleLanguages?SuppressOverlaps=0", "<Languages><Language>de</Language></Languages>");
        store_.SetTranslationHost(host_.Url());
    }
    ~RemoteHostClientTest() override
    {
        ResetRemoteHostStateForTesting();
        platform::SetWallClockForTesting(nullptr);
    }

    // A new process: the versions known in memory are forgotten, the registry stays.
    void NewProcess() { ResetRemoteHostStateForTesting(); }
    std::string KeyWord() const { return foundation::MakeServerCacheKeyWord(host_.Url()); }
    std::string CachedPairs() { return ServerLanguagePairCache(KeyWord()).ReadString("Language Pairs", "<none>"); }

    testing::ScopedProxyEnvironment noProxy_{nullptr};
    testing::ScopedOptionStore store_;
    std::int64_t now_ = kNoonOfSomeDay;
    FakeHost host_;
};

TEST(RemoteHostAnswers, OnlyTheServersOwnPairFormIsRead)
{
    struct Case {
        const char16_t* answer;
        Strings pairs;
    } cases[] = {
        {u"<LanguagePair from=\"en\" to=\"fr\"></LanguagePair><LanguagePair from=\"fr\" to=\"en\"></LanguagePair>",
         {"en to fr", "fr to en"}},
        {u"<LanguagePair to=\"fr\" from=\"en\"></LanguagePair>", {}},
        {u"<LanguagePair from=\"en\"  to=\"fr\"></LanguagePair>", {}},
        {u"<LanguagePair from=\"en\" to=\"fr\"/>", {}},
        {u"<LanguagePair from='en' to='fr'></LanguagePair>", {}},
        {u"<LanguagePair from=\"en\" to=\"fr\"></LanguagePair><LanguagePair from=\"de\" to=\"it\">", {"en to fr"}},
        {u"", {}},
    };
    for (const Case& c : cases) {
        // The message gives the answer's length in UTF-16 units, enough to find the failing case.
        EXPECT_EQ(ParseInstalledLanguagePairs(c.answer), c.pairs) << std::u16string_view(c.answer).size();
    }
    // An empty Language element is skipped and does not end the list.
    EXPECT_EQ(ParseGoogleLanguages("<L><Language>hi</Language><Language></Language><Language>vi</Language></L>"),
              (Strings{"hi", "vi"}));
    EXPECT_EQ(ParseGoogleLanguages("no languages"), Strings{});
}

TEST_F(RemoteHostClientTest, CacheKeysAreTheHostsOwn)
{
    EXPECT_EQ(ServerLanguagePairCache("example").GetPath(), "Software\\HGX\\ServerCache\\example\\LanguagePairCache");
    EXPECT_EQ(ServerLanguagePairCache("example").GetHive(), foundation::HKEY_CURRENT_USER);
    // Both lists live under one key and differ by value name, so dropping the pairs must not
    // delete the whole key.
    EXPECT_EQ(ServerGoogleLanguagesCache("example").GetPath(), ServerLanguagePairCache("example").GetPath());
    EXPECT_EQ(ServerVersionDateCheck("example").GetPath(), "Software\\HGX\\ServerCache\\example\\ServerVersionDateCheck");
}

TEST_F(RemoteHostClientTest, PairsAreAskedOnceThenServedFromTheCache)
{
    EXPECT_EQ(FetchInstalledLanguagePairs(), (Strings{"en to fr", "fr to en"}));
    // The cache holds the host's answer as received, so the text is parsed again when it is
    // served.
    EXPECT_EQ(CachedPairs(), kTwoPairs);
    // From here the host would give no pairs, so the second result can only come from the cache.
    host_.Set("/GetInstalledLanguagePairs", "");
    EXPECT_EQ(FetchInstalledLanguagePairs(), (Strings{"en to fr", "fr to en"}));
    EXPECT_EQ(host_.Calls("/GetInstalledLanguagePairs"), 1);
    // Same process: the version is asked once only.
    EXPECT_EQ(host_.Calls("/VersionInfo.htm"), 1);
}

TEST_F(RemoteHostClientTest, EmptyAnswersAreNotCached)
{
    host_.Set("/GetInstalledLanguagePairs", "");
    EXPECT_EQ(FetchInstalledLanguagePairs(), Strings{});
    EXPECT_EQ(CachedPairs(), "<none>");
    // The second fetch must reach the host again; a stored empty answer would have hidden the
    // pairs that are now there.
    host_.Set("/GetInstalledLanguagePairs", kTwoPairs);
    EXPECT_EQ(FetchInstalledLanguagePairs().size(), 2u);
    EXPECT_EQ(host_.Calls("/GetInstalledLanguagePairs"), 2);
}

TEST_F(RemoteHostClientTest, CachedGoogleLanguagesIgnoreTheOverlapChoice)
{
    // The argument is the reverse of the address's number: false asks for SuppressOverlaps=1 and
    // true for 0. The cache does not record which was asked, so true then gets the same list.
    EXPECT_EQ(FetchGoogleLanguages(false), (Strings{"hi", "vi"}));
    EXPECT_EQ(FetchGoogleLanguages(true), (Strings{"hi", "vi"}));
    EXPECT_EQ(host_.Calls("/GetGoogleLanguages?SuppressOverlaps=1"), 1);
    EXPECT_EQ(host_.Calls("/GetGoogleLanguages?SuppressOverlaps=0"), 0);
    // With the value gone the choice matters again, and the other address answers "de".
    ServerGoogleLanguagesCache(KeyWord()).DeleteValue("GoogleLanguages");
    EXPECT_EQ(FetchGoogleLanguages(true), Strings{"de"});
}

TEST_F(RemoteHostClientTest, VersionIsCheckedOncePerDayAcrossProcesses)
{
    FetchInstalledLanguagePairs();
    // Memory is empty now, so it is the date kept in the registry that prevents a second check on
    // the same day.
    NewProcess();
    FetchInstalledLanguagePairs();
    EXPECT_EQ(host_.Calls("/VersionInfo.htm"), 1);
    foundation::HostFeaturesCachePrefs prefs(host_.Url());
    EXPECT_EQ(prefs.ReadString(KeyWord(), ""), "version 1");

    // A day later the version is asked again, but an equal answer leaves the stored pairs in use.
    now_ += kDay;
    NewProcess();
    FetchInstalledLanguagePairs();
    EXPECT_EQ(host_.Calls("/VersionInfo.htm"), 2);
    EXPECT_EQ(host_.Calls("/GetInstalledLanguagePairs"), 1) << "same version: the cache stays";
}

TEST_F(RemoteHostClientTest, ChangedVersionDropsPairsAndEngineFeaturesButKeepsGoogleLanguages)
{
    FetchInstalledLanguagePairs();
    FetchGoogleLanguages(false);
    foundation::EngineFeaturesCachePrefs features(host_.Url());
    features.SetString("en to fr", "<Features/>");
    // A nested key shows that the features are dropped with their subkeys and not just their
    // values.
    foundation::SubKey(features, "nested").SetString("x", "y");

    host_.Set("/VersionInfo.htm", "version 2");
    now_ += kDay;
    NewProcess();
    FetchInstalledLanguagePairs();
    EXPECT_EQ(host_.Calls("/VersionInfo.htm"), 2);
    // The pairs were dropped by the check and fetched again in the same call, hence two requests.
    EXPECT_EQ(host_.Calls("/GetInstalledLanguagePairs"), 2);
    std::string kept;
    EXPECT_TRUE(ServerGoogleLanguagesCache(KeyWord()).GetString("GoogleLanguages", kept));
    EXPECT_FALSE(foundation::EngineFeaturesCachePrefs(host_.Url()).GetString("en to fr", kept));
    EXPECT_TRUE(foundation::EngineFeaturesCachePrefs(host_.Url()).EnumSubKeys().empty());
    EXPECT_EQ(foundation::HostFeaturesCachePrefs(host_.Url()).ReadString(KeyWord(), ""), "version 2");
    // Preset to true, so the later check proves that the call writes false when the version is the
    // one already known.
    bool changed = true;
    EXPECT_EQ(CheckHostVersion(host_.Url(), changed), u"version 2");
    EXPECT_FALSE(changed);
}

TEST_F(RemoteHostClientTest, UnreachableHostWaitsFiveSecondsAndCachesNothing)
{
    testing::SteppedTickCount ticks(4'294'960'000u);  // a failure just before the tick count wraps
    std::string closed;
    {
        // The fake host ends with this block, which leaves a well-formed address where nobody
        // answers.
        FakeHost gone;
        closed = gone.Url();
    }
    store_.SetTranslationHost(closed);
    bool changed = true;
    // The check reports failure by an empty version and no change, whereas fetching the pairs
    // throws.
    EXPECT_EQ(CheckHostVersion(closed, changed), u"");
    EXPECT_FALSE(changed);
    EXPECT_THROW(FetchInstalledLanguagePairs(), foundation::QuorvantaException);
    EXPECT_EQ(ServerLanguagePairCache(foundation::MakeServerCacheKeyWord(closed)).ReadString("Language Pairs", "<none>"),
              "<none>");
    // A date stored after a failed check would make the day count as checked.
    EXPECT_EQ(ServerVersionDateCheck(foundation::MakeServerCacheKeyWord(closed)).ReadString("DateLastChecked", "<none>"),
              "<none>");

    // Within the wait nothing is asked; after it the host (now back) is checked again.
    store_.SetTranslationHost(host_.Url());
    // The wait is not tied to the failed address: host_ has another one and is still not asked at
    // 4999. One more tick reaches 5000 and ends the wait.
    ticks.Advance(4999);
    EXPECT_EQ(CheckHostVersion(host_.Url(), changed), u"");
    EXPECT_EQ(host_.Calls("/VersionInfo.htm"), 0);
    ticks.Advance(1);
    EXPECT_EQ(CheckHostVersion(host_.Url(), changed), u"version 1");
    // The first version learned for a host counts as a change.
    EXPECT_TRUE(changed);
}

}  // namespace
}  // namespace webaccess
