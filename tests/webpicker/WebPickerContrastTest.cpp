// The picker sidebar in every colour theme: alone before it connects, and connected to a real
// browser with picks in its list, the console open with an answer and the address suggestions up.
#include "ConnectedSidebar.h"
#include "support/ThemeContrast.h"
#include "support/Waits.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>

using PickerThemes = testsupport::ConnectedSidebarTest;

// The sidebar before any connection, reading its settings from a defaults file in a fresh
// temporary directory, so no stored history or setting from another run reaches it.
TEST(PickerSidebarThemes, ThemeContrastBeforeConnecting) {
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("defaults.json"));
    // The factory sizes, shows and drains pending events before handing back the sidebar, so it is
    // laid out when its colours are checked.
    themetest::expectReadableInEveryTheme(QStringLiteral("webpicker-sidebar"), [&] {
        auto sidebar = std::make_unique<WebPickerSidebarView>(defaults);
        sidebar->resize(320, 560);
        sidebar->show();
        testsupport::drainEvents();
        return sidebar;
    });
}

TEST_F(PickerThemes, ThemeContrastConnectedWithPicksConsoleAndSuggestions) {
    pages().addPage("/themes", R"(<!doctype html><title>Themes</title><body>
<h1 class="title">Heading</h1><p id="intro">Some <b>bold</b> text.</p><a href="#" class="button">Go</a></body>)");
    // Two history entries give the address suggestions rows to show once the field gains focus.
    defaults->setValue("webPickerURLHistory", QStringList{"http://localhost:3000", "https://example.com/docs"});
    connectTo("/themes");
    // Stops at the first pick that fails, so later steps never run against a partial list.
    for (const char* selector : {"h1", "#intro", "a"}) ASSERT_NO_FATAL_FAILURE(pick(selector));
    sidebar->resize(320, 560);
    sidebar->show();
    ui(*sidebar).replButton()->click();
    ui(*sidebar).replField()->setText("document.title");
    QTest::keyClick(ui(*sidebar).replField(), Qt::Key_Return);
    // The page's title element is Themes, so the console's answer must read exactly = "Themes".
    ASSERT_TRUE(QTest::qWaitFor([&] { return ui(*sidebar).replResultLabel()->text() == "= \"Themes\""; },
                                testsupport::kPatienceMs));
    // A FocusIn event is sent straight to the address field, and the next line requires it to open
    // the suggestions.
    QFocusEvent focusIn(QEvent::FocusIn);
    QApplication::sendEvent(ui(*sidebar).urlField(), &focusIn);
    ASSERT_FALSE(ui(*sidebar).suggestBox()->isHidden());
    // Colours are sampled only once every animation has finished, not partway through.
    ASSERT_TRUE(testsupport::waitForAnimationsToEnd({sidebar.get()}));
    // Unlike the first test, this one checks the already connected sidebar itself rather than a
    // factory.
    themetest::expectReadableInEveryTheme(QStringLiteral("webpicker-connected"), sidebar.get());
}
