// A game list (gamelist.xml beside an emulator's ROMs) as the cache builder
// reads it, without files or a database. Every game it takes has its ROM
// joined to the list's folder and its picture joined too or none; a list it
// refuses gives no game at all.
#include "fuzz_check.h"

#include "deskui/library/model/gamelist_xml.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string folder = "/mnt/SDCARD/Roms/FC";
    std::vector<GameListEntry> games;
    int rc = parseGameList(reinterpret_cast<const char *>(data), size, folder, &games);
    if (rc != 0) {
        fuzzExpect(rc == -1 && games.empty(), "a refused list gives no game");
        return 0;
    }
    for (const GameListEntry &game : games) {
        fuzzExpect(game.rom.compare(0, folder.size() + 1, folder + "/") == 0, "a ROM is joined to the folder");
        fuzzExpect(game.image.empty() || game.image.compare(0, folder.size() + 1, folder + "/") == 0,
                   "a picture is none or joined to the folder");
    }
    std::vector<GameListEntry> again;
    fuzzExpect(parseGameList(reinterpret_cast<const char *>(data), size, folder, &again) == 0 &&
                   again.size() == games.size(),
               "the same text gives the same games");
    return 0;
}
