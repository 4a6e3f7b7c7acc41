// The main of the Qt test executables: a QApplication on the offscreen platform, and any Qt warning
// during a test fails it.
#include "support/QtWarnings.h"

#include <QApplication>
#include <QByteArray>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qtwarnings::failTestsOnWarnings();
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // A test's keys come the moment it sends them: a question answers them as soon as it is up,
    // where a person's would wait for it to be in sight a moment (the tests of that moment set
    // their own).
    app.setProperty("dunmarAnswerDelayMs", 0);
    return RUN_ALL_TESTS();
}
