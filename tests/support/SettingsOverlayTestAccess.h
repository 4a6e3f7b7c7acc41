#pragma once

// The settings panel's parts, which tests look at and press; the program reaches them only through
// the panel's own operations. Only tests include this header.

#include "settings/SettingsOverlay.h"

#include <QLabel>
#include <QTimer>

class SettingsOverlayTestAccess {
public:
    explicit SettingsOverlayTestAccess(const SettingsOverlay& panel) : p_(panel) {}

    QWidget* headerView() const { return p_.headerView_; }
    HoverButton* closeButton() const { return p_.closeButton_; }
    FlippedClipView* contentScroll() const { return p_.contentScroll_; }
    QWidget* contentDoc() const { return p_.contentDoc_; }
    const QList<QWidget*>& rows() const { return p_.rows_; }
    QWidget* resetRow() const { return p_.resetRow_; }
    QLabel* resetLabel() const { return p_.resetLabel_; }
    QWidget* confirmView() const { return p_.confirmView_; }
    QTimer* resetConfirmTimer() const { return p_.resetConfirmTimer_; }
    const QList<ThemeCardView*>& themeCards() const { return p_.themeCards_; }
    QWidget* themePickerView() const { return p_.themePickerView_; }
    // The pairing code the remote row shows.
    QString pairingCode() const { return p_.pairingCode_; }

private:
    const SettingsOverlay& p_;
};

// `internals(*panel).rows()`
inline SettingsOverlayTestAccess internals(const SettingsOverlay& panel) {
    return SettingsOverlayTestAccess(panel);
}
