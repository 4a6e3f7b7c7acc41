// Focus following the pointer on a real X server (Xvfb with openbox), woken by the desktop's raw
// pointer motion: a resting pointer is not looked at at all, a motion made through the server as a
// mouse's is (xdotool's relative moves go through XTest; its absolute ones are warps, which make
// no raw motion) brings the polls back, and stopping takes the watch back. The window under the pointer is
// a stand-in: only when the manager looks is counted here.
#include "platform/Defaults.h"
#include "platform/GlobalInput.h"
#include "support/Waits.h"
#include "support/X11Desktop.h"
#include "webpicker/WebPickerSubsystem.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

TEST(HoverFocusRest, ARestingPointerIsNotPolledUntilItMovesAndStopTakesTheWatchBack) {
    GlobalInput input;
    ASSERT_TRUE(input.hasRawInput()) << "the X server offers no XInput2";
    QTemporaryDir dir;
    Defaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    WebPickerSubsystem picker(defaults);
    picker.wakeHoverFocusOnPointerMotion(input);

    int looks = 0;
    HoverFocusManager& manager = picker.hoverFocusManager;
    // The same stand-in under the pointer every time: a pointer at rest over another program.
    HoverFocusManager probed(
        [&] {
            ++looks;
            return std::optional<pointerwindow::WindowUnderPointer>({7, 4242});
        },
        [](std::uint32_t) {}, [](pid_t) { return false; });
    // The subsystem's watch, on a manager whose looks are counted.
    probed.setMotionWatch([&input](bool watch) {
        watch ? input.watchPointerMotion() : input.unwatchPointerMotion();
        return true;
    });
    QObject::connect(&input, &GlobalInput::pointerMoved, &probed, &HoverFocusManager::pointerMoved);

    ASSERT_TRUE(x11desktop::xdotool({"mousemove", "100", "100"}));
    probed.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return probed.isResting(); }, testsupport::kPatienceMs));
    EXPECT_EQ(looks, HoverFocusManager::kPollsBeforeRest + 1);
    EXPECT_TRUE(probed.isRunning());
    EXPECT_TRUE(input.isWatchingPointerMotion());

    // A motion through the server wakes it; it looks again, and rests again once nothing changes.
    ASSERT_TRUE(x11desktop::xdotool({"mousemove_relative", "--", "40", "30"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return looks > HoverFocusManager::kPollsBeforeRest + 1; },
                                testsupport::kPatienceMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return probed.isResting(); }, testsupport::kPatienceMs));

    probed.stop();
    EXPECT_FALSE(probed.isRunning());
    EXPECT_FALSE(input.isWatchingPointerMotion()) << "a stopped manager leaves the desktop's motion alone";

    // The subsystem's own manager wires the same watch: it rests with the motion watched, and a
    // motion brings it back to its quick polls.
    manager.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.isResting(); }, testsupport::kPatienceMs));
    EXPECT_TRUE(input.isWatchingPointerMotion());
    // Its state is read right after it has taken the motion (this connection comes after the
    // subsystem's): on a busy machine its quick polls may be over, and it resting again, before a
    // wait here would look.
    std::optional<int> intervalAfterMotion;
    QObject::connect(&input, &GlobalInput::pointerMoved, &manager, [&] {
        if (!intervalAfterMotion && !manager.isResting()) intervalAfterMotion = manager.pollInterval();
    });
    ASSERT_TRUE(x11desktop::xdotool({"mousemove_relative", "--", "-40", "-30"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return intervalAfterMotion.has_value(); }, testsupport::kPatienceMs));
    EXPECT_EQ(*intervalAfterMotion, HoverFocusManager::kPollMs);
    manager.stop();
    EXPECT_FALSE(input.isWatchingPointerMotion());
}

TEST(HoverFocusRest, WithoutAWatchARestingPointerIsPolledSlowly) {
    int looks = 0;
    HoverFocusManager manager(
        [&] {
            ++looks;
            return std::optional<pointerwindow::WindowUnderPointer>();
        },
        [](std::uint32_t) {}, [](pid_t) { return false; });
    manager.setMotionWatch([](bool) { return false; }); // a desktop that cannot tell
    manager.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.pollInterval() == HoverFocusManager::kRestingPollMs; },
                                testsupport::kPatienceMs));
    EXPECT_FALSE(manager.isResting());
    const int seen = looks;
    EXPECT_TRUE(QTest::qWaitFor([&] { return looks > seen; }, testsupport::kPatienceMs)) << "still looked at";
    manager.stop();
}
