// A Qt warning fails the test that caused it; what only describes the test machine, or what the test
// provokes on purpose, does not.
#include "support/QtWarnings.h"

#include <QtGlobal>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

TEST(QtWarnings, AWarningOrCriticalMessageFailsTheTest) {
    EXPECT_NONFATAL_FAILURE(qWarning("QPainter::begin: A paint device can only be painted by one painter at a time"),
                            "Qt warning: QPainter::begin: A paint device");
    EXPECT_NONFATAL_FAILURE(qCritical("a broken connection"), "Qt warning: a broken connection");
}

TEST(QtWarnings, DebugMessagesTheMachinesLimitsAndExpectedWarningsDoNot) {
    qDebug("just saying");
    qInfo("for information");
    qWarning("This plugin does not support setting window opacity");
    qWarning("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-root'");
    qtwarnings::Expected refused(QStringLiteral("is not a folder"));
    qWarning("The browser profile folder is not used: /tmp/x is not a folder");
}

TEST(QtWarnings, AnExpectedWarningThatNeverComesFailsTheTest) {
    EXPECT_NONFATAL_FAILURE({ qtwarnings::Expected never(QStringLiteral("never said")); },
                            "the expected warning \"never said\" never came");
}

} // namespace
