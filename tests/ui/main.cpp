// Runs the window tests inside one application, as the game runs its windows.
#include "Application.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
