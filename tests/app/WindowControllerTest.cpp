// The window's controller on its own: its window and a stand-in for the tabs inside it, no
// controller around them. What it does to the tabs shows in what the stand-in was asked.
#include "app/window/WindowController.h"

#include "actions/ActionHandler.h"
#include "app/ToastService.h"
#include "app/window/BorderlessWindow.h"
#include "app/window/ContentView.h"
#include "platform/Defaults.h"
#include "settings/SettingsOverlay.h"
#include "support/FakeWindowHost.h"
#include "support/Waits.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The tray menu's commands are not what these tests look at.
struct NoActions : ActionHandler {
    bool perform(Action) override { return true; }
};

class WindowAlone : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<Defaults>(dir.filePath("defaults.json"));
        // The window's settings as the launch registers them (an opacity of 0.99).
        SettingsOverlay::registerDefaultSettings(*defaults);
        controller = std::make_unique<WindowController>(*defaults, toasts, actions);
        controller->setTabs(tabs);
        // No palette and no side panels: what the window tells them goes nowhere.
        controller->onDockingChanged = [](bool) {};
        controller->onLayoutChanged = [] {};
        controller->onAppearanceChanged = [] {};
        controller->onCenterPalette = [] {};
        controller->onTogglePalette = [] {};
        controller->isPaletteShown = [] { return false; };
        controller->onDismissPalette = [] {};
        ASSERT_TRUE(controller->requiredWires().unset().empty());
        window = std::make_unique<BorderlessWindow>(new ContentView);
        controller->attach(window.get());
    }
    void TearDown() override {
        controller.reset();
        window.reset();
    }

    WindowController& wc() { return *controller; }
    bool waitForFadesToEnd() {
        return QTest::qWaitFor([&] { return !wc().isAnimating(); }, 5000);
    }
    void showAndSettle() {
        wc().showWindowAnimated();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->isVisible() && !wc().isAnimating(); },
                                    testsupport::kPatienceMs));
    }

    QTemporaryDir dir;
    std::unique_ptr<Defaults> defaults;
    ToastService toasts;
    NoActions actions;
    testsupport::FakeWindowHost tabs;
    std::unique_ptr<WindowController> controller;
    std::unique_ptr<BorderlessWindow> window;
};

} // namespace

TEST_F(WindowAlone, TogglesDuringAFadeRunOnceWhenItEnds) {
    showAndSettle();
    EXPECT_GE(tabs.pageFocused, 1) << "a shown window gives the active tab the keyboard";
    // Two toggles during one fade: the window ends as that fade leaves it.
    wc().toggleWindow();
    ASSERT_TRUE(wc().isAnimating());
    wc().toggleWindow();
    EXPECT_TRUE(wc().pendingToggle());
    wc().toggleWindow();
    EXPECT_FALSE(wc().pendingToggle());
    ASSERT_TRUE(waitForFadesToEnd());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(tabs.heldPaneSizes, (QList<bool>{true, false})) << "the panes kept their size during the fade";

    // One toggle during a fade-in hides the window right after it has appeared.
    wc().toggleWindow();
    ASSERT_TRUE(wc().isAnimating());
    EXPECT_TRUE(window->isVisible());
    wc().toggleWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible() && !wc().isAnimating(); },
                                testsupport::kPatienceMs));
    EXPECT_FALSE(wc().pendingToggle());

    // Showing and hiding during a fade do nothing of their own.
    wc().showWindowAnimated();
    wc().hideWindowAnimated();
    ASSERT_TRUE(waitForFadesToEnd());
    EXPECT_TRUE(window->isVisible());
    EXPECT_NEAR(window->windowOpacity(), 0.99, 0.01) << "the window fades to its opacity setting";
}
