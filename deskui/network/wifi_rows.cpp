/*
 * Draws the Wi-Fi page's rows and works out what a network row shows. The switch reads its slot at
 * each draw, while a network row keeps the values it was built with, apart from mConnected, which
 * the page changes from outside.
 */
#include "deskui/network/wifi_rows.h"

#include "common/settings_store.h"
#include "deskui/shell/lang.h"
#include "deskui/shell/text.h"

namespace {
constexpr int kStrWifi = 111;
constexpr int kStrOn = 104;
constexpr int kStrOff = 105;
constexpr int kStrHotspotIsOn = 125;
constexpr int kSwitchX = 1118;
constexpr int kSignalX = 1154;

void drawCentred(OrvaniSurface *image, int x, const SDL_Rect &rect, int lower)
{
    // In a 96 pixel row a 40 pixel image starts 28 down, plus lower.
    SDL_Rect at = {x, rect.y + (rect.h - image->getHeight()) / 2 + lower, 0, 0};
    image->render(nullptr, &at, true);
}
} // namespace

void drawSlotSwitch(const SDL_Rect &rect, int x, bool on, const SwitchImages &images)
{
    // Just the image for the present state matters; if it is missing, the text stands in even when
    // the other one loaded.
    if (OrvaniSurface *image = on ? images.on : images.off) {
        drawCentred(image, rect.x + x, rect, 2);
        return;
    }
    DrawString(gListFontTxt, {rect.x + x, rect.y, 120, rect.h}, getLangStr(on ? kStrOn : kStrOff), gListColorTxt,
               ALIGN_LEFT_MIDDLE);
}

void WifiOnOffLabel::draw(SDL_Rect &rect, bool)
{
    DrawString(gListFontTxt, {rect.x + 30, rect.y, rect.w - 30, rect.h}, getLangStr(kStrWifi), gListColorTxt,
               ALIGN_LEFT_MIDDLE);
    drawSlotSwitch(rect, kSwitchX, GetKeyShm(&gShmInfo, SLOT_WIFI) != 0, mImages);
}

void WifiLabel::draw(SDL_Rect &rect, bool)
{
    DrawString(gListFontTxt, {rect.x + 35, rect.y, rect.w - 35, rect.h}, getLangStr(kStrHotspotIsOn),
               gListColorTxt, ALIGN_LEFT_MIDDLE);
}

int wifiSignalIcon(int level, bool connected)
{
    // The result must stay within 1 to 3, as draw uses it less one as an index. At -75 the
    // connected network gets 2 and another 3; at -85 it is the other way round.
    if (level < -126 || level > 127)
        return 1;
    if (connected)
        return level >= -80 && level <= -71 ? 2 : 3;
    return level < -80 ? 2 : 3;
}

std::string displayableSsid(const std::string &ssid)
{
    std::string shown = ssid;
    // The cast keeps UTF-8 bytes from 0x80 up: as signed chars they would be negative and be
    // blanked too.
    for (char &c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    return shown;
}

// The SSID is kept unchanged for comparing, beside the cleaned copy for drawing.
WifiItem::WifiItem(const WIFI_ITEM &network, const WifiIcons &icons, Action *action)
    : ActionRow(action), mConnected(network.connected), mSsid(network.ssid), mShownSsid(displayableSsid(network.ssid)),
      mLevel(network.level), mEncrypted(network.encrypted != 0),
      mSignalIcon(wifiSignalIcon(network.level, network.connected != 0)), mIcons(icons)
{
}

void WifiItem::draw(SDL_Rect &rect, bool)
{
    DrawString(gListFontTxt, {rect.x + 30, rect.y, kSignalX - 60, rect.h}, mShownSsid.c_str(), gListColorTxt,
               ALIGN_LEFT_MIDDLE);
    OrvaniSurface *signal = mIcons.signal[mSignalIcon - 1];
    // The mark goes left of the signal icon: with one 40 pixels wide, at 1154 - 15 - 40 = 1099
    // from the row's left.
    int markX = rect.x + kSignalX - 15;
    if (signal) {
        drawCentred(signal, rect.x + kSignalX, rect, 0);
        markX -= signal->getWidth();
    }
    // The connected mark takes the place of the lock.
    OrvaniSurface *mark = mConnected ? mIcons.connected : (mEncrypted ? mIcons.locked : nullptr);
    if (mark)
        drawCentred(mark, markX, rect, 0);
}
