// What keeping unsaved text costs: for documents of 1, 10 and 50 MB with one typed letter, the
// time of one recovery write (the text taken from the document, encoded, written and renamed over
// the last record), the share of it that holds the GUI thread before the file is touched, and the
// delay the keeper then waits before it writes that document again. Prints a table; no thresholds.
#include "editor/EditorView.h"
#include "editor/RecoveryKeeper.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    std::printf("Recovery write of a document with one typed letter (best of 5)\n");
    std::printf("%8s %12s %14s %16s\n", "size MB", "write ms", "text() ms", "next delay ms");
    for (const int megabytes : {1, 10, 50}) {
        const QString line = QStringLiteral("a line of some ordinary source text, about sixty bytes long;\n");
        QString text;
        text.reserve(qsizetype(megabytes) * 1024 * 1024 + line.size());
        while (text.size() < qsizetype(megabytes) * 1024 * 1024) text += line;
        EditorView view;
        view.setContent(text);
        RecoveryKeeper keeper;
        keeper.setFolder(dir.filePath(QStringLiteral("recovery")));
        keeper.tabs = [&] {
            return QList<RecoveryKeeper::Tab>{{&view, std::nullopt, QStringLiteral("bench")}};
        };
        double best = 1e9;
        double bestText = 1e9;
        for (int round = 0; round < 5; ++round) {
            QTest::keyClick(view.textView(), Qt::Key_X);
            QElapsedTimer clock;
            clock.start();
            keeper.writeNow();
            best = std::min(best, double(clock.nsecsElapsed()) / 1e6);
            clock.restart();
            const QString copy = view.text();
            bestText = std::min(bestText, double(clock.nsecsElapsed()) / 1e6);
        }
        std::printf("%8d %12.1f %14.1f %16d\n", megabytes, best, bestText, keeper.nextDelayMs());
    }
    return 0;
}
