// Runs the window tests inside one application, as the game runs its windows.
#include "Application.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Window tests never need a screen; listing them must not need one either.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // A runtime folder of the tests' own (private, as Qt wants it), removed when they end: Qt
    // neither warns about a missing one nor leaves /tmp/runtime-<user> behind.
    const QTemporaryDir runtime;
    if (!runtime.isValid()) return 1;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
#ifdef KLIKOLOV_SCALE_FACTOR
    qputenv("QT_SCALE_FACTOR", KLIKOLOV_SCALE_FACTOR);
#endif
    Application application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
