// The engine lists: the built list with included Google languages, the filter, the reports, the fetch
// worker handing its result to the main thread, and the back-off between attempts.
#include "webaccess/ServerEngines.h"

#include "FakeTranslationHost.h"
#include "SessionFixtures.h"
#include "foundation/RegistryPrefs.h"
#include "foundation/UiLanguage.h"
#include "webaccess/LocalServerStart.h"
#include "webaccess/OptionPrefs.h"
#include "webaccess/RemoteHostClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace webaccess {
namespace {

using Strings = std::vector<std::string>;
using Report = std::pair<int, std::string>;

// Keeps a copy of each list it is handed, so a test can check both how often it was told and what
// it was told. The stale flag read in the fetch test comes from the base class.
class RecordingListener : public PairListListener {
public:
    void RefreshPairList(const std::vector<std::string>& pairs) override { lists.push_back(pairs); }
    std::vector<Strings> lists;
};

class ServerEnginesTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so the registry and option store are already
    // fresh when the fake host's address is written as the translation host.
    ServerEnginesTest()
    {
        // The engine lists and the remote host state outlive a single test, so they are reset here
        // and again in the destructor. Otherwise one test's pairs or back-off would carry over
        // into the next.
        ServerEngines::ResetForTesting();
        ResetRemoteHostStateForTesting();
        previousIdler_ = AppIdler::SetInstance(idler_);
        store_.SetTranslationHost(host_.Url());
        host_.Set("/VersionInfo.htm", "version 1");
    }
    ~ServerEnginesTest() override
    {
        AppIdler::SetInstance(previousIdler_);
        // The back-off test's starter captures a local counter by reference. That counter is gone
        // once the test body returns, so the starter must not stay installed.
        SetLocalServerStarter(nullptr);
        ServerEngines::ResetForTesting();
        ResetRemoteHostStateForTesting();
    }

    // What the worker would hand over, installed on this (the main) thread.
    static void Install(Strings pairs, Strings google)
    {
        // Running the returned task at once does the installation on this thread, with no worker,
        // no message queue and no request to the fake host.
        ServerEngines::SetServerEngines(std::move(pairs), std::move(google)).Run();
    }
    // Runs the main thread's loop until the worker's result has been installed.
    void RunUntilInstalled()
    {
        platform::MSG message;
        // Fetching is tested before GetMessage, so the loop does not wait for another message once
        // the result is in. Only the idler's own message runs the pending tasks; other messages
        // are taken and ignored.
        while (ServerEngines::Instance().Fetching() && platform::GetMessage(message)) {
            if (message.message == kAppIdlerMessage) {
                idler_->RunPending();
            }
        }
    }

    testing::ScopedProxyEnvironment noProxy_{nullptr};
    foundation::ScopedUiLanguageOverride english_{foundation::kUiEnglish};
    testing::ScopedOptionStore store_;
    testing::FakeHost host_;
    testing::StatusRecorder status_;
    // Bound to the thread that builds the fixture, which is also the one that loops in
    // RunUntilInstalled.
    std::shared_ptr<AppIdler> idler_ = std::make_shared<AppIdler>(platform::GetCurrentThreadId());
    std::shared_ptr<AppIdler> previousIdler_;
};

TEST_F(ServerEnginesTest, IncludedGoogleLanguagesPairWithEachOtherAndTheInstalledSources)
{
    // German is not among the included languages and drops out. Hindi and Vietnamese give 2 pairs
    // with each other and, with the sources en and fr in both directions, 2 * 2 * 2 = 8 more; the
    // 2 installed pairs make 12.
    Install({"en to fr", "fr to en"}, {"de", "vi", "hi"});
    Strings list = BuildLanguagePairList(false);
    std::set<std::string> expected{"en to fr", "fr to en", "hi to vi", "vi to hi", "hi to en", "hi to fr",
                                   "vi to en", "vi to fr", "en to hi", "en to vi", "fr to hi", "fr to vi"};
    EXPECT_EQ(std::set<std::string>(list.begin(), list.end()), expected);
    // The set above would hide duplicates, so the list's own length is checked as well.
    EXPECT_EQ(list.size(), 12u);
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end(), CompareLanguagePairNames));
    EXPECT_EQ(list.front(), "en to fr") << "English to French before English to Hindi";
    EXPECT_EQ(GetIncludedGoogleLanguages(), (Strings{"hi", "vi"}));
}

