/*
 * Shows a folder tree as a scrolling list and lets the user enter folders, go back and open files.
 * The constructor only loads pictures; loadRoot must run before there is anything to list, and
 * prepare_file_browser_thread does that before clearing sScanning. Choosing a folder does not
 * switch the list at once: its action posts CODE_CHANGE_FOLDER, and handleBrowserCode changes the
 * listing when that event arrives. Handlers return -1 to stay in the browser and other codes to
 * the caller. Key handling moves only the cursor, and draw then shifts the page to it.
 */
#include "deskui/library/file_browser_menu.h"
#include "deskui/library/file_action.h"
#include "deskui/library/model/scan_progress.h"

#include "deskui/shell/command_codes.h"
#include "deskui/shell/event_pump.h"
#include "deskui/shell/text.h"
#include "deskui/shell/text_menu_item.h"
#include "deskui/shell/theme.h"

#include "common/logger.h"

#include <cstdlib>
#include <cstring>

namespace {
const char *theme()
{
    return gThemePath ? gThemePath : "../res/";
}

bool endsWith(const std::string &text, const char *suffix)
{
    // The size is tested first, because text.size() - n would wrap around for a text shorter than
    // the suffix.
    const size_t n = strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}
} // namespace

FileBrowserMenu::FileBrowserMenu(const char *root)
    : mRoot(root ? root : ""), mBrowser(file_filter), mFileIcon(LoadOrvaniSurface(theme(), "skin/ic-file.png")),
      mGameIcon(LoadOrvaniSurface(theme(), "skin/ic-game.png")),
      mFolderIcon(LoadOrvaniSurface(theme(), "skin/ic-folder.png")),
      mFocusBg(LoadOrvaniSurface(theme(), "skin/bg-list-long-a.png")),
      mNormalBg(LoadOrvaniSurface(theme(), "skin/bg-list-long-n.png"))
{
    mListRect = {0, 80, 1280, 580};
}

FileBrowserMenu::~FileBrowserMenu()
{
    delete mFileIcon;
    delete mGameIcon;
    delete mFolderIcon;
    delete mFocusBg;
    delete mNormalBg;
}

void FileBrowserMenu::loadRoot()
{
    mListing = mBrowser.LoadDir(mRoot);
}

int prepare_file_browser_thread(void *arg)
{
    static_cast<FileBrowserMenu *>(arg)->loadRoot();
    // Cleared only after the listing is stored, so code waiting on the flag does not go on before
    // the load has finished.
    sScanning = false;
    return 0;
}

void *FileBrowserMenu::getItemByIndex(int index)
{
    if (!mListing || index < 0 || index >= static_cast<int>(mListing->size()))
        return nullptr;
    // The pointer is cast to the provider type before it becomes void*, so callers must cast back
    // to that same type before going down to TextMenuItem.
    return static_cast<TextMenuItemProvider *>((*mListing)[index]);
}

int FileBrowserMenu::select()
{
    auto *item = static_cast<TextMenuItem *>(static_cast<TextMenuItemProvider *>(getItemByIndex(mCurrPos)));
    if (!item || !item->theaction)
        return -1;
    int result = item->theaction->dowork(item);
    return result < 0 ? -1 : result;
}

void FileBrowserMenu::showListing(FileListing *listing)
{
    mListing = listing;
    mCurrPos = 0;
    mPageStart = 0;
    mPageEnd = kRows - 1;
}

// Walks the path part by part: for GB/rpg/a.gb it enters GB, then rpg, and puts the cursor on
// a.gb. Empty, . and .. parts are skipped, and a part that is not listed ends the walk in the
// folder reached so far. With a trailing slash, as in GB/, the cursor lands on GB without entering
// it.
void FileBrowserMenu::openAt(const std::string &relative)
{
    size_t start = 0;
    while (start < relative.size() && mListing) {
        size_t slash = relative.find('/', start);
        std::string part = relative.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        start = slash == std::string::npos ? relative.size() : slash + 1;
        if (part.empty() || part == "." || part == "..")
            continue;
        int found = -1;
        for (size_t i = 0; i < mListing->size(); ++i)
            if ((*mListing)[i]->getLabel() == part)
                found = static_cast<int>(i);
        if (found < 0)
            return;
        if (start < relative.size()) {
            showListing(mBrowser.ChildDir(joinPath(mBrowser.stack.empty() ? mRoot : mBrowser.stack.back(),
                                                   part.c_str())));
            continue;
        }
        mCurrPos = found;
        // Puts an entry beyond the first page on the last visible row: index kRows gives a page
        // start of 1.
        mPageStart = found >= kRows ? found - kRows + 1 : 0;
        mPageEnd = mPageStart + kRows - 1;
    }
}

