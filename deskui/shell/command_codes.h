#pragma once
// The one integer space of the menu: what the event pump hands a window, what
// worker threads post as SDL user events, and what window handlers return to
// the frame loop. A handler that does not know a code returns it unchanged.

enum CommandCode {
    CODE_NONE = 0, // -1 means nothing as well
    // Keys of the console.
    CODE_A = 1,
    CODE_B = 2,
    CODE_X = 3,
    CODE_Y = 4,
    CODE_UP = 5,
    CODE_DOWN = 6,
    CODE_LEFT = 7,
    CODE_RIGHT = 8,
    CODE_START = 9,
    CODE_SELECT = 10,
    CODE_MENU = 11,
    CODE_L = 12,
    CODE_R = 13,
    CODE_L2 = 14,
    CODE_R2 = 15,
    // Only the key test's own key map produces these.
    CODE_POWER = 16,
    CODE_VOL_UP = 17,
    CODE_VOL_DOWN = 18,
    // Notifications of worker threads, posted as SDL user events.
    CODE_BATTERY_CHANGED = 19,
    CODE_AUDIO_CHANGED = 20,
    CODE_MESSAGE_TIMEOUT = 21,
    CODE_REDRAW = 25,
    CODE_CHANGE_FOLDER = 26,
    CODE_KEYTEST_TICK = 27,
    CODE_WIFI_SCAN_DONE = 28,
    CODE_NETPLAY_CHANGED = 29,
    CODE_WIFI_CONNECTED = 30,
    CODE_WIFI_STATE_CHANGED = 31,
    CODE_BT_SCAN_ERROR = 33,
    CODE_BT_SCAN_RESULT = 34,
    CODE_BT_DEVICE_CHANGED = 35,
    CODE_BT_CONNECTED = 36,
    CODE_BT_CONNECT_FAILED = 37,
    CODE_BT_DEVICE_REMOVED = 39,
    CODE_WIFI_CONNECT_FAILED = 40,
    CODE_STORE_INSTALLED = 41,
    CODE_STORE_FAILED = 42,
    CODE_STORE_INDEX_REFRESHED = 43,
    CODE_SDCARD_MOUNTED = 44,
    CODE_SDCARD_REMOVED = 45,
    CODE_LEAVE_EDIT_MODE = 46,
    CODE_ENTER_EDIT_MODE = 47,
    CODE_EXTUDISK_MOUNTED = 48,
    CODE_EXTUDISK_REMOVED = 49,
    CODE_BT_TURNED_OFF = 50,
    CODE_BT_TURNED_ON = 51,
    CODE_WIFI_SLOT_OFF = 52,
    CODE_WIFI_SLOT_ON = 53,
    CODE_BT_SLOT_OFF = 54,
    CODE_BT_SLOT_ON = 55,
    CODE_REBUILD_GAME_DB = 56,
    CODE_WIFI_FORGOTTEN = 57,
    // Window results, only ever returned by handlers (25 is both).
    CODE_KEYBOARD_TEXT_CHANGED = 59,
    CODE_BACK = 60,
    CODE_LAUNCH = 62,
    CODE_CLOSE = 63,
    CODE_LIST_LEFT_EDGE = 64,
    CODE_LIST_RIGHT_EDGE = 65,
    CODE_LIST_TOP_EDGE = 66,
    CODE_BACK_TO_NAVIGATION = 68,
};

// Posts a worker notification (19..57, or a repeated direction) to the user
// interface thread. Safe from any thread; 0 on success, -1 when SDL refused.
int postCommandEvent(int code);
