// How late typing is echoed while other tabs are flooded with output: one shown pane runs `cat`
// (the terminal's own echo answers each key), the others, hidden as tabs behind it are, produce
// output as fast as they can. Each sample is one key sent to the shown pane's key handler and the
// time until its echo has been read by that pane, and until the pane has then drawn a frame (what
// the user sees). The report gives the median, the 99th percentile and the maximum of both; the
// goal is on the drawn echo.
//
//   key_latency_bench [urandom|mix] [samples=400]
//
//   urandom  one tab reading 200 MB of /dev/urandom (escape sequences and all)
//   mix      ten busy tabs: random bytes, `yes`, counting, long listings and a dump, over and over
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise. The goal is a 99th
// percentile under 50 ms on an otherwise idle machine.
#include "terminalview/TerminalView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

QStringList floodCommands(const char* mode) {
    if (std::strcmp(mode, "urandom") == 0) return {QStringLiteral("exec head -c 200000000 /dev/urandom\r")};
    const QStringList kinds{
        QStringLiteral("while :; do head -c 50000000 /dev/urandom; done\r"),
        QStringLiteral("exec yes\r"),
        QStringLiteral("exec seq 1 1000000000000\r"),
        QStringLiteral("while :; do ls -lR /usr/share; done\r"),
        QStringLiteral("while :; do od -c /dev/urandom | head -c 20000000; done\r"),
    };
    QStringList ten;
    for (int i = 0; i < 10; ++i) ten << kinds.at(i % kinds.size());
    return ten;
}

// Processes events until the pane has read more than `bytes`; false after ten seconds.
bool waitForRead(const TerminalView& view, std::int64_t bytes) {
    QElapsedTimer waited;
    waited.start();
    while (view.perf.readBytes <= bytes) {
        if (waited.elapsed() > 10000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// Calls `onPaint` as each frame of the widget begins to be drawn.
class PaintWatch : public QObject {
public:
    std::function<void()> onPaint;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && onPaint) onPaint();
        return QObject::eventFilter(watched, event);
    }
};

// Processes events until `done` holds; false after ten seconds.
bool waitFor(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > 10000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

struct Spread {
    double median, p99, max;
};

Spread spreadOf(std::vector<qint64> microseconds) {
    std::sort(microseconds.begin(), microseconds.end());
    const auto at = [&](double q) {
        return double(microseconds[std::size_t(q * double(microseconds.size() - 1))]) / 1000.0;
    };
    return {at(0.5), at(0.99), at(1.0)};
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const char* mode = argc > 1 ? argv[1] : "urandom";
    if (std::strcmp(mode, "urandom") != 0 && std::strcmp(mode, "mix") != 0) {
        std::fprintf(stderr, "usage: key_latency_bench [urandom|mix] [samples]\n");
        return 2;
    }
    const int samples = argc > 2 ? std::max(10, atoi(argv[2])) : 400;

    QTemporaryDir home;
    PtySessionSettings settings{home.path(), {}};
    const QRect frame(0, 0, 900, 600);
    auto typing = std::make_unique<TerminalView>(nullptr, frame, "/bin/sh", QString(), QString(), settings);
    typing->show();
    typing->activateWindow();
    typing->setFocus();
    std::vector<std::unique_ptr<TerminalView>> busy;
    const QStringList floods = floodCommands(mode);
    for (int i = 0; i < floods.size(); ++i)
        busy.push_back(
            std::make_unique<TerminalView>(nullptr, frame, "/bin/sh", QString(), QString(), settings));

    QElapsedTimer startup;
    startup.start();
    const auto ready = [&] {
        return typing->process().shellReady() &&
               std::all_of(busy.begin(), busy.end(), [](const auto& v) { return v->process().shellReady(); });
    };
    while (startup.elapsed() < 20000 && !ready()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!ready()) {
        std::fprintf(stderr, "key_latency_bench: the shells did not start\n");
        return 1;
    }
    typing->process().write(QStringLiteral("exec cat\r"));
    for (int i = 0; i < floods.size(); ++i) busy[std::size_t(i)]->process().write(floods.at(i));
    // The floods get going, and the typing pane's `cat` is in place, before the first key.
    const std::int64_t before = typing->perf.readBytes;
    if (!waitForRead(*typing, before)) return 1;
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    std::int64_t floodedBefore = 0;
    for (const auto& view : busy) floodedBefore += view->perf.readBytes;
    QElapsedTimer sampling;
    sampling.start();
    PaintWatch paints;
    typing->installEventFilter(&paints);
    std::vector<qint64> readLatencies, drawnLatencies; // microseconds
    QElapsedTimer clock;
    for (int i = 0; i < samples; ++i) {
        // A letter, then Backspace, so that `cat`'s line never grows; both are echoed.
        const bool letter = i % 2 == 0;
        const int key = letter ? Qt::Key_A : Qt::Key_Backspace;
        const QString text = letter ? QStringLiteral("a") : QStringLiteral("\b");
        const std::int64_t read = typing->perf.readBytes;
        clock.start();
        // The moment the echo is read, and the next frame after it, which shows it.
        qint64 readAt = -1, drawnAt = -1;
        typing->onOutputArrived = [&] {
            if (readAt < 0) readAt = clock.nsecsElapsed() / 1000;
        };
        paints.onPaint = [&] {
            if (readAt >= 0 && drawnAt < 0) drawnAt = clock.nsecsElapsed() / 1000;
        };
        // Posted, as keys from the window system are queued: a key waits for the reading that is
        // under way when it comes.
        QCoreApplication::postEvent(typing.get(), new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
        QCoreApplication::postEvent(typing.get(),
                                    new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
        if (!waitForRead(*typing, read)) {
            std::fprintf(stderr, "key_latency_bench: a key was not echoed within 10 s\n");
            return 1;
        }
        if (!waitFor([&] { return drawnAt >= 0; })) {
            std::fprintf(stderr, "key_latency_bench: an echo was not drawn within 10 s\n");
            return 1;
        }
        readLatencies.push_back(readAt);
        drawnLatencies.push_back(drawnAt);
        // Keys at a typist's pace, with the event loop running between them.
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < 20) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    std::int64_t flooded = -floodedBefore;
    for (const auto& view : busy) flooded += view->perf.readBytes;
    const double seconds = double(sampling.elapsed()) / 1000.0;
    const Spread readSpread = spreadOf(readLatencies);
    const Spread drawn = spreadOf(drawnLatencies);
    std::printf("%s, %zu busy tab(s), %d keys in %.1f s; busy tabs read %.1f MB/s\n", mode, busy.size(),
                samples, seconds, double(flooded) / 1e6 / seconds);
    std::printf("  echo read   median %6.1f ms   p99 %6.1f ms   max %6.1f ms\n", readSpread.median,
                readSpread.p99, readSpread.max);
    std::printf("  echo drawn  median %6.1f ms   p99 %6.1f ms   max %6.1f ms   (goal: p99 < 50 ms) %s\n",
                drawn.median, drawn.p99, drawn.max, drawn.p99 < 50 ? "met" : "missed");
    return 0;
}
