// The on-screen keyboard: its moves, typing in the three layers, the limit,
// delete on an empty text, the confirm swap, live update, the keyboard
// window's press and release rules, what reaches the log and the mask.
#include "list_test_support.h"
#include "shell_test_env.h"

#include "common/localized_json.h"
#include "deskui/shell/command_codes.h"
#include "deskui/shell/ime_window.h"

#include <cjson/cJSON.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Keeps every text the keyboard hands over.
class TextAction : public Action {
public:
    // The result is what dowork() answers, and the keyboard passes it on when OK or START
    // confirms; with CODE_CLOSE a test can tell that answer from the keyboard's own codes.
    explicit TextAction(int result) : mResult(result) {}
    int dowork(void *arg) override
    {
        // The text arrives as a C string and is copied, so earlier entries stay as they were while
        // the keyboard goes on editing.
        mTexts.push_back(static_cast<const char *>(arg));
        return mResult;
    }
    int mResult;
    std::vector<std::string> mTexts;
};

class Ime : public testing::Test {
protected:
    void SetUp() override
    {
        shelltest::loadBuiltInSkin();
        listtest::setConfirmSwap(0);
    }
    // Some tests end with the swap on, and it is global, so it has to be cleared for whatever runs
    // next.
    void TearDown() override { listtest::setConfirmSwap(0); }

    static int keyCode(const ImeWidget &ime) { return ime.focusedKey().mKeyId; }
    // Focuses the key of code and presses it.
    static int press(ImeWidget &ime, int code)
    {
        // A missing key fails the test but does not stop it, and the key focused before is then
        // pressed. The press goes straight to handleSelection(), so the confirm swap plays no
        // part, and the focus stays on the key afterwards.
        EXPECT_TRUE(ime.focusKeyCode(code)) << code;
        return ime.handleSelection();
    }
};

TEST_F(Ime, LayoutOfTheKeys)
{
    ImeWidget ime(imeWindowResource(), nullptr, 134, false, true);
    // Four rows of ten character keys at indexes 0 to 39, then the five wide keys at 40 to 44. The
    // loops below index by this, so a wrong count has to end the test.
    ASSERT_EQ(ime.mKeys.size(), 45u);
    std::string rows[4];
    for (int i = 0; i < 40; ++i)
        rows[i / 10] += ime.mKeys[static_cast<size_t>(i)].mText;
    EXPECT_EQ(rows[0], "1234567890");
    EXPECT_EQ(rows[1], "qwertyuiop");
    EXPECT_EQ(rows[2], "asdfghjkl-");
    EXPECT_EQ(rows[3], "zxcvbnm()/");
    const int wide[] = {IME_KEY_SHIFT, IME_KEY_SYMBOLS, IME_KEY_SPACE, IME_KEY_DELETE, IME_KEY_OK};
    for (int i = 0; i < 5; ++i) {
        const ImeKey &key = ime.mKeys[static_cast<size_t>(40 + i)];
        EXPECT_EQ(key.mKeyId, wide[i]);
        EXPECT_TRUE(key.mShowTip) << "the built-in keyboard shows every tip";
        EXPECT_EQ(key.mKeyRect.y, 110 + 436);
    }
    // The character keys start below the input box, four pixels apart.
    const SDL_Rect &first = ime.mKeys[0].mKeyRect, &second = ime.mKeys[1].mKeyRect;
    EXPECT_EQ(first.x, 42);
    EXPECT_EQ(first.y, 210);
    EXPECT_EQ(second.x - first.x, first.w + 4);
    // Key 10 is the first of the second row, so this is the step from row to row.
    EXPECT_EQ(ime.mKeys[10].mKeyRect.y - first.y, first.h + 4);
    // With even rows this bounds the key height: 210 + 3 * (h + 4) + h may reach 546 at most, so h
    // is 81 or less.
    EXPECT_LE(ime.mKeys[30].mKeyRect.y + first.h, 546) << "the fourth row clears the bottom row";
    // Ten keys and nine gaps of 4 share 1196 pixels, which makes a key (1196 - 36) / 10 = 116
    // wide.
    EXPECT_EQ(ime.mKeys[9].mKeyRect.x + first.w, 42 + 1196) << "ten keys fill the input box's width";
}

