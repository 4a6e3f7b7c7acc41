// Pictures of the picker sidebar for a person to look at: picks in the list, the console open with a
// result, and the address suggestions.
#include "ConnectedSidebar.h"
#include "support/Artifacts.h"
#include "support/Waits.h"
#include "webpicker/PickRowView.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using PickerPictures = testsupport::ConnectedSidebarTest;

TEST_F(PickerPictures, ArtifactPicksConsoleAndSuggestions) {
    // The page offers a heading, a paragraph, list items and a link, so the four picks show
    // different kinds of element.
    pages().addPage("/pictures", R"(<!doctype html><title>Pictures</title><body>
<h1 class="title main">Heading</h1><p id="intro">Some <b>bold</b> text.</p><ul><li>one</li><li>two</li></ul>
<a href="#" class="button primary">Go</a></body>)");
    // The stored history is what the address field suggests in the last picture.
    defaults->setValue("webPickerURLHistory", QStringList{"http://localhost:3000", "https://example.com/docs",
                                                          "https://github.com", "http://127.0.0.1:8080/app"});
    connectTo("/pictures");
    // Each pick must succeed before the pictures are taken; a fatal failure inside pick ends the
    // test.
    for (const char* selector : {"h1", "#intro", "li:nth-child(2)", "a"})
        ASSERT_NO_FATAL_FAILURE(pick(selector));
    // A fixed size keeps the pictures the same from run to run.
    sidebar->resize(320, 560);
    sidebar->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sidebar.get()));
    // Shown alone, the sidebar's window gives its first field the focus, which lists suggestions.
    ui(*sidebar).urlField()->clearFocus();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return ui(*sidebar).suggestBox()->isHidden(); }, testsupport::kPatienceMs));
    // Waiting for animations keeps a transition from appearing half-finished in the picture.
    ASSERT_TRUE(testsupport::waitForAnimationsToEnd({sidebar.get()}));
    testsupport::snapshot(sidebar.get()).save(testsupport::artifactsDir() + "/webpicker-picks.png");

    // Opens the console and evaluates the page title, which the result label shows as "=
    // \"Pictures\"" from the page's title element.
    ui(*sidebar).replButton()->click();
    ui(*sidebar).replField()->setText("document.title");
    QTest::keyClick(ui(*sidebar).replField(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ui(*sidebar).replResultLabel()->text() == "= \"Pictures\""; },
                                testsupport::kPatienceMs));
    ASSERT_TRUE(testsupport::waitForAnimationsToEnd({sidebar.get()}));
    testsupport::snapshot(sidebar.get()).save(testsupport::artifactsDir() + "/webpicker-console.png");

    // A focus-in event sent straight to the field opens the suggestions at once, which the
    // following check relies on.
    QFocusEvent focusIn(QEvent::FocusIn);
    QApplication::sendEvent(ui(*sidebar).urlField(), &focusIn);
    ASSERT_FALSE(ui(*sidebar).suggestBox()->isHidden());
    testsupport::snapshot(sidebar.get()).save(testsupport::artifactsDir() + "/webpicker-suggestions.png");
}
