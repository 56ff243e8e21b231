/*
 * Builds the Date and Time page and the Set Date page, and sets the clock to what was chosen. The
 * two pages share sCurrentTimeInfo: rebuildRows fills it from the clock, the DateFieldHandler rows
 * copy their fields from it and write changes back, and the SetDateMenu destructor turns it into a
 * time and runs the tools. The Date and Time rows must therefore be built with network time off
 * before Set Date opens, or its fields start from whatever the struct last held.
 */
#include "deskui/settings/date_time_pages.h"

#include "common/child_process.h"
#include "common/logger.h"
#include "common/settings_store.h"
#include "deskui/settings/open_window_action.h"
#include "deskui/settings/setting_items.h"
#include "deskui/shell/command_codes.h"
#include "deskui/shell/lang.h"

#include <cstdio>

// A snapshot in local time, not a running clock: the date row shows the moment its rows were
// built, or the date set since.
struct tm sCurrentTimeInfo = {};
time_t sCurrentTime = 0;

namespace {
enum Label {
    kStrDefault = 109,
    kStrDateAndTime = 171,
    kStr24Hour = 172,
    kStrNetworkTime = 173,
    kStrSetDate = 174,
    kStrTimeZone = 176,
    kStrYear = 177,
    kStrMonth = 178,
    kStrDay = 179,
    kStrHour = 180,
    kStrMinute = 181,
    kStrSecond = 182,
};

// Counted from 1900 as tm_year is, so the year field runs from 1900 to 3000.
constexpr int kYearsMax = 1100; // 3000

// The zone in use, or "Default"; LEFT and RIGHT change nothing (the row's
// action opens the picker).
class TimeZoneReader : public ValueHandler {
public:
    void changeValue(int) override {}
    const char *getShowValue() override
    {
        // Held in a member because the caller gets a pointer into it, good until the next call.
        mText = getTimeZone();
        return mText.empty() ? getLangStr(kStrDefault) : mText.c_str();
    }

private:
    std::string mText;
};

// The date and time being shown; the row's action opens the Set Date page.
class DateTimeReader : public ValueHandler {
public:
    void changeValue(int) override {}
    const char *getShowValue() override
    {
        // On a result of 0 strftime leaves the buffer's contents undefined, so it is emptied.
        if (strftime(mText, sizeof mText, "%m/%d/%Y %H:%M:%S", &sCurrentTimeInfo) == 0)
            mText[0] = '\0';
        return mText;
    }

private:
    char mText[64] = "";
};

class HourFormatSwitch : public SwitchHandler {
public:
    bool getValue() override { return get24HourClock() != 0; }
    void setValue(bool on) override { set24HourClock(on ? 1 : 0); }
};

// Network time: the page's rows follow it (the date row only without it),
// and the time service is enabled or stopped with it.
class NeteworkTimeSwitch : public SwitchHandler {
public:
    explicit NeteworkTimeSwitch(SettingMenu *page) : mPage(page) {}
    bool getValue() override { return getSyncTimeFromNetwork() != 0; }
    void setValue(bool on) override
    {
        setSyncTimeFromNetwork(on ? 1 : 0);
        // Comes after the setting is stored, since rebuildRows reads it to decide on the date row.
        // It is a request and not a direct call because rebuildRows begins by freeing the list
        // that holds this switch's row.
        mPage->requestRebuild();
        if (on) {
            oprintf("enable ntpd service\n");
            runProgram({"/etc/init.d/sysntpd", "enable"});
            runProgram({"/etc/init.d/ntpd", "restart"});
        } else {
            oprintf("disable ntpd service\n");
            runProgram({"/etc/init.d/sysntpd", "disable"});
            runProgram({"/etc/init.d/ntpd", "stop"});
        }
    }

private:
    SettingMenu *mPage; // not owned
};

bool isLeapYear(int year)
{
    // 2024 and 2000 are leap years, 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Points into the caller's struct, so writing through it changes the date itself, in the units of
// struct tm.
int *fieldOf(struct tm &time, DateFieldHandler::Field field)
{
    switch (field) {
    case DateFieldHandler::kYear: return &time.tm_year;
    case DateFieldHandler::kMonth: return &time.tm_mon;
    case DateFieldHandler::kDay: return &time.tm_mday;
    case DateFieldHandler::kHour: return &time.tm_hour;
    case DateFieldHandler::kMinute: return &time.tm_min;
    default: return &time.tm_sec;
    }
}
} // namespace

int monthLength(int month, int yearsSince1900)
{
    // Months count from 0: 3, 5, 8 and 10 are April, June, September and November, and 1 is
    // February. A year of 124 is 2024, which gives February 29 days.
    switch (month) {
    case 3:
    case 5:
    case 8:
    case 10: return 30;
    case 1: return isLeapYear(yearsSince1900 + 1900) ? 29 : 28;
    default: return 31;
    }
}

// Works on its own copy, so the caller's struct keeps the values as typed. mktime carries fields
// that are out of range: 31 February 2024 becomes 2 March. The text is empty when mktime gives -1
// or the text does not fit; seconds receives mktime's result in either case.
std::string clockTextOf(struct tm time, time_t *seconds)
{
    // Lets mktime find out whether daylight saving applies on the new date; the old flag could
    // shift the time by an hour.
    time.tm_isdst = -1;
    time_t when = mktime(&time);
    if (seconds)
        *seconds = when;
    char text[64] = "";
    if (when == static_cast<time_t>(-1) || strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &time) == 0)
        return std::string();
    return text;
}

