// The translation host's installed language pairs and Google languages, cached per host in the registry
// and thrown away when the host's version changes (checked at most once a day).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace webaccess {

// Pair keys ("en to fr") of the host's installed pairs, in the order of its answer. HTTP failures of the
// request (foundation::StringException, foundation::HttpErrorException) reach the caller; nothing is
// cached then, nor when the answer is empty.
std::vector<std::string> FetchInstalledLanguagePairs();
// Language codes the host offers through Google. The argument only shapes the request: a cached list is
// returned as it is.
std::vector<std::string> FetchGoogleLanguages(bool includeOverlaps);

// The daily version check of the translation host; a changed version deletes the cached pairs and the
// host's cached engine features.
void RefreshServerCaches();
// The host's version text, or empty while a failed check waits to be retried (5 s).
std::u16string CheckHostVersion(const std::string& host, bool& changed);

// The pair keys of the LanguagePair elements of an answer, written exactly as a server writes them.
std::vector<std::string> ParseInstalledLanguagePairs(std::u16string_view answer);
// The non-empty texts of the "Language" elements of an answer.
std::vector<std::string> ParseGoogleLanguages(std::string_view answer);

// Forgets the versions known to this process and any pending retry wait.
void ResetRemoteHostStateForTesting();

}  // namespace webaccess
