#pragma once
// The twenty shared integer setting slots that every program of the system
// reads and deskui and keywatchd write. On the console the maker's library
// creates them in shared memory; nothing locks them and the last writer wins.

constexpr int kVarcellSlotCount = 20;

struct ShmInfo {
    int fd = -1;
    int *slots = nullptr;
};

// Attaches the slots, creating them zeroed when no program has yet.
// 0 on success, -1 on failure (the handle then reads every slot as 0).
int InitKeyShm(ShmInfo *info);
// The value of one slot; 0 for a slot number outside 0..19 or a detached handle.
int GetKeyShm(ShmInfo *info, int key);
// 0 on success, -1 for a slot number outside 0..19 or a detached handle.
int SetKeyShm(ShmInfo *info, int key, int value);
int UninitKeyShm(ShmInfo *info);
