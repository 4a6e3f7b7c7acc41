/*
 * Tests the changelog scroller's motion on its own, the lookup that returns a file's text from the
 * compiled-in changelog or from the working directory, and the viewer window. The window tests
 * cover its placement over the main window, the delay before it scrolls, wheel and key handling,
 * and the ways it closes. Viewer state is read through internals(viewer). Ticks are mostly driven
 * by hand rather than by the timer, except in the test whose subject is the timer.
 */
#include "palette/HelpViewer.h"

#include "support/HelpViewerTestAccess.h"
#include "support/Waits.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

std::vector<HelpViewer::StyledLine> manyLines(int n) {
    std::vector<HelpViewer::StyledLine> lines;
    for (int i = 0; i < n; ++i)
        lines.push_back({QStringLiteral("line %1").arg(i), HelpViewer::LineStyle::normal});
    return lines;
}

} // namespace

TEST(ChangelogScroll, RelaxesTowardsCruisingAndNeverMovesBelowTheStart) {
    // Starting at -100 with a cruising speed of 0.3, one tick moves y to -100 + 0.3 = -99.7.
    // wheel(10) then takes 1.5 off the speed, which makes it 0.3 - 1.5 = -1.2.
    ChangelogScroll s{-100, -100, 0.3};
    // tick() returns false while the scroll is still running; the loop below treats true as the
    // end, reached at y of 0 or more.
    EXPECT_FALSE(s.tick());
    EXPECT_DOUBLE_EQ(s.y, -99.7);
    s.wheel(10); // the text moves back down
    EXPECT_DOUBLE_EQ(s.speed, 0.3 - 1.5);
    // This tick would carry y below -100, so y is held at the start and the speed is zeroed. The
    // tick after that has recovered the speed by 4% of the cruising speed: 0.3 * 0.04 = 0.012.
    s.tick();
    EXPECT_DOUBLE_EQ(s.y, -100) << "stopped at the start";
    EXPECT_DOUBLE_EQ(s.speed, 0);
    s.tick();
    EXPECT_DOUBLE_EQ(s.speed, 0.3 * 0.04);
    // At 0.15 per wheel unit, wheel(-40) adds 6 to the speed, so the end comes in fewer than 100
    // ticks. The 10000 cap keeps a scroll that never ends from hanging the test.
    s.wheel(-40); // faster up
    int ticks = 0;
    while (!s.tick() && ticks < 10000) ++ticks;
    EXPECT_GE(s.y, 0);
    EXPECT_LT(ticks, 100);
}

TEST(HelpViewer, FindsTheCompiledInChangelogAndFilesBesideIt) {
    // findFile returns the file's contents, not a path. The changelog is found here before the
    // working directory changes.
    EXPECT_TRUE(HelpViewer::findFile(QStringLiteral("CHANGELOG.md")).startsWith(QStringLiteral("# Dunmar")));
    QTemporaryDir dir;
    const QString saved = QDir::currentPath();
    // In an empty temporary directory a missing file gives an empty string. The old directory is
    // restored at the end so that later tests see it.
    QDir::setCurrent(dir.path());
    EXPECT_EQ(HelpViewer::findFile(QStringLiteral("NOTES.md")), QString());
    QFile file(dir.filePath(QStringLiteral("NOTES.md")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("notes");
    file.close();
    EXPECT_EQ(HelpViewer::findFile(QStringLiteral("NOTES.md")), QStringLiteral("notes"));
    QDir::setCurrent(saved);
}

TEST(HelpViewer, AShortDocumentClosesAtTheFirstTick) {
    QWidget main;
    main.setGeometry(100, 100, 900, 500);
    main.show();
    HelpViewer viewer;
    // With no start delay and only three lines, the first timer tick finds nothing to scroll and
    // closes the viewer.
    internals(viewer).setStartDelay(0);
    viewer.showLines(manyLines(3), &main, 720);
    ASSERT_NE(internals(viewer).window(), nullptr);
    // The viewer's centre is compared with the main window's frame centre, allowing 2 pixels for
    // rounding.
    const QPoint offCentre = internals(viewer).window()->geometry().center() - main.frameGeometry().center();
    EXPECT_LE(offCentre.manhattanLength(), 2) << "centred on the main window";
    EXPECT_TRUE(internals(viewer).window()->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(internals(viewer).documentView()->y(), 0) << "the top of the text at the top of the window";
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return internals(viewer).window() == nullptr; }, testsupport::kPatienceMs))
        << "the timer started and its first tick closed the viewer";
}

TEST(HelpViewer, ScrollsUpWheelsBackAndClosesOnEscapeOrASecondShow) {
    QWidget main;
    main.setGeometry(100, 100, 900, 500);
    main.show();
    HelpViewer viewer;
    viewer.showLines(manyLines(40), &main, 720);
    QWidget* document = internals(viewer).documentView();
    ASSERT_NE(document, nullptr);
    // With the default delay the scroll has not yet begun, so the test calls tick() itself ten
    // times.
    EXPECT_FALSE(internals(viewer).isScrolling()) << "it waits three seconds first";
    const int start = document->y();
    for (int i = 0; i < 10; ++i) internals(viewer).tick();
    EXPECT_LT(document->y(), start) << "the text moves up";
    // A positive vertical angle delta of 200 wheels the text back. It is sent to the main window,
    // not to the viewer, and still turns the viewer's speed negative.
    QWheelEvent back(QPointF(10, 10), QPointF(110, 110), QPoint(0, 200), QPoint(0, 0), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&main, &back);
    EXPECT_LT(internals(viewer).currentSpeed(), 0);
    internals(viewer).tick();
    // One tick after the wheel stops at the start and zeroes the speed, the same clamp the
    // scroller test checks.
    EXPECT_EQ(document->y(), start) << "back down no further than the start";
    EXPECT_EQ(internals(viewer).currentSpeed(), 0);

    // A key other than Escape passes; Escape closes and is swallowed.
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    // A press of A must not close the viewer; the next line checks again that it is still open.
    EXPECT_FALSE(QApplication::sendEvent(&main, &other) && internals(viewer).window() == nullptr);
    EXPECT_NE(internals(viewer).window(), nullptr);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&main, &escape);
    EXPECT_EQ(internals(viewer).window(), nullptr);
    EXPECT_FALSE(internals(viewer).isScrolling());

    // Shown again, a second show request closes it and opens nothing.
    viewer.showLines(manyLines(40), &main, 720);
    ASSERT_NE(internals(viewer).window(), nullptr);
    // A click inside the viewer keeps it open. A second showLines() then closes it instead of
    // opening another, and a click on the main window closes it as well.
    QTest::mouseClick(internals(viewer).window(), Qt::LeftButton);
    EXPECT_NE(internals(viewer).window(), nullptr) << "a click inside keeps it";
    viewer.showLines(manyLines(40), &main, 720);
    EXPECT_EQ(internals(viewer).window(), nullptr);

    viewer.showLines(manyLines(40), &main, 720);
    QTest::mouseClick(&main, Qt::LeftButton);
    EXPECT_EQ(internals(viewer).window(), nullptr) << "a click into another window closes it";
}