int FileBrowserMenu::goBack()
{
    // With fewer than two folders on the stack there is no parent to show, so the browser itself
    // is left.
    if (mBrowser.stack.size() < 2)
        return CODE_BACK;
    showListing(mBrowser.ParentDir());
    return -1;
}

int FileBrowserMenu::eventHandling()
{
    SDL_Event event;
    SDL_zero(event);
    int code = wait_event(&event);
    // Only this event carries a heap copy of a path, made when it was posted. It is freed after
    // handling; for other codes the pointer stays null and free does nothing.
    char *folder = code == CODE_CHANGE_FOLDER ? static_cast<char *>(event.user.data1) : nullptr;
    int result = handleBrowserCode(code, folder);
    free(folder);
    return result;
}

int FileBrowserMenu::handleBrowserCode(int code, const char *data)
{
    const int count = getListNum();
    switch (code) {
    case CODE_UP:
        if (mCurrPos > 0)
            --mCurrPos;
        else if (mWrap && count > 0)
            mCurrPos = count - 1;
        return -1;
    case CODE_DOWN:
        // Wraps from the last entry to the first: with 3 entries, index 2 goes to 0. An empty list
        // also gives 0.
        mCurrPos = mCurrPos + 1 < count ? mCurrPos + 1 : 0;
        return -1;
    case CODE_Y:
        return select();
    case CODE_A:
    case CODE_B:
        // isConfirmCode decides which of A and B opens the entry; the other one goes back.
        return isConfirmCode(code) ? select() : goBack();
    case CODE_X:
        return goBack();
    case CODE_CHANGE_FOLDER: {
        if (!data)
            return -1;
        const std::string path = data;
        oprintf("change dir %s\n", path.c_str());
        if (endsWith(path, "..") || endsWith(path, "../"))
            return goBack();
        showListing(mBrowser.ChildDir(path));
        return -1;
    }
    case CODE_MENU:
    case CODE_REDRAW:
    case CODE_SDCARD_MOUNTED:
    case CODE_SDCARD_REMOVED:
    case CODE_EXTUDISK_MOUNTED:
    case CODE_EXTUDISK_REMOVED:
        return code;
    default:
        return -1;
    }
}

void FileBrowserMenu::draw()
{
    const int count = getListNum();
    // The page follows the cursor and ends at the last entry.
    if (mCurrPos < mPageStart)
        mPageStart = mCurrPos;
    if (mCurrPos > mPageStart + kRows - 1)
        mPageStart = mCurrPos - (kRows - 1);
    // An empty list gives an end of -1, so the loop below draws nothing.
    mPageEnd = mPageStart + kRows - 1 < count - 1 ? mPageStart + kRows - 1 : count - 1;
    for (int row = mPageStart; row <= mPageEnd; ++row) {
        auto *item = static_cast<TextMenuItem *>(static_cast<TextMenuItemProvider *>(getItemByIndex(row)));
        if (!item)
            continue;
        const int top = mListRect.y + (row - mPageStart) * kRowHeight;
        if (OrvaniSurface *bg = row == mCurrPos ? mFocusBg : mNormalBg) {
            SDL_Rect at{mListRect.x, top + (kRowHeight - bg->getHeight()) / 2, bg->getWidth(), bg->getHeight()};
            bg->render(nullptr, &at, true);
        }
        auto *action = dynamic_cast<FileAction *>(item->theaction);
        // The game picture is the default for anything that is neither a folder nor a time zone
        // file.
        OrvaniSurface *icon = mGameIcon;
        if (action && action->type == kFileEntryFolder)
            icon = mFolderIcon;
        else if (action && action->path.find("/usr/share/zoneinfo") != std::string::npos)
            icon = mFileIcon;
        int textX = mListRect.x + 30;
        if (icon) {
            SDL_Rect at{textX, top + (kRowHeight - icon->getHeight()) / 2, icon->getWidth(), icon->getHeight()};
            icon->render(nullptr, &at, true);
            // Text follows the icon with a gap of 5: a 40 pixel icon puts it 30 + 40 + 5 = 75 from
            // the list's left edge, and without an icon it starts at 30.
            textX += icon->getWidth() + 5;
        }
        DrawString(gListFontTxt, SDL_Rect{textX, top, mListRect.w - 30, kRowHeight}, item->mLabel.c_str(),
                   gListColorTxt, false, false);
    }
}
