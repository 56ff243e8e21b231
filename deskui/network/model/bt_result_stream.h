#pragma once
// The manager daemon's results arrive on a FIFO as JSON objects one after
// the other: a read may hold several of them, or part of one. This buffer
// keeps what has come so far and hands out every complete object.
#include "deskui/network/model/bt_records.h"

#include <cstddef>
#include <string>
#include <vector>

class BtResultStream {
public:
    // The longest object taken; a longer one is dropped whole, however the
    // reads cut it, and what follows its end is read as before.
    static constexpr size_t kMaxObject = 16384;

    // Adds bytes read and returns the complete objects' texts, in order.
    // Bytes between objects (blanks, NULs, stray text) are skipped.
    std::vector<std::string> feed(const char *bytes, size_t length);
    // What is kept of an object not complete yet.
    size_t pending() const { return mBuffer.size(); }
    void clear();

private:
    // Where the scan of the object being read stands, so that a read adds
    // only its own bytes to the scan: an object coming a byte at a time is
    // not scanned again from its start on every read.
    std::string mBuffer; // the object being read, from its opening brace
    int mDepth = 0;
    bool mInString = false;
    bool mEscaped = false;
    // Past the limit: the rest of the object is scanned to its end (strings
    // and all, so a brace in a name does not end it early) but not kept.
    bool mDropping = false;
};

// One object's text as a result; false when it is not a JSON object.
bool parseBtResult(const std::string &text, BtResult *result);
