// The hardware test windows and their result file in process: the exact
// bytes of the file, the device check on reading it, the SD card test's
// write and read-back, and the keys of the key, LCD, sound and USB
// keyboard tests.
#include "deskui/settings/hw_test_menu.h"
#include "deskui/settings/hw_test_results.h"
#include "deskui/settings/hw_test_windows.h"
#include "deskui/shell/command_codes.h"
#include "deskui/shell/event_pump.h"
#include "deskui/shell/theme.h"
#include "sandbox_support.h"
#include "shell_test_env.h"

#include <SDL2/SDL_mixer.h>
#include <cstring>
#include <vector>
#include <sys/stat.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
// Runs the hardware test windows with made-up SDL events and follows their verdicts into
// gTestStatus and from there into the result file. A verdict is 1 for passed, -1 for failed and 0
// for none yet. The file carries the device's serial number, and reading it back drops the
// verdicts when that number differs. The windows act mostly on key releases, and CODE_BACK from
// handleEvent() tells that the window is finished.
const char kSerialFile[] = "/var/lib/orvani-host/serial-number";

using shelltest::axisEvent;
using shelltest::buttonEvent;
using shelltest::keyEvent;

TEST(HwTestResults, TheFileTextByteForByte)
{
    struct Case {
        int status[kHwTestCount];
        const char *serial;
        const char *text;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 0}, "0000000000",
         "{\"testitem0\":0,\"testitem1\":0,\"testitem2\":0,\"testitem3\":0,\"testitem4\":0,\"serial\":\"0000000000\"}\n"},
        {{1, -1, 0, 1, -1}, "0A1B2C3D4E",
         "{\"testitem0\":1,\"testitem1\":-1,\"testitem2\":0,\"testitem3\":1,\"testitem4\":-1,\"serial\":\"0A1B2C3D4E\"}\n"},
        {{1, 1, 1, 1, 1}, "FFFFFFFFFF",
         "{\"testitem0\":1,\"testitem1\":1,\"testitem2\":1,\"testitem3\":1,\"testitem4\":1,\"serial\":\"FFFFFFFFFF\"}\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.serial);
        EXPECT_EQ(hardwareTestText(c.status, c.serial), c.text);
    }
}

