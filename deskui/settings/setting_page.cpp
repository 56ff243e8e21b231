/*
 * Loads the images that switch and value rows share and gives derived pages short ways to add rows
 * with them. Rows receive the image pointers when they are built, so the images must be loaded
 * first, and the constructor sees to that. On closing, images and rows go together; a saving page
 * then writes the settings file.
 */
#include "deskui/settings/settings_pages.h"

#include "deskui/settings/settings_save.h"
#include "deskui/shell/orvani_surface.h"
#include "deskui/shell/theme.h"

namespace {
const char *themeFolder()
{
    return gThemePath ? gThemePath : "../res/";
}

OrvaniSurface *themeImage(const char *name)
{
    return LoadOrvaniSurface(themeFolder(), name);
}
} // namespace

SettingPage::SettingPage()
{
    mValueImages.leftNormal = themeImage("skin/ic-left-arrow-n.png");
    mValueImages.leftFocused = themeImage("skin/ic-left-arrow-a.png");
    mValueImages.rightNormal = themeImage("skin/ic-right-arrow-n.png");
    mValueImages.rightFocused = themeImage("skin/ic-right-arrow-a.png");
    mValueImages.textField = themeImage("skin/bg-setting-textfield.png");
    mSwitchOn = themeImage("skin/sw-on.png");
    mSwitchOff = themeImage("skin/sw-off.png");
}

SettingPage::~SettingPage()
{
    freeImages();
}

void SettingPage::freeImages()
{
    // Going through the members' addresses lets each be set to null after its delete. A saving
    // page runs this twice, once itself and once through the base destructor, and the second pass
    // finds nothing left.
    for (OrvaniSurface **image : {&mValueImages.leftNormal, &mValueImages.leftFocused, &mValueImages.rightNormal,
                                  &mValueImages.rightFocused, &mValueImages.textField, &mSwitchOn, &mSwitchOff}) {
        delete *image;
        *image = nullptr;
    }
    // Rows keep pointers to these images: they go with the images.
    freeListItem();
}

void SettingPage::addValueRow(int labelIndex, ValueHandler *handler)
{
    addRow(new SettingValueItem(nullptr, mRowFocusedBg, mRowNormalBg, mValueImages, labelIndex, handler));
}

void SettingPage::addSwitchRow(int labelIndex, SwitchHandler *handler)
{
    addRow(new SettingSwitchItem(nullptr, mRowFocusedBg, mRowNormalBg, mSwitchOn, mSwitchOff, labelIndex, handler));
}

void SettingPage::addActionRow(int labelIndex, Action *action)
{
    addRow(new SettingItem(action, mRowFocusedBg, mRowNormalBg, nullptr, labelIndex, "", ""));
}

SavingSettingPage::~SavingSettingPage()
{
    // Deleting the rows makes their handlers save their values, so this has to come before the
    // file is written.
    freeImages();
    saveSettingsFile();
}
