/*
 * Lists the hardware tests with their verdicts and opens test windows from it. Building the list
 * reads the stored verdicts, the stress test's running time and the state of the SD card; the rows
 * keep pointers to the menu's own values, so a change there shows with the next draw. A test
 * window goes onto the global window list, while the stress test hands over a command line and
 * leaves with a launch code.
 */
#include "deskui/settings/hw_test_menu.h"

#include "common/logger.h"
#include "deskui/library/model/handoff_file.h"
#include "deskui/settings/hw_test_results.h"
#include "deskui/settings/hw_test_windows.h"
#include "deskui/settings/setting_items.h"
#include "deskui/shell/background.h"
#include "deskui/shell/command_codes.h"
#include "deskui/shell/screen.h"
#include "deskui/shell/status_bar.h"
#include "deskui/shell/storage_mounts.h"
#include "deskui/shell/text.h"
#include "deskui/shell/theme.h"
#include "deskui/shell/window.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unistd.h>

// The header's extern declaration gives this const array external linkage; without that include it
// would be local to this file.
const char kStressTestLine[] =
    "cd /usr/orvani/bin/;HOME=/mnt/SDCARD/test/  /usr/orvani/bin/mame4allx /mnt/SDCARD/test/dino.zip";

namespace {
// The same path ends kStressTestLine: select() checks this one and launches the other, so change
// both together.
const char kStressGame[] = "/mnt/SDCARD/test/dino.zip";
const char kRowBgFocused[] = "skin/list-item-1line-sort-bg-f.png";
const char kRowBgNormal[] = "skin/list-item-1line-sort-bg-n.png";
const SDL_Color kFail = {255, 0, 0, 255};
const SDL_Color kPass = {0, 255, 0, 255};
const SDL_Color kUntested = {64, 64, 64, 255};
const SDL_Color kGreyed = {128, 128, 128, 255};

// The first five values equal HwTestItem and index gTestStatus; all six follow the order of the
// constructor's labels.
enum Row { kKeyRow, kLcdRow, kSoundRow, kUsbRow, kSdRow, kStressRow };

// Takes over the window: it is deleted when there is no window list, else initialised before it
// joins the list.
void pushWindow(OrvanisWindow *window)
{
    if (!gWinList) {
        delete window;
        return;
    }
    window->init();
    gWinList->push_back(window);
}

// A row of the list: its label at the left, its verdict (or the stress
// test's running time) at the right.
class HwTestRow : public SettingRow {
public:
    HwTestRow(OrvaniSurface *focused, OrvaniSurface *normal, const char *label, int row, const int *stressSeconds,
              const bool *sdCardTestAvailable)
        : SettingRow(nullptr, focused, normal), mLabel(label), mRow(row), mStressSeconds(stressSeconds),
          mSdCardTestAvailable(sdCardTestAvailable)
    {
    }
    void draw(SDL_Rect &rect, bool focused) override
    {
        drawBackground(rect, focused);
        std::string status;
        SDL_Color colour = gListColorTxt;
        // The stress row is 5, one past the end of gTestStatus, so it must branch off before the
        // verdict is looked up.
        if (mRow == kStressRow) {
            status = "run " + std::to_string(*mStressSeconds) + "s";
        } else {
            int verdict = gTestStatus[mRow];
            status = verdict == 1 ? "PASS" : verdict == -1 ? "FAIL" : "UNTEST";
            colour = verdict == 1 ? kPass : verdict == -1 ? kFail : kUntested;
        }
        // DrawString's result serves as the text's width. With rect.x 0, rect.w 1000 and a status
        // 100 wide, statusX is 860 and the label is clipped to 800, which leaves a gap of 20.
        int statusX = rect.x + rect.w - 40 -
                      DrawString(gListFontTxt, {rect.x, rect.y, rect.w - 40, rect.h}, status.c_str(), colour,
                                 ALIGN_RIGHT_MIDDLE);
        SDL_Color labelColour = mRow == kSdRow && !*mSdCardTestAvailable ? kGreyed : gListColorTxt;
        DrawStringClipped(gListFontTxt, {rect.x + 40, rect.y, statusX - 20 - (rect.x + 40), rect.h}, mLabel,
                          labelColour, ALIGN_LEFT_MIDDLE);
    }

private:
    const char *mLabel;
    int mRow;
    const int *mStressSeconds;
    const bool *mSdCardTestAvailable;
};
} // namespace

// Without SPI NAND the answer is true even with no card mounted; with it, the mount decides.
bool sdCardTestAvailable()
{
    bool onSpiNand = access("/sys/devices/soc/spinand/modalias", F_OK) == 0;
    bool mounted = mountPointListed("/proc/mounts", "/mnt/SDCARD");
    oprintf("systemOnSPINand %d, isSDCardMounted %d\n", onSpiNand ? 1 : 0, mounted ? 1 : 0);
    return !onSpiNand || mounted;
}

HardwareTestMenu::HardwareTestMenu() : SettingMenu(kRowBgFocused, kRowBgNormal)
{
    // The rows are as wide as their backgrounds, so each verdict ends
    // inside its row.
    if (mRowNormalBg)
        mListRect.w = std::min(mListRect.w, mRowNormalBg->getWidth() + 2 * kRowInset);
    readHardwareTestStatus();
    // The result is -1 without a start file, which the row shows as "run 0s".
    int seconds = stressRunSeconds();
    mStressSeconds = seconds < 0 ? 0 : seconds;
    mSdCardTestAvailable = sdCardTestAvailable();
    const char *const labels[] = {"Key Test", "LCD Test", "Sound Test", "Usb Host Test", "SD Card Test",
                                  "Stress Test"};
    for (int row = 0; row < 6; ++row)
        addRow(new HwTestRow(mRowFocusedBg, mRowNormalBg, labels[row], row, &mStressSeconds, &mSdCardTestAvailable));
}

void HardwareTestMenu::storageChanged()
{
    mSdCardTestAvailable = sdCardTestAvailable();
}

int HardwareTestMenu::select()
{
    switch (mCurrPos) {
    case kLcdRow:
        pushWindow(new LCDTestWindow());
        return -1;
    case kSoundRow:
        pushWindow(new SoundTestWindow());
        return -1;
    case kUsbRow:
        pushWindow(new SDLKeyTestWindow());
        return -1;
    case kSdRow:
        // Greying the row only changes its colour; this check is what keeps the window from
        // opening.
        if (mSdCardTestAvailable)
            pushWindow(new SDCardTestWindow());
        return -1;
    case kStressRow: {
        if (access(kStressGame, F_OK) != 0)
            return -1;
        // Drawn and flipped here, because a normal draw could come only after this method returns.
        draw_back_internal("", "", "");
        DrawString(gListFontLarge, {0, 0, 1280, 720}, "LOADING", gListColorTxt, ALIGN_CENTER);
        ScreenUpdateAndFlip();
        oprintf("Load test rom %s\n", kStressTestLine);
        // The start time is written only after the command was handed over, so a failure leaves
        // the running time as it was.
        if (handlecmd_plain(kStressTestLine) != 0)
            return -1;
        writeStressStartTime();
        return CODE_LAUNCH;
    }
    default:
        return -1;
    }
}

int OpenHWTestAction::dowork(void *)
{
    pushWindow(new KeyTestWindow2());
    return -1;
}
