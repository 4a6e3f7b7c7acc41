#include "support/QtWarnings.h"

#include <QMutex>
#include <QMutexLocker>
#include <gtest/gtest.h>
#include <map>

namespace qtwarnings {

namespace {

QtMessageHandler previousHandler = nullptr;
// The parts expected now, with how often each was seen; warnings may come from other threads.
QMutex expectedLock;
std::map<QString, int> expected;

bool wasExpected(const QString& message) {
    QMutexLocker locker(&expectedLock);
    for (auto& [part, seen] : expected) {
        if (message.contains(part)) {
            ++seen;
            return true;
        }
    }
    return false;
}

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const bool warning = type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg;
    if (warning && !isAboutTheTestMachine(message) && !wasExpected(message) &&
        testing::UnitTest::GetInstance()->current_test_info() != nullptr) {
        ADD_FAILURE_AT(context.file ? context.file : "(Qt)", context.line)
            << "Qt warning: " << message.toStdString();
    }
    if (previousHandler) previousHandler(type, context, message);
}

} // namespace

bool isAboutTheTestMachine(const QString& message) {
    static const char* const kMachine[] = {
        // The offscreen platform cannot make windows translucent, mask, raise or grab them.
        "This plugin does not support",
        "window opacity",
        // Tests run without a session's runtime folder.
        "QStandardPaths: XDG_RUNTIME_DIR not set",
        "QStandardPaths: runtime directory",
        // The global hot key is an X11 feature; the offscreen platform has none.
        "needs an X11 session",
        // The machine's fonts have no shaping tables for a script a test writes in (Devanagari,
        // Thai): drawn unshaped, which is the machine's lack, not the program's.
        "OpenType support missing for",
    };
    for (const char* known : kMachine)
        if (message.contains(QLatin1String(known))) return true;
    return false;
}

void failTestsOnWarnings() {
    previousHandler = qInstallMessageHandler(handler);
}

Expected::Expected(QString part) : part_(std::move(part)) {
    QMutexLocker locker(&expectedLock);
    expected[part_] = 0;
}

Expected::~Expected() {
    int seen = 0;
    {
        QMutexLocker locker(&expectedLock);
        seen = expected[part_];
        expected.erase(part_);
    }
    EXPECT_GT(seen, 0) << "the expected warning \"" << part_.toStdString() << "\" never came";
}

} // namespace qtwarnings
