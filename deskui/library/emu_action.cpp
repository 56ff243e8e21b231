#include "deskui/library/emu_action.h"
#include "deskui/library/launchers.h"

#include "common/logger.h"

EmuAction::EmuAction(const EmuItem *emu, std::string label, std::string rompath, std::string imgpath, int kind,
                     bool isFile, int type, int launchIndex)
    : emu(emu), imgpath(std::move(imgpath)), rompath(std::move(rompath)), label(std::move(label)), isFile(isFile),
      type(type), launchIndex(launchIndex)
{
    mWinType = kind;
}

int EmuAction::dowork(void *)
{
    if (type != 0) {
        oprintf("load dir %s, %s\n", label.c_str(), folder.c_str());
        return -1;
    }
    constexpr int kGlobalSearch = 34;
    constexpr int kSingleSearch = 46;
    if (mWinType == kKindEmuGame || mWinType == kSingleSearch || (mWinType == kGlobalSearch && emu && !emu->launch.empty()))
        return emu_loadrom_internal(label.c_str(), emu, rompath.c_str(), imgpath.c_str(), mWinType, nullptr,
                                    launchIndex);
    return defemu_loadrom_internal(label.c_str(), rompath.c_str(), imgpath.c_str(), mWinType, nullptr, "", "", "");
}
