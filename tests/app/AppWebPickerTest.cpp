// A pick's markup reaches our terminal that has the keyboard focus through the terminal's own
// paste; a widget of ours without a terminal under it gets nothing. A pane with a stand-in owner
// is all it takes: no controller.
#include "AppTestSupport.h"
#include "app/webpicker/WebPickerServiceAdapter.h"
#include "platform/Defaults.h"
#include "support/FakeTerminalViewHost.h"
#include "support/FakeWebPickerHost.h"
#include "support/Waits.h"
#include "terminalview/TerminalView.h"
#include "webpicker/PickListModel.h"
#include "webpicker/WebPickerSidebarView.h"
#include "webpicker/WebPickerSubsystem.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace apptest;

TEST(WebPickerServiceAdapter, PicksArePastedOnlyIntoTheFocusedTerminal) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    testsupport::FakeTerminalViewHost host;
    QWidget window;
    window.resize(640, 440);
    auto* field = new QLineEdit(&window);
    field->setGeometry(0, 0, 640, 30);
    auto* pane = new TerminalView(&host, QRect(0, 30, 640, 400), QStringLiteral("/bin/bash"), home.path(),
                                  QString(), PtySessionSettings{home.path(), PaneSettings()}, &window);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(waitForShell(pane));
    // A short prompt: the folder's path in the shell's own, as long as TMPDIR makes it, would wrap
    // the lines read below.
    pane->process().write(QStringLiteral(" PS1='$ '; echo short$((6*7))\n"));
    ASSERT_TRUE(waitForScreenText(pane, "short42"));

    WebPickerServiceAdapter adapter;
    // The field has the keyboard: the pick goes nowhere, and the field's text stays its own.
    field->setFocus();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return QApplication::focusWidget() == field; }, testsupport::kPatienceMs));
    adapter.pasteInto(adapter.focusedTerminal(), "first-pick");
    EXPECT_TRUE(field->text().isEmpty());

    pane->setFocus();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return QApplication::focusWidget() == pane; }, testsupport::kPatienceMs));
    adapter.pasteInto(adapter.focusedTerminal(), "<p id=\"x\">picked</p>");
    EXPECT_TRUE(waitForScreenText(pane, "<p id=\"x\">picked</p>"))
        << pane->accessibilityValue().toStdString();
    EXPECT_FALSE(waitForScreenText(pane, "first-pick", 0)) << "the first pick reached the pane";

    // The pane had the keyboard when the pick came, and lost it before the paste: nowhere, and
    // never into the field that has it now.
    const late::Target whenPicked = adapter.focusedTerminal();
    field->setFocus();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return QApplication::focusWidget() == field; }, testsupport::kPatienceMs));
    adapter.pasteInto(whenPicked, "late-pick");
    EXPECT_TRUE(field->text().isEmpty());
    pane->setFocus();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return QApplication::focusWidget() == pane; }, testsupport::kPatienceMs));
    pane->process().write(QStringLiteral(" #marker\n"));
    EXPECT_TRUE(waitForScreenText(pane, "#marker")) << pane->accessibilityValue().toStdString();
    EXPECT_FALSE(waitForScreenText(pane, "late-pick", 0)) << "the late pick reached the pane";
}

TEST(WebPickerServiceAdapter, EverySidebarTheServiceMakesPastesThroughItsHost) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Defaults defaults(dir.filePath("defaults.json"));
    auto host = std::make_unique<testsupport::FakeWebPickerHost>();
    testsupport::FakeWebPickerHost& asked = *host;
    WebPickerSubsystem service(defaults, std::move(host));
    QWidget parent;
    QObject pane;
    int picks = 0;
    for (const char* pick : {"<b>one</b>", "<i>two</i>"}) {
        WebPickerSidebarView* sidebar = service.createSidebar(&parent);
        ASSERT_TRUE(sidebar->focusedTerminal && sidebar->pasteInto);
        // The pick comes: the pane that has the keyboard then is where it goes, whatever has the
        // keyboard by the time of the paste.
        asked.focused = &pane;
        emit sidebar->pickList().picked(QString::fromUtf8(pick));
        asked.focused = nullptr;
        ++picks;
        ASSERT_TRUE(QTest::qWaitFor([&] { return asked.pasted.size() == picks; }, testsupport::kPatienceMs));
        delete sidebar;
    }
    EXPECT_EQ(asked.pasted, (QStringList{"<b>one</b>", "<i>two</i>"}));
}
