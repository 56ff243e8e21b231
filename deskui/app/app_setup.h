#pragma once
// Wires the pages into the framework before the first frame: the window
// types of every page layer, the icon cells' choices, the storage events
// and what the frame loop keeps when it ends. Each page layer has one
// registration function, called from here.
void setUpApplication();