TEST_F(Ime, TableOfMoves)
{
    struct Case {
        const char *what;
        bool wrap;
        // from and to are key codes: 6 to 15 are the digits 1 to 9 and 0, 16 is q, 26 is a. A
        // result of -1 is an ordinary move with nothing to report. Moves to and from the wide keys
        // need not mirror each other: up from 1 reaches OK, but down from OK reaches 9.
        int from, code, to, result;
    } table[] = {
        {"up on 1 focuses OK", true, 6, CODE_UP, IME_KEY_OK, -1},
        {"down on OK focuses 9", true, IME_KEY_OK, CODE_DOWN, 14, -1},
        {"up on OK", true, IME_KEY_OK, CODE_UP, 3, -1},
        {"down from z to shift", true, 35, CODE_DOWN, IME_KEY_SHIFT, -1},
        {"down from shift to 1", true, IME_KEY_SHIFT, CODE_DOWN, 6, -1},
        {"up from space to b", true, IME_KEY_SPACE, CODE_UP, 40, -1},
        {"down in the last column reaches OK", true, 5, CODE_DOWN, IME_KEY_OK, -1},
        {"down from q", true, 16, CODE_DOWN, 26, -1},
        {"right on 0 wraps to 1", true, 15, CODE_RIGHT, 6, -1},
        {"left on 1 wraps to 0", true, 6, CODE_LEFT, 15, -1},
        {"right on OK wraps to shift", true, IME_KEY_OK, CODE_RIGHT, IME_KEY_SHIFT, -1},
        {"right along the bottom row", true, IME_KEY_SPACE, CODE_RIGHT, IME_KEY_DELETE, -1},
        {"right on 0 without wrap is the edge", false, 15, CODE_RIGHT, 15, CODE_LIST_RIGHT_EDGE},
        {"left on 1 without wrap is the edge", false, 6, CODE_LEFT, 6, CODE_LIST_LEFT_EDGE},
        {"left moves without wrap", false, 7, CODE_LEFT, 6, -1},
    };
    for (const Case &c : table) {
        // Wrap is the last argument and matters at the ends of a row: without it the focus stays
        // put and the edge code comes back, while 7 to 6 inside the row still moves.
        ImeWidget ime(imeWindowResource(), nullptr, 134, false, c.wrap);
        ASSERT_TRUE(ime.focusKeyCode(c.from)) << c.what;
        EXPECT_EQ(ime.handleKey(c.code), c.result) << c.what;
        EXPECT_EQ(keyCode(ime), c.to) << c.what;
    }
}

TEST_F(Ime, TypingInTheLayers)
{
    ImeWidget ime(imeWindowResource(), nullptr, 134, false, true);
    EXPECT_EQ(press(ime, 16), CODE_KEYBOARD_TEXT_CHANGED);
    // L toggles the shift and it stays on for the keys that follow, until L is pressed again.
    EXPECT_EQ(ime.handleKey(CODE_L), -1);
    EXPECT_TRUE(ime.mShift);
    press(ime, 16);
    EXPECT_EQ(ime.handleKey(CODE_R), -1);
    press(ime, 16); // shift and symbols: the symbol wins
    // This turns the shift off again; the symbols layer stays on for the next three presses.
    ime.handleKey(CODE_L);
    press(ime, 36);
    press(ime, 3);
    press(ime, IME_KEY_SPACE);
    ime.handleKey(CODE_R);
    press(ime, 4);
    // In order: q, Q with shift, ! from the same key with symbols, then - and , from codes 36 and
    // 3 in the symbols layer, a space, and - from code 4 back in the letters. A code gives
    // different characters in different layers.
    EXPECT_STREQ(ime.mText, "qQ!-, -");
    EXPECT_EQ(ime.mTextLen, 7);

    // The shift and symbols keys toggle as L and R do, with their icons.
    OrvaniSurface *shiftIcon = ime.mKeys[40].mIcon;
    // A press of the shift key answers CODE_KEYBOARD_TEXT_CHANGED although no text changed, where
    // L answers -1. The code alone is no proof of an edit.
    EXPECT_EQ(press(ime, IME_KEY_SHIFT), CODE_KEYBOARD_TEXT_CHANGED);
    EXPECT_TRUE(ime.mShift);
    EXPECT_NE(ime.mKeys[40].mIcon, shiftIcon);
    ime.handleKey(CODE_L);
    // Compared by pointer: switching back must bring the very same surface, whichever of the two
    // ways toggled it.
    EXPECT_EQ(ime.mKeys[40].mIcon, shiftIcon);
    OrvaniSurface *lettersIcon = ime.mKeys[41].mIcon;
    press(ime, IME_KEY_SYMBOLS);
    EXPECT_TRUE(ime.mSymbols);
    EXPECT_NE(ime.mKeys[41].mIcon, lettersIcon);
}

