#pragma once

#include "chrome/FooterBarView.h"
#include "chrome/HeaderBarView.h"

#include <QPointer>
#include <QStringList>
#include <functional>

class TabList;

// What the header's tab strip and the footer show of the tabs, pushed in after every change: the
// titles, colours and bell marks with the active tab, an editor tab's file and preview buttons, the
// split buttons, and the footer's shell and process or editor mode.
class TabBars {
public:
    explicit TabBars(const TabList& tabs) : tabs_(tabs) {}

    void attach(HeaderBarView* header, FooterBarView* footer);
    HeaderBarView* header() const { return header_; }

    // Whether editor tab `index` offers a preview of its file; none offers one until set.
    std::function<bool(int index)> isTabPreviewable;

    // The strip's titles, colours, bell marks and active tab, and the active tab's file buttons.
    void showTabs();
    // The footer: the active pane's shell and process, or the active editor tab's mode.
    void showFooter();
    // The split buttons: the active tab's split, if any.
    void showSplitState();

private:
    const TabList& tabs_;
    QPointer<HeaderBarView> header_;
    QPointer<FooterBarView> footer_;
};

// The titles of the tab strip, in tab order: a tab's name, or its shell's folder.
QStringList shownTabTitles(const TabList& tabs);