TEST_F(ServerEnginesTest, NoIncludedGoogleLanguageLeavesTheInstalledPairsAndEmptiesTheList)
{
    Install({"fr to en", "en to fr"}, {"de", "it"});
    EXPECT_EQ(BuildLanguagePairList(false), (Strings{"en to fr", "fr to en"}));
    EXPECT_EQ(GetIncludedGoogleLanguages(), Strings{});
    // Hindi was accepted in the test above, but the previous build found no match and left the
    // included list empty. A language offered now has nothing to match until the state is reset.
    Install({"fr to en", "en to fr"}, {"hi"});
    EXPECT_EQ(BuildLanguagePairList(false).size(), 2u) << "later builds start from the shorter list";
}

TEST_F(ServerEnginesTest, NoLanguagePairsWithItselfAndTheConfiguredList)
{
    foundation::Registry key(foundation::HKEY_LOCAL_MACHINE, "Software\\HGX\\Wendlemark Server");
    // A configured list takes the place of the built-in one: vi, included by default, is left out
    // here.
    foundation::WriteStringList(key, "IncludedGoogleLanguages", {"th", "hi"});
    Install({"hi to en"}, {"hi", "th", "vi"});
    // The only installed source is hi, so th pairs with it in both directions. English is just a
    // target, so there is no "th to en".
    Strings list = BuildLanguagePairList(false);
    EXPECT_EQ(std::set<std::string>(list.begin(), list.end()),
              (std::set<std::string>{"hi to en", "th to hi", "hi to th"}))
        << "only sources of installed pairs join the languages; hi, a source too, never pairs with itself";
}

TEST_F(ServerEnginesTest, FoundReportComesWhenTheCountChanges)
{
    Install({"en to fr"}, {});
    // Drains whatever has been reported so far, so that the comparison below sees the reports of
    // the two builds alone. The second build finds the same count and stays silent.
    status_.TakeReports();
    BuildLanguagePairList(false);
    BuildLanguagePairList(false);
    std::string host = GetOptions().GetHostDisplayName();
    EXPECT_EQ(status_.TakeReports(), (std::vector<Report>{{0, "Found 1 language pairs on " + host}}));
    // The count goes from 1 to 2, which makes the next build report again, this time in the UI
    // language in force during that build.
    Install({"en to fr", "fr to en"}, {});
    status_.TakeReports();
    {
        foundation::ScopedUiLanguageOverride german(foundation::kUiGerman);
        BuildLanguagePairList(false);
    }
    EXPECT_EQ(status_.TakeReports(), (std::vector<Report>{{0, "2 Sprachenpaare auf " + host}}));
}

TEST_F(ServerEnginesTest, FilterByRequiredLanguageAndBySelection)
{
    Install({"en to fr", "fr to en", "de to it"}, {});
    EngineFilterPrefs().SetString("Language Pair Filter", "ByRequiredLanguage");
    EngineFilterPrefs().SetString("Required Language", "fr");
    // The option store reads the registry on first use, so it is reset to make it see the filter
    // values just written.
    ResetOptionsForTesting();
    // False applies the filter, which keeps a pair when the required language is its source or its
    // target; "de to it" has it on neither side. True returns all three pairs regardless of the
    // filter.
    EXPECT_EQ(BuildLanguagePairList(false), (Strings{"en to fr", "fr to en"}));
    EXPECT_EQ(BuildLanguagePairList(true).size(), 3u);
}

