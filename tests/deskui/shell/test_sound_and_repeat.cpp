// What the pump and the loop do with sound: the key click, the audio
// re-open after an output change, the music volume after a resume; and the
// key repeat thread's timing.
#include "inert_window.h"
#include "shell_test_env.h"

#include "common/settings_store.h"
#include "deskui/shell/background_music.h"
#include "deskui/shell/command_codes.h"
#include "deskui/shell/device_utils.h"
#include "deskui/shell/event_pump.h"
#include "deskui/shell/key_repeat.h"
#include "deskui/shell/monotonic.h"
#include "deskui/shell/theme.h"
#include "deskui/shell/window.h"

#include <SDL2/SDL_mixer.h>
#include <atomic>
#include <mutex>
#include <thread>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

namespace {

class Sound : public testing::Test {
protected:
    void SetUp() override
    {
        shelltest::loadBuiltInSkin();
        ASSERT_NE(gKeyChunk, nullptr);
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        resetEventPumpState();
        Mix_HaltChannel(-1);
        gEnableKeyTone = 1;
        smixeropend = true;
    }
    void TearDown() override { Mix_HaltChannel(-1); }

    static int push(Uint32 type, int button = 0)
    {
        SDL_Event event;
        SDL_zero(event);
        event.type = type;
        event.jbutton.button = static_cast<Uint8>(button);
        SDL_PushEvent(&event);
        return wait_event(nullptr);
    }
};

TEST_F(Sound, ButtonPressesClickWhenTheToneIsOn)
{
    push(SDL_JOYBUTTONDOWN, 1);
    EXPECT_EQ(Mix_Playing(-1), 1);
    Mix_HaltChannel(-1);
    push(SDL_JOYBUTTONUP, 1); // releases are silent
    EXPECT_EQ(Mix_Playing(-1), 0);

    gEnableKeyTone = 0;
    push(SDL_JOYBUTTONDOWN, 1);
    EXPECT_EQ(Mix_Playing(-1), 0);
    gEnableKeyTone = 1;
    smixeropend = false;
    push(SDL_JOYBUTTONDOWN, 1);
    EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(Sound, AnOutputChangeReopensTheMixerAndSetsTheVolume)
{
    SetKeyShm(&gShmInfo, SLOT_VOLUME, 20);
    shelltest::writeFile("/var/lib/orvani-host/alsa/card0/ctl3", "63\n63\n");
    shelltest::writeFile("/tmp/bt_alsa_volume_dev", "Headphone\n");
    smixeropend = false;
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_USEREVENT;
    event.user.code = CODE_AUDIO_CHANGED;
    SDL_PushEvent(&event);
    EXPECT_EQ(wait_event(nullptr), CODE_AUDIO_CHANGED);
    EXPECT_TRUE(smixeropend);
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    EXPECT_EQ(Mix_QuerySpec(&frequency, &format, &channels), 1);
    EXPECT_EQ(frequency, 44100);
    EXPECT_NE(shelltest::readFile("/var/lib/orvani-host/alsa/card0/ctl3"), "63\n63\n");
    // No Bluetooth audio device: its control file goes.
    EXPECT_FALSE(shelltest::exists("/tmp/bt_alsa_volume_dev"));

    // While suspended the volume is left alone.
    shelltest::writeFile("/tmp/system_suspend", "");
    shelltest::writeFile("/var/lib/orvani-host/alsa/card0/ctl3", "63\n63\n");
    SDL_PushEvent(&event);
    EXPECT_EQ(wait_event(nullptr), CODE_AUDIO_CHANGED);
    EXPECT_EQ(shelltest::readFile("/var/lib/orvani-host/alsa/card0/ctl3"), "63\n63\n");
    unlink("/tmp/system_suspend");
}

// The timer's click and the repeat thread's clicks never reach a closed
// mixer, also while an output change closes and reopens it.
TEST_F(Sound, NoClickReachesAClosedOrReopeningMixer)
{
    {
        std::lock_guard<std::mutex> hold(gMixerLock);
        smixeropend = false;
        Mix_CloseAudio();
    }
    SDL_ClearError();
    global_play_set_sound(0, nullptr);
    playKeyClick();
    EXPECT_STREQ(SDL_GetError(), "") << "a closed mixer was called";
    {
        std::lock_guard<std::mutex> hold(gMixerLock);
        ASSERT_EQ(openMixerOutput(kMixerRate), 0);
        smixeropend = true;
    }

    std::atomic<bool> stop{false};
    std::thread clicker([&stop] {
        while (!stop) {
            global_play_set_sound(0, nullptr);
            playKeyClick();
        }
    });
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_USEREVENT;
    event.user.code = CODE_AUDIO_CHANGED;
    for (int i = 0; i < 20; ++i) {
        SDL_PushEvent(&event);
        EXPECT_EQ(wait_event(nullptr), CODE_AUDIO_CHANGED);
    }
    stop = true;
    clicker.join();
    EXPECT_TRUE(smixeropend);
}

// The dummy driver stands in for a sound card only in the sandbox: on the
// console a mixer that does not open is a failure, and a reopen after the
// fallback tries the real driver again.
TEST_F(Sound, TheDummyDriverIsASandboxFallbackOnly)
{
    const std::string sandbox = getenv("ORVANI_SANDBOX") ? getenv("ORVANI_SANDBOX") : "";
    const std::string driver = getenv("SDL_AUDIODRIVER") ? getenv("SDL_AUDIODRIVER") : "";
    std::lock_guard<std::mutex> hold(gMixerLock);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    setenv("ORVANI_SANDBOX", "/", 1);
    EXPECT_EQ(openMixerOutput(kMixerRate), 0) << "the sandbox falls back";
    EXPECT_STREQ(getenv("SDL_AUDIODRIVER"), "dummy");
    Mix_CloseAudio();
    unsetenv("ORVANI_SANDBOX");
    EXPECT_EQ(openMixerOutput(kMixerRate), -1) << "the console does not";
    EXPECT_STREQ(getenv("SDL_AUDIODRIVER"), "no-such-driver") << "back to the driver chosen before";

    if (!sandbox.empty())
        setenv("ORVANI_SANDBOX", sandbox.c_str(), 1);
    setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    ASSERT_EQ(openMixerOutput(kMixerRate), 0);
    Mix_AllocateChannels(4);
    smixeropend = true;
}

// The music's calls wait while another thread holds the mixer lock (an
// output change closing and reopening the mixer) and leave a closed mixer
// alone.
TEST_F(Sound, MusicCallsHoldTheMixerLockAndSkipAClosedMixer)
{
    ASSERT_NE(gBGMMusic, nullptr);
    struct Case {
        const char *what;
        void (*call)();
        bool (*happened)();
        bool playingBefore;
    };
    const Case cases[] = {
        {"restart", restartBackgroundMusic, [] { return Mix_PlayingMusic() == 1; }, false},
        {"pause", pauseBackgroundMusic, [] { return Mix_PausedMusic() == 1; }, true},
        {"volume", [] { setMusicVolume(100); }, [] { return Mix_VolumeMusic(-1) == 100; }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto prepare = [&c] {
            Mix_HaltMusic();
            Mix_VolumeMusic(10);
            if (c.playingBefore)
                Mix_PlayMusic(gBGMMusic, -1);
        };
        prepare();
        smixeropend = false;
        c.call();
        smixeropend = true;
        EXPECT_FALSE(c.happened()) << "a closed mixer was called";

        prepare();
        std::atomic<bool> done{false};
        std::unique_lock<std::mutex> hold(gMixerLock);
        std::thread caller([&c, &done] {
            c.call();
            done = true;
        });
        // A call that took no lock is done at once; 300 ms only bound how
        // long a stalled machine could hide that, a locked call never ends.
        for (int i = 0; i < 30 && !done; ++i)
            SDL_Delay(10);
        EXPECT_FALSE(done) << "called the mixer while another thread held the lock";
        hold.unlock();
        caller.join();
        EXPECT_TRUE(c.happened());
    }
    Mix_HaltMusic();
}

class OneFrame : public InertWindow {
public:
    OneFrame() : InertWindow(-1, 5) {}
    int eventHandling() override { return 63; }
};

TEST_F(Sound, AResumeRestoresTheMusicVolume)
{
    SetKeyShm(&gShmInfo, SLOT_BGM_VOLUME, 10);
    Mix_VolumeMusic(0);
    shelltest::writeFile("/tmp/wakeup_from_suspend", "");
    WindowStack stack{new OneFrame};
    runWindows(stack);
    EXPECT_EQ(Mix_VolumeMusic(-1), 32);
    EXPECT_FALSE(shelltest::exists("/tmp/wakeup_from_suspend"));
}

// The user events of one code that arrive within a time, with their times
// after the start.
std::vector<uint64_t> repeatsWithin(int code, uint64_t ms, uint64_t start)
{
    std::vector<uint64_t> times;
    while (monotonicMs() < start + ms) {
        SDL_Event event;
        SDL_PumpEvents();
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_USEREVENT, SDL_USEREVENT) == 1)
            if (event.user.code == code)
                times.push_back(monotonicMs() - start);
        SDL_Delay(5);
    }
    return times;
}

TEST(KeyRepeat, AHeldDirectionRepeatsAfterHalfASecondThenAtThePace)
{
    shelltest::loadBuiltInSkin();
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    startKeyRepeat();
    uint64_t start = monotonicMs();
    update_repeat_key(CODE_RIGHT);
    std::vector<uint64_t> times = repeatsWithin(CODE_RIGHT, 1200, start);
    ASSERT_GE(times.size(), 2u);
    // The first repeat at the first wake-up after 500 ms (a loaded machine
    // wakes late, never early).
    EXPECT_GE(times[0], 500u);
    EXPECT_LE(times[0], 900u);
    // Then one at each wake-up of the thread, about every 100 ms.
    for (size_t i = 1; i < times.size(); ++i) {
        EXPECT_GE(times[i] - times[i - 1], 30u);
        EXPECT_LE(times[i] - times[i - 1], 400u);
    }
    // A reset stops it at once.
    reset_repeat_key();
    SDL_FlushEvents(SDL_USEREVENT, SDL_USEREVENT);
    EXPECT_TRUE(repeatsWithin(CODE_RIGHT, 700, monotonicMs()).empty());
    stopKeyRepeat();
}

} // namespace
