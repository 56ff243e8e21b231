/*
 * Runs the Bluetooth page: one list of rows holding the switch, two headers and the devices,
 * altered as Bluetooth events arrive. User choices go from a row through a confirmation and a
 * progress dialog to a request, and the outcome comes back as a code that onUnhandledEvent turns
 * into row changes or notices. The monitor thread only reads the Bluetooth slot and posts codes;
 * it never touches the rows, so these need no lock. Rows borrow the icons and switch images, which
 * the page owns and must keep until the rows are gone.
 */
#include "deskui/network/bt_menu.h"

#include "common/logger.h"
#include "common/settings_store.h"
#include "deskui/network/model/bt_link.h"
#include "deskui/network/wifi_actions.h"
#include "deskui/shell/actions.h"
#include "deskui/shell/command_codes.h"
#include "deskui/shell/dialog_window.h"
#include "deskui/shell/event_pump.h"
#include "deskui/shell/lang.h"
#include "deskui/shell/list_popup.h"
#include "deskui/shell/notify_window.h"
#include "deskui/shell/popup_window.h"
#include "deskui/shell/text.h"
#include "deskui/shell/text_menu_item.h"
#include "deskui/shell/theme.h"
#include "deskui/shell/window.h"

#include <pthread.h>

std::atomic<bool> BTMenu::sMonitorRunning{false};

namespace {
constexpr int kStrBluetooth = 117;
constexpr int kStrMyDevices = 129;
constexpr int kStrOtherDevices = 130;
constexpr int kStrConnect = 113;
constexpr int kStrConnectToDevice = 166;
constexpr int kStrRemove = 52;
constexpr int kStrRemoveDevice = 165;
constexpr int kStrDeviceRemoved = 164;
constexpr int kStrConnected = 128;
constexpr int kStrDisconnected = 42;
constexpr int kStrDeviceConnected = 162;
constexpr int kStrConnectionFailed = 163;
constexpr int kStrScanFailed = 167;
constexpr int kStrTurningOff = 190;
constexpr int kStrTurningOn = 191;
constexpr int kStrOk = 46;
constexpr int kSwitchX = 1118;
// Longest pause between two looks at the slot. A change that is undone within one pause goes
// unnoticed.
constexpr int kSlotLookMs = 100;

// The address is captured by value, so the request can still be made after the device record it
// came from has gone.
Action *connectAction(const std::string &address)
{
    return new BTDialogAction(kStrConnect, kStrConnectToDevice, kStrConnect, false,
                              [address] { return new PairAction(address); });
}

// The switch's work, under its progress dialog: the settings file is
// written once the service has taken the new state.
class BtSwitchWork : public Action {
public:
    BtSwitchWork(int (*work)(), bool save) : mWork(work), mSave(save) {}
    int dowork(void *) override
    {
        if (mWork() == 0 && mSave)
            saveSystemState(&gShmInfo, gThemePath);
        return CODE_BACK;
    }

private:
    int (*mWork)();
    bool mSave;
};

// Only called by refreshInfo, before the new values overwrite the old ones; afterwards both sides
// would print the same.
void logChange(const device_info_t &from, const device_info_t &to)
{
    oprintf("BTDevice %s (%s, %s, %s, %s) -> (%s, %s, %s, %s)\n", from.address.c_str(), from.name.c_str(),
            from.theclass.c_str(), from.rssi.c_str(), from.icon.c_str(), to.name.c_str(), to.theclass.c_str(),
            to.rssi.c_str(), to.icon.c_str());
}
} // namespace

int BTItem::select()
{
    return mAction ? mAction->dowork(this) : -1;
}

void BTOnOffLabel::draw(SDL_Rect &rect, bool)
{
    DrawString(gListFontTxt, {rect.x + 30, rect.y, rect.w - 30, rect.h}, getLangStr(kStrBluetooth), gListColorTxt,
               ALIGN_LEFT_MIDDLE);
    // The switch shows on under the same two conditions as bluetoothOn(): the service is enabled
    // and the slot holds exactly 1.
    drawSlotSwitch(rect, kSwitchX, btEnabled() && GetKeyShm(&gShmInfo, SLOT_BLUETOOTH) == 1, mImages);
}

