// The request counters, each group under its own lock; the locks are taken one at a time.
#include "server/RequestStatistics.h"

#include <mutex>

namespace server {
namespace {

struct Statistics {
    std::mutex totalsLock;
    RequestTotals totals;
    std::mutex pairLock;
    std::map<std::u16string, StatisticsEntry> pairs;
    std::mutex clientLock;
    std::map<std::string, StatisticsEntry> clients;
};

Statistics& Current()
{
    // Never destroyed: a connection still ending while the process exits may count its request.
    static auto* statistics = new Statistics;
    return *statistics;
}

void Add(StatisticsEntry& entry, std::uint32_t elapsedMilliseconds)
{
    entry.calls += 1;
    entry.totalMilliseconds += static_cast<int>(elapsedMilliseconds);
}

}  // namespace

void CountFinishedRequest(std::uint32_t elapsedMilliseconds, std::int32_t lengthToTranslate)
{
    Statistics& statistics = Current();
    std::lock_guard lock(statistics.totalsLock);
    RequestTotals& totals = statistics.totals;
    totals.requestCount += 1;
    totals.totalLengthToTranslate += lengthToTranslate;
    if (elapsedMilliseconds > totals.longestMilliseconds) {
        totals.longestMilliseconds = elapsedMilliseconds;
        totals.longestLength = lengthToTranslate;
    }
}

void CountTranslation(const std::u16string& pairDisplayName, const std::string& clientKind,
                      std::uint32_t elapsedMilliseconds)
{
    Statistics& statistics = Current();
    {
        std::lock_guard lock(statistics.pairLock);
        Add(statistics.pairs[pairDisplayName], elapsedMilliseconds);
    }
    std::lock_guard lock(statistics.clientLock);
    Add(statistics.clients[clientKind], elapsedMilliseconds);
}

RequestTotals GetRequestTotals()
{
    Statistics& statistics = Current();
    std::lock_guard lock(statistics.totalsLock);
    return statistics.totals;
}

std::map<std::u16string, StatisticsEntry> GetPairStatistics()
{
    Statistics& statistics = Current();
    std::lock_guard lock(statistics.pairLock);
    return statistics.pairs;
}

std::map<std::string, StatisticsEntry> GetClientStatistics()
{
    Statistics& statistics = Current();
    std::lock_guard lock(statistics.clientLock);
    return statistics.clients;
}

void ResetRequestStatisticsForTesting()
{
    Statistics& statistics = Current();
    {
        std::lock_guard lock(statistics.totalsLock);
        statistics.totals = {};
    }
    {
        std::lock_guard lock(statistics.pairLock);
        statistics.pairs.clear();
    }
    std::lock_guard lock(statistics.clientLock);
    statistics.clients.clear();
}

}  // namespace server