TEST(HwTestResults, ReadingKeepsOnlyThisDevicesVerdicts)
{
    struct Case {
        const char *text;
        int expected[kHwTestCount];
    };
    // Verdicts count only with a matching serial given as a string: one wrong digit, a missing
    // serial or the number 7 clears them all. With the right serial, a verdict of the wrong type
    // becomes 0 by itself and its neighbours are kept.
    const Case cases[] = {
        {"{\"testitem0\":1,\"testitem1\":-1,\"testitem4\":1,\"serial\":\"0A1B2C3D4E\"}", {1, -1, 0, 0, 1}},
        {"{\"testitem0\":1,\"serial\":\"0A1B2C3D4F\"}", {0, 0, 0, 0, 0}},
        {"{\"testitem0\":1}", {0, 0, 0, 0, 0}},
        {"{\"testitem0\":1,\"serial\":7}", {0, 0, 0, 0, 0}},
        {"{\"testitem0\":\"1\",\"testitem2\":-1,\"serial\":\"0A1B2C3D4E\"}", {0, 0, -1, 0, 0}},
        {"not json", {0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Starts from a value the parser should never leave, so an entry it forgets to set shows
        // up as 9.
        int status[kHwTestCount] = {9, 9, 9, 9, 9};
        parseHardwareTestText(c.text, strlen(c.text), "0A1B2C3D4E", status);
        for (int i = 0; i < kHwTestCount; ++i)
            EXPECT_EQ(status[i], c.expected[i]) << i;
    }
}

TEST(HwTestResults, AVerdictIsWrittenAtOnce)
{
    // The serial is stored in small letters and appears in capitals in the result file.
    sandbox::writeFile(kSerialFile, "0a1b2c3d4e\n");
    sandbox::removeFile(HW_TEST_RESULT_FILE);
    for (int &status : gTestStatus)
        status = 0;
    setHardwareTestStatus(kHwLcdTest, -1);
    EXPECT_EQ(sandbox::readFile(HW_TEST_RESULT_FILE),
              "{\"testitem0\":0,\"testitem1\":-1,\"testitem2\":0,\"testitem3\":0,\"testitem4\":0,\"serial\":"
              "\"0A1B2C3D4E\"}\n");
    // A wrong value in memory only: getting -1 back shows that the reading really came from the
    // file.
    gTestStatus[kHwLcdTest] = 5;
    readHardwareTestStatus();
    EXPECT_EQ(gTestStatus[kHwLcdTest], -1);
    // The result file stays as it is while the device's serial changes, so its verdicts now belong
    // to another device and are dropped.
    sandbox::writeFile(kSerialFile, "ffffffffff\n");
    readHardwareTestStatus();
    EXPECT_EQ(gTestStatus[kHwLcdTest], 0);
    sandbox::removeFile(kSerialFile);
}

const char kTestFile[] = "/mnt/SDCARD/testfile";
bool sSpoil = false;
void spoilAfterTheWrite();
// The callback takes no arguments, so it finds the running test's progress here. It must point to
// a live object whenever sSpoil is set.
SdCardTestProgress *sProgress = nullptr;

void spoilAfterTheWrite()
{
    // Acts only in the gap between the finished write and the finished read. Earlier the file
    // would be incomplete, later the change would go unnoticed. Clearing sSpoil below makes it
    // happen once.
    if (!sSpoil || !sProgress->writeDone || sProgress->readDone)
        return;
    sSpoil = false;
    // Opened with "r+" because "w" would empty the file, and the test is about a single changed
    // byte.
    FILE *fp = fopen(kTestFile, "r+");
    ASSERT_NE(fp, nullptr);
    fseek(fp, 1500000, SEEK_SET);
    fputc('c', fp);
    fclose(fp);
}

TEST(HwSdCardTest, WritesReadsBackAndDeletesTheFile)
{
    mkdir("/mnt/SDCARD", 0777);
    for (bool spoil : {false, true}) {
        SCOPED_TRACE(spoil ? "one byte changed" : "as written");
        SdCardTestProgress progress;
        sProgress = &progress;
        sSpoil = spoil;
        runSdCardTest(kTestFile, progress, spoilAfterTheWrite);
        EXPECT_TRUE(progress.done());
        EXPECT_EQ(progress.written, 2097152);
        EXPECT_EQ(progress.passed(), !spoil);
        // The count stops before the damaged part: byte 1500000 lies just past 1499136, which is
        // 366 times 4096. An undamaged run reads back the full 2 MiB, 2097152 bytes.
        EXPECT_EQ(progress.read, spoil ? 1499136 : 2097152);
        // The file has to go after a failed comparison as well, or it would stay on the user's
        // card.
        EXPECT_FALSE(sandbox::fileExists(kTestFile));
    }
    // A card that cannot take the file fails.
    SdCardTestProgress progress;
    // No callback is given here, so the test must also accept a null one. It still has to report
    // done, or whoever waits for it would wait forever.
    runSdCardTest("/mnt/no/such/folder/testfile", progress, nullptr);
    EXPECT_TRUE(progress.done());
    EXPECT_FALSE(progress.passed());
}

// Whatever sits at the test file's name, nothing but a file of the test's
// own is written or removed: a link to the settings file, the settings
// file's second name, or a folder fails the test and stays as it was.
TEST(HwSdCardTest, WritesNothingButItsOwnFile)
{
    const char settings[] = "/mnt/UDISK/system.json";
    const std::string settingsText = "{\"theme\":\"../res/\"}\n";
    mkdir("/mnt/SDCARD", 0777);
    mkdir("/mnt/UDISK", 0777);
    struct Case {
        const char *what;
        void (*lay)(const char *target);
        bool passes;
    };
    const Case cases[] = {
        {"a symbolic link to the settings file", [](const char *target) { symlink(target, kTestFile); }, false},
        {"a dangling symbolic link",
         [](const char *) { symlink("/mnt/UDISK/no-such-file", kTestFile); }, false},
        {"a second name of the settings file", [](const char *target) { link(target, kTestFile); }, false},
        {"a folder", [](const char *) { mkdir(kTestFile, 0755); }, false},
        {"a file left by a killed test", [](const char *) { sandbox::writeFile(kTestFile, "bbbb"); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        sandbox::writeFile(settings, settingsText);
        c.lay(settings);
        struct stat before;
        ASSERT_EQ(lstat(kTestFile, &before), 0);
        SdCardTestProgress progress;
        runSdCardTest(kTestFile, progress, nullptr);
        EXPECT_TRUE(progress.done());
        EXPECT_EQ(progress.passed(), c.passes);
        EXPECT_TRUE(sandbox::readFile(settings) == settingsText) << "the settings file was written";
        EXPECT_FALSE(sandbox::fileExists("/mnt/UDISK/no-such-file"));
        struct stat after;
        if (c.passes) {
            EXPECT_NE(lstat(kTestFile, &after), 0) << "the test's own file is deleted";
        } else {
            ASSERT_EQ(lstat(kTestFile, &after), 0) << "what was there stays";
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_NE(std::string(progress.failure), "") << "the reason is given";
        }
        rmdir(kTestFile);
        unlink(kTestFile);
    }
    sandbox::removeFile(settings);
}

TEST(HwKeyTest, FlagMarksExitAndRumble)
{
    const char flag[] = "/tmp/keytestmode";
    const char motor[] = "/sys/class/gpio/gpio227/value";
    // Clears a flag left from before, so its presence below proves that the window created it.
    sandbox::removeFile(flag);
    {
        KeyTestWindow2 window;
        EXPECT_TRUE(sandbox::fileExists(flag));
        EXPECT_EQ(window.handleEvent(keyEvent(true, SDLK_SPACE)), -1);
        EXPECT_TRUE(window.pressed(CODE_A));
        window.handleEvent(keyEvent(false, SDLK_SPACE));
        EXPECT_FALSE(window.pressed(CODE_A));
        window.handleEvent(keyEvent(true, SDLK_VOLUMEUP));
        EXPECT_TRUE(window.pressed(CODE_VOL_UP));

        // L and R on the pad run the motor; letting one go stops it.
        window.handleEvent(buttonEvent(true, 4));
        // Reset while the first button is held, so the 1 read next must have been written when the
        // second went down.
        sandbox::writeFile(motor, "0");
        window.handleEvent(buttonEvent(true, 5));
        EXPECT_EQ(sandbox::readFile(motor), "1");
        // Only one of the two is released, and the motor must stop although the other is still
        // down.
        window.handleEvent(buttonEvent(false, 5));
        EXPECT_EQ(sandbox::readFile(motor), "0");
        window.handleEvent(buttonEvent(false, 4));

        // A trigger let go clears every mark.
        window.handleEvent(axisEvent(2, 20000));
        EXPECT_TRUE(window.pressed(CODE_L2));
        window.handleEvent(axisEvent(2, 0));
        EXPECT_FALSE(window.pressed(CODE_L2));
        // Volume up was pressed earlier and never released, so only the trigger's general clearing
        // can have removed its mark.
        EXPECT_FALSE(window.pressed(CODE_VOL_UP));

        // START alone does not leave; MENU, then START released, does.
        window.handleEvent(keyEvent(true, SDLK_RETURN));
        EXPECT_EQ(window.handleEvent(keyEvent(false, SDLK_RETURN)), -1);
        // MENU is still held when START is released; the release is what closes the window, not
        // the press.
        window.handleEvent(keyEvent(true, SDLK_ESCAPE));
        window.handleEvent(keyEvent(true, SDLK_RETURN));
        EXPECT_EQ(window.handleEvent(keyEvent(false, SDLK_RETURN)), CODE_BACK);
        // Asking to leave does not remove the flag. That happens when the window is destroyed at
        // the end of this block.
        EXPECT_TRUE(sandbox::fileExists(flag));
    }
    EXPECT_FALSE(sandbox::fileExists(flag));
}

// The level steps come from SDL's timer thread, which only counts them:
// the user-interface thread sets each level's volume at its next frame, so
// no mixer call runs beside an output change that closes and reopens the
// mixer. A closed mixer is not called at all.
TEST(HwSoundTest, TheTimerLeavesTheMixerToTheInterfaceThread)
{
    shelltest::loadBuiltInSkin();
    ASSERT_NE(gBGMMusic, nullptr);
    Mix_HaltMusic();
    Mix_VolumeMusic(5);
    smixeropend = false;
    {
        SoundTestWindow closed;
        EXPECT_EQ(Mix_PlayingMusic(), 0);
        EXPECT_EQ(Mix_VolumeMusic(-1), 5);
    }
    EXPECT_EQ(Mix_PlayingMusic(), 0) << "closing called a closed mixer";
    smixeropend = true;

    SoundTestWindow sound;
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    const int levels[] = {42, 85, 128, 42};
    EXPECT_EQ(Mix_VolumeMusic(-1), levels[0]);
    for (int step = 1; step <= 3; ++step) {
        SCOPED_TRACE(step);
        sound.tick(6000);
        EXPECT_EQ(sound.steps(), step);
        EXPECT_EQ(Mix_VolumeMusic(-1), levels[step - 1]) << "the timer thread called the mixer";
        sound.refresh();
        EXPECT_EQ(Mix_VolumeMusic(-1), levels[step]);
    }
    shelltest::emptyEventQueue();
}

// The list looks the card up when it opens and when storage comes or goes,
// not at every frame (each look-up reads the mount table and logs a line).
TEST(HwTestList, TheCardIsLookedUpOnOpeningAndOnStorageEvents)
{
    shelltest::loadBuiltInSkin();
    const char spiNand[] = "/sys/devices/soc/spinand/modalias";
    sandbox::removeFile(spiNand);
    mkdir("/mnt/SDCARD", 0777);
    WindowStack stack;
    WindowStack *saved = gWinList;
    gWinList = &stack;
    testing::internal::CaptureStdout();
    {
        HardwareTestMenu list;
        list.mCurrPos = 4; // SD Card Test
        EXPECT_TRUE(list.sdCardTestShownAvailable());
        // From now on the system runs from SPI NAND with no card mounted
        // (none is in the sandbox's mount table).
        sandbox::writeFile(spiNand, "spinand\n");
        for (int frame = 0; frame < 5; ++frame)
            list.draw();
        EXPECT_TRUE(list.sdCardTestShownAvailable());
        EXPECT_EQ(list.handleSettingCode(CODE_SDCARD_REMOVED), CODE_SDCARD_REMOVED) << "the tab window still hears it";
        EXPECT_FALSE(list.sdCardTestShownAvailable());
        list.select();
        EXPECT_TRUE(stack.empty()) << "the SD card test opened without a card";
        sandbox::removeFile(spiNand);
        list.handleSettingCode(CODE_SDCARD_MOUNTED);
        EXPECT_TRUE(list.sdCardTestShownAvailable());
        for (int frame = 0; frame < 5; ++frame)
            list.draw();
    }
    std::string log = testing::internal::GetCapturedStdout();
    int lookUps = 0;
    for (size_t at = log.find("systemOnSPINand"); at != std::string::npos; at = log.find("systemOnSPINand", at + 1))
        ++lookUps;
    EXPECT_EQ(lookUps, 3) << log;
    gWinList = saved;
}

// The list's rows are the sorted list's one-line rows (848 pixels wide in
// the built-in theme), not the settings pages' long ones, and every row's
// verdict ends inside its background.
TEST(HwTestList, RowsAreTheOneLineSortedRows)
{
    shelltest::loadBuiltInSkin();
    OrvaniSurface *sorted = LoadOrvaniSurface("../res/", "skin/list-item-1line-sort-bg-n.png");
    ASSERT_NE(sorted, nullptr);
    const int width = sorted->getWidth(), height = sorted->getHeight();
    delete sorted;
    HardwareTestMenu list;
    list.mCurrPos = 0;
    shelltest::clearScreen();
    list.draw();
    std::vector<uint32_t> screen = shelltest::readScreen();
    for (int row = 0; row < 6; ++row) {
        SCOPED_TRACE(row);
        const int top = 80 + 96 * row;
        shelltest::Box lit = shelltest::litBox(screen, {0, top, 1280, 96});
        ASSERT_FALSE(lit.empty());
        EXPECT_EQ(lit.x0, 10);
        EXPECT_EQ(lit.x1, 10 + width - 1) << "the row is drawn wider than its background";
        EXPECT_EQ(lit.y0, top + (96 - height) / 2);
        EXPECT_EQ(lit.y1, top + (96 - height) / 2 + height - 1);
    }
}

TEST(HwTests, LcdSoundAndUsbKeyboardVerdicts)
{
    sandbox::removeFile(HW_TEST_RESULT_FILE);
    for (int &status : gTestStatus)
        status = 0;
    {
        LCDTestWindow lcd;
        // Pressing A is ignored and only its release counts as the verdict. The release of another
        // key has no effect either.
        EXPECT_EQ(lcd.handleEvent(keyEvent(true, SDLK_SPACE)), -1);
        EXPECT_EQ(lcd.handleEvent(keyEvent(false, SDLK_RIGHT)), -1);
        EXPECT_EQ(lcd.handleEvent(keyEvent(false, SDLK_SPACE)), CODE_BACK);
        EXPECT_EQ(gTestStatus[kHwLcdTest], 1);
    }
    {
        SoundTestWindow sound;
        // Before every level has played A does nothing.
        EXPECT_EQ(sound.handleEvent(keyEvent(false, SDLK_SPACE)), -1);
        EXPECT_EQ(gTestStatus[kHwSoundTest], 0);
        // Failing needs no waiting: this release records -1 at once, though no level has been
        // played to the end.
        EXPECT_EQ(sound.handleEvent(keyEvent(false, SDLK_LCTRL)), CODE_BACK);
        EXPECT_EQ(gTestStatus[kHwSoundTest], -1);
    }
    {
        SDLKeyTestWindow usb;
        const SDL_Keycode keys[] = {SDLK_UP, SDLK_DOWN, SDLK_LEFT, SDLK_RIGHT, SDLK_u, SDLK_s};
        // The keys are expected in a fixed order that ends with b, so b at the start must neither
        // finish the test nor count as progress.
        EXPECT_EQ(usb.handleEvent(keyEvent(false, SDLK_b)), -1); // out of order: not taken
        for (SDL_Keycode key : keys)
            EXPECT_EQ(usb.handleEvent(keyEvent(false, key)), -1);
        EXPECT_EQ(usb.handleEvent(keyEvent(false, SDLK_b)), CODE_BACK);
        EXPECT_EQ(gTestStatus[kHwUsbKeyboardTest], 1);
    }
    {
        // A new window starts the sequence afresh. Giving up with Escape records -1 over the pass
        // from the block above.
        SDLKeyTestWindow usb;
        EXPECT_EQ(usb.handleEvent(keyEvent(false, SDLK_ESCAPE)), CODE_BACK);
        EXPECT_EQ(gTestStatus[kHwUsbKeyboardTest], -1);
    }
    // The file must show the latest verdict of each test: LCD passed, sound failed, and the USB
    // keyboard's 1 replaced by -1.
    std::string text = sandbox::readFile(HW_TEST_RESULT_FILE);
    EXPECT_NE(text.find("\"testitem1\":1,\"testitem2\":-1,\"testitem3\":-1"), std::string::npos) << text;
}
} // namespace
