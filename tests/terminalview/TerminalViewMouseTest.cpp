// The pointer as the program in the terminal and the user see it: mouse reports in each mode and
// encoding, Command-clicks on hyperlinks, the pointer's shape, and the click routing to the
// controller.
#include "ViewTestSupport.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QUrl>

namespace {

// Builds the event with both the local point and its global position, then delivers it with
// QApplication::sendEvent, which runs the view's handler before returning, so a test can check the
// bytes sent or the view's state on the very next line.
void mouse(TerminalView& view, QEvent::Type type, QPointF pos, Qt::MouseButton button,
           Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QMouseEvent event(type, pos, view.mapToGlobal(pos), button, buttons, mods);
    QApplication::sendEvent(&view, &event);
}

void press(TerminalView& view, QPointF pos, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // For a press, the pressed button is also passed as the set of buttons held.
    mouse(view, QEvent::MouseButtonPress, pos, button, button, mods);
}

void release(TerminalView& view, QPointF pos, Qt::MouseButton button = Qt::LeftButton) {
    // After a release no button is held any more, so the held set is empty.
    mouse(view, QEvent::MouseButtonRelease, pos, button, Qt::NoButton);
}

void drag(TerminalView& view, QPointF pos, Qt::MouseButtons buttons = Qt::LeftButton) {
    // A move that carries held buttons is a drag; the tests send moves with no button held through
    // mouse directly.
    mouse(view, QEvent::MouseMove, pos, Qt::NoButton, buttons);
}

// Aims at the middle of the cell, clear of its borders. For example, row 2, column 300 lands at
// paddingX + 300.5 cell widths and paddingY + 2.5 cell heights.
QPointF cellCenter(const TerminalView& view, int row, int col) {
    return QPointF(TerminalView::paddingX + (col + 0.5) * view.cellW(),
                   TerminalView::paddingY + (row + 0.5) * view.cellH());
}

// Waits for exactly these bytes from the child.
void expectSent(InputDump& dump, const QByteArray& expected, const char* what = "") {
    // Takes exactly as many bytes as expected, so any later bytes stay queued for the next check
    // or for dump.rest.
    EXPECT_EQ(visible(dump.take(expected.size())), visible(expected)) << what;
}

// Receives the links the desktop would open.
class LinkCatcher : public QObject {
    Q_OBJECT
public:
    // Links in the order they were handed over; the tests check the count and the last one.
    QList<QUrl> opened;
public slots:
    // Qt calls this slot by the name given to QDesktopServices::setUrlHandler, so its name and its
    // QUrl parameter must stay as they are.
    void open(const QUrl& url) { opened.append(url); }
};

} // namespace

