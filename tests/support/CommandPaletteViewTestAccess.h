#pragma once

// The palette's field, its filtered list and the scrolling prompt, which tests read and drive; the
// program reaches them only through the palette's own operations. Only tests include this header.

#include "palette/CommandPaletteView.h"

#include <QLabel>
#include <QLineEdit>

class CommandPaletteViewTestAccess {
public:
    explicit CommandPaletteViewTestAccess(CommandPaletteView& palette) : p_(palette) {}

    QLineEdit* searchField() const { return p_.searchField_; }
    QWidget* badgeContainer() const { return p_.badgeContainer_; }
    const std::vector<PaletteCommand>& filtered() const { return p_.filtered_; }
    int selectedIndex() const { return p_.selectedIndex_; }
    const std::vector<QWidget*>& badgeViews() const { return p_.badgeViews_; }
    QLabel* marqueeLabel() const { return p_.marqueeLabel_; }
    qreal marqueeOffset() const { return p_.marqueeOffset_; }
    const QString& marqueeFullText() const { return p_.marqueeFullText_; }
    QTimer& marqueeTimer() const { return p_.marqueeTimer_; }
    // One step of the scrolling prompt, as its timer runs it.
    void marqueeTick() const { p_.marqueeTick(); }

private:
    CommandPaletteView& p_;
};

// `internals(*palette).searchField()`
inline CommandPaletteViewTestAccess internals(CommandPaletteView& palette) {
    return CommandPaletteViewTestAccess(palette);
}
