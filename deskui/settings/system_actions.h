#pragma once
// The System page's actions on the whole device: power off, reboot into
// the flash mode, factory reset and the refresh of the game-list caches.
// Each asks in a dialog, then runs its work on the progress dialog's thread.
#include "deskui/shell/action.h"

#include <string>

class PowerOffAction : public Action {
public:
    int dowork(void *arg) override;
};

class RebootEfexAction : public Action {
public:
    int dowork(void *arg) override;
};

class FactoryResetAction : public Action {
public:
    int dowork(void *arg) override;
};

class RefreshRomsAction : public Action {
public:
    int dowork(void *arg) override;
};

// The work of each, run on the progress dialog's thread.
int poweroff(void *);
int rebootefex(void *);
// Every game-list cache, two emulators' key configurations and the saved
// list positions; 60.
int removeDBAndKeymap(void *);
// The caches as above, favourites, recent list, settings and the saved
// networks back to the factory's, a new hotspot passphrase, then a reboot.
int removeuserdata(void *);

// The refresh under its progress dialog, as the popups' "Refresh Roms" rows
// run it: a new action for such a row (owned by the row).
Action *newRefreshRomsWork();

// A new hotspot passphrase: twelve characters from letters and digits that
// cannot be mistaken for each other when read off the screen.
std::string newHotspotPassphrase();
