#pragma once
// Where the netplay lobby shows: the lobby window (a list page of the
// generic list window) and the list of the home screen's Netplay tab.
class ListMenu;

constexpr int NETWORK_TYPE_LOBBY = 28;

// The lobby window's page; it listens while it is open.
void registerLobbyPage();
// The Netplay tab's list: it listens while its tab is the current one (the
// tab window activates it).
ListMenu *newNetplayTabPage();
