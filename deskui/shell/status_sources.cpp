/*
 * Guards every call through four function pointers that start out null: each wrapper tests its
 * pointer first and, while it is null, answers false or 0 or does nothing, so callers need no
 * check of their own.
 */
#include "deskui/shell/status_sources.h"

bool (*gWifiStatusSource)(WifiStatusView *out) = nullptr;
int (*gBtConnectedCount)(const char *kind) = nullptr;
int (*gBtSpecificDevice)(const char *word, std::string *address) = nullptr;
void (*gBtMarkDisconnected)(const std::string &address) = nullptr;

bool readWifiStatus(WifiStatusView *out)
{
    return gWifiStatusSource && gWifiStatusSource(out);
}

int btConnectedCount(const char *kind)
{
    return gBtConnectedCount ? gBtConnectedCount(kind) : 0;
}

int btSpecificDevice(const char *word, std::string *address)
{
    return gBtSpecificDevice ? gBtSpecificDevice(word, address) : 0;
}

void btMarkDeviceDisconnected(const std::string &address)
{
    if (gBtMarkDisconnected)
        gBtMarkDisconnected(address);
}
