// The statistics of finished translation requests: totals, the slowest request, and calls per language pair
// and per client kind. The end of each request writes them; the status page reads them.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace server {

struct RequestTotals {
    std::uint32_t requestCount = 0;
    double totalLengthToTranslate = 0;
    std::uint32_t longestTime = 0;  // milliseconds
    std::int32_t longestLength = 0;  // the length to translate of that request
};

struct CallTotals {
    std::int32_t calls = 0;
    std::int32_t milliseconds = 0;
};

// Every finished translation request, answered or refused (under the totals lock).
void RecordFinishedRequest(std::uint32_t elapsedMilliseconds, std::int32_t lengthToTranslate);
// A request that was translated: one call and its time for its pair (the pair's display text) and for the
// client kind, each under its own lock.
void RecordTranslatedRequest(const std::string& pairKey, const std::string& clientKind,
                             std::uint32_t elapsedMilliseconds);

// Copies, taken under the lock of each.
RequestTotals GetRequestTotals();
std::map<std::string, CallTotals> GetPairStatistics();
std::map<std::string, CallTotals> GetClientStatistics();

// Forgets everything (tests only).
void ResetRequestStatisticsForTesting();

}  // namespace server
