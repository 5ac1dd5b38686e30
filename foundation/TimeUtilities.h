// Time stamps and date texts of the logs, caches and tickets, in local time.
#pragma once

#include <string>
#include <string_view>

namespace foundation {

// "MM/DD/YYYY hh:mm:ss" of the local time now, with a tab instead of the blank when asked.
std::string FormatTimestamp(bool tab);

// "%2d-%02d-%02d" of the three numbers in the order given.
std::string FormatDate(int first, int second, int third);

// The local date today and the calendar day before it, as "YYYY-MM-DD".
std::string TodayDateString();
std::string YesterdayDateString();

// Splits "a/b/c" at its first two "/" (text that is no number gives 0); false, with the outputs untouched,
// when the text holds fewer than two "/".
bool ParseDateString(std::string_view text, int& first, int& second, int& third);

// "month/day/year" as "year-month-day"; empty when the text cannot be parsed.
std::string ReformatDateString(std::string_view text);

}  // namespace foundation
