#pragma once
// The Date and Time page (its zone, the 24-hour clock, network time and,
// while that is off, the date), and the Set Date page that edits the date
// and time field by field.
#include "deskui/settings/setting_handler.h"
#include "deskui/settings/settings_pages.h"

#include <ctime>
#include <string>

// The time the pages show and edit.
extern struct tm sCurrentTimeInfo;
extern time_t sCurrentTime;

class DateTimeMenu : public SavingSettingPage {
public:
    DateTimeMenu();

protected:
    void rebuildRows() override;
};

// Applies the edited date and time when it closes, if any field changed.
class SetDateMenu : public SettingPage {
public:
    SetDateMenu();
    ~SetDateMenu() override;
    // A field's handler changed its value.
    void markChanged() { mChanged = true; }

private:
    bool mChanged = false;
};

// Days of a month (0..11) of a year (since 1900), Gregorian.
int monthLength(int month, int yearsSince1900);
// The clock text of a broken-down local time, after mktime has normalised
// it (a 31st of February is a day of March): "%Y-%m-%d %H:%M:%S". The
// daylight saving time is left to mktime.
std::string clockTextOf(struct tm time, time_t *seconds);

// One field of sCurrentTimeInfo stepped with LEFT and RIGHT, wrapping
// between its bounds; the day's upper bound is the month's length.
class DateFieldHandler : public ValueHandler {
public:
    enum Field { kYear, kMonth, kDay, kHour, kMinute, kSecond };
    DateFieldHandler(Field field, SetDateMenu *page);
    void changeValue(int key) override;
    const char *getShowValue() override;
    int value() const { return mValue; }

private:
    Field mField;
    SetDateMenu *mPage; // not owned
    int mValue;
    char mText[32] = "";
};
