// A 50 MB paste into an editor from another program that owns the X clipboard (clipboard-owner,
// sending in pieces as large owners do): the time until the whole text is in the document, the
// longest wait of the window's main loop meanwhile, and the memory it took (the peak of the
// process, against its size before the paste and the size of the text). Beside it, the same text
// read by xclip from the same owner, where xclip is installed: the time the transfer alone takes.
// Run under an X server ($DISPLAY; bench/editor/big-paste.sh makes a private one). Prints a table;
// no thresholds are checked.
//   usage: paste_bench [megabytes, default 50]
#include "editor/EditorTextView.h"
#include "editor/EditorView.h"
#include "platform/PendingPaste.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTextDocument>
#include <QTest>
#include <QTimer>
#include <cstdio>

namespace {

double kbOf(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field))).trimmed().split(' ').front().toDouble();
    return 0;
}

bool startOwner(QProcess& owner, qint64 bytes) {
    owner.setProgram(QStringLiteral(DUNMAR_CLIPBOARD_OWNER));
    owner.setArguments({QStringLiteral("clipboard"), QStringLiteral("huge"), QString::number(bytes)});
    owner.start();
    QByteArray said;
    return QTest::qWaitFor(
        [&] {
            said += owner.readAllStandardOutput();
            return said.contains("ready\n");
        },
        30000);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 50;
    const qint64 bytes = megabytes * 1024 * 1024;
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::fprintf(stderr, "paste_bench: needs an X server ($DISPLAY)\n");
        return 1;
    }

    EditorView view;
    view.resize(900, 700);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view)) {
        std::fprintf(stderr, "paste_bench: the editor's window was not shown\n");
        return 1;
    }
    QProcess owner;
    if (!startOwner(owner, bytes)) {
        std::fprintf(stderr, "paste_bench: the clipboard owner did not start\n");
        return 1;
    }
    // Settled before the paste: the peak counts from here.
    QTest::qWait(200);
    const double rssBeforeMb = kbOf("VmRSS:") / 1024.0;

    QElapsedTimer clock;
    clock.start();
    double longest = 0;
    qint64 lastTick = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, double(now - lastTick) / 1e6);
        lastTick = now;
    });
    tick.start();
    view.textView()->pasteClipboard();
    // Counted by the document, not by copying its text out: a copy of 50 MB at every look would be
    // most of what is measured.
    const QTextDocument* document = view.textView()->document();
    const bool whole = QTest::qWaitFor([&] { return document->characterCount() - 1 == bytes; }, 600000);
    const double wholeMs = double(clock.nsecsElapsed()) / 1e6;
    tick.stop();
    const double peakMb = kbOf("VmHWM:") / 1024.0;
    owner.terminate();
    owner.waitForFinished();

    std::printf("%-44s %12s\n", "50 MB paste into an editor", "");
    std::printf("%-44s %12.0f ms%s\n", "whole text in the document", wholeMs, whole ? "" : " (not whole)");
    std::printf("%-44s %12.1f ms\n", "longest wait of the main loop", longest);
    std::printf("%-44s %12.0f MB\n", "process before the paste", rssBeforeMb);
    std::printf("%-44s %12.0f MB\n", "peak of the process", peakMb);
    std::printf("%-44s %12.1f x\n", "taken by the paste, per MB of text",
                (peakMb - rssBeforeMb) / double(megabytes));

    const QString xclip = QStandardPaths::findExecutable(QStringLiteral("xclip"));
    if (xclip.isEmpty()) {
        std::printf("xclip is not installed (Debian package xclip): no peer figure\n");
        return whole ? 0 : 1;
    }
    QProcess again;
    if (!startOwner(again, bytes)) return 1;
    QProcess reader;
    QElapsedTimer peer;
    peer.start();
    reader.start(xclip, {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    qint64 got = 0;
    while (reader.state() != QProcess::NotRunning || reader.bytesAvailable() > 0) {
        reader.waitForReadyRead(100);
        got += reader.readAllStandardOutput().size();
    }
    const double peerMs = double(peer.nsecsElapsed()) / 1e6;
    again.terminate();
    again.waitForFinished();
    std::printf("%-44s %12.0f ms (%lld bytes)\n", "xclip -o of the same owner (transfer alone)", peerMs,
                static_cast<long long>(got));
    std::printf("%-44s %12.1f x\n", "Dunmar / xclip", wholeMs / std::max(peerMs, 1.0));
    return whole ? 0 : 1;
}
