// The per-command statistics: calls and times of each request kind, keyed by method and label.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace server {

struct CommandStats {
    std::int32_t calls = 0;
    std::int32_t sinceThreadStart = 0;  // total milliseconds since the connection's thread started
    std::int32_t sinceRequestRead = 0;  // total milliseconds since the request had been read
    std::string label;
};

// The label a request is counted under: its path, "Translate Web Page" for a path that starts with "?",
// "Unknown" when nothing handled it.
std::string CommandStatsLabel(std::string_view path, bool handled);

// Counts one request under method + label. Methods other than "get" and "post" are counted under one key
// of their own, so that clients cannot grow the table with made-up methods.
void RecordCommand(std::string_view method, std::string_view path, bool handled, std::uint32_t sinceThreadStart,
                   std::uint32_t sinceRequestRead);

// A copy of the entries in key order.
std::vector<CommandStats> GetCommandStats();

// Forgets every entry (tests only).
void ResetCommandStatsForTesting();

}  // namespace server
