// Runs the window tests inside one application, as the game runs its windows.
#include "Application.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Window tests never need a screen; listing them must not need one either.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef KLIKOLOV_SCALE_FACTOR
    qputenv("QT_SCALE_FACTOR", KLIKOLOV_SCALE_FACTOR);
#endif
    TApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
