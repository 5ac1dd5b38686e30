// Time stamps and date texts of the logs, caches and tickets, in local time.
#include "foundation/TimeUtilities.h"

#include "platform/Clock.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace foundation {
namespace {

// Formats the local time and dates as text and turns slash-separated dates into the dashed form.
// The functions that need the time read the clock once, so all fields belong to the same moment,
// and the dashed texts all come from FormatDate. LeadingNumber copies its view because atoi needs
// a terminator; it stops at the first character that is no digit.
int LeadingNumber(std::string_view text)
{
    return std::atoi(std::string(text).c_str());
}

}  // namespace

std::string FormatTimestamp(bool tab)
{
    const platform::LocalTime now = platform::ToLocalTime(platform::WallClockSeconds());
    char text[100];
    std::snprintf(text, sizeof text, "%.2d/%.2d/%d%c%.2d:%.2d:%.2d", now.month, now.day, now.year, tab ? '\t' : ' ',
                  now.hour, now.minute, now.second);
    return text;
}

// The first number is padded with a blank, not a zero: 5, 3, 7 gives " 5-03-07". With four-digit
// years the texts sort in date order.
std::string FormatDate(int first, int second, int third)
{
    char text[40];
    std::snprintf(text, sizeof text, "%2d-%02d-%02d", first, second, third);
    return text;
}

std::string TodayDateString()
{
    const platform::LocalTime now = platform::ToLocalTime(platform::WallClockSeconds());
    return FormatDate(now.year, now.month, now.day);
}

std::string YesterdayDateString()
{
    // The calendar day before today's local date; 24 hours ago is another day around a daylight-saving change.
    using namespace std::chrono;
    const platform::LocalTime now = platform::ToLocalTime(platform::WallClockSeconds());
    const year_month_day today{year{now.year}, month{static_cast<unsigned>(now.month)},
                               day{static_cast<unsigned>(now.day)}};
    // Going through a day count carries over month and year ends: 1 January becomes 31 December of
    // the year before.
    const year_month_day yesterday{sys_days{today} - days{1}};
    return FormatDate(static_cast<int>(yesterday.year()), static_cast<int>(static_cast<unsigned>(yesterday.month())),
                      static_cast<int>(static_cast<unsigned>(yesterday.day())));
}

bool ParseDateString(std::string_view text, int& first, int& second, int& third)
{
    const std::size_t slash1 = text.find('/');
    if (slash1 == std::string_view::npos) {
        return false;
    }
    const std::size_t slash2 = text.find('/', slash1 + 1);
    if (slash2 == std::string_view::npos) {
        return false;
    }
    // The outputs are written only once both slashes are found. The third part runs to the end of
    // the text, but its number ends at the first other character, so "3/7/2024 10:15" gives 3, 7
    // and 2024.
    first = LeadingNumber(text.substr(0, slash1));
    second = LeadingNumber(text.substr(slash1 + 1, slash2 - slash1 - 1));
    third = LeadingNumber(text.substr(slash2 + 1));
    return true;
}

// The numbers are not checked against the calendar: "3/7/2024" gives "2024-03-07", and "a/b/2024"
// gives "2024-00-00".
std::string ReformatDateString(std::string_view text)
{
    int month = 0, day = 0, year = 0;
    if (!ParseDateString(text, month, day, year)) {
        return {};
    }
    return FormatDate(year, month, day);
}

}  // namespace foundation
