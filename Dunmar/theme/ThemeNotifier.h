#pragma once

#include "theme/UiPalette.h"

#include <QObject>
#include <optional>
#include <utility>

// The interface's active theme and the notice of its change. Views that keep colours (style
// sheets, tweens, labels' palettes) restyle themselves on `themeChanged`; views that resolve their
// roles while painting only need the repaint the change asks for.
namespace theme {

class ThemeNotifier : public QObject {
    Q_OBJECT
public:
    static ThemeNotifier& shared();

    UiTheme theme() const { return theme_; }
    // Makes `theme` active, tells every view, and repaints every window; nothing happens when it is
    // already active.
    void setTheme(UiTheme theme);

    // Whether the desktop's own theme is light. Known once the application style is installed
    // (ApplicationStyle.h), which tells of its changes; until then the application's palette says.
    bool desktopIsLight() const;
    void setDesktopIsLight(bool light);

signals:
    void themeChanged();
    void desktopAppearanceChanged();

private:
    UiTheme theme_ = UiTheme::dark;
    std::optional<bool> desktopLight_;
};

inline UiTheme current() {
    return ThemeNotifier::shared().theme();
}
inline const UiPalette& palette() {
    return uiPalette(current());
}
inline bool isLight() {
    return palette().light;
}
inline void setTheme(UiTheme theme) {
    ThemeNotifier::shared().setTheme(theme);
}

// Runs `restyle` on every change of theme for as long as `receiver` lives.
template <typename Fn> QMetaObject::Connection follow(QObject* receiver, Fn&& restyle) {
    return QObject::connect(&ThemeNotifier::shared(), &ThemeNotifier::themeChanged, receiver,
                            std::forward<Fn>(restyle));
}

} // namespace theme
