#include "deskui/network/store_notice.h"

#include "common/logger.h"
#include "deskui/network/model/file_tree.h"
#include "deskui/network/model/store_index.h"
#include "deskui/shell/lang.h"
#include "deskui/shell/notify_window.h"
#include "deskui/shell/window.h"

namespace {
constexpr int kStrError = 43;
constexpr int kStrOk = 46;
constexpr int kStrSpaceLow = 58; // "SD space low\n%dM left"
constexpr int kStrLoadFail = 100;
constexpr int kStrStore = 136;
constexpr int kStrInstall = 137;
constexpr int kStrStoreUrl = 141;
constexpr int kStrConnectionFailed = 163;

std::string twoLines(int first, int second)
{
    return std::string(getLangStr(first)) + "\n" + getLangStr(second);
}
} // namespace

std::string storeFailureText(StoreFailure failure, StoreFetch what, const std::string &shortFolder)
{
    switch (failure) {
    case StoreFailure::None:
        return std::string();
    case StoreFailure::NoAnswer:
        return getLangStr(kStrConnectionFailed);
    case StoreFailure::Certificate:
        // The server is not the one its address names.
        return twoLines(kStrStoreUrl, kStrError);
    case StoreFailure::BadArchive:
    case StoreFailure::TooLarge:
        return what == StoreFetch::Index ? twoLines(kStrStore, kStrLoadFail) : twoLines(kStrInstall, kStrError);
    case StoreFailure::NoSpace: {
        // The text names the free space with one "%d", filled in by hand so
        // that no other conversion of a language file is ever read.
        std::string text = getLangStr(kStrSpaceLow);
        const size_t at = text.find("%d");
        const std::string folder = !shortFolder.empty()         ? shortFolder
                                   : what == StoreFetch::Index ? STORE_ROOT
                                                               : STORE_APPS_DIR;
        if (at != std::string::npos)
            text.replace(at, 2, std::to_string(freeBytesAt(folder) >> 20));
        return text;
    }
    }
    return std::string();
}

void showStoreFailure(StoreFailure failure, StoreFetch what, const std::string &shortFolder)
{
    std::string text = storeFailureText(failure, what, shortFolder);
    if (text.empty())
        return;
    oprintf("store notice: %s\n", text.c_str());
    clearPopupList();
    gPopupList.push_back(new NotifyWindow(text.c_str(), getLangStr(kStrOk), nullptr));
}
