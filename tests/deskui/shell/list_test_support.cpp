/*
 * Gives the shared test clock its starting value, fills lists with rows numbered from 0 and writes
 * the swap slot.
 */
#include "list_test_support.h"

#include "common/settings_store.h"

namespace listtest {

uint64_t sNow = 100000;

void fillRows(TextMenu &menu, int count)
{
    for (int i = 0; i < count; ++i)
        menu.mItemList.push_back(new TextMenuItem(("Row " + std::to_string(i)).c_str(), nullptr, nullptr, false));
}

void setConfirmSwap(int value)
{
    SetKeyShm(&gShmInfo, SLOT_CONFIRM_SWAP, value);
}

} // namespace listtest
