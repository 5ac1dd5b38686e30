// The engine lists: back-off between fetch attempts, the fetch worker, installing its result on the main
// thread, and building the shown list from installed pairs and included Google languages.
#include "webaccess/ServerEngines.h"

#include "foundation/LanguageNames.h"
#include "foundation/RegistryPrefs.h"
#include "platform/TickCount.h"
#include "webaccess/HGXOptions.h"
#include "webaccess/CompanionLoaders.h"
#include "webaccess/LocalServerStart.h"
#include "webaccess/RemoteHostClient.h"
#include "webaccess/ServerEngineTexts.h"
#include "webaccess/StatusReport.h"

#include <algorithm>
#include <cstdint>

namespace webaccess {
namespace {

// GetEngines makes sure that the local server is started where needed and then runs a worker,
// which fetches both lists and posts them to the main thread. There SetServerEngines installs them
// and hands each listener a newly built list. BuildLanguagePairList itself calls GetEngines, so
// building a list can start a fetch. The statics below have no lock, so the worker must not touch
// them. The fetching_ flag allows one fetch at a time and is cleared when the result is installed
// or the worker cannot be started.
constexpr std::uint32_t kBackOffStepMilliseconds = 2000;
constexpr std::uint32_t kMaxBackOffMilliseconds = 60000;
constexpr const char* kIncludedGoogleLanguagesName = "IncludedGoogleLanguages";
// Read from the company abbreviation's key, not the brand's server key.
constexpr const char* kIncludedGoogleLanguagesKey = "Software\\HGX\\Wendlemark Server";

// Main-thread state of the component.
int attempts = 0;
std::uint32_t lastAttempt = 0;
bool firstStart = true;
std::string lastReportedErrorStatus;
// No real count is -1, so the first list is reported even when it is empty.
int lastReportedPairCount = -1;
bool includedGoogleLanguagesUnread = true;
std::vector<std::string> includedGoogleLanguages;
std::vector<PairListListener*> listeners;

std::vector<std::string> DefaultIncludedGoogleLanguages() { return {"hi", "ms", "ml", "ro", "sr", "th", "vi"}; }

// Reports the local server's "ErrorStatus" text when it is new and not empty.
void ReportNewErrorStatus()
{
    std::string status = foundation::Registry(foundation::HKEY_LOCAL_MACHINE, foundation::kServerKeyPath)
                             .ReadString("ErrorStatus", "");
    // An empty status is remembered too, so an error that goes away and comes back is reported
    // again.
    if (status != lastReportedErrorStatus) {
        lastReportedErrorStatus = status;
        if (!status.empty()) {
            ReportStatus(2, status);
        }
    }
}

void MarkListenersStale()
{
    for (PairListListener* listener : listeners) {
        listener->stale = true;
    }
}

}  // namespace

// The initialiser runs once, on first use, and registers the two hooks. Both hooks call Instance()
// again, so they must not be run before this initialisation has finished.
ServerEngines& ServerEngines::Instance()
{
    static ServerEngines& engines = [] () -> ServerEngines& {
        static ServerEngines instance;
        // The option store's selected-pair filter chooses among the unfiltered list.
        SetUnfilteredLanguagePairSource([] { return BuildLanguagePairList(true); });
        // Once the local server has been started, the lists are asked for again.
        SetServerEnginesReload(ReloadServerEngines);
        return instance;
    }();
    return engines;
}

// The reference is to the live list, which SetServerEngines::Run replaces later; a caller that
// changes or keeps the pairs needs a copy.
const std::vector<std::string>& ServerEngines::GetEngines()
{
    if (!pairs_.empty() || fetching_) {
        return pairs_;
    }
    // A fetch whose result cannot reach the main thread would leave the list fetching for good.
    if (!AppIdler::GetInstance()) {
        return pairs_;
    }
    // No attempt gives no wait, 3 attempts give 6000 ms, and from 30 on the wait stays at 60000
    // ms. The unsigned tick difference below also holds when the tick count wraps.
    std::uint32_t wait = std::min(kBackOffStepMilliseconds * static_cast<std::uint32_t>(attempts), kMaxBackOffMilliseconds);
    if (platform::GetTickCount() - lastAttempt < wait) {
        return pairs_;
    }
    // Counted before the outcome is known, so a local server that does not start lengthens the
    // wait as well.
    ++attempts;
    lastAttempt = platform::GetTickCount();

    if (StartLocalServerIfNeeded()) {
        // The first start may take a while, so the wait is counted from its end and not from the
        // time noted above.
        if (firstStart) {
            firstStart = false;
            lastAttempt = platform::GetTickCount();
        }
        fetching_ = true;
        try {
            auto* worker = new GetEnginesThread();
            worker->Start();
            // Gives up the creator's reference. Nothing here waits for the worker; its result
            // arrives through the AppIdler queue.
            worker->Release();
        } catch (...) {
            // No result will come to clear the flag, and while it is set GetEngines returns early
            // without trying again.
            fetching_ = false;
        }
    } else {
        ReportNewErrorStatus();
        ReportStatus(2, NoLanguagePairsText(GetOptions().GetHostDisplayName()));
    }
    return pairs_;
}

// Each fetch has its own handler, so one list still arrives when the other fails. The result is
// posted even when both are empty, because installing it is what clears fetching_; an empty pair
// list then lets GetEngines try again after the wait. The outer handler keeps exceptions from
// leaving the thread.
void ServerEngines::GetEnginesThread::Run()
{
    try {
        std::vector<std::string> pairs;
        try {
            pairs = FetchInstalledLanguagePairs();
        } catch (...) {
        }
        std::vector<std::string> languages;
        try {
            languages = FetchGoogleLanguages(false);
        } catch (...) {
        }
        PostToMainThread(std::make_unique<SetServerEngines>(std::move(pairs), std::move(languages)));
    } catch (...) {
    }
}

// The lists are installed and the flag cleared before any listener is called, since the list built
// for a listener reads them through GetEngines. If no pairs came, that call may already start the
// next fetch once the wait is over.
void ServerEngines::SetServerEngines::Run()
{
    ServerEngines& engines = Instance();
    engines.pairs_ = std::move(pairs_);
    engines.googleLanguages_ = std::move(googleLanguages_);
    engines.fetching_ = false;
    HGXOptions& options = GetOptions();
    if (!options.IsDefaultTranslationHost()) {
        ReportNewErrorStatus();
    }
    if (engines.pairs_.empty()) {
        ReportStatus(0, NoLanguagePairsText(options.GetHostDisplayName()));
    }
    // A listener may remove itself while it refreshes.
    std::vector<PairListListener*> current = listeners;
    for (PairListListener* listener : current) {
        listener->stale = true;
        listener->RefreshPairList(BuildLanguagePairList(false));
    }
}

// Registered listeners stay registered; only the fetched lists and the retry and report state are
// reset.
void ServerEngines::ResetForTesting()
{
    ServerEngines& engines = Instance();
    engines.fetching_ = false;
    engines.pairs_.clear();
    engines.googleLanguages_.clear();
    attempts = 0;
    lastAttempt = 0;
    firstStart = true;
    lastReportedErrorStatus.clear();
    lastReportedPairCount = -1;
    includedGoogleLanguagesUnread = true;
    includedGoogleLanguages.clear();
}

void AddPairListListener(PairListListener* listener) { listeners.push_back(listener); }

void RemovePairListListener(PairListListener* listener) { std::erase(listeners, listener); }

void ReloadServerEngines()
{
    MarkListenersStale();
    ServerEngines::Instance().GetEngines();
}

// The registry is read on the first call only, and the built-in codes step in when ReadStringList
// reports failure. BuildLanguagePairList later narrows the remembered list, so a later call can
// return fewer languages.
std::vector<std::string> GetIncludedGoogleLanguages()
{
    if (includedGoogleLanguagesUnread) {
        includedGoogleLanguagesUnread = false;
        foundation::Registry key(foundation::HKEY_LOCAL_MACHINE, kIncludedGoogleLanguagesKey);
        if (!foundation::ReadStringList(key, kIncludedGoogleLanguagesName, includedGoogleLanguages)) {
            includedGoogleLanguages = DefaultIncludedGoogleLanguages();
        }
    }
    return includedGoogleLanguages;
}

bool CompareLanguagePairNames(const std::string& a, const std::string& b)
{
    return foundation::LanguagePairKeyDisplayName(a) < foundation::LanguagePairKeyDisplayName(b);
}

// In mode 1 the required language may stand on either side: "fr" keeps both "en to fr" and "fr to
// de". Mode 2 asks the options, and any other mode keeps every pair.
bool FilterLanguagePairs(const std::string& pairKey)
{
    switch (GetLanguagePairFilterMode()) {
    case 1: {
        std::string source, target;
        foundation::SplitLanguagePairKey(pairKey, &source, &target);
        std::string required = GetRequiredLanguage();
        return required == source || required == target;
    }
    case 2: return GetOptions().IsLanguagePairAllowed(pairKey);
    default: return true;
    }
}

std::vector<std::string> BuildLanguagePairList(bool unfiltered)
{
    ServerEngines& engines = ServerEngines::Instance();
    // A copy, because the Google pairs added below and the filter must not change the installed
    // list.
    std::vector<std::string> pairs = engines.GetEngines();
    const std::vector<std::string>& hostGoogle = engines.GoogleLanguages();
    if (!hostGoogle.empty()) {
        std::vector<std::string> kept;
        for (const std::string& language : GetIncludedGoogleLanguages()) {
            if (std::find(hostGoogle.begin(), hostGoogle.end(), language) != hostGoogle.end()) {
                kept.push_back(language);
            }
        }
        // The narrowed list replaces the remembered one, so languages this host does not offer are
        // gone for later calls too.
        includedGoogleLanguages = kept;
        if (!kept.empty()) {
            std::vector<std::string> languages = kept;
            // Only source languages of installed pairs are combined with the Google languages; one
            // that occurs solely as a target is left out.
            std::vector<std::string> sources;
            for (const std::string& pair : pairs) {
                std::string source;
                foundation::SplitLanguagePairKey(pair, &source, nullptr);
                if (std::find(sources.begin(), sources.end(), source) == sources.end()) {
                    sources.push_back(source);
                }
            }
            languages.insert(languages.end(), sources.begin(), sources.end());
            // Every ordered combination is tried. With "hi" kept and "en to fr" and "fr to en"
            // installed, the languages are hi, en and fr; four pairs with hi are added, and the
            // two installed ones are not repeated.
            for (const std::string& first : languages) {
                for (const std::string& second : languages) {
                    if (first == second) {
                        continue;
                    }
                    std::string key = foundation::MakeLanguagePairKey(first, second);
                    if (std::find(pairs.begin(), pairs.end(), key) == pairs.end()) {
                        pairs.push_back(std::move(key));
                    }
                }
            }
        }
    }
    // Counted before the filter, so the report gives the whole number of pairs, and only when it
    // differs from the last one reported.
    int count = static_cast<int>(pairs.size());
    if (count != lastReportedPairCount) {
        lastReportedPairCount = count;
        ReportStatus(0, FoundLanguagePairsText(count, GetOptions().GetHostDisplayName()));
    }
    if (!unfiltered && GetLanguagePairFilterMode() != 0) {
        std::erase_if(pairs, [](const std::string& pair) { return !FilterLanguagePairs(pair); });
    }
    // Sorted last, since pairs were appended above; pairs with equal display names keep their
    // order.
    std::stable_sort(pairs.begin(), pairs.end(), CompareLanguagePairNames);
    return pairs;
}

}  // namespace webaccess
