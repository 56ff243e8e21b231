#pragma once
// What choosing an icon cell leads to lives in other parts of the menu (the
// app launcher, the tab window, the generic list window); each sets its
// entry when it is part of the build. An unset entry makes the choice do
// nothing (-1).
struct AppItem;
struct IconMenuItem;

// Launches an app (kind 3) or port (kind 47); 62 after a hand-off.
extern int (*gIconMenuLaunchApp)(AppItem *app, int kind);
// Makes the home tab with this UI string id current in the tab window,
// focused on its list, and pushes that window; 0.
extern int (*gIconMenuOpenTab)(int tabTitleId);
// Builds, initialises and pushes the list window for the cell's kind with
// its title, data and background strings; 0.
extern int (*gIconMenuOpenList)(IconMenuItem *item);
