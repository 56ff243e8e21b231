#pragma once
// The write and read-back of the SD card test, apart from its window.
#include <atomic>

// What the SD card test has done so far; written by its thread alone.
struct SdCardTestProgress {
    std::atomic<int> written{0};
    std::atomic<int> read{0};
    std::atomic<int> writeMs{0};
    std::atomic<int> readMs{0};
    std::atomic<bool> matched{true};
    std::atomic<bool> writeDone{false};
    std::atomic<bool> readDone{false};
    // Why the test could not run or its file changed under it; empty
    // otherwise. Written before readDone is set, read once done().
    char failure[160] = "";
    bool done() const { return writeDone && readDone; }
    // 2 MiB written, 2 MiB read, every block as written.
    bool passed() const;
};

// Runs the test on path, on any thread. The file is made anew
// (O_CREAT | O_EXCL | O_NOFOLLOW): something already there is removed only
// when it is a regular file of ours with no other name (left by a test that
// was killed); a link or anything else fails the test and stays, so
// nothing but the card's own test file is ever written. The file is
// flushed and dropped from the page cache before it is read, so the card
// itself answers, and it is deleted afterwards whatever the verdict.
// notify, when set, is called at most every 100 ms of progress and at the end.
void runSdCardTest(const char *path, SdCardTestProgress &progress, void (*notify)());