TEST_F(ViewTest, PressesAndReleasesAreReportedInSgrAndLegacyForms) {
    // Wide enough for column 300.
    auto view = makeDumpView(QSize(3200, 300));
    InputDump dump(dumpPath);
    // Column 300 must lie on the grid, or the wide reports below would be clamped.
    ASSERT_GT(view->terminal().cols(), 301);
    feed(*view, "\x1b[?1000h\x1b[?1006h");
    const QPointF origin = cellCenter(*view, 0, 0);
    press(*view, origin);
    release(*view, origin);
    // SGR sends button;column;row, all counted from 1, ending in M for a press and m for a
    // release. The left button is 0.
    expectSent(dump, QByteArray("\x1b[<0;1;1M\x1b[<0;1;1m"));
    press(*view, cellCenter(*view, 2, 300), Qt::RightButton);
    release(*view, cellCenter(*view, 2, 300), Qt::RightButton);
    press(*view, cellCenter(*view, 1, 4), Qt::MiddleButton);
    release(*view, cellCenter(*view, 1, 4), Qt::MiddleButton);
    // The right button is 2 and the middle is 1. Row 2, column 300 becomes 301;3.
    expectSent(dump, QByteArray("\x1b[<2;301;3M\x1b[<2;301;3m\x1b[<1;5;2M\x1b[<1;5;2m"));
    EXPECT_EQ(view->contextMenu(), nullptr) << "the right button belongs to the program";

    // The legacy form: one byte per value, a release is button 3, coordinates capped at 223.
    feed(*view, "\x1b[?1006l");
    press(*view, origin);
    release(*view, origin);
    // Each value is 32 plus the value: button 0 is 0x20, and column 1 and row 1 are 0x21 each. A
    // release always sends button 3, which is 0x23.
    expectSent(dump, QByteArray("\x1b[M\x20\x21\x21\x1b[M\x23\x21\x21"));
    press(*view, cellCenter(*view, 0, 300));
    // Column 301 would be 32 + 301 = 333, which does not fit in a byte, so it is sent as 0xff,
    // that is 32 + 223.
    expectSent(dump, QByteArray("\x1b[M\x20\xff\x21"));
    release(*view, cellCenter(*view, 0, 300));
    expectSent(dump, QByteArray("\x1b[M\x23\xff\x21"));

    // UTF-8 (1005): small values are the same bytes; column 301 is one two-byte character.
    feed(*view, "\x1b[?1005h");
    ASSERT_EQ(view->terminal().mouseEncoding(), MouseEncoding::utf8);
    press(*view, origin);
    expectSent(dump, QByteArray("\x1b[M\x20\x21\x21"));
    press(*view, cellCenter(*view, 0, 300));
    // 301 + 32 = 333 = U+014D.
    expectSent(dump, QByteArray("\x1b[M\x20\xc5\x8d\x21"));
    release(*view, cellCenter(*view, 0, 300));
    expectSent(dump, QByteArray("\x1b[M\x23\xc5\x8d\x21"));
    // Nothing beyond the expected reports may have been sent.
    EXPECT_EQ(visible(dump.rest(*view)), "");
}

TEST_F(ViewTest, EachMouseModeReportsItsOwnMotion) {
    auto view = makeDumpView();
    showFocused(*view);
    InputDump dump(dumpPath);
    const QPointF a = cellCenter(*view, 1, 1);
    const QPointF aNudged = a + QPointF(1, 1);
    const QPointF b = cellCenter(*view, 1, 3);

    feed(*view, "\x1b[?1000h\x1b[?1006h");
    press(*view, a);
    drag(*view, b);
    // A move with no button held, at the same spot.
    mouse(*view, QEvent::MouseMove, b, Qt::NoButton, Qt::NoButton);
    release(*view, b);
    // Mode 1000 sends presses and releases only; both the drag and the plain move are dropped.
    expectSent(dump, QByteArray("\x1b[<0;2;2M\x1b[<0;4;2m"), "1000: no motion at all");
    EXPECT_FALSE(view->selection().start().has_value()) << "no selection while reporting";

    feed(*view, "\x1b[?1002h");
    press(*view, a);
    // The nudge stays inside cell (1,1), and a report goes out only when the cell changes.
    drag(*view, aNudged); // the same cell: reported once at most
    drag(*view, b);
    mouse(*view, QEvent::MouseMove, a, Qt::NoButton, Qt::NoButton);
    release(*view, b);
    // Mode 1002 adds 32 to the button code for a drag (0 becomes 32). The move at a with no button
    // held is not reported.
    expectSent(dump, QByteArray("\x1b[<0;2;2M\x1b[<32;4;2M\x1b[<0;4;2m"), "1002");

    feed(*view, "\x1b[?1003h");
    mouse(*view, QEvent::MouseMove, a, Qt::NoButton, Qt::NoButton);
    mouse(*view, QEvent::MouseMove, aNudged, Qt::NoButton, Qt::NoButton);
    mouse(*view, QEvent::MouseMove, b, Qt::NoButton, Qt::NoButton);
    // Mode 1003 also reports moves with no button held, as code 3 + 32 = 35. The nudge again stays
    // in the same cell.
    expectSent(dump, QByteArray("\x1b[<35;2;2M\x1b[<35;4;2M"), "1003");
    // Legacy motion codes are 32 + 32 and 35 + 32.
    feed(*view, "\x1b[?1006l");
    mouse(*view, QEvent::MouseMove, a, Qt::NoButton, Qt::NoButton);
    // 0x43 is 67, that is 35 + 32. Cell (1,1) is 2 counted from 1, and 32 + 2 gives 0x22.
    expectSent(dump, QByteArray("\x1b[M\x43\x22\x22"));
    EXPECT_EQ(visible(dump.rest(*view)), "");
}

