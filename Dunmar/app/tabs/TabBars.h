#pragma once

#include "chrome/FooterBarView.h"
#include "chrome/HeaderBarView.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <utility>

class TabList;

// What the header's tab strip and the footer show of the tabs, pushed in after every change: the
// titles, colours and bell marks with the active tab, an editor tab's file and preview buttons, the
// split buttons, and the footer's shell and process or editor mode.
class TabBars {
public:
    explicit TabBars(const TabList& tabs);

    void attach(HeaderBarView* header, FooterBarView* footer);
    HeaderBarView* header() const { return header_; }

    // Whether editor tab `index` offers a preview of its file; none offers one until set.
    std::function<bool(int index)> isTabPreviewable;

    // The strip's titles, colours, bell marks and active tab, and the active tab's file buttons.
    void showTabs();
    // The same a moment later, once for all that ask meanwhile: for news that comes from every
    // tab at about the same time (the shells of many restored tabs starting), where showing the
    // strip for each would cost time in proportion to all the tabs, for every one.
    void showTabsSoon();
    static constexpr int kSoonMs = 50;
    // The footer: the active pane's shell and process, or the active editor tab's mode.
    void showFooter();
    // The split buttons: the active tab's split, if any.
    void showSplitState();

    // While a hold lasts (a restore of many tabs), what is asked of the bars is only noted; when
    // the last hold ends, each bar asked for is shown once, from the state then. Without it every
    // restored tab rebuilt the whole strip, a cost that grew with the square of the tabs.
    class Hold {
    public:
        explicit Hold(TabBars& bars) : bars_(&bars) { ++bars_->holds_; }
        Hold(Hold&& other) noexcept : bars_(std::exchange(other.bars_, nullptr)) {}
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        Hold& operator=(Hold&&) = delete;
        ~Hold() {
            if (bars_) bars_->release();
        }

    private:
        TabBars* bars_ = nullptr;
    };
    [[nodiscard]] Hold hold() { return Hold(*this); }
    bool isHeld() const { return holds_ > 0; }

private:
    void release();

    const TabList& tabs_;
    QTimer soon_;
    int holds_ = 0;
    bool tabsWanted_ = false;
    bool footerWanted_ = false;
    bool splitStateWanted_ = false;
    QPointer<HeaderBarView> header_;
    QPointer<FooterBarView> footer_;
};

// The titles of the tab strip, in tab order: a tab's name, or its shell's folder.
QStringList shownTabTitles(const TabList& tabs);
