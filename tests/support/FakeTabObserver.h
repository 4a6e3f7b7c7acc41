#pragma once

// The owner of what belongs to each tab, recording what the open tabs told it and of which tab's
// page: "hidden", "shown", "closed", "released" (closed at the end) and "restored".

#include "app/session/SessionRestore.h"
#include "app/tabs/TabObserver.h"
#include "app/tabs/TabState.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <ostream>

namespace testsupport {

class FakeTabObserver final : public TabObserver {
public:
    struct Event {
        QString what;
        QPointer<QWidget> page;
        bool operator==(const Event&) const = default;
        friend void PrintTo(const Event& e, std::ostream* os) {
            *os << e.what.toStdString() << " " << static_cast<const void*>(e.page.data());
        }
    };
    QList<Event> events;

    void tabHidden(TabState& tab) override { events << Event{"hidden", tab.page()}; }
    void tabShown(TabState& tab) override { events << Event{"shown", tab.page()}; }
    void tabClosed(TabState& tab, bool now) override {
        events << Event{now ? "released" : "closed", tab.page()};
    }
    void tabRestored(TabState& tab, const session::RestoreTab&) override {
        events << Event{"restored", tab.page()};
    }
};

} // namespace testsupport