TEST_F(ViewTest, OptionClicksMoveTheWindowInEveryModeAndAreNeverReported) {
    auto view = makeDumpView();
    InputDump dump(dumpPath);
    feed(*view, "\x1b[?1002h\x1b[?1006h");
    const QPointF a = cellCenter(*view, 1, 1);
    press(*view, a, Qt::LeftButton, Qt::AltModifier);
    mouse(*view, QEvent::MouseMove, cellCenter(*view, 2, 5), Qt::NoButton, Qt::LeftButton, Qt::AltModifier);
    // The release carries no Alt, yet nothing is reported, because the press that began the
    // gesture had it.
    release(*view, cellCenter(*view, 2, 5));
    EXPECT_EQ(visible(dump.rest(*view)), "");
    feed(*view, "\x1b[?1002l");
    press(*view, a, Qt::LeftButton, Qt::AltModifier);
    mouse(*view, QEvent::MouseMove, cellCenter(*view, 2, 5), Qt::NoButton, Qt::LeftButton, Qt::AltModifier);
    release(*view, cellCenter(*view, 2, 5));
    // With reporting off, an Alt drag would otherwise make a selection.
    EXPECT_FALSE(view->selection().start().has_value()) << "an Option drag selects nothing";
}

TEST_F(ViewTest, CommandClickOpensTheLinkUnderThePointerAlsoInHistory) {
    LinkCatcher catcher;
    // Links that would go to the desktop reach the catcher for these schemes instead.
    for (const char* scheme : {"https", "http", "mailto", "ftp"})
        QDesktopServices::setUrlHandler(scheme, &catcher, "open");
    auto view = makeQuietView();
    feed(*view, "\x1b]8;;https://example.com/old\x1b\\old link\x1b]8;;\x1b\\\r\n");
    // Forty lines of filler push the old link's line off the screen into scrollback.
    for (int i = 0; i < 40; ++i) feed(*view, "filler\r\n");
    // The cursor goes home and the live link is written over row 0. Its scheme is in capitals, and
    // the URL that opens has it in lower case.
    feed(*view, "\x1b[H\x1b]8;;HTTPS://example.com/live\x1b\\live link\x1b]8;;\x1b\\ "
                "\x1b]8;;ftp://example.com/f\x1b\\ftp link\x1b]8;;\x1b\\");
    const auto sb = std::int64_t(view->terminal().scrollback().size());
    ASSERT_GT(sb, 0);

    const QPointF live = cellCenter(*view, 0, 2);
    press(*view, live, Qt::LeftButton, Qt::MetaModifier);
    release(*view, live);
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened.last().toString(), "https://example.com/live");
    // A plain click opens nothing; neither does a link to another scheme.
    press(*view, live);
    release(*view, live);
    // "live link" fills columns 0 to 8 and column 9 is a space, so column 12 falls inside "ftp
    // link".
    const QPointF ftp = cellCenter(*view, 0, 12);
    ASSERT_EQ(view->hyperlinkAt(ftp), "ftp://example.com/f");
    press(*view, ftp, Qt::LeftButton, Qt::MetaModifier);
    release(*view, ftp);
    // The ftp link is found, yet no link is opened for it.
    EXPECT_EQ(catcher.opened.size(), 1);

    // Scrolled back to the oldest line: the link drawn there is the one opened, not the live one.
    view->scroller().setOffset(view->cellH() * double(sb));
    ASSERT_EQ(view->gridPos(live).row, 0);
    EXPECT_EQ(view->hyperlinkAt(live), "https://example.com/old");
    press(*view, live, Qt::LeftButton, Qt::MetaModifier);
    release(*view, live);
    ASSERT_EQ(catcher.opened.size(), 2);
    EXPECT_EQ(catcher.opened.last().toString(), "https://example.com/old");
    // A Command-click that opens a link leaves no selection behind.
    EXPECT_FALSE(view->selection().start().has_value());
    // Removes the handlers so that later tests do not send links to this catcher.
    for (const char* scheme : {"https", "http", "mailto", "ftp"}) QDesktopServices::unsetUrlHandler(scheme);
}

