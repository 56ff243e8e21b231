#include "deskui/shell/ime_window.h"

#include "common/localized_json.h"
#include "common/settings_store.h"
#include "deskui/shell/command_codes.h"
#include "deskui/shell/event_pump.h"
#include "deskui/shell/lang.h"
#include "deskui/shell/status_bar.h"
#include "deskui/shell/theme.h"

namespace {
// The buttons of the confirm, back, Y and X keys as the joystick numbers them.
constexpr int kButtonA = 1;
constexpr int kButtonB = 0;
constexpr int kButtonY = 2;
constexpr int kButtonX = 3;

// The host's keyboard stands in for the buttons (space, control, alt and
// shift for A, B, Y and X, as the event pump maps their releases).
int buttonOfKey(SDL_Keycode key)
{
    switch (key) {
    case SDLK_SPACE: return kButtonA;
    case SDLK_LCTRL: return kButtonB;
    case SDLK_LALT: return kButtonY;
    case SDLK_LSHIFT: return kButtonX;
    default: return -1;
    }
}
} // namespace

ImeWindow::ImeWindow(int title, Action *action, int prompt, int parentType, std::string emuName)
    : OrvanisWindow(title, WINDOW_TYPE_IME),
      mWidget(new ImeWidget(imeWindowResource(), action, prompt, false, true)),
      mKeyboardBg(LoadOrvaniSurface(gThemePath ? gThemePath : "../res/", "skin/bg-wifi-keyboard.png")),
      mParentType(parentType), mEmuName(std::move(emuName))
{
}

ImeWindow::~ImeWindow()
{
    delete mWidget;
    delete mKeyboardBg;
}

int ImeWindow::draw()
{
    draw_back(getLangStr(mTitle), WINDOW_TYPE_IME, "", "", "");
    if (mKeyboardBg) {
        SDL_Rect at = {10, 80, 0, 0};
        mKeyboardBg->render(nullptr, &at, true);
    }
    mWidget->draw();
    return 0;
}

int ImeWindow::eventHandling()
{
    SDL_Event event;
    SDL_zero(event);
    int code = wait_event(&event);
    return handleEvent(code, event);
}

int ImeWindow::handleEvent(int code, const SDL_Event &event)
{
    const bool swapped = GetKeyShm(&gShmInfo, SLOT_CONFIRM_SWAP) != 0;
    const int confirm = swapped ? CODE_B : CODE_A;
    const bool okFocused = mWidget->focusedKey().mKeyId == IME_KEY_OK;

    // Typing, space and delete act on the press, so they repeat as fast as
    // the buttons are pressed; their releases are ignored. OK acts on the
    // release of the confirm button.
    if ((code == confirm && !okFocused) || code == CODE_X || code == CODE_Y)
        return 0;
    int button = -1;
    if (event.type == SDL_JOYBUTTONDOWN)
        button = event.jbutton.button;
    else if (event.type == SDL_KEYDOWN)
        button = buttonOfKey(event.key.keysym.sym);
    if (button == kButtonA && !swapped && !okFocused)
        code = CODE_A;
    else if (button == kButtonB && swapped && !okFocused)
        code = CODE_B;
    else if (button == kButtonY)
        code = CODE_Y;
    else if (button == kButtonX)
        code = CODE_X;
    return mWidget->handleKey(code);
}

void ImeWindow::restoreState(cJSON *obj)
{
    const cJSON *parent = jsonGetItem(obj, "parenttype");
    if (cJSON_IsNumber(parent))
        mParentType = parent->valueint;
    const cJSON *emu = jsonGetItem(obj, "emuname");
    if (cJSON_IsString(emu))
        mEmuName = emu->valuestring;
}
