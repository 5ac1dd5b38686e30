// Time stamps and date texts with an injected clock and POSIX time zones.
#include "foundation/TimeUtilities.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace foundation {
namespace {

// Sets the clock and the time zone for one test and restores both after it.
class TimeUtilitiesTest : public ::testing::Test {
protected:
    // Remembers the zone and also whether there was one, because an unset TZ and an empty TZ are
    // different states to restore.
    void SetUp() override
    {
        const char* zone = std::getenv("TZ");
        hadZone_ = zone != nullptr;
        if (hadZone_) {
            savedZone_ = zone;
        }
    }
    void TearDown() override
    {
        // Removes the injected clock, so that a later test does not see this one's fixed time.
        platform::SetWallClockForTesting(nullptr);
        if (hadZone_) {
            setenv("TZ", savedZone_.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
    }
    // Fixes the time and the zone together. The lambda copies the seconds, since it is called
    // after this function has returned.
    static void At(std::int64_t seconds, const char* zone)
    {
        setenv("TZ", zone, 1);
        platform::SetWallClockForTesting([seconds] { return seconds; });
    }

private:
    bool hadZone_ = false;
    std::string savedZone_;
};

// A POSIX zone rule: one hour ahead of UTC in winter (the sign is reversed there), summer time
// from the last Sunday in March to the last Sunday in October.
constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

TEST_F(TimeUtilitiesTest, DateTexts)
{
    struct Case {
        std::int64_t seconds;
        const char* zone;
        const char* today;
        const char* yesterday;
        const char* stamp;
    };
    // The same second can fall on different days: 1230768000 is midnight on 2009-01-01 in UTC, but
    // 19:00 on 2008-12-31 in EST5. In the autumn case, going back 24 hours from 23:30 lands at
    // 00:30 on the same date, so yesterday has to come from the calendar and not from subtracted
    // seconds.
    const Case cases[] = {
        {1215129600, "UTC0", "2008-07-04", "2008-07-03", "07/04/2008 00:00:00"},
        {1204243200, "UTC0", "2008-02-29", "2008-02-28", "02/29/2008 00:00:00"},
        {1230768000, "UTC0", "2009-01-01", "2008-12-31", "01/01/2009 00:00:00"},
        {1230768000, "EST5", "2008-12-31", "2008-12-30", "12/31/2008 19:00:00"},
        // 00:30 on the day after the spring change: 24 hours earlier is still two days back.
        {1711924200, kCentralEurope, "2024-04-01", "2024-03-31", "04/01/2024 00:30:00"},
        // 23:30 on the day of the autumn change (25 hours long).
        {1730068200, kCentralEurope, "2024-10-27", "2024-10-26", "10/27/2024 23:30:00"},
    };
    for (const Case& c : cases) {
        At(c.seconds, c.zone);
        EXPECT_EQ(TodayDateString(), c.today) << c.seconds << " " << c.zone;
        EXPECT_EQ(YesterdayDateString(), c.yesterday) << c.seconds << " " << c.zone;
        EXPECT_EQ(FormatTimestamp(false), c.stamp) << c.seconds << " " << c.zone;
    }
    At(1215129600, "UTC0");
    // The flag puts a tab in place of the blank between date and time.
    EXPECT_EQ(FormatTimestamp(true), "07/04/2008\t00:00:00");
}

TEST_F(TimeUtilitiesTest, FormatAndReformatDates)
{
    // The year is filled with a blank to two places, month and day with zeros.
    EXPECT_EQ(FormatDate(5, 1, 2), " 5-01-02");
    EXPECT_EQ(FormatDate(2008, 7, 4), "2008-07-04");
    struct Case {
        const char* text;
        const char* expected;
    };
    // Input is month/day/year and needs two slashes. Parts that are not numbers count as 0, so
    // "x/y/z" gives " 0-00-00" and not an empty text.
    const Case cases[] = {
        {"12/31/2008", "2008-12-31"}, {"7/4/2008", "2008-07-04"}, {"2008-12-31", ""},
        {"1/2", ""},                  {"x/y/z", " 0-00-00"},      {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReformatDateString(c.text), c.expected) << c.text;
    }
    // The -1 values show whether a failed parse writes to its outputs. With "3/4/5/6" the third
    // part is 5 and the rest is ignored.
    int a = -1, b = -1, c = -1;
    EXPECT_FALSE(ParseDateString("3/4", a, b, c));
    EXPECT_EQ(a, -1);
    EXPECT_TRUE(ParseDateString("3/4/5/6", a, b, c));
    EXPECT_EQ(c, 5);
}

}  // namespace
}  // namespace foundation
