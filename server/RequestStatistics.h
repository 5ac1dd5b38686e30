// Process-wide counters of finished translation requests, written at the end of each request and shown on
// the status page.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace server {

struct StatisticsEntry {
    int calls = 0;
    int totalMilliseconds = 0;
};

struct RequestTotals {
    std::uint32_t requestCount = 0;        // every finished translation request, answered or refused
    double totalLengthToTranslate = 0;
    std::uint32_t longestMilliseconds = 0;
    std::int32_t longestLength = 0;        // the length to translate of the longest request
};

// Counts one finished request in the totals.
void CountFinishedRequest(std::uint32_t elapsedMilliseconds, std::int32_t lengthToTranslate);
// Adds a translated request to the entry of its pair (the display text in the UI language of the moment)
// and to the entry of its client kind.
void CountTranslation(const std::u16string& pairDisplayName, const std::string& clientKind,
                      std::uint32_t elapsedMilliseconds);

// Copies for the status page.
RequestTotals GetRequestTotals();
std::map<std::u16string, StatisticsEntry> GetPairStatistics();
std::map<std::string, StatisticsEntry> GetClientStatistics();

void ResetRequestStatisticsForTesting();

}  // namespace server