void BTLabel::draw(SDL_Rect &rect, bool)
{
    // A negative label leaves the row blank instead of looking up a string for it.
    if (mLabel < 0)
        return;
    DrawString(gListFontTxt, {rect.x + 30, rect.y, rect.w - 30, rect.h}, getLangStr(mLabel), gSettingLabelColor,
               ALIGN_LEFT_MIDDLE);
}

BTDevice::BTDevice(const device_info_t &device, int group, bool showState, const BtIcons &icons, Action *action)
    : BTItem(action), mDevice(device), mGroup(group), mShowState(showState), mIcons(icons)
{
}

OrvaniSurface *BTDevice::icon() const
{
    if (mDevice.icon.find("audio") != std::string::npos)
        return mIcons.headphone;
    if (mDevice.icon.find("input") != std::string::npos)
        return mIcons.bluetooth;
    return mIcons.gamepad;
}

void BTDevice::draw(SDL_Rect &rect, bool)
{
    int x = rect.x + 30;
    if (OrvaniSurface *image = icon()) {
        // Half the height left over goes above the icon: in a row 100 high, an icon of 40 starts
        // 30 down.
        SDL_Rect at = {x, rect.y + (rect.h - image->getHeight()) / 2, 0, 0};
        image->render(nullptr, &at, true);
        x += image->getWidth() + 15;
    }
    const std::string &label = mDevice.name.empty() ? mDevice.address : mDevice.name;
    // 300 pixels at the right are kept free for the state text. With an icon 40 wide the name
    // starts 30 + 40 + 15 = 85 into the row and gets the row width less 385.
    DrawString(gListFontTxt, {x, rect.y, rect.w - (x - rect.x) - 300, rect.h}, displayableSsid(label).c_str(),
               gListColorTxt, ALIGN_LEFT_MIDDLE);
    if (mShowState)
        DrawString(gListFontTxt, {rect.x, rect.y, rect.w - 30, rect.h},
                   getLangStr(mDevice.connected ? kStrConnected : kStrDisconnected), gListColorTxt,
                   ALIGN_RIGHT_MIDDLE);
}

// Disconnected known devices and all found ones go on to the pairing dialog; -1 here means that
// nothing is opened.
int BTDevice::select()
{
    if (mGroup == BT_GROUP_KNOWN && mDevice.connected)
        return -1;
    return BTItem::select();
}

// Updates the row in place, leaving its group and its action alone. Callers match the row by
// address first, so the address held by the pairing action stays right.
void BTDevice::refreshInfo(const device_info_t &device)
{
    if (device.name != mDevice.name || device.address != mDevice.address || device.theclass != mDevice.theclass ||
        device.rssi != mDevice.rssi || device.icon != mDevice.icon)
        logChange(mDevice, device);
    mDevice.name = device.name;
    mDevice.address = device.address;
    mDevice.theclass = device.theclass;
    mDevice.rssi = device.rssi;
    mDevice.icon = device.icon;
    mDevice.connected = device.connected;
}

int BTDialogAction::dowork(void *)
{
    // mMake runs on each call, so choosing the same row twice builds two separate requests. The
    // progress action is handed to the dialog as what a confirmation runs.
    auto *dialog = new DialogWindow(mTitle, mMessage, false, new PopupProgressAction(mProgress, mMake(), true),
                                    nullptr);
    if (mPopup) {
        // Opened from a popup, the dialog replaces the popups. It is built before the list is
        // cleared, and no member of this action is read after that.
        clearPopupList();
        gPopupList.push_back(dialog);
        return CODE_CLOSE;
    }
    // Without a window list nobody would take the dialog over, so it is deleted here.
    if (!gWinList) {
        delete dialog;
        return -1;
    }
    dialog->init();
    gWinList->push_back(dialog);
    return -1;
}

