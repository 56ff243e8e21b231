#pragma once
// What the menu can start: the emulators, apps and ports read from the
// config.json of their folders. Every path is already resolved against the
// item's folder when an item is built.
#include <memory>
#include <string>
#include <vector>

// One alternative launcher of an emulator.
struct LaunchItem {
    std::string name;
    std::string launch;
};

struct EmuItem {
    std::string label;
    std::string icon;
    std::string icontop;
    std::string launch;     // the launch script; empty when only launchlist names one
    std::string rompath;    // the ROM folder
    std::string imgpath;    // the folder of game pictures
    std::string gamelist;   // a game-list XML file, or empty
    std::string background;
    std::string themecolor; // six hexadecimal digits, or empty
    std::string effectsh;   // the LED effect script
    std::string rootDir;    // the root folder the item was found under
    bool shortname = false; // game names come from the game-name library
    bool hidebios = false;  // "[BIOS]" files are no games
    int romsnum = 0;        // games in the cache database
    int show = 1;           // 0 hidden from the tabs
    std::vector<std::string> extlist; // accepted extensions, without the point
    std::vector<LaunchItem> launchlist;
};

// One app or port.
struct AppItem {
    std::string label;
    std::string icontop;
    std::string icon;
    std::string launch;
    std::string rootDir;
    std::string description;
    std::string package;
    std::string background;
    std::string themecolor;
    std::string effectsh;
    int show = 1;
};

using EmuList = std::vector<std::unique_ptr<EmuItem>>;
using AppList = std::vector<std::unique_ptr<AppItem>>;
