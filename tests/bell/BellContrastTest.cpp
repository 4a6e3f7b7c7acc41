// The bell's preview panel in every colour theme, with choices (one lit) and with the last lines
// and a free reply.
#include "BellTestSupport.h"
#include "bell/BellPreviewPanel.h"
#include "chrome/ChromeTestSupport.h"
#include "support/ThemeContrast.h"

#include <QLineEdit>
#include <QTest>

using namespace belltest;

TEST_F(BellTest, ThemeContrastOfThePreviewPanel) {
    auto window = themetest::makeHost(860, 330);
    ScreenPane shown("shown");
    ScreenPane agent("agent");
    // The agent pane shows a numbered list of three choices with the first one marked, so ringing
    // it gives the preview a list of choices to draw.
    agent.show("Edit file src/main.cpp\r\n"
               "Do you want to make this edit to main.cpp?\r\n"
               "\xe2\x9d\xaf 1. Yes\r\n"
               "  2. Yes, and don't ask again this session\r\n"
               "  3. No, and tell the assistant what to do differently\r\n");
    ScreenPane plain("plain");
    plain.show("$ git push\r\nUsername for 'https://example.com': ");
    // Tab 0 is on show, so only the two background panes can be previewed; the agent's tab carries
    // the name "assistant".
    host.tabs = {{&shown, nullptr, {}, false}, {&agent, nullptr, "assistant", false}, {&plain, nullptr, {}, false}};
    host.activeTab = 0;
    host.content = window.get();
    host.previewTop = 0;

    bell->ring(&agent);
    ASSERT_NE(bell->previews().panel(), nullptr);
    chrometest::finishAnimations(window.get());
    // Down moves the lit choice from the first to the second, so the themes are checked with a
    // choice lit that is not the first.
    QTest::keyClick(bell->previews().panel()->inputField(), Qt::Key_Down);
    chrometest::finishAnimations(window.get());
    themetest::expectReadableInEveryTheme(QStringLiteral("bell-preview-choices"), window.get());

    // The plain pane ends in a prompt with no numbered choices, so the same panel now shows its
    // last lines and the free reply field.
    bell->ring(&plain);
    chrometest::finishAnimations(window.get());
    themetest::expectReadableInEveryTheme(QStringLiteral("bell-preview-lines"), window.get());
}
