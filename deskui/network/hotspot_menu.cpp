#include "deskui/network/hotspot_menu.h"

#include "common/logger.h"
#include "common/process_lookup.h"
#include "common/settings_store.h"
#include "deskui/network/hotspot_conf.h"
#include "deskui/network/model/wifi_modes.h"
#include "deskui/network/network_keyboard.h"
#include "deskui/network/wifi_actions.h"
#include "deskui/shell/command_codes.h"
#include "deskui/shell/lang.h"
#include "deskui/shell/text.h"
#include "deskui/shell/theme.h"
#include "deskui/shell/window.h"

#include <sys/stat.h>

namespace {
constexpr int kStrHotspot = 114;
constexpr int kStrSsid = 115;
constexpr int kStrPassword = 116;
constexpr int kStrInputSsid = 132;
constexpr int kStrInputPassword = 133;
constexpr int kStrSave = 93;
constexpr int kSwitchX = 1140;
constexpr int kValueX = 735;
constexpr int kValueW = 485;

void drawLabel(const SDL_Rect &rect, int label)
{
    DrawString(gListFontTxt, {rect.x + 30, rect.y, kValueX - 30, rect.h}, getLangStr(label), gListColorTxt,
               ALIGN_LEFT_MIDDLE);
}

// The value in its box, over the text field while the row has the focus.
void drawValue(const SDL_Rect &rect, const std::string &value, bool focused, OrvaniSurface *field)
{
    if (value.empty())
        return;
    if (focused && field) {
        // Centres the field in the row: a field 60 high in a row of 80 starts 10 below the row's
        // top.
        SDL_Rect at = {rect.x + kValueX, rect.y + (rect.h - field->getHeight()) / 2, 0, 0};
        field->render(nullptr, &at, true);
    }
    DrawString(gListFontTxt, {rect.x + kValueX, rect.y, kValueW, rect.h}, value.c_str(), gListColorTxt, ALIGN_CENTER);
}

class HotspotSwitchItem : public ActionRow {
public:
    explicit HotspotSwitchItem(const SwitchImages &images) : ActionRow(new HotspotSwitchAction()), mImages(images) {}
    void draw(SDL_Rect &rect, bool) override
    {
        drawLabel(rect, kStrHotspot);
        // The slot is read on each draw, so the switch shows its new position while the mode
        // change is still running.
        drawSlotSwitch(rect, kSwitchX, GetKeyShm(&gShmInfo, SLOT_HOSTAP) != 0, mImages);
    }

private:
    SwitchImages mImages;
};

class HotspotNameItem : public ActionRow {
public:
    HotspotNameItem(const std::string &file, HotspotValues &values, OrvaniSurface *field)
        : ActionRow(new HotspotImePopupAction(file, "ssid", kStrInputSsid)), mValues(values), mField(field)
    {
    }
    void draw(SDL_Rect &rect, bool focused) override
    {
        drawLabel(rect, kStrSsid);
        drawValue(rect, mValues.name(), focused, mField);
    }

private:
    HotspotValues &mValues;
    OrvaniSurface *mField;
};

class HotspotPskItem : public ActionRow {
public:
    HotspotPskItem(const std::string &file, HotspotValues &values, OrvaniSurface *field)
        : ActionRow(new HotspotImePopupAction(file, "wpa_passphrase", kStrInputPassword)), mValues(values),
          mField(field)
    {
    }
    void draw(SDL_Rect &rect, bool focused) override
    {
        drawLabel(rect, kStrPassword);
        // One asterisk for each byte, so the passphrase itself is not drawn.
        drawValue(rect, std::string(mValues.passphrase().size(), '*'), focused, mField);
    }

private:
    HotspotValues &mValues;
    OrvaniSurface *mField;
};

// The mode change of the switch, on the progress dialog's thread.
class HotspotModeWork : public Action {
public:
    explicit HotspotModeWork(bool turnOn) : mTurnOn(turnOn) {}
    int dowork(void *) override
    {
        int wifi = GetKeyShm(&gShmInfo, SLOT_WIFI);
        if (mTurnOn) {
            oprintf("turn on ap mode\n");
            swicth2ApMode();
        } else if (wifi == 0) {
            oprintf("ap/wifi off, wififlag %d\n", wifi);
            stopAccessPoint();
        } else {
            oprintf("turn on wifi mode, wififlag %d\n", wifi);
            switch2WpaMode(check_process_exist("hostapd", 0, 0));
        }
        return CODE_BACK;
    }

private:
    bool mTurnOn;
};

// Enters access-point mode again so that a running hotspot takes up a changed name.
class AccessPointRestart : public Action {
public:
    int dowork(void *) override
    {
        swicth2ApMode();
        return CODE_BACK;
    }
};
} // namespace

