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

    WebPickerServiceAdapter adapter;
    // The field has the keyboard: the pick goes nowhere, and the field's text stays its own.
    field->setFocus();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return QApplication::focusWidget() == field; }, testsupport::kPatienceMs));
    adapter.pasteIntoFocusedTerminal("first-pick");
    EXPECT_TRUE(field->text().isEmpty());

    pane->setFocus();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return QApplication::focusWidget() == pane; }, testsupport::kPatienceMs));
    adapter.pasteIntoFocusedTerminal("<p id=\"x\">picked</p>");
    EXPECT_TRUE(waitForScreenText(pane, "<p id=\"x\">picked</p>"));
    EXPECT_FALSE(waitForScreenText(pane, "first-pick", 0)) << "the first pick reached the pane";
}

TEST(WebPickerServiceAdapter, EverySidebarTheServiceMakesPastesThroughItsHost) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Defaults defaults(dir.filePath("defaults.json"));
    auto host = std::make_unique<testsupport::FakeWebPickerHost>();
    const testsupport::FakeWebPickerHost& asked = *host;
    WebPickerSubsystem service(defaults, std::move(host));
    QWidget parent;
    for (const char* pick : {"<b>one</b>", "<i>two</i>"}) {
        WebPickerSidebarView* sidebar = service.createSidebar(&parent);
        ASSERT_TRUE(sidebar->pasteIntoFocusedTerminal);
        sidebar->pasteIntoFocusedTerminal(QString::fromUtf8(pick));
        delete sidebar;
    }
    EXPECT_EQ(asked.pasted, (QStringList{"<b>one</b>", "<i>two</i>"}));
}