TEST_F(ServerEnginesTest, FetchRunsOnAWorkerAndTheMainThreadInstallsIt)
{
    host_.Set("/GetInstalledLanguagePairs", "<LanguagePair from=\"en\" to=\"fr\"></LanguagePair>");
    host_.Set("/GetGoogleLanguages?SuppressOverlaps=1", "<Language>vi</Language>");
    RecordingListener listener;
    AddPairListListener(&listener);
    // The first call starts the worker and returns what is installed so far, which is nothing.
    // Fetching stays true until this thread runs the installing task, so the checks before
    // RunUntilInstalled do not depend on the worker's speed.
    EXPECT_EQ(ServerEngines::Instance().GetEngines(), Strings{});
    EXPECT_TRUE(ServerEngines::Instance().Fetching());
    EXPECT_EQ(ServerEngines::Instance().GetEngines(), Strings{}) << "no second worker";
    RunUntilInstalled();
    // The listener is a local registered by address, so it has to be removed before the test ends.
    RemovePairListListener(&listener);

    EXPECT_EQ(ServerEngines::Instance().GetEngines(), Strings{"en to fr"});
    EXPECT_EQ(ServerEngines::Instance().GoogleLanguages(), Strings{"vi"});
    // One request, although GetEngines was called twice during the fetch and once after it.
    EXPECT_EQ(host_.Calls("/GetInstalledLanguagePairs"), 1);
    ASSERT_EQ(listener.lists.size(), 1u);
    EXPECT_TRUE(listener.stale);
    EXPECT_EQ(listener.lists[0].size(), 3u);  // en to fr, vi to en, en to vi
}

TEST_F(ServerEnginesTest, EmptyFetchIsReportedAndWithoutAQueueNothingStarts)
{
    RecordingListener listener;
    AddPairListListener(&listener);
    // The host has no answers set for the two list addresses, so the worker comes back with no
    // pairs.
    ServerEngines::Instance().GetEngines();
    RunUntilInstalled();
    RemovePairListListener(&listener);
    std::vector<Report> reports = status_.TakeReports();
    Report none{0, "Could not find any language pairs on " + GetOptions().GetHostDisplayName()};
    // Searched for rather than compared as a whole, since other reports may come with it.
    EXPECT_NE(std::find(reports.begin(), reports.end(), none), reports.end());

    ServerEngines::ResetForTesting();
    // Without an idler there is no way to hand a result to the main thread, so GetEngines must not
    // begin a fetch. The destructor still restores the idler that was there before the test.
    AppIdler::SetInstance(nullptr);
    ServerEngines::Instance().GetEngines();
    EXPECT_FALSE(ServerEngines::Instance().Fetching());
}

TEST_F(ServerEnginesTest, UnavailableLocalServerBacksOffUpToAMinute)
{
    testing::SteppedTickCount ticks(1000);
    store_.SetOnlyLocalServer();
    ResetOptionsForTesting();
    foundation::Registry(foundation::HKEY_LOCAL_MACHINE, foundation::kServerKeyPath).SetString("ErrorStatus", "engine missing");
    int starts = 0;
    // Counts each attempt to start the local server and fails it, so every attempt that is due
    // ends without engines.
    SetLocalServerStarter([&] {
        ++starts;
        return false;
    });
    ServerEngines& engines = ServerEngines::Instance();
    engines.GetEngines();
    EXPECT_EQ(starts, 1);
    std::string none = "Could not find any language pairs on " + GetOptions().GetHostDisplayName();
    // The stored error status comes first, then the report that no pairs were found, both at level
    // 2.
    EXPECT_EQ(status_.TakeReports(), (std::vector<Report>{{2, "engine missing"}, {2, none}}));

    for (int attempt = 1; attempt < 35; ++attempt) {
        // The wait grows by two seconds per failed attempt: 2000 ms after the first, 58000 after
        // the 29th, 60000 after the 30th and no more after that. One millisecond short must not
        // start the server; the exact wait must.
        std::uint32_t wait = std::min(2000 * attempt, 60000);
        ticks.Advance(wait - 1);
        engines.GetEngines();
        ASSERT_EQ(starts, attempt) << "too early after attempt " << attempt;
        ticks.Advance(1);
        engines.GetEngines();
        ASSERT_EQ(starts, attempt + 1) << "due after attempt " << attempt;
    }
    // The loop makes 34 further attempts, each giving one report that no pairs were found.
    // Repeating the error status would double the number.
    EXPECT_EQ(status_.TakeReports().size(), 34u) << "the error status only once";
}

}  // namespace
}  // namespace webaccess
