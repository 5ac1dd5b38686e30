// Language lists of the translation host, their registry caches and the daily version check.
#include "webaccess/RemoteHostClient.h"

#include "foundation/CodePageConversion.h"
#include "foundation/Exceptions.h"
#include "foundation/FeatureCachePrefs.h"
#include "foundation/LanguageNames.h"
#include "foundation/RegistryPrefs.h"
#include "foundation/TimeUtilities.h"
#include "platform/TickCount.h"
#include "text/ElementReading.h"
#include "webaccess/HGXOptions.h"
#include "webaccess/InternetSession.h"
#include "webaccess/ServerCaches.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

namespace webaccess {
namespace {

// Both list fetches follow one path: RefreshServerCaches has CheckHostVersion compare the host's
// version text with the stored one and, on a change, drops the stored pairs and engine features.
// The fetch then parses the answer kept in the registry or, when there is none, posts the request
// and stores what comes back. Each list has its own lock, held for the whole fetch, HTTP calls
// included. versionMutex is taken inside it for short moments, so code holding versionMutex must
// not take a list lock.
constexpr int kHostCallTimeoutMilliseconds = 5000;
constexpr std::uint32_t kVersionRetryWaitMilliseconds = 5000;
constexpr const char* kPairsValue = "Language Pairs";
constexpr const char* kGoogleLanguagesValue = "GoogleLanguages";
constexpr const char* kDateValue = "DateLastChecked";

// Versions known to this process and the time of the last failed check. Guarded, since any thread may
// fetch; the lock is never held over an HTTP call.
std::mutex versionMutex;
std::map<std::string, std::u16string> hostVersions;
// Ticks are compared as a difference so that the 49.7-day wrap cannot block checks for weeks.
std::optional<std::uint32_t> lastFailedCheck;

// A second caller waits here while the first one fetches, and then finds the registry value that
// the first one stored instead of posting the same request again.
std::mutex& PairsLock()
{
    static std::mutex lock;
    return lock;
}

std::mutex& GoogleLanguagesLock()
{
    static std::mutex lock;
    return lock;
}

std::string HostKeyWord() { return foundation::MakeServerCacheKeyWord(GetTranslationHostURL()); }

// Takes versionMutex itself, so a caller must not hold it already. One failure time serves all
// hosts. The unsigned difference stays right across the wrap: a failure at 0xFFFFFF00 seen at
// 0x00000100 is 0x200, or 512 ms old, and still waits.
bool RetryWaitRunning()
{
    std::lock_guard lock(versionMutex);
    return lastFailedCheck && platform::GetTickCount() - *lastFailedCheck < kVersionRetryWaitMilliseconds;
}

}  // namespace

// Searches for literal text rather than parsing XML, so another spacing or attribute order is not
// found. An element that is cut off ends the scan, and the pairs found before it are still
// returned.
std::vector<std::string> ParseInstalledLanguagePairs(std::u16string_view answer)
{
    constexpr std::u16string_view kStart = u"<LanguagePair from=\"";
    constexpr std::u16string_view kMiddle = u"\" to=\"";
    constexpr std::u16string_view kEnd = u"\"></LanguagePair>";
    std::vector<std::string> pairs;
    std::size_t start = answer.find(kStart);
    while (start != std::u16string_view::npos) {
        std::size_t sourceAt = start + kStart.size();
        std::size_t middle = answer.find(kMiddle, sourceAt);
        if (middle == std::u16string_view::npos) {
            break;
        }
        std::size_t targetAt = middle + kMiddle.size();
        std::size_t end = answer.find(kEnd, targetAt);
        if (end == std::u16string_view::npos) {
            break;
        }
        pairs.push_back(foundation::MakeLanguagePairKey(
            foundation::WideToAnsi(answer.substr(sourceAt, middle - sourceAt)),
            foundation::WideToAnsi(answer.substr(targetAt, end - targetAt))));
        // The middle part lies behind the start tag just handled, so the same element cannot be
        // found twice and the loop moves on.
        start = answer.find(kStart, middle);
    }
    return pairs;
}

std::vector<std::string> ParseGoogleLanguages(std::string_view answer)
{
    std::vector<std::string> languages;
    std::ptrdiff_t position = 0;
    // The loop relies on GetElementTextA to move the position on and to make it negative when no
    // element is left. The text of that last call is dropped; an empty element is skipped without
    // ending the loop.
    while (position >= 0) {
        std::string language = text::GetElementTextA(answer, "Language", position);
        if (position >= 0 && !language.empty()) {
            languages.push_back(std::move(language));
        }
    }
    return languages;
}

// Tries the cheapest source first: the version held in memory, then the registry text if its check
// date is today, then the host. Only a fresh answer can set changed; the earlier returns leave it
// false.
std::u16string CheckHostVersion(const std::string& host, bool& changed)
{
    changed = false;
    std::string keyWord = foundation::MakeServerCacheKeyWord(host);
    std::u16string stored;
    {
        std::lock_guard lock(versionMutex);
        if (auto known = hostVersions.find(host); known != hostVersions.end()) {
            return known->second;
        }
    }
    stored = foundation::AnsiToWide(foundation::HostFeaturesCachePrefs(host).ReadString(keyWord, ""));
    bool known = !stored.empty();
    if (known) {
        std::lock_guard lock(versionMutex);
        // The lock was released during the registry read, so another thread may have entered a
        // version meanwhile; emplace keeps that one.
        hostVersions.emplace(host, stored);
    }
    if (known && ServerVersionDateCheck(keyWord).ReadString(kDateValue, "") == foundation::TodayDateString()) {
        return stored;
    }
    if (RetryWaitRunning()) {
        return {};
    }
    std::u16string answer;
    try {
        answer = InternetSession(host).Get("VersionInfo.htm", kHostCallTimeoutMilliseconds, false);
        // No connection at all also gives an empty text; that is no version, and must not wipe the caches.
        if (answer.empty()) {
            throw foundation::StringException("No version answer from " + host);
        }
        {
            // The fresh answer replaces the stored text, so later calls of this process see the new version.
            std::lock_guard lock(versionMutex);
            hostVersions.insert_or_assign(host, answer);
        }
        // With nothing stored, the first answer differs from the empty text and counts as a
        // change, so lists cached earlier are dropped too.
        changed = answer != stored;
        if (changed && !IsLocalInstallation()) {
            foundation::HostFeaturesCachePrefs(host).SetString(keyWord, foundation::WideToAnsi(answer));
        }
        // Written only after an answer was accepted. A failed request leaves the old date, so a
        // later process does not take the host for checked today.
        ServerVersionDateCheck(keyWord).SetString(kDateValue, foundation::TodayDateString());
    } catch (...) {
        // Any failure in the block above, a registry write included, ends as an empty text and
        // starts the retry wait instead of reaching the caller.
        std::lock_guard lock(versionMutex);
        lastFailedCheck = platform::GetTickCount();
        answer.clear();
    }
    return answer;
}

void RefreshServerCaches()
{
    std::string host = GetTranslationHostURL();
    bool changed = false;
    CheckHostVersion(host, changed);
    if (!changed) {
        return;
    }
    try {
        ServerLanguagePairCache(foundation::MakeServerCacheKeyWord(host)).DeleteValue(kPairsValue);
    } catch (const foundation::QuorvantaException&) {
    }
    // Kept apart from the block above, so that a failure to delete the pairs does not keep the
    // engine features.
    try {
        foundation::EngineFeaturesCachePrefs features(host);
        std::string path = features.GetPath();
        // A sub key is deleted through its parent, so the last path component is cut off:
        // "A\B\EngineFeatures" becomes "A\B".
        path.erase(path.rfind('\\'));
        foundation::Registry(features.GetHive(), path).DeleteSubKey("EngineFeatures");
    } catch (const foundation::QuorvantaException&) {
    }
}

std::vector<std::string> FetchInstalledLanguagePairs()
{
    std::lock_guard lock(PairsLock());
    RefreshServerCaches();
    ServerLanguagePairCache cache(HostKeyWord());
    std::u16string answer = foundation::AnsiToWide(cache.ReadString(kPairsValue, ""));
    if (answer.empty()) {
        answer = InternetSession().Post("GetInstalledLanguagePairs", u"", kHostCallTimeoutMilliseconds);
        if (!answer.empty()) {
            // The raw answer is stored, not the parsed keys, so a cached and a fresh list go
            // through the same parser.
            cache.SetString(kPairsValue, foundation::WideToAnsi(answer));
        }
    }
    return ParseInstalledLanguagePairs(answer);
}

std::vector<std::string> FetchGoogleLanguages(bool includeOverlaps)
{
    std::lock_guard lock(GoogleLanguagesLock());
    RefreshServerCaches();
    ServerGoogleLanguagesCache cache(HostKeyWord());
    std::string answer = cache.ReadString(kGoogleLanguagesValue, "");
    if (answer.empty()) {
        // The argument is inverted on its way to the host: includeOverlaps false sends
        // SuppressOverlaps=1.
        std::string path = std::string("GetGoogleLanguages?SuppressOverlaps=") + (includeOverlaps ? "0" : "1");
        answer = foundation::WideToAnsi(InternetSession().Post(path, u"", kHostCallTimeoutMilliseconds));
        if (!answer.empty()) {
            cache.SetString(kGoogleLanguagesValue, answer);
        }
    }
    return ParseGoogleLanguages(answer);
}

// Clears the state in memory only; versions and dates in the registry stay.
void ResetRemoteHostStateForTesting()
{
    std::lock_guard lock(versionMutex);
    hostVersions.clear();
    lastFailedCheck.reset();
}

}  // namespace webaccess
