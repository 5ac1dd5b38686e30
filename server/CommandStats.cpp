// The command-statistics map behind its own lock, and the recording of each routed request.
#include "server/CommandStats.h"

#include "server/HTTPConnectionThread.h"
#include "platform/TickCount.h"

#include <map>
#include <mutex>

namespace server {
namespace {

std::mutex& CommandStatsLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

std::map<std::string, CommandStats>& CommandStatsMap()
{
    static auto* map = new std::map<std::string, CommandStats>;
    return *map;
}

}  // namespace

std::string CommandStatsLabel(std::string_view path, bool handled)
{
    if (!path.empty() && path[0] == '?') {
        return "Translate Web Page";
    }
    return handled ? std::string(path) : std::string("Unknown");
}

void RecordCommand(std::string_view method, std::string_view path, bool handled, std::uint32_t sinceThreadStart,
                   std::uint32_t sinceRequestRead)
{
    std::string label = CommandStatsLabel(path, handled);
    std::string key = (method == "get" || method == "post") ? std::string(method) : std::string("other");
    key += label;
    std::lock_guard lock(CommandStatsLock());
    auto [entry, inserted] = CommandStatsMap().try_emplace(key);
    if (inserted) {
        entry->second.label = std::move(label);
    }
    // The totals are 32-bit as the page shows them; unsigned arithmetic wraps instead of overflowing.
    CommandStats& stats = entry->second;
    stats.calls = static_cast<std::int32_t>(static_cast<std::uint32_t>(stats.calls) + 1);
    stats.sinceThreadStart =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(stats.sinceThreadStart) + sinceThreadStart);
    stats.sinceRequestRead =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(stats.sinceRequestRead) + sinceRequestRead);
}

std::vector<CommandStats> GetCommandStats()
{
    std::lock_guard lock(CommandStatsLock());
    std::vector<CommandStats> entries;
    entries.reserve(CommandStatsMap().size());
    for (const auto& [key, stats] : CommandStatsMap()) {
        entries.push_back(stats);
    }
    return entries;
}

void ResetCommandStatsForTesting()
{
    std::lock_guard lock(CommandStatsLock());
    CommandStatsMap().clear();
}

void HTTPConnectionThread::RecordCommandStats(bool handled)
{
    // Tick differences are taken modulo 2^32, so they stay right across the wrap of the tick count.
    std::uint32_t now = platform::GetTickCount();
    RecordCommand(method_, path_, handled, now - GetThreadStartTick(), now - requestReadTick_);
}

}  // namespace server
