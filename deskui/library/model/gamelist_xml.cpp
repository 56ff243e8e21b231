#include "deskui/library/model/gamelist_xml.h"
#include "deskui/library/model/file_types.h"
#include "deskui/library/model/library_clock.h"
#include "deskui/library/model/pinyin_initials.h"
#include "deskui/library/model/rom_cache_db.h"
#include "deskui/library/model/rom_row_inserter.h"

#include "common/logger.h"

#include "rapidxml.hpp"

#include <cstdio>
#include <memory>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A game list of a few thousand games is a few megabytes; anything far
// beyond is no game list and is not taken into memory.
constexpr off_t kXmlSizeMax = 64 * 1024 * 1024;

bool readWholeFile(const std::string &path, std::vector<char> &text)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kXmlSizeMax;
    if (ok) {
        text.resize(static_cast<size_t>(st.st_size) + 1);
        size_t got = 0;
        while (got < static_cast<size_t>(st.st_size)) {
            ssize_t n = read(fd, text.data() + got, st.st_size - got);
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        text.resize(got + 1);
        text[got] = '\0';
    } else {
        oprintf("load %s fail\n", path.c_str());
    }
    close(fd);
    return ok;
}

// ".zip" or one of the console suffixes, from the last point of the path.
bool acceptedRomPath(const std::string &path)
{
    const char *ext = strrchr(path.c_str(), '.');
    if (!ext)
        return false;
    if (strncasecmp(ext, ".zip", 4) == 0)
        return true;
    for (const char *suffix : s_suffixes)
        if (strncasecmp(ext, suffix, strlen(suffix)) == 0)
            return true;
    return false;
}

bool fileExists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// RapidXml descends once per element level on the thread's stack; a game
// list needs four levels, so a document nested deeper than this is no game
// list and is refused before it is parsed.
constexpr int kXmlDepthMax = 32;

// The deepest element nesting of the text, counted without parsing it (tags,
// with comments, CDATA, declarations and quoted attribute values skipped);
// stops counting once past limit.
int elementDepth(const char *text, size_t length, int limit)
{
    int depth = 0, deepest = 0;
    size_t i = 0;
    auto skipPast = [&](const char *end) {
        const char *found = static_cast<const char *>(memmem(text + i, length - i, end, strlen(end)));
        i = found ? static_cast<size_t>(found - text) + strlen(end) : length;
    };
    while (i < length && deepest <= limit) {
        const char *open = static_cast<const char *>(memchr(text + i, '<', length - i));
        if (!open)
            break;
        i = static_cast<size_t>(open - text) + 1;
        if (i >= length)
            break;
        if (length - i >= 3 && memcmp(text + i, "!--", 3) == 0) {
            skipPast("-->");
        } else if (length - i >= 8 && memcmp(text + i, "![CDATA[", 8) == 0) {
            skipPast("]]>");
        } else if (text[i] == '?' || text[i] == '!') {
            skipPast(">");
        } else if (text[i] == '/') {
            depth = depth > 0 ? depth - 1 : 0;
            skipPast(">");
        } else {
            char quote = 0;
            char last = 0;
            for (; i < length; ++i) {
                char c = text[i];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
                last = c;
            }
            ++i;
            if (last != '/' && ++depth > deepest)
                deepest = depth;
        }
    }
    return deepest;
}

} // namespace

int parseGameList(const char *bytes, size_t length, const std::string &folder, std::vector<GameListEntry> *games)
{
    games->clear();
    if (elementDepth(bytes, length, kXmlDepthMax) > kXmlDepthMax) {
        oprintf("game list nested deeper than %d levels\n", kXmlDepthMax);
        return -1;
    }
    // RapidXml parses in place and needs the terminating NUL.
    std::vector<char> text(bytes, bytes + length);
    text.push_back('\0');
    rapidxml::xml_document<> doc;
    rapidxml::xml_node<> *first = nullptr;
    try {
        doc.parse<0>(text.data());
        rapidxml::xml_node<> *list = doc.first_node("gameList");
        first = list ? list->first_node("game") : nullptr;
    } catch (const rapidxml::parse_error &error) {
        oprintf("game list does not parse: %s\n", error.what());
        return -1;
    }
    for (rapidxml::xml_node<> *game = first; game; game = game->next_sibling()) {
        if (game->type() != rapidxml::node_element)
            continue;
        // Scrapers put other elements beside the games (a <folder>, a
        // <provider> block) and leave out what they found nothing for: one
        // such element costs only itself, not the games after it.
        rapidxml::xml_node<> *pathNode = game->first_node("path");
        if (!pathNode) {
            oprintf("no 'path' in xml\n");
            continue;
        }
        // Always joined: "/x" or "../x" are names below or beside the list's
        // folder as the list's author wrote them. A delete checks the
        // resolved path itself.
        std::string rom = folder + "/" + pathNode->value();
        if (!acceptedRomPath(rom))
            continue;
        rapidxml::xml_node<> *nameNode = game->first_node("name");
        if (!nameNode) {
            oprintf("no 'name' in xml\n");
            continue;
        }
        // A game the scraper found no media for is listed without a picture.
        rapidxml::xml_node<> *imageNode = game->first_node("image");
        std::string image = imageNode ? folder + "/" + imageNode->value() : std::string();
        games->push_back({nameNode->value(), std::move(rom), std::move(image)});
    }
    return 0;
}

int readFromXML(EmuItem *emu, const std::string &xmlPath, const std::string &cacheName, BuildCallback onAdded,
                sqlite3 *db)
{
    int64_t start = libraryNowMs();
    const std::string table = romTableIdentifier(cacheName);
    // Without a game list the folder scan recreates the table anyway.
    const bool haveList = !xmlPath.empty() && fileExists(xmlPath);
    std::unique_ptr<RomRowInserter> rows;
    if (db && haveList && recreateRomTable(db, table) == 0) {
        rows = std::make_unique<RomRowInserter>(db, table);
        if (!rows->prepared())
            rows.reset();
    }

    oprintf("read xml from %s\n", xmlPath.c_str());
    int added = 0;
    if (haveList) {
        if (rows)
            execLogged(db, "BEGIN TRANSACTION", __LINE__);
        size_t slash = xmlPath.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string() : xmlPath.substr(0, slash);
        std::vector<char> text;
        std::vector<GameListEntry> listed;
        if (readWholeFile(xmlPath, text) && parseGameList(text.data(), text.size() - 1, folder, &listed) != 0)
            oprintf("parse %s fail\n", xmlPath.c_str());
        for (const GameListEntry &game : listed) {
            if (game.name.empty() || !fileExists(game.rom))
                continue;
            if (rows) {
                RomRow &row = rows->nextRow();
                row.disp = game.name;
                row.path = game.rom;
                row.imgpath = game.image;
                row.type = 0;
                row.ppath = ".";
                row.pinyin = GetPinyinInitials2(game.name.c_str());
                row.cpinyin = row.pinyin;
                row.opinyin = row.pinyin;
                rows->queueRow(&added);
            }
            if (onAdded)
                onAdded(emu);
        }
        if (rows) {
            rows->flush();
            execLogged(db, "COMMIT", __LINE__);
        }
        oprintf("%d items added cost %dms\n", added, static_cast<int>(rows ? rows->insertUs() / 1000 : 0));
        sync();
    }
    rows.reset();
    oprintf("total cost %dms\n", static_cast<int>(libraryNowMs() - start));
    return added;
}
