#pragma once
// What the tests of the application's windows start from: the built-in skin
// and the application's registrations, a window stack of the test's own
// that the windows push onto, and an empty event queue; the catalogue and
// the stack are emptied after each test.
#include "shell_test_env.h"

#include "deskui/app/app_setup.h"
#include "deskui/library/model/catalogue.h"
#include "deskui/shell/window.h"

#include <gtest/gtest.h>

class AppWindowTest : public testing::Test {
protected:
    WindowStack mStack;

    void SetUp() override
    {
        shelltest::loadBuiltInSkin();
        setUpApplication();
    }
    // Called by a test's SetUp once its catalogue is in place.
    void useOwnStack()
    {
        gWinList = &mStack;
        shelltest::emptyEventQueue();
    }
    void TearDown() override
    {
        freeWindows(mStack);
        gWinList = nullptr;
        clearEmusApps();
    }
};
