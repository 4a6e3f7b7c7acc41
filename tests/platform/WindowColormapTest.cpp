// The program's other windows over its drop-down window, on a real X server (Xvfb with openbox):
// each kind of top-level window the program opens (file dialog, message box, menu, tooltip, a
// completer's list) is mapped wholly inside a bigger window of the same process, and a screenshot
// taken with xwd (as the desktop tests and users take them) must show what the window painted
// there, not a black box. The file dialog also takes a name typed through the server.
#include "platform/WindowColormap.h"

#include "support/Waits.h"
#include "support/X11Desktop.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStringListModel>
#include <QTest>
#include <QToolTip>
#include <QWidget>
#include <QWindow>
#include <QtEndian>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

// A stand-in for the drop-down window: big, opaque, and first on the screen.
class OuterWindow : public QWidget {
public:
    OuterWindow() {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(30, 90, 40));
        setPalette(p);
        setGeometry(100, 60, 1000, 640);
        show();
    }
};

QRect frameOnScreen(const QWidget* window) {
    return QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
}

// Waits until `window` is on the screen; false when it is not, or when it went away meanwhile.
bool waitExposed(const QPointer<QWidget>& window) {
    return QTest::qWaitFor(
               [&] { return !window || (window->windowHandle() && window->windowHandle()->isExposed()); },
               10000) &&
           window;
}

// The pixel at `global` of a screenshot of the whole screen taken with xwd: its header (25
// big-endian words), the colour table, then the rows. 0 when xwd cannot be run.
QRgb screenPixel(const QPoint& global) {
    QProcess xwd;
    xwd.start(QStringLiteral("xwd"), {QStringLiteral("-root"), QStringLiteral("-silent"),
                                      QStringLiteral("-display"), x11desktop::display()});
    if (!xwd.waitForFinished(20000) || xwd.exitCode() != 0) return 0;
    const QByteArray dump = xwd.readAllStandardOutput();
    if (dump.size() < 100) return 0;
    const auto word = [&dump](int i) { return qFromBigEndian<quint32>(dump.constData() + 4 * i); };
    const quint32 headerSize = word(0), byteOrder = word(7), bitsPerPixel = word(11), bytesPerLine = word(12),
                  colours = word(19);
    const qint64 offset = qint64(headerSize) + qint64(colours) * 12 + qint64(global.y()) * bytesPerLine +
                          qint64(global.x()) * (bitsPerPixel / 8);
    if ((bitsPerPixel != 24 && bitsPerPixel != 32) || offset + 3 > dump.size()) return 0;
    const auto* p = reinterpret_cast<const uchar*>(dump.constData() + offset);
    // Blue first when the least significant byte comes first (0), red first otherwise.
    return byteOrder == 0 ? qRgb(p[2], p[1], p[0])
                          : qRgb(p[bitsPerPixel / 8 - 3], p[bitsPerPixel / 8 - 2], p[bitsPerPixel / 8 - 1]);
}

QRgb paintedPixel(QWidget* window, const QPoint& local) {
    return window->grab(QRect(local, QSize(1, 1))).toImage().pixel(0, 0) | 0xff000000u;
}

// Waits until the middle of `window` (and a point near its corner) shows on the screen as painted.
::testing::AssertionResult showsOnScreen(const QPointer<QWidget>& window) {
    if (!waitExposed(window)) return ::testing::AssertionFailure() << "the window was not shown";
    const QList<QPoint> points = {QPoint(window->width() / 2, window->height() / 2), QPoint(4, 4)};
    QRgb seen = 0, painted = 0;
    const bool shown = QTest::qWaitFor(
        [&] {
            for (const QPoint& local : points) {
                if (!window || !window->isVisible()) return true; // told below
                seen = screenPixel(window->mapToGlobal(local));
                painted = paintedPixel(window, local);
                if (seen != painted) return false;
            }
            return true;
        },
        10000);
    if (!window || !window->isVisible()) return ::testing::AssertionFailure() << "the window went away";
    if (shown) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << window->metaObject()->className() << " painted #" << QString::number(painted, 16).toStdString()
           << " but the screen shows #" << QString::number(seen, 16).toStdString();
}

struct Kind {
    const char* name;
    // Opens the window over `outer` and returns its top-level widget.
    std::function<QWidget*(QWidget* outer)> open;
};

QWidget* visiblePopup() {
    QWidget* popup = nullptr;
    const bool up =
        QTest::qWaitFor([&] { return (popup = QApplication::activePopupWidget()) != nullptr; }, 5000);
    return up ? popup : nullptr;
}

QWidget* visibleToolTip() {
    QWidget* tip = nullptr;
    const bool up = QTest::qWaitFor(
        [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->windowType() == Qt::ToolTip && w->isVisible()) tip = w;
            return tip != nullptr;
        },
        5000);
    return up ? tip : nullptr;
}

