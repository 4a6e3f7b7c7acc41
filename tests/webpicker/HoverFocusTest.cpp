// Focus under the pointer on a real X server: Xvfb with openbox and a windowed Chromium. Resting
// over the browser activates it once; after a stop and a start it is activated again.
#include "Chromium.h"
#include "support/Waits.h"
#include "webpicker/BrowserLauncher.h"
#include "webpicker/HoverFocusManager.h"
#include "webpicker/PointerWindow.h"

#include <QProcess>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

namespace {

// A private X server with a window manager; ended with its processes when the object goes.
class PrivateDesktop {
public:
    // With -displayfd 1, Xvfb writes its display number as one line on standard output. -noreset
    // keeps the server from resetting when its last client leaves.
    bool start() {
        xvfb_.setProgram("Xvfb");
        xvfb_.setArguments(
            {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset"});
        xvfb_.start();
        if (!QTest::qWaitFor([&] { return xvfb_.canReadLine(); }, 20000)) return false;
        display_ = ":" + QString::fromLatin1(xvfb_.readLine().trimmed());
        connection_ = xcb_connect(display_.toLatin1().constData(), nullptr);
        if (xcb_connection_has_error(connection_)) return false;
        // The desktop is the connection and the root window of the server's first screen.
        desktop_ = {connection_, xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root};
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display_);
        openbox_.setProcessEnvironment(env);
        openbox_.setProgram("openbox");
        openbox_.setArguments({"--sm-disable"});
        openbox_.setStandardOutputFile(QProcess::nullDevice());
        openbox_.setStandardErrorFile(QProcess::nullDevice());
        openbox_.start();
        // The window manager counts as ready once the root window carries _NET_SUPPORTING_WM_CHECK
        // with one window in it.
        return QTest::qWaitFor([&] { return hasWindowManager(); }, 20000);
    }
    QString display() const { return display_; }
    const pointerwindow::Desktop& desktop() const { return desktop_; }

    void movePointer(int x, int y) {
        QProcess xdotool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display_);
        xdotool.setProcessEnvironment(env);
        // The absolute mousemove runs with DISPLAY set to the private server, and the call waits
        // up to ten seconds for it to finish.
        xdotool.start("xdotool", {"mousemove", QString::number(x), QString::number(y)});
        xdotool.waitForFinished(10000);
    }
    // This returns 0 when the atom cannot be had or the property is not exactly one 32-bit window.
    std::uint32_t activeWindow() const {
        const char name[] = "_NET_ACTIVE_WINDOW";
        auto* atom = xcb_intern_atom_reply(connection_,
                                           xcb_intern_atom(connection_, 0, sizeof name - 1, name), nullptr);
        if (!atom) return 0;
        auto* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, desktop_.root, atom->atom, XCB_ATOM_WINDOW, 0, 1),
            nullptr);
        // xcb replies are allocated with malloc and must be released with free.
        std::free(atom);
        std::uint32_t window = 0;
        if (reply && xcb_get_property_value_length(reply) == 4)
            window = *static_cast<std::uint32_t*>(xcb_get_property_value(reply));
        std::free(reply);
        return window;
    }

    ~PrivateDesktop() {
        if (connection_) xcb_disconnect(connection_);
        // The window manager is killed before the server it is a client of.
        for (QProcess* p : {&openbox_, &xvfb_}) {
            p->kill();
            p->waitForFinished(10000);
        }
    }

private:
    bool hasWindowManager() {
        const char name[] = "_NET_SUPPORTING_WM_CHECK";
        auto* atom = xcb_intern_atom_reply(connection_,
                                           xcb_intern_atom(connection_, 0, sizeof name - 1, name), nullptr);
        if (!atom) return false;
        auto* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, desktop_.root, atom->atom, XCB_ATOM_WINDOW, 0, 1),
            nullptr);
        std::free(atom);
        const bool has = reply && xcb_get_property_value_length(reply) == 4;
        std::free(reply);
        return has;
    }

    QProcess xvfb_;
    QProcess openbox_;
    QString display_;
    xcb_connection_t* connection_ = nullptr;
    pointerwindow::Desktop desktop_;
};

} // namespace