int PairAction::dowork(void *)
{
    btPair(mAddress);
    return -1;
}

int RemoveAction::dowork(void *)
{
    btRemove(mAddress);
    return -1;
}

BTMenu::BTMenu()
{
    mIcons.headphone = networkThemeImage("skin/icon-bluetooth-headphone.png");
    mIcons.gamepad = networkThemeImage("skin/icon-bluetooth-gamepad.png");
    mIcons.bluetooth = networkThemeImage("skin/icon-bluetooth.png");
    mSwitch.on = networkThemeImage("skin/sw-on.png");
    mSwitch.off = networkThemeImage("skin/sw-off.png");
    btRequest("power on");
    if (bluetoothOn()) {
        addItems();
        setBtCheckCurrentDevices(false);
        btRequest("scan on");
    } else {
        showOnlySwitch();
    }
    // Set before the thread starts: monitor_thread tests the flag on entering its loop and would
    // end at once if it still read false.
    sMonitorRunning = true;
    mMonitor = std::thread(&BTMenu::monitor_thread, this);
}

BTMenu::~BTMenu()
{
    // The rows go first because they hold plain pointers to the images deleted below.
    clearItemList();
    delete mIcons.headphone;
    delete mIcons.gamepad;
    delete mIcons.bluetooth;
    delete mSwitch.on;
    delete mSwitch.off;
    if (bluetoothOn())
        oprintf("scanOff ret:%d\n", btRequest("scan off"));
    // Undoes the false set by the constructor and by CODE_BT_TURNED_ON before they start a scan.
    setBtCheckCurrentDevices(true);
    {
        // The monitor holds mLock except while it waits. Changing the flag under the lock means
        // the notify cannot fall between its test of the flag and its wait, so the join need not
        // sit out a full pause.
        std::lock_guard<std::mutex> hold(mLock);
        sMonitorRunning = false;
        mWake.notify_all();
    }
    // The thread uses mLock and mWake, so it must have ended before the members are destroyed;
    // destroying a std::thread that is still joinable would also terminate the program.
    if (mMonitor.joinable())
        mMonitor.join();
}

bool BTMenu::bluetoothOn() const
{
    return btEnabled() && GetKeyShm(&gShmInfo, SLOT_BLUETOOTH) == 1;
}

BTDevice *BTMenu::newDeviceRow(const device_info_t &device, int group, bool showState)
{
    return new BTDevice(device, group, showState, mIcons, connectAction(device.address));
}

// Leaves a single row at index 0, the place select() treats as the switch.
void BTMenu::showOnlySwitch()
{
    clearItemList();
    addRow(new BTOnOffLabel(mSwitch));
    mCurrPos = 0;
}

// Appends without clearing, so the list must be empty beforehand. The order is relied on
// elsewhere: the switch at 0, the "My Devices" header at 1 and known devices from 2 on.
void BTMenu::addItems()
{
    addRow(new BTOnOffLabel(mSwitch));
    addRow(new BTLabel(kStrMyDevices));
    for (const device_info_t &device : btKnownDevices())
        addRow(newDeviceRow(device, BT_GROUP_KNOWN, true));
    addRow(new BTLabel(kStrOtherDevices));
    // Found devices are shown from the next scan results on.
    btClearNewDevices();
}

// With no window list the notice is dropped, and the caller carries on.
void BTMenu::pushNotice(int message)
{
    if (!gWinList)
        return;
    OrvanisWindow *notice = new NotifyWindow(getLangStr(message), getLangStr(kStrOk), nullptr);
    notice->init();
    gWinList->push_back(notice);
}

