/*
 * Builds what the SSH panel and its rows share: the green accent, borderless pointing-hand buttons
 * coloured by a theme style sheet, and localised texts as QStrings.
 */
#include "ssh/SSHPanelStyle.h"

#include "localisation/Loc.h"
#include "theme/WidgetInks.h"

#include <QPushButton>

namespace sshstyle {

theme::Ink accent() {
    return UiRole::green;
}

QPushButton* flatButton(const QString& title, const QFont& font, const theme::Ink& tint, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setFlat(true);
    button->setFont(font);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    theme::setThemedStyleSheet(button, [tint] {
        // A disabled button keeps its tint; a row's refused connect button is dimmed by its
        // opacity instead.
        return QStringLiteral("QPushButton { color: %1; border: none; background: transparent; "
                              "padding: 0px; } QPushButton:disabled { color: %1; }")
            .arg(theme::css(tint));
    });
    return button;
}

QString text(const char* key) {
    // QString::fromStdString reads the bytes as UTF-8.
    return QString::fromStdString(Loc::t(key));
}

} // namespace sshstyle
