// The core tests end as the program does, so a Windows build's test ends
// when its last case has run.
#include "platform/ProcessEnd.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    return tombolix::endProcess(RUN_ALL_TESTS());
}