void BTMenu::monitor_thread()
{
    pthread_setname_np(pthread_self(), "btmonitor");
    // The starting value is read before the loop, so the state found on opening the page posts
    // nothing; only later changes do.
    int last = GetKeyShm(&gShmInfo, SLOT_BLUETOOTH);
    std::unique_lock<std::mutex> hold(mLock);
    while (sMonitorRunning) {
        mWake.wait_for(hold, std::chrono::milliseconds(kSlotLookMs));
        int now = GetKeyShm(&gShmInfo, SLOT_BLUETOOTH);
        int code = 0;
        // On needs a step from exactly 0 to 1, while off is any nonzero value falling to 0. Other
        // steps leave code at 0 and are only remembered in last.
        if (last == 0 && now == 1)
            code = CODE_BT_SLOT_ON;
        else if (last != 0 && now == 0)
            code = CODE_BT_SLOT_OFF;
        last = now;
        if (code && postCommandEvent(code) != 0)
            oprintf("%s : %d Failed to push SDL event: %s\n", __func__, __LINE__, SDL_GetError());
    }
}

int BTMenu::eventHandling()
{
    return handleBtCode(wait_event(nullptr));
}

// The drawer handles the code first, and only a MENU it hands back is dealt with here. On a known
// device that opens the remove popup; other rows get the code themselves, and a missing row gives
// -1.
int BTMenu::handleBtCode(int code)
{
    int result = handleDrawerCode(code);
    if (result != CODE_MENU)
        return result;
    BTDevice *device = deviceRow(mCurrPos);
    if (!device || device->groupnumber() != BT_GROUP_KNOWN) {
        BTItem *row = item(mCurrPos);
        return row ? row->handleEvent(CODE_MENU) : -1;
    }
    // Copied because the row may be deleted while the popup or its dialogs are still open.
    std::string address = device->device().address;
    std::vector<PopupRow> rows = {
        {kStrRemove,
         new BTDialogAction(kStrRemove, kStrRemoveDevice, kStrDeviceRemoved, true,
                            [address] { return new RemoveAction(address); }),
         true}};
    PopupShape shape = popupShapeFor(1);
    pushListPopup(kStrRemove, "skin/bg-menu-02.png", buildPopupMenu(rows, shape.y, shape.height));
    return -1;
}

// Row 0 is the switch and never runs a row action. The current state picks the direction, and the
// settings are saved because save is true for both.
int BTMenu::select()
{
    if (mCurrPos == 0) {
        if (bluetoothOn())
            showWifiProgress(kStrTurningOff, new BtSwitchWork(turnOffBluetooth, true));
        else
            showWifiProgress(kStrTurningOn, new BtSwitchWork(turnOnBluetooth, true));
        return -1;
    }
    BTItem *row = item(mCurrPos);
    return row ? row->select() : -1;
}

// Steps down with wrap-around past rows that refuse the focus. With the switch 0, a header 1, a
// device 2 and a header 3, moving on from 0 skips 1 and stops at 2; from 2 it skips 3 and wraps to
// 0.
int BTMenu::moveForward()
{
    int count = getListNum();
    for (int step = 0; step < count; ++step) {
        mCurrPos = mCurrPos + 1 >= count ? 0 : mCurrPos + 1;
        if (rowAt(mCurrPos)->focusable())
            break;
    }
    return 0;
}

int BTMenu::moveBackward()
{
    int count = getListNum();
    // At most count steps, so the loop ends even if no row takes the focus, and an empty list is
    // left alone.
    for (int step = 0; step < count; ++step) {
        mCurrPos = mCurrPos <= 0 ? count - 1 : mCurrPos - 1;
        if (rowAt(mCurrPos)->focusable())
            break;
    }
    return -1;
}

