/*
 * Stands in for the host the bell talks to. Tests set the public fields to decide what the bell's
 * queries answer, then read the lists and counters to see which requests it made and in what
 * order. hide and showInFront change visibility, key state and opacity together, so the three
 * never disagree.
 */
#pragma once

// The program as the bell sees it: tabs with a primary and an optional second pane, the window's
// state, and a record of what the bell asked for.

#include "bell/BellHost.h"

#include <QEasingCurve>
#include <QList>
#include <QString>
#include <vector>

namespace testsupport {

class FakeBellHost : public BellHost {
public:
    struct Tab {
        BellPane* primary = nullptr;
        BellPane* second = nullptr;
        QString customName;
        bool bellMark = false;
    };

    std::vector<Tab> tabs;
    int activeTab = 0;
    bool visible = true;
    qreal alpha = 1.0;
    bool key = true;
    bool onCurrentDesktop = true;
    QWidget* content = nullptr;
    // bellPreviewTop returns this as it stands; a test changes it to move where the preview sits.
    int previewTop = 44;

    QList<bool> dimmedStates;
    QList<int> markedTabs;
    QList<int> previewHeights;
    int focusTerminalCount = 0;
    QList<BellPane*> windowRequests;
    int windowRequestCount = 0;

    void hide() {
        visible = false;
        key = false;
        alpha = 0.0;
    }
    void showInFront() {
        visible = true;
        key = true;
        alpha = 1.0;
    }

    bool isWindowVisible() const override { return visible; }
    qreal windowAlpha() const override { return alpha; }
    bool isWindowKey() const override { return key; }
    bool isWindowOnCurrentDesktop() const override { return onCurrentDesktop; }
    bool isPaneOnShow(const BellPane& pane) const override {
        // An activeTab out of range means no tab is on show, so no pane is. Otherwise a pane
        // counts when its address matches the active tab's primary or second pane.
        if (activeTab < 0 || activeTab >= int(tabs.size())) return false;
        const Tab& tab = tabs[std::size_t(activeTab)];
        return tab.primary == &pane || tab.second == &pane;
    }
    // Only primaries are searched, so a pane that is only some tab's second pane gives nullopt;
    // the first matching tab wins.
    std::optional<int> tabIndexOfPrimaryPane(const BellPane& pane) const override {
        for (std::size_t i = 0; i < tabs.size(); ++i)
            if (tabs[i].primary == &pane) return int(i);
        return std::nullopt;
    }
    QString tabCustomName(int index) const override {
        return index >= 0 && index < int(tabs.size()) ? tabs[std::size_t(index)].customName : QString();
    }
    // An index out of range changes nothing and returns false. Marking the same tab twice appends
    // its index to markedTabs again.
    bool markTabBell(int index) override {
        if (index < 0 || index >= int(tabs.size())) return false;
        tabs[std::size_t(index)].bellMark = true;
        markedTabs << index;
        return true;
    }
    void setStatusItemDimmed(bool dimmed) override { dimmedStates << dimmed; }
    QWidget* bellPreviewParent() override { return content; }
    int bellPreviewTop() const override { return previewTop; }
    // Only the target height is kept; the duration and easing curve are ignored.
    void bellPreviewHeightChanged(int height, int, const QEasingCurve&) override { previewHeights << height; }
    void focusActiveTerminal() override { ++focusTerminalCount; }
    void showWindowForNotification(BellPane* pane) override {
        windowRequests << pane;
        ++windowRequestCount;
    }
};

} // namespace testsupport