TEST_F(Ime, DeleteSpaceAndTheButtons)
{
    ImeWidget ime(imeWindowResource(), nullptr, 134, false, true);
    EXPECT_EQ(press(ime, IME_KEY_DELETE), CODE_KEYBOARD_TEXT_CHANGED) << "delete on an empty text";
    EXPECT_STREQ(ime.mText, "");
    EXPECT_EQ(ime.handleKey(CODE_Y), -1);
    // Neither way of deleting may take the length below 0.
    EXPECT_EQ(ime.mTextLen, 0);
    EXPECT_EQ(ime.handleKey(CODE_X), -1);
    press(ime, 26);
    EXPECT_STREQ(ime.mText, " a");
    EXPECT_EQ(ime.handleKey(CODE_Y), -1);
    EXPECT_EQ(press(ime, IME_KEY_DELETE), CODE_KEYBOARD_TEXT_CHANGED);
    EXPECT_STREQ(ime.mText, "");
    // Y removed the a and the delete key the space. Checking the second byte too shows that each
    // delete put a terminator where the character was, not just at the start.
    EXPECT_EQ(ime.mText[1], '\0');
}

TEST_F(Ime, TheLimitRefusesOnlyWhatAddsACharacter)
{
    TextAction done(CODE_CLOSE);
    ImeWidget ime(imeWindowResource(), &done, 134, false, true);
    // Cycles through codes 6 to 15, the ten digits, until the text is full.
    for (int i = 0; i < ImeWidget::kMaxTextLength; ++i)
        press(ime, 6 + i % 10);
    ASSERT_EQ(ime.mTextLen, 127);
    // A refused character gives the same answer as an accepted one, so the length is what shows
    // the refusal.
    EXPECT_EQ(press(ime, 16), CODE_KEYBOARD_TEXT_CHANGED) << "the 128th character";
    EXPECT_EQ(press(ime, IME_KEY_SPACE), CODE_KEYBOARD_TEXT_CHANGED);
    EXPECT_EQ(ime.handleKey(CODE_X), -1);
    EXPECT_EQ(ime.mTextLen, 127);
    // 127 characters use indexes 0 to 126 and the terminator sits at 127, so the buffer needs 128
    // bytes.
    EXPECT_EQ(ime.mText[127], '\0');

    // Moves, delete and OK still work on a full text.
    ime.focusKeyCode(16);
    ime.handleKey(CODE_RIGHT);
    EXPECT_EQ(keyCode(ime), 17);
    EXPECT_EQ(press(ime, IME_KEY_DELETE), CODE_KEYBOARD_TEXT_CHANGED);
    EXPECT_EQ(ime.mTextLen, 126);
    // After the delete left 126 there is room for one more, so OK hands over a full text of 127
    // again.
    press(ime, 6);
    EXPECT_EQ(press(ime, IME_KEY_OK), CODE_CLOSE);
    ASSERT_EQ(done.mTexts.size(), 1u);
    EXPECT_EQ(done.mTexts[0].size(), 127u);
}

TEST_F(Ime, ConfirmSwapAndTheAction)
{
    TextAction done(CODE_CLOSE);
    ImeWidget ime(imeWindowResource(), &done, 134, false, true);
    ime.focusKeyCode(26);
    // Going back must not type the focused a; the text at the end has one a from A and one from B
    // after the swap.
    EXPECT_EQ(ime.handleKey(CODE_B), CODE_BACK);
    EXPECT_EQ(ime.handleKey(CODE_A), CODE_KEYBOARD_TEXT_CHANGED);
    listtest::setConfirmSwap(1);
    EXPECT_EQ(ime.handleKey(CODE_A), CODE_BACK);
    EXPECT_EQ(ime.handleKey(CODE_B), CODE_KEYBOARD_TEXT_CHANGED);
    EXPECT_STREQ(ime.mText, "aa");
    EXPECT_TRUE(done.mTexts.empty()) << "without live update only OK and START report";
    EXPECT_EQ(ime.handleKey(CODE_START), CODE_CLOSE);
    EXPECT_EQ(done.mTexts, std::vector<std::string>{"aa"});

    ImeWidget bare(imeWindowResource(), nullptr, 134, false, true);
    // With no action to call, START has nothing to report and OK answers like any other pressed
    // key.
    EXPECT_EQ(bare.handleKey(CODE_START), -1);
    EXPECT_EQ(press(bare, IME_KEY_OK), CODE_KEYBOARD_TEXT_CHANGED);
    // An inactive keyboard ignores both typing and moving: down would have taken the focus from OK
    // to 9.
    bare.mActive = false;
    EXPECT_EQ(bare.handleKey(CODE_A), -1);
    EXPECT_EQ(bare.handleKey(CODE_DOWN), -1);
    EXPECT_EQ(keyCode(bare), IME_KEY_OK);
}

