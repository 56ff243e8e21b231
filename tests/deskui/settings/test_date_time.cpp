// The date and time fields of the Set Date page: their ranges and wrapping,
// the month lengths, and the clock text of what was set.
#include "deskui/settings/date_time_pages.h"
#include "deskui/shell/command_codes.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {
// Tests the date fields, which keep no date of their own but edit the shared sCurrentTimeInfo, and
// the conversion of that date to clock text and seconds. The helper builds a struct tm from
// calendar numbers, so 2023-01-31 becomes year 123, month 0, day 31. It does not check the day
// against the month, which lets a test start from February 31. Tests that need seconds set TZ
// first and call tzset() so that the C library takes up the zone.
struct tm dateOf(int year, int month, int day, int hour = 12, int minute = 0, int second = 0)
{
    struct tm time = {};
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = day;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    return time;
}

TEST(SetDate, MonthLengths)
{
    struct Case {
        int month, year, days;
    };
    // Years divisible by 100 are leap years only when 400 divides them too: 2000 has a February
    // 29, while 1900 and 2100 do not.
    const Case cases[] = {{2, 2000, 29}, {2, 1900, 28}, {2, 2100, 28}, {2, 2024, 29}, {2, 2023, 28},
                          {4, 2023, 30}, {6, 2023, 30}, {9, 2023, 30}, {11, 2023, 30}, {1, 2023, 31},
                          {12, 2023, 31}, {7, 2023, 31}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.month << "/" << c.year);
        EXPECT_EQ(monthLength(c.month - 1, c.year - 1900), c.days);
    }
}

TEST(SetDate, FieldsWrapAtTheirBounds)
{
    struct Case {
        DateFieldHandler::Field field;
        struct tm start;
        int key;
        const char *shown;
    };
    // The upper bound of the day comes from the month and year in the start date: LEFT from
    // February 1, 2023 gives 28, and RIGHT from April 30 gives 1.
    const Case cases[] = {
        {DateFieldHandler::kYear, dateOf(1900, 5, 5), CODE_LEFT, "3000"},
        {DateFieldHandler::kYear, dateOf(3000, 5, 5), CODE_RIGHT, "1900"},
        {DateFieldHandler::kMonth, dateOf(2023, 12, 5), CODE_RIGHT, "1"},
        {DateFieldHandler::kMonth, dateOf(2023, 1, 5), CODE_LEFT, "12"},
        {DateFieldHandler::kDay, dateOf(2024, 2, 29), CODE_RIGHT, "1"},
        {DateFieldHandler::kDay, dateOf(2023, 2, 1), CODE_LEFT, "28"},
        {DateFieldHandler::kDay, dateOf(2023, 4, 30), CODE_RIGHT, "1"},
        {DateFieldHandler::kHour, dateOf(2023, 4, 30, 23), CODE_RIGHT, "0"},
        {DateFieldHandler::kMinute, dateOf(2023, 4, 30, 1, 0), CODE_LEFT, "59"},
        {DateFieldHandler::kSecond, dateOf(2023, 4, 30, 1, 0, 59), CODE_RIGHT, "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown);
        sCurrentTimeInfo = c.start;
        DateFieldHandler handler(c.field, nullptr);
        handler.changeValue(c.key);
        EXPECT_STREQ(handler.getShowValue(), c.shown);
        // A is no stepping key and must leave the value just reached alone.
        handler.changeValue(CODE_A);
        EXPECT_STREQ(handler.getShowValue(), c.shown);
    }
}

TEST(SetDate, ADaySetStaysWhenTheMonthChangesAndCarriesOnApplying)
{
    setenv("TZ", "UTC", 1);
    tzset();
    sCurrentTimeInfo = dateOf(2023, 1, 31, 8, 30, 0);
    DateFieldHandler month(DateFieldHandler::kMonth, nullptr);
    DateFieldHandler day(DateFieldHandler::kDay, nullptr);
    // Stepping the month does not clamp the day, so the fields now hold February 31, 2023. That is
    // three days past the 28th, and the clock text carries it to March 3.
    month.changeValue(CODE_RIGHT);
    EXPECT_STREQ(day.getShowValue(), "31");
    EXPECT_EQ(clockTextOf(sCurrentTimeInfo, nullptr), "2023-03-03 08:30:00");

    // In a leap year the same day is only two past the end of February, which gives March 2.
    sCurrentTimeInfo = dateOf(2024, 2, 31, 23, 59, 59);
    time_t seconds = 0;
    EXPECT_EQ(clockTextOf(sCurrentTimeInfo, &seconds), "2024-03-02 23:59:59");
    EXPECT_EQ(seconds, 1709423999);
    unsetenv("TZ");
    tzset();
}

TEST(SetDate, DaylightSavingIsLeftToTheZone)
{
    // A summer date of a zone with summer time: the stored flag of a winter
    // date must not shift it by an hour.
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    struct tm summer = dateOf(2023, 7, 1, 12, 0, 0);
    // Taken at its word, this flag would read 12:00 as winter time and the text would come out as
    // 13:00. The expected seconds stand for 10:00 UTC, which is noon in Berlin in July.
    summer.tm_isdst = 0;
    time_t seconds = 0;
    EXPECT_EQ(clockTextOf(summer, &seconds), "2023-07-01 12:00:00");
    EXPECT_EQ(seconds, 1688205600);
    unsetenv("TZ");
    tzset();
}
} // namespace