// Costs one stat call on each use and reads the file only when its time, size or inode differs.
// The inode also reveals a file that was replaced by another of the same size and time.
void HotspotValues::reloadIfChanged()
{
    struct stat st;
    bool exists = stat(mFile.c_str(), &st) == 0;
    if (mLoaded && exists && st.st_mtim.tv_sec == mMtime && st.st_mtim.tv_nsec == mMtimeNs &&
        st.st_size == mSize && st.st_ino == mInode)
        return;
    // A size of -1 records that the file was already missing at the last look, so there is nothing
    // to clear again.
    if (mLoaded && !exists && mSize < 0)
        return;
    mLoaded = true;
    if (!exists) {
        mSize = -1;
        mName.clear();
        mPassphrase.clear();
        return;
    }
    // Taken from the stat made before the reads: if the file is written in between, the next stat
    // differs and the values are read again.
    mMtime = st.st_mtim.tv_sec;
    mMtimeNs = st.st_mtim.tv_nsec;
    mSize = st.st_size;
    mInode = st.st_ino;
    mName = getkeyvalue(mFile, "ssid");
    mPassphrase = getkeyvalue(mFile, "wpa_passphrase");
}

const std::string &HotspotValues::name()
{
    reloadIfChanged();
    return mName;
}

const std::string &HotspotValues::passphrase()
{
    reloadIfChanged();
    return mPassphrase;
}

HotspotMenu::HotspotMenu(const std::string &file)
    : mTextField(networkThemeImage("skin/bg-setting-textfield.png")), mValues(file)
{
    mSwitch.on = networkThemeImage("skin/sw-on.png");
    mSwitch.off = networkThemeImage("skin/sw-off.png");
    // The rows keep a reference to mValues and copies of the image pointers, so these must be set
    // before the rows are made.
    addRow(new HotspotSwitchItem(mSwitch));
    addRow(new HotspotNameItem(file, mValues, mTextField));
    addRow(new HotspotPskItem(file, mValues, mTextField));
}

HotspotMenu::~HotspotMenu()
{
    // The rows go first, as they hold pointers to the images deleted below.
    clearItemList();
    delete mTextField;
    delete mSwitch.on;
    delete mSwitch.off;
    // Slot 15 reaches the settings file when the page closes.
    saveSystemState(&gShmInfo, gThemePath);
}

int HotspotSwitchAction::dowork(void *)
{
    bool turnOn = GetKeyShm(&gShmInfo, SLOT_HOSTAP) == 0;
    // Set before the work starts, since the switch row draws from this slot. A slot of 0 becomes 1
    // and turns the hotspot on; any other value becomes 0.
    SetKeyShm(&gShmInfo, SLOT_HOSTAP, turnOn ? 1 : 0);
    showWifiProgress(kStrHotspot, new HotspotModeWork(turnOn));
    return -1;
}

int HotspotImePopupAction::dowork(void *)
{
    // Without a window list there is nowhere to put the keyboard.
    if (!gWinList)
        return -1;
    OrvanisWindow *keyboard = new NetworkKeyboard(mTitle, new HotspotWriteAction(mFile, mKey), kStrSave,
                                                  mKey == "wpa_passphrase");
    keyboard->init();
    gWinList->push_back(keyboard);
    return -1;
}

int HotspotWriteAction::dowork(void *arg)
{
    const char *typed = static_cast<const char *>(arg);
    // A null argument becomes empty text, which saves nothing.
    HotspotSave saved = saveHotspotValue(mFile, mKey, typed ? typed : "");
    // A new name is used at once; a new passphrase at the next start.
    if (saved == HOTSPOT_NAME_SAVED && GetKeyShm(&gShmInfo, SLOT_HOSTAP) != 0)
        showWifiProgress(kStrHotspot, new AccessPointRestart());
    return CODE_BACK;
}