TEST_F(Ime, LiveUpdateReportsEveryChange)
{
    TextAction search(-1);
    // Live update is the fourth argument. The action's own -1 does not replace the answer to a key
    // press, as the OK press below still gives CODE_KEYBOARD_TEXT_CHANGED.
    ImeWidget ime(imeWindowResource(), &search, 134, true, false);
    press(ime, 26);
    press(ime, 27);
    ime.handleKey(CODE_X);
    ime.handleKey(CODE_Y);
    press(ime, IME_KEY_DELETE);
    press(ime, IME_KEY_DELETE);
    press(ime, IME_KEY_DELETE); // nothing left to delete: nothing to report
    // Two letters, the space from X, then three deletes, each reported with the full text after
    // the change.
    EXPECT_EQ(search.mTexts, (std::vector<std::string>{"a", "as", "as ", "as", "a", ""}));
    EXPECT_EQ(press(ime, IME_KEY_OK), CODE_KEYBOARD_TEXT_CHANGED);
    EXPECT_EQ(ime.handleKey(CODE_START), -1);
    // OK and START add no report here, since the last change was already handed over.
    EXPECT_EQ(search.mTexts.size(), 6u);
}

TEST_F(Ime, TypedTextNeverReachesTheLog)
{
    TextAction done(0);
    ImeWidget ime(imeWindowResource(), &done, 134, false, true);
    // Capturing starts before the first key, so it covers the typing as well as both ways of
    // confirming.
    testing::internal::CaptureStdout();
    for (int code : {30, 34, 33, 16, 28, 35}) // "hlkqdz"
        press(ime, code);
    ime.handleKey(CODE_START);
    press(ime, IME_KEY_OK);
    std::string log = testing::internal::GetCapturedStdout();
    // Codes 30, 34, 33, 16, 28 and 35 type g, l, k, q, d and z. This check makes sure the text
    // searched for in the log is the one really typed.
    EXPECT_STREQ(ime.mText, "glkqdz");
    EXPECT_EQ(log.find("glkqdz"), std::string::npos) << log;
    // A piece from the middle also catches a log that prints part of the text.
    EXPECT_EQ(log.find("kqd"), std::string::npos) << log;
    // The length may be logged. Finding it also proves that output was captured, without which the
    // two searches above would pass on an empty log.
    EXPECT_NE(log.find("6 characters"), std::string::npos) << log;
}

TEST_F(Ime, APassphraseIsDrawnMasked)
{
    auto inputBox = [](const char *text, bool masked) {
        ImeWidget ime(imeWindowResource(), nullptr, 134, false, true);
        ime.mMasked = masked;
        // Looks each character up by the label on its key, so the text may use just what the first
        // layer shows. For a character without a key the previous one would be typed again.
        for (const char *p = text; *p; ++p) {
            for (const ImeKey &key : ime.mKeys)
                if (key.mText == std::string(1, *p))
                    ime.focusKeyCode(key.mKeyId);
            ime.handleSelection();
        }
        shelltest::clearScreen();
        ime.draw();
        std::vector<uint32_t> pixels = shelltest::readScreen();
        // Keeps screen rows 110 to 199, the input box. The keys start at 210 and stay out of it,
        // which matters because the two texts end with the focus on different keys, t and y.
        return std::vector<uint32_t>(pixels.begin() + 110 * 1280, pixels.begin() + 200 * 1280);
    };
    // Both texts have six characters, so their masks must match pixel for pixel. The next line is
    // the control: unmasked, the same two texts differ.
    EXPECT_EQ(inputBox("secret", true), inputBox("qwerty", true));
    EXPECT_NE(inputBox("secret", false), inputBox("qwerty", false));
    EXPECT_NE(inputBox("secret", true), inputBox("secret", false));
}

