#include "ui/common/Presets.h"
#include "ui/common/QtDesktop.h"

#include <QApplication>
#include <gtest/gtest.h>

// The window tests run on real Qt windows; a dialog that a test did not
// answer in advance answers as cancelled instead of waiting for a person, and
// what the dialogs asked is recorded for the tests to read.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Presets::SetUnattended(true);
    Presets::SetRecording(true);
    QtDesktop desktop;
    ScopedDesktop installed(desktop);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
