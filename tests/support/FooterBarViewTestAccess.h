#pragma once

// The footer's buttons and its two scrolling groups, which tests look at and press; the program
// reaches them only through the footer's own operations. Only tests include this header.

#include "chrome/FooterBarView.h"

class FooterBarViewTestAccess {
public:
    explicit FooterBarViewTestAccess(const FooterBarView& footer) : f_(footer) {}

    const QList<ShellButton*>& shellButtons() const { return f_.shellButtons_; }
    const QList<ShellButton*>& editorModeButtons() const { return f_.editorModeButtons_; }
    BadgeButton* toggleBadge() const { return f_.toggleBadge_; }
    const QList<BadgeButton*>& tabShortcutBadges() const { return f_.tabShortcutBadges_; }
    // The modifiers the shell buttons share, and those the key caps under them share.
    KeyPrefixLabel* shellPrefix() const { return f_.shellPrefix_; }
    KeyPrefixLabel* capsPrefix() const { return f_.capsPrefix_; }
    SymbolHoverButton* printerButton() const { return f_.printerBtn_; }
    SymbolHoverButton* formatButton() const { return f_.formatBtn_; }
    QuitButton* quitButton() const { return f_.quitBtn_; }
    UsageBadge* usageBadge() const { return f_.usageBadge_; }
    HorizontalScrollArea* leftScroll() const { return f_.linksScroll_; }
    HorizontalScrollArea* rightScroll() const { return f_.rechtsScroll_; }
    QWidget* leftContent() const { return f_.linksContent_; }
    QWidget* rightContent() const { return f_.rechtsContent_; }

private:
    const FooterBarView& f_;
};

// `internals(bar).quitButton()`
inline FooterBarViewTestAccess internals(const FooterBarView& footer) {
    return FooterBarViewTestAccess(footer);
}