// Codes that only alter rows return CODE_REDRAW; those that push a notice or a progress dialog
// return -1.
int BTMenu::onUnhandledEvent(int code)
{
    switch (code) {
    case CODE_BT_SCAN_RESULT: {
        for (const device_info_t &found : btNewDevices()) {
            bool matched = false;
            for (int i = 0; i < getListNum(); ++i) {
                // Matches in both groups, so a scanned device that is already known updates its
                // known row instead of gaining a second one. There is no early exit, because the
                // same address may have a row in each group.
                if (item(i)->sameaddress(found.address)) {
                    deviceRow(i)->refreshInfo(found);
                    matched = true;
                }
            }
            if (!matched)
                addRow(newDeviceRow(found, BT_GROUP_FOUND, false));
        }
        mPageEnd = mPageStart + 5;
        oprintf("btmenu list size %d\n", getListNum());
        return CODE_REDRAW;
    }
    case CODE_BT_SCAN_ERROR:
        pushNotice(kStrScanFailed);
        return -1;
    case CODE_BT_DEVICE_CHANGED:
        // Limited to the known group; a found row with the same address keeps its details until
        // the next scan result.
        for (const device_info_t &known : btKnownDevices())
            for (int i = 0; i < getListNum(); ++i)
                if (item(i)->groupnumber() == BT_GROUP_KNOWN && item(i)->sameaddress(known.address))
                    deviceRow(i)->refreshInfo(known);
        return CODE_REDRAW;
    case CODE_BT_CONNECTED: {
        for (const device_info_t &known : btKnownDevices()) {
            bool shown = false;
            for (int i = 0; i < getListNum(); ++i) {
                if (item(i)->groupnumber() == BT_GROUP_KNOWN && item(i)->sameaddress(known.address)) {
                    deviceRow(i)->refreshInfo(known);
                    shown = true;
                }
            }
            if (shown)
                continue;
            // At the end of "My Devices": before the first row after the
            // switch and its header that is not a known device.
            size_t at = 2;
            // With the switch, a header, one known device and the second header, at moves from 2
            // to 3, and the new row goes in front of that header.
            while (at < mRows.size() && item(static_cast<int>(at))->groupnumber() == BT_GROUP_KNOWN)
                ++at;
            // The limit matters when the list is only the switch: its size is 1, and inserting at
            // 2 would be past the end.
            mRows.insert(mRows.begin() + static_cast<long>(std::min(at, mRows.size())),
                         newDeviceRow(known, BT_GROUP_KNOWN, true));
        }
        pushNotice(kStrDeviceConnected);
        return -1;
    }
    case CODE_BT_CONNECT_FAILED:
        pushNotice(kStrConnectionFailed);
        return -1;
    case CODE_BT_DEVICE_REMOVED:
        for (const std::string &address : btTakeRemovedAddresses()) {
            // Runs from the end so that an erase shifts only rows that were already looked at.
            for (int i = getListNum() - 1; i >= 0; --i) {
                if (item(i)->groupnumber() == BT_GROUP_KNOWN && item(i)->sameaddress(address)) {
                    delete mRows[static_cast<size_t>(i)];
                    mRows.erase(mRows.begin() + i);
                }
            }
            // Also dropped from the known devices, from which addItems and the change events fill
            // the rows.
            btForgetKnownDevice(address);
        }
        if (mCurrPos >= getListNum())
            mCurrPos = getListNum() - 1;
        pushNotice(kStrDeviceRemoved);
        return -1;
    case CODE_BT_TURNED_OFF:
        showOnlySwitch();
        return CODE_REDRAW;
    case CODE_BT_TURNED_ON:
        // Cleared first, as addItems only appends and would leave a second switch and second
        // headers.
        clearItemList();
        setBtCheckCurrentDevices(false);
        addItems();
        btRequest("scan on");
        mCurrPos = 0;
        return CODE_REDRAW;
    case CODE_BT_SLOT_OFF:
        oprintf("btmenu turned off\n");
        // The slot has already changed here, so the work follows that change and, with save false,
        // does not write the settings file.
        showWifiProgress(kStrTurningOff, new BtSwitchWork(bluetoothTurnedOff, false));
        return -1;
    case CODE_BT_SLOT_ON:
        oprintf("btmenu turned on\n");
        showWifiProgress(kStrTurningOn, new BtSwitchWork(bluetoothTurnedOn, false));
        return -1;
    default:
        return -1;
    }
}