const std::vector<Kind>& kinds() {
    static const std::vector<Kind> all = {
        {"file dialog",
         [](QWidget* outer) -> QWidget* {
             auto* dialog = new QFileDialog(outer, QString(), QDir::tempPath());
             dialog->setOption(QFileDialog::DontUseNativeDialog);
             dialog->setAttribute(Qt::WA_DeleteOnClose);
             dialog->setGeometry(outer->x() + 150, outer->y() + 120, 600, 380);
             dialog->show();
             return dialog;
         }},
        {"message box",
         [](QWidget* outer) -> QWidget* {
             auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Title"),
                                         QStringLiteral("Body text"), QMessageBox::Ok, outer);
             box->setAttribute(Qt::WA_DeleteOnClose);
             box->move(outer->x() + 300, outer->y() + 200);
             box->show();
             return box;
         }},
        {"menu",
         [](QWidget* outer) -> QWidget* {
             auto* menu = new QMenu(outer);
             menu->setAttribute(Qt::WA_DeleteOnClose);
             menu->addAction(QStringLiteral("First item"));
             menu->addAction(QStringLiteral("Second item"));
             menu->popup(outer->mapToGlobal(QPoint(300, 200)));
             return visiblePopup();
         }},
        {"tooltip",
         [](QWidget* outer) -> QWidget* {
             // Shown for longer than the test takes: a tooltip's own time would end the check.
             QToolTip::showText(outer->mapToGlobal(QPoint(400, 300)), QStringLiteral("A tooltip's text"),
                                outer, QRect(), 120000);
             return visibleToolTip();
         }},
        {"completer list",
         [](QWidget* outer) -> QWidget* {
             auto* field = new QLineEdit(outer);
             field->setGeometry(200, 100, 300, 30);
             auto* completer = new QCompleter(
                 new QStringListModel(
                     {QStringLiteral("alpha"), QStringLiteral("alpine"), QStringLiteral("altitude")}, field),
                 field);
             field->setCompleter(completer);
             field->show();
             completer->setCompletionPrefix(QStringLiteral("al"));
             completer->complete();
             return completer->popup();
         }},
    };
    return all;
}

class WindowColormapTest : public ::testing::TestWithParam<std::size_t> {
protected:
    static void SetUpTestSuite() { x11::useScreenColormapForAllWindows(); }
};

TEST_P(WindowColormapTest, ShowsWhatItPaintsInsideTheMainWindow) {
    const Kind& kind = kinds()[GetParam()];
    SCOPED_TRACE(kind.name);
    OuterWindow outer;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&outer, 10000));
    // Settled first: a tooltip or a menu goes away when its window gains or loses the keyboard.
    ASSERT_TRUE(x11desktop::activate(static_cast<std::uint32_t>(outer.winId()),
                                     [&] { return QApplication::activeWindow() == &outer; }));
    // A tooltip or a menu also closes on its own when the desktop moves the keyboard about (openbox
    // settling a busy machine's windows); one that went away before it was seen is opened again.
    ::testing::AssertionResult result = ::testing::AssertionFailure() << "never opened";
    QPointer<QWidget> window;
    for (int attempt = 0; attempt < 3; ++attempt) {
        window = kind.open(&outer);
        ASSERT_TRUE(window);
        if (!waitExposed(window)) continue;
        // The case at stake: the whole window lies on the bigger one.
        ASSERT_TRUE(frameOnScreen(&outer).contains(frameOnScreen(window)))
            << "placed outside the outer window, at " << window->x() << "," << window->y();
        result = showsOnScreen(window);
        if (window && window->isVisible()) break;
    }
    EXPECT_TRUE(result);
    QToolTip::hideText();
    if (window) window->close();
}

INSTANTIATE_TEST_SUITE_P(EveryKind, WindowColormapTest, ::testing::Range<std::size_t>(0, kinds().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             std::string name = kinds()[info.param].name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

TEST(WindowColormapKeys, FileDialogTakesTypedName) {
    x11::useScreenColormapForAllWindows();
    OuterWindow outer;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&outer, 10000));
    QPointer<QWidget> dialog = kinds()[0].open(&outer);
    ASSERT_TRUE(waitExposed(dialog));
    ASSERT_TRUE(x11desktop::activate(static_cast<std::uint32_t>(dialog->winId()),
                                     [&] { return dialog && QApplication::activeWindow() == dialog; }));
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(name);
    ASSERT_TRUE(x11desktop::xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                                     QStringLiteral("typed-name")}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return name->text() == QStringLiteral("typed-name"); },
                                testsupport::kPatienceMs))
        << "the name field holds '" << name->text().toStdString() << "'";
    EXPECT_TRUE(showsOnScreen(dialog));
    dialog->close();
}

} // namespace