DateFieldHandler::DateFieldHandler(Field field, SetDateMenu *page)
    : mField(field), mPage(page), mValue(*fieldOf(sCurrentTimeInfo, field))
{
}

void DateFieldHandler::changeValue(int key)
{
    if (key != CODE_LEFT && key != CODE_RIGHT)
        return;
    // The range for minutes and seconds, which the default case below leaves as it is.
    int low = 0, high = 59;
    switch (mField) {
    case kYear: high = kYearsMax; break;
    case kMonth: high = 11; break;
    case kDay:
        low = 1;
        // Taken from the month and year set at this moment. Changing those later does not touch
        // the day; clockTextOf carries an extra day over into the next month.
        high = monthLength(sCurrentTimeInfo.tm_mon, sCurrentTimeInfo.tm_year);
        break;
    case kHour: high = 23; break;
    default: break;
    }
    int value = mValue + (key == CODE_RIGHT ? 1 : -1);
    // Wraps at both ends: RIGHT on December gives 12, above 11, and so 0; LEFT on January gives -1
    // and so 11.
    if (value > high || value < low)
        value = value > high ? low : high;
    mValue = value;
    *fieldOf(sCurrentTimeInfo, mField) = value;
    if (mPage)
        mPage->markChanged();
}

const char *DateFieldHandler::getShowValue()
{
    // Just the shown number is shifted: 124 reads 2024 and month 0 reads 1, while mValue stays in
    // struct tm's units.
    int shown = mValue + (mField == kYear ? 1900 : mField == kMonth ? 1 : 0);
    snprintf(mText, sizeof mText, "%d", shown);
    return mText;
}

DateTimeMenu::DateTimeMenu()
{
    rebuildRows();
}

void DateTimeMenu::rebuildRows()
{
    freeListItem();
    addRow(new SettingValueItem(new OpenWindowAction(SETTINGS_TYPE_ZONE_PICKER, kStrTimeZone, nullptr), mRowFocusedBg,
                                mRowNormalBg, ValueRowImages(), kStrTimeZone, new TimeZoneReader()));
    addSwitchRow(kStr24Hour, new HourFormatSwitch());
    addSwitchRow(kStrNetworkTime, new NeteworkTimeSwitch(this));
    // With network time on there is no date row and the shared date is not refreshed.
    if (!getSyncTimeFromNetwork()) {
        sCurrentTime = time(nullptr);
        localtime_r(&sCurrentTime, &sCurrentTimeInfo);
        addRow(new SettingValueItem(new OpenWindowAction(SETTINGS_TYPE_SET_DATE, kStrSetDate, nullptr),
                                    mRowFocusedBg, mRowNormalBg, ValueRowImages(), kStrSetDate, new DateTimeReader()));
    }
}

SetDateMenu::SetDateMenu()
{
    const DateFieldHandler::Field fields[] = {DateFieldHandler::kYear, DateFieldHandler::kMonth,
                                              DateFieldHandler::kDay,  DateFieldHandler::kHour,
                                              DateFieldHandler::kMinute, DateFieldHandler::kSecond};
    // Runs parallel to fields, so the two lists and the 6 below must change together.
    const int labels[] = {kStrYear, kStrMonth, kStrDay, kStrHour, kStrMinute, kStrSecond};
    for (int i = 0; i < 6; ++i)
        addValueRow(labels[i], new DateFieldHandler(fields[i], this));
}

SetDateMenu::~SetDateMenu()
{
    freeImages();
    // Only what the user set: leaving unchanged would set the clock back to
    // when the Date and Time page was opened.
    if (!mChanged)
        return;
    // Turns the edited fields into a time once, on leaving, so half-made changes do not reach the
    // clock.
    std::string text = clockTextOf(sCurrentTimeInfo, &sCurrentTime);
    if (text.empty()) {
        oprintf("the date set is out of range\n");
        return;
    }
    // The Date and Time page shows the date as it was taken: a 31st of
    // February as the day of March it became.
    localtime_r(&sCurrentTime, &sCurrentTimeInfo);
    oprintf("set time to %s , %ld\n", text.c_str(), static_cast<long>(sCurrentTime));
    // The text goes as one argument in spite of its space. This must come before hwclock -w, which
    // copies the system clock to the hardware clock.
    runProgram({"date", "-s", text});
    runProgram({"hwclock", "-w"});
}