TEST_F(Ime, WindowTypesOnThePressAndConfirmsOkOnTheRelease)
{
    TextAction done(CODE_CLOSE);
    ImeWindow window(111, &done, 113, -1, "");
    ImeWidget &ime = *window.mWidget;
    // Builds a joystick button event with all other fields zero. In the calls below a press comes
    // with code 0 and the release carries the code: button 1 goes with A, 0 with B, 3 with X and 2
    // with Y.
    auto button = [](Uint32 type, Uint8 number) {
        SDL_Event event;
        SDL_zero(event);
        event.type = type;
        event.jbutton.button = number;
        return event;
    };
    // Neither a press nor a release, so the code passed with it is handled on its own, as for the
    // move down near the end.
    const SDL_Event none = button(SDL_FIRSTEVENT, 0);
    ime.focusKeyCode(26);
    EXPECT_EQ(window.handleEvent(0, button(SDL_JOYBUTTONDOWN, 1)), CODE_KEYBOARD_TEXT_CHANGED);
    EXPECT_EQ(window.handleEvent(CODE_A, button(SDL_JOYBUTTONUP, 1)), 0) << "the release types nothing";
    // X adds a space on its press and Y takes it away on its own, so the text is back to one a
    // before the next press makes it "aa".
    EXPECT_EQ(window.handleEvent(0, button(SDL_JOYBUTTONDOWN, 3)), -1);
    EXPECT_EQ(window.handleEvent(CODE_X, button(SDL_JOYBUTTONUP, 3)), 0);
    EXPECT_EQ(window.handleEvent(0, button(SDL_JOYBUTTONDOWN, 2)), -1);
    EXPECT_EQ(window.handleEvent(CODE_Y, button(SDL_JOYBUTTONUP, 2)), 0);
    window.handleEvent(0, button(SDL_JOYBUTTONDOWN, 1));
    EXPECT_STREQ(ime.mText, "aa");
    EXPECT_EQ(window.handleEvent(CODE_B, button(SDL_JOYBUTTONUP, 0)), CODE_BACK);

    ime.focusKeyCode(IME_KEY_OK);
    EXPECT_EQ(window.handleEvent(0, button(SDL_JOYBUTTONDOWN, 1)), -1) << "OK waits for the release";
    // The press on OK must not have reached the action yet; the release then returns the action's
    // CODE_CLOSE.
    EXPECT_TRUE(done.mTexts.empty());
    EXPECT_EQ(window.handleEvent(CODE_A, button(SDL_JOYBUTTONUP, 1)), CODE_CLOSE);
    EXPECT_EQ(done.mTexts, std::vector<std::string>{"aa"});
    EXPECT_EQ(window.handleEvent(CODE_DOWN, none), -1);
    // Down from OK lands on 9, and this is the key typed after the swap.
    EXPECT_EQ(ime.focusedKey().mKeyId, 14);

    // Swapped, B types on its press and A goes back.
    listtest::setConfirmSwap(1);
    EXPECT_EQ(window.handleEvent(0, button(SDL_JOYBUTTONDOWN, 0)), CODE_KEYBOARD_TEXT_CHANGED);
    EXPECT_EQ(window.handleEvent(CODE_B, button(SDL_JOYBUTTONUP, 0)), 0);
    EXPECT_EQ(window.handleEvent(0, button(SDL_JOYBUTTONDOWN, 1)), -1);
    EXPECT_EQ(window.handleEvent(CODE_A, button(SDL_JOYBUTTONUP, 1)), CODE_BACK);
    EXPECT_STREQ(ime.mText, "aa9");
}

TEST_F(Ime, WindowRestoresItsParentAndNothingTyped)
{
    ImeWindow window(134, nullptr, 134, -1, "");
    EXPECT_EQ(window.mType, 26);
    cJSON *state = cJSON_Parse(R"({"parenttype": 46, "emuname": "FC"})");
    window.restoreState(state);
    // The tree is freed before the checks, so the window has to hold its own copy of the name.
    cJSON_Delete(state);
    EXPECT_EQ(window.mParentType, 46);
    EXPECT_EQ(window.mEmuName, "FC");
    // One field is absent and the other has the wrong type; both leave the restored values 46 and
    // "FC" as they were.
    state = cJSON_Parse(R"({"emuname": 3})");
    window.restoreState(state);
    cJSON_Delete(state);
    EXPECT_EQ(window.mParentType, 46);
    EXPECT_EQ(window.mEmuName, "FC");
    EXPECT_EQ(window.mWidget->mTextLen, 0);
}

} // namespace