TEST(HoverFocus, RestingOverTheBrowserActivatesItOnce) {
    PrivateDesktop desktop;
    ASSERT_TRUE(desktop.start());
    const QByteArray savedDisplay = qgetenv("DISPLAY");
    // DISPLAY is swapped only around the start, so the browser launched here opens on the private
    // server. The rest of the process keeps its own display.
    qputenv("DISPLAY", desktop.display().toLatin1());
    testsupport::Chromium chromium;
    QStringList flags = testsupport::headlessFlags();
    // Without --headless the browser gets a real window that can lie under the pointer.
    flags.removeAll("--headless");
    flags << "--window-position=0,0"
          << "--window-size=640,480";
    // %23 is the encoded '#', so the body is coloured #abc.
    const bool started = chromium.start("data:text/html,<body style='background:%23abc'>", flags);
    qputenv("DISPLAY", savedDisplay);
    ASSERT_TRUE(started);

    // Over the browser's window once it is mapped.
    desktop.movePointer(320, 300);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto under = pointerwindow::windowUnderPointer(desktop.desktop());
            return under && browser::isBrowserProcess(under->pid);
        },
        testsupport::kPatienceMs));

    // The poll's probe gives the same answer, and while the pointer rests it asks the X server one
    // thing per poll (counted by the requests' sequence numbers) instead of walking the tree again.
    pointerwindow::RestingPointerProbe resting(desktop.desktop());
    const auto fresh = pointerwindow::windowUnderPointer(desktop.desktop());
    const auto first = resting();
    ASSERT_TRUE(first && fresh);
    EXPECT_EQ(first->window, fresh->window);
    EXPECT_EQ(first->pid, fresh->pid);
    // Each X request gets the next sequence number. Bracketing the work with two input-focus
    // requests and subtracting one counts the work's requests; for example, before 10 and after 12
    // means one request.
    const auto requestsDuring = [&](auto&& work) {
        xcb_connection_t* c = desktop.desktop().connection;
        const unsigned before = xcb_get_input_focus(c).sequence;
        // The bracketing replies are discarded so they are not left queued on the connection.
        xcb_discard_reply(c, before);
        work();
        const unsigned after = xcb_get_input_focus(c).sequence;
        xcb_discard_reply(c, after);
        return after - before - 1;
    };
    EXPECT_EQ(requestsDuring([&] { EXPECT_EQ(resting()->window, fresh->window); }), 1u);
    EXPECT_GT(requestsDuring([&] { pointerwindow::windowUnderPointer(desktop.desktop()); }), 3u);
    desktop.movePointer(1000, 700);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !resting(); }, testsupport::kPatienceMs))
        << "over the bare desktop";
    desktop.movePointer(320, 300);
    EXPECT_TRUE(QTest::qWaitFor([&] { return resting().has_value(); }, testsupport::kPatienceMs));

    int probes = 0;
    // The interval each poll came after: read from the polls themselves, because on a busy machine
    // a wait here may look only once a burst of quick polls is over.
    std::vector<int> intervals;
    // The probe needs the manager that owns it, so the pointer is set after construction. No probe
    // runs before start, which comes after the assignment.
    HoverFocusManager* polled = nullptr;
    std::vector<std::uint32_t> activated;
    HoverFocusManager manager(
        [&] {
            ++probes;
            // The interval is read inside the probe, so each entry records the wait that led to
            // that very poll.
            intervals.push_back(polled->pollInterval());
            return pointerwindow::windowUnderPointer(desktop.desktop());
        },
        [&](std::uint32_t window) {
            activated.push_back(window);
            pointerwindow::activateWindow(desktop.desktop(), window);
        },
        browser::isBrowserProcess);
    polled = &manager;
    manager.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return activated.size() == 1; }, testsupport::kPatienceMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return desktop.activeWindow() == activated.front(); },
                                testsupport::kPatienceMs));
    EXPECT_GT(manager.lastActivatedPID(), 0);
    const int seen = probes;
    // Fourteen more polls with still one activation show that a resting pointer does not activate
    // the same window again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return probes >= seen + 14; }, testsupport::kPatienceMs));
    EXPECT_EQ(activated.size(), 1u) << "resting over it";
    EXPECT_EQ(manager.pollInterval(), HoverFocusManager::kRestingPollMs)
        << "a resting pointer is looked at less often";

    // Over the bare desktop nothing changes; after stop and start the browser counts anew.
    desktop.movePointer(1000, 700);
    const int later = probes;
    ASSERT_TRUE(QTest::qWaitFor([&] { return probes >= later + 2; }, testsupport::kPatienceMs));
    // There is one entry per probe, so index later belongs to the first poll counted after the
    // move and later + 1 to the one after it.
    EXPECT_EQ(intervals.at(static_cast<std::size_t>(later) + 1), HoverFocusManager::kPollMs)
        << "another window under it: the poll after the one that saw it comes quickly";
    ASSERT_TRUE(QTest::qWaitFor([&] { return probes >= later + 5; }, testsupport::kPatienceMs));
    EXPECT_GT(manager.lastActivatedPID(), 0) << "the memory stays over the desktop";
    manager.stop();
    // stop clears the remembered process, which is why the browser is activated a second time
    // after the next start.
    EXPECT_EQ(manager.lastActivatedPID(), 0);
    desktop.movePointer(320, 300);
    manager.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return activated.size() == 2; }, testsupport::kPatienceMs));
    manager.stop();
}
