// The main of every GoogleTest program: it refuses to run outside the
// sandbox, where the code under test would write the host's real /sys, /tmp
// and /mnt.
#include "sandbox_support.h"

#include <cstdio>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (!sandbox::inside()) {
        fprintf(stderr, "%s: run me through tools/sandbox/run (or ctest)\n", argv[0]);
        return 2;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
