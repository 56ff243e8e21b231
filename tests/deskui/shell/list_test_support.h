#pragma once
// Shared pieces of the list tests: an action that records what it was
// given, a clock the tests move by hand, and a list of plain rows.
#include "deskui/shell/action.h"
#include "deskui/shell/action_picture.h"
#include "deskui/shell/list_menu.h"
#include "deskui/shell/text_menu.h"

#include <cstdint>
#include <string>

namespace listtest {

class RecordingAction : public Action, public ActionPicture {
public:
    explicit RecordingAction(int result, int result2 = 0, std::string picture = "")
        : mResult(result), mResult2(result2), mPicture(std::move(picture))
    {
    }
    int dowork(void *arg) override
    {
        ++mCalls;
        mArg = arg;
        return mResult;
    }
    int dowork2(void *arg) override
    {
        ++mCalls2;
        mArg = arg;
        return mResult2;
    }
    std::string picturePath() const override { return mPicture; }
    std::string appPicturePath() const override { return mAppPicture; }

    int mResult, mResult2;
    std::string mPicture;
    std::string mAppPicture;
    int mCalls = 0, mCalls2 = 0;
    void *mArg = nullptr;
};

// The chain's clock, moved by the test.
extern uint64_t sNow;
inline uint64_t fakeClock() { return sNow; }

// A text list of count rows labelled "Row 0", "Row 1", ...
void fillRows(TextMenu &menu, int count);

// Sets the confirm-button swap slot.
void setConfirmSwap(int value);

} // namespace listtest
