#pragma once
// The Bluetooth page (window type 29): the switch, the known devices under
// "My Devices" with their state and the devices the running scan finds
// under "Other Devices". Choosing a device pairs it after a confirmation;
// MENU on a known device offers to remove it. Its "btmonitor" thread
// follows slot 16.
#include "deskui/network/model/bt_records.h"
#include "deskui/network/wifi_menu_drawer.h"
#include "deskui/network/wifi_rows.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

struct BtIcons {
    OrvaniSurface *headphone = nullptr;
    OrvaniSurface *gamepad = nullptr;
    OrvaniSurface *bluetooth = nullptr;
};

// A row of the page: the switch, a section header or a device.
class BTItem : public ActionRow {
public:
    explicit BTItem(Action *action = nullptr) : ActionRow(action) {}
    virtual bool sameaddress(const std::string &) const { return false; }
    virtual int groupnumber() const { return 0; }
    // The row chosen: runs its action (with the row).
    virtual int select();
};

class BTOnOffLabel : public BTItem {
public:
    explicit BTOnOffLabel(const SwitchImages &images) : mImages(images) {}
    void draw(SDL_Rect &rect, bool focused) override;
    int select() override { return -1; }

private:
    SwitchImages mImages;
};

class BTLabel : public BTItem {
public:
    explicit BTLabel(int label) : mLabel(label) {}
    void draw(SDL_Rect &rect, bool focused) override;
    bool focusable() override { return false; }
    int label() const { return mLabel; }

private:
    int mLabel;
};

enum BtGroup { BT_GROUP_KNOWN = 1, BT_GROUP_FOUND = 2 };

class BTDevice : public BTItem {
public:
    BTDevice(const device_info_t &device, int group, bool showState, const BtIcons &icons, Action *action);
    void draw(SDL_Rect &rect, bool focused) override;
    bool sameaddress(const std::string &address) const override { return mDevice.address == address; }
    int groupnumber() const override { return mGroup; }
    // A connected known device is already what choosing it would make it.
    int select() override;
    void refreshInfo(const device_info_t &device);

    const device_info_t &device() const { return mDevice; }
    bool showsState() const { return mShowState; }
    // Which of the page's icons the row draws.
    OrvaniSurface *icon() const;

private:
    device_info_t mDevice;
    int mGroup;
    bool mShowState;
    BtIcons mIcons;
};

// Asks for a confirmation and then runs a fresh request (made by make, so
// that no two rows or dialogs ever share one) under a progress dialog.
class BTDialogAction : public Action {
public:
    BTDialogAction(int title, int message, int progress, bool popup, std::function<Action *()> make)
        : mTitle(title), mMessage(message), mProgress(progress), mPopup(popup), mMake(std::move(make))
    {
    }
    int dowork(void *arg) override;

private:
    int mTitle;
    int mMessage;
    int mProgress;
    bool mPopup;
    std::function<Action *()> mMake;
};

class PairAction : public Action {
public:
    explicit PairAction(std::string address) : mAddress(std::move(address)) {}
    int dowork(void *arg) override;

private:
    std::string mAddress;
};

class RemoveAction : public Action {
public:
    explicit RemoveAction(std::string address) : mAddress(std::move(address)) {}
    int dowork(void *arg) override;

private:
    std::string mAddress;
};

class BTMenu : public WifiMenuDrawer {
public:
    BTMenu();
    ~BTMenu() override;

    int eventHandling() override;
    // One code as eventHandling takes it (MENU on a known device included).
    int handleBtCode(int code);
    int select() override;
    int onUnhandledEvent(int code) override;
    int moveForward() override;
    int moveBackward() override;

    BTItem *item(int index) const { return static_cast<BTItem *>(rowAt(index)); }
    BTDevice *deviceRow(int index) const { return dynamic_cast<BTDevice *>(rowAt(index)); }

    static std::atomic<bool> sMonitorRunning;

private:
    BtIcons mIcons;
    SwitchImages mSwitch;
    std::thread mMonitor;
    std::mutex mLock;
    std::condition_variable mWake;

    bool bluetoothOn() const;
    void addItems();
    void showOnlySwitch();
    BTDevice *newDeviceRow(const device_info_t &device, int group, bool showState);
    void pushNotice(int message);
    void monitor_thread();
};