// A mail link from a program in the terminal reaches the mail program with what a message says,
// never with a file of the user's to attach.
TEST_F(ViewTest, AMailLinkGoesOnWithoutFilesToAttach) {
    LinkCatcher catcher;
    QDesktopServices::setUrlHandler("mailto", &catcher, "open");
    auto view = makeQuietView();
    feed(*view, "\x1b]8;;mailto:ops@example.com?subject=Hi&attach=/etc/passwd&ATTACHMENT=%2Fetc%2Fshadow"
                "&%61ttach=x&body=b%20c\x1b\\mail\x1b]8;;\x1b\\");
    const QPointF link = cellCenter(*view, 0, 1);
    press(*view, link, Qt::LeftButton, Qt::MetaModifier);
    release(*view, link);
    ASSERT_EQ(catcher.opened.size(), 1);
    // Every attach parameter is gone, whatever its case and even when percent-encoded. The
    // expected string shows the rest of the query with %20 decoded to a space.
    EXPECT_EQ(catcher.opened[0].toString(), "mailto:ops@example.com?subject=Hi&body=b c");
    QDesktopServices::unsetUrlHandler("mailto");
}

TEST_F(ViewTest, ThePointerShowsLinksTextAndTheWindowEdges) {
    auto view = makeQuietView();
    showFocused(*view);
    feed(*view, "\x1b]8;;https://example.com\x1b\\link\x1b]8;;\x1b\\ text");
    const auto move = [&](QPointF p) { mouse(*view, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); };
    move(cellCenter(*view, 0, 1));
    // Column 1 lies inside "link".
    EXPECT_EQ(view->cursor().shape(), Qt::PointingHandCursor);
    move(cellCenter(*view, 0, 6));
    // Column 6 is plain text after the link.
    EXPECT_EQ(view->cursor().shape(), Qt::IBeamCursor);
    // Points within 3 pixels of a side, a bottom or a bottom corner each get their own resize
    // shape.
    move(QPointF(3, 100));
    EXPECT_EQ(view->cursor().shape(), Qt::SizeHorCursor);
    move(QPointF(view->width() - 3, 100));
    EXPECT_EQ(view->cursor().shape(), Qt::SizeHorCursor);
    move(QPointF(100, view->height() - 3));
    EXPECT_EQ(view->cursor().shape(), Qt::SizeVerCursor);
    move(QPointF(3, view->height() - 3));
    EXPECT_EQ(view->cursor().shape(), Qt::SizeBDiagCursor);
    move(QPointF(view->width() - 3, view->height() - 3));
    EXPECT_EQ(view->cursor().shape(), Qt::SizeFDiagCursor);
    EXPECT_TRUE(view->isInEdgeZone(QPoint(5, 50)));
    EXPECT_FALSE(view->isInEdgeZone(QPoint(20, 5))) << "the top edge is not a resize zone";

    // While the settings panel is open the pointer is left alone.
    host.settingsOpen = true;
    move(cellCenter(*view, 0, 1));
    // The shape stays as it was from the last corner move.
    EXPECT_EQ(view->cursor().shape(), Qt::SizeFDiagCursor);
    host.settingsOpen = false;

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view.get(), &leave);
    // Leaving the view reports border hover 0 to the host.
    EXPECT_TRUE(host.calls.contains("handleBorderHover 0"));
}

TEST_F(ViewTest, ALeftPressClosesThePaletteAndTheSettingsAndStillSelects) {
    auto view = makeQuietView();
    feed(*view, "hello world");
    host.paletteShown = true;
    host.settingsOpen = true;
    const QPointF h = cellCenter(*view, 0, 0);
    press(*view, h);
    drag(*view, cellCenter(*view, 0, 4));
    release(*view, cellCenter(*view, 0, 4));
    // The press first dismisses the palette and then hides the settings, exactly once each and in
    // that order.
    EXPECT_EQ(host.calls, QStringList({"dismissCommandPalette", "hideSettings"}));
    // The drag from column 0 to column 4 still selects the five letters.
    EXPECT_EQ(view->selection().text(), "hello");
}

#include "TerminalViewMouseTest.moc"
