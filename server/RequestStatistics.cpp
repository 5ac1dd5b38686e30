// The request statistics behind the totals, pair-statistics and client-statistics locks.
#include "server/RequestStatistics.h"

#include <mutex>

namespace server {
namespace {

// One map of call totals with its lock; never destroyed, so a request ending during exit finds it.
struct CallTable {
    std::mutex lock;
    std::map<std::string, CallTotals> entries;

    // A key seen for the first time gets a zeroed entry from the map before it is counted.
    void Add(const std::string& key, std::uint32_t milliseconds)
    {
        std::lock_guard guard(lock);
        CallTotals& totals = entries[key];
        // The sums are done unsigned because signed overflow is undefined. A count of 2147483647
        // wraps to -2147483648, and the milliseconds can do so after about 24.8 days of summed
        // time.
        totals.calls = static_cast<std::int32_t>(static_cast<std::uint32_t>(totals.calls) + 1);
        totals.milliseconds = static_cast<std::int32_t>(static_cast<std::uint32_t>(totals.milliseconds) + milliseconds);
    }
    // Returns a full copy, so the caller can walk it without holding the lock.
    std::map<std::string, CallTotals> Copy()
    {
        std::lock_guard guard(lock);
        return entries;
    }
    void Clear()
    {
        std::lock_guard guard(lock);
        entries.clear();
    }
};

CallTable& PairTable()
{
    static auto* table = new CallTable;
    return *table;
}

CallTable& ClientTable()
{
    static auto* table = new CallTable;
    return *table;
}

std::mutex& TotalsLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}
RequestTotals totals;  // guarded by TotalsLock()

}  // namespace

void RecordFinishedRequest(std::uint32_t elapsedMilliseconds, std::int32_t lengthToTranslate)
{
    std::lock_guard lock(TotalsLock());
    ++totals.requestCount;
    totals.totalLengthToTranslate += lengthToTranslate;
    // A tie keeps the earlier request: after 500 ms with length 80, another 500 ms with length 90
    // leaves 80.
    if (elapsedMilliseconds > totals.longestTime) {
        totals.longestTime = elapsedMilliseconds;
        totals.longestLength = lengthToTranslate;
    }
}

void RecordTranslatedRequest(const std::string& pairKey, const std::string& clientKind,
                             std::uint32_t elapsedMilliseconds)
{
    // The two tables are locked one after the other, so a reader in between can see the pair
    // counted but not yet the client.
    PairTable().Add(pairKey, elapsedMilliseconds);
    ClientTable().Add(clientKind, elapsedMilliseconds);
}

RequestTotals GetRequestTotals()
{
    std::lock_guard lock(TotalsLock());
    return totals;
}

std::map<std::string, CallTotals> GetPairStatistics() { return PairTable().Copy(); }

std::map<std::string, CallTotals> GetClientStatistics() { return ClientTable().Copy(); }

void ResetRequestStatisticsForTesting()
{
    {
        // The block releases the totals lock before the tables take theirs, so no two locks are
        // held together.
        std::lock_guard lock(TotalsLock());
        totals = {};
    }
    PairTable().Clear();
    ClientTable().Clear();
}

}  // namespace server
