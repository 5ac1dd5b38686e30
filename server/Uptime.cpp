// The uptime record behind its lock; the tick of the last update is taken when the process starts.
#include "server/Uptime.h"

#include "platform/TickCount.h"

#include <cstdint>
#include <mutex>

namespace server {
namespace {

struct UptimeRecord {
    std::mutex lock;
    double totalMilliseconds = 1;
    double days = 0;
    std::uint32_t lastUpdateTick = platform::GetTickCount();
};

UptimeRecord& Record()
{
    static auto* record = new UptimeRecord;
    return *record;
}

// Made while the process starts, so the uptime counts from then and not from the first status page.
[[maybe_unused]] const UptimeRecord& startRecord = Record();

}  // namespace

double GetUptimeDays()
{
    UptimeRecord& record = Record();
    std::lock_guard lock(record.lock);
    std::uint32_t now = platform::GetTickCount();
    // Modulo 2^32, so the wrap of the tick count after 49.7 days costs nothing.
    std::uint32_t elapsed = now - record.lastUpdateTick;
    record.lastUpdateTick = now;
    record.totalMilliseconds += elapsed;
    record.days += elapsed / 86400000.0;
    return record.days;
}

double GetUptimeMilliseconds()
{
    UptimeRecord& record = Record();
    std::lock_guard lock(record.lock);
    return record.totalMilliseconds;
}

void ResetUptimeForTesting()
{
    UptimeRecord& record = Record();
    std::lock_guard lock(record.lock);
    record.totalMilliseconds = 1;
    record.days = 0;
    record.lastUpdateTick = platform::GetTickCount();
}

}  // namespace server
