#pragma once
// Makes the settings pages part of the menu: registers the list of each
// settings window type, which the generic list window then builds.
void registerSettingsPages();
