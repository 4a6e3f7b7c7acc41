// What keeping unsaved text costs: for documents of 1, 10 and 50 MB (in characters), the time of
// the first recovery write after a typed letter (the whole text taken from the document, encoded,
// written and renamed over the last record), how much of it taking the text alone holds the GUI
// thread, and the writes after each later letter (a large text's changes go to its journal; a
// small one is written whole again). Prints a table; no thresholds.
#include "editor/EditorView.h"
#include "editor/RecoveryKeeper.h"
#include "editor/RecoveryStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <functional>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    std::printf("Recovery write of a document after one typed letter (later: best of 5)\n");
    std::printf("%8s %14s %12s %14s\n", "size MB", "first write ms", "text() ms", "later write ms");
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
        const auto timed = [](const std::function<void()>& run) {
            QElapsedTimer clock;
            clock.start();
            run();
            return double(clock.nsecsElapsed()) / 1e6;
        };
        QTest::keyClick(view.textView(), Qt::Key_X);
        const double first = timed([&] { keeper.writeNow(); });
        const double textOnly = timed([&] { const QString copy = view.text(); });
        double later = 1e9;
        for (int round = 0; round < 5; ++round) {
            QTest::keyClick(view.textView(), Qt::Key_X);
            later = std::min(later, timed([&] { keeper.writeNow(); }));
        }
        // The record read back must be the text, or the figures measure nothing.
        const std::vector<recovery::Record> kept = recovery::readAll(keeper.folder());
        const bool same = kept.size() == 1 && kept.front().text == view.text();
        std::printf("%8d %14.1f %12.1f %14.2f%s\n", megabytes, first, textOnly, later,
                    same ? "" : "  (record differs from the text!)");
        keeper.discardOwn();
    }
    return 0;
}
