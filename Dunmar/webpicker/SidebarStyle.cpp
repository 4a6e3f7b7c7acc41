/*
 * Builds the sidebar's small controls and puts theme inks on them: buttons take their tint through
 * a themed style sheet, labels through theme::setTextInk, and line() fills a whole widget with one
 * ink. Each factory parents the new widget to `parent` and returns it.
 */
#include "webpicker/SidebarStyle.h"

#include "platform/PlainText.h"
#include "theme/WidgetInks.h"

#include <QLabel>

namespace sidebarstyle {

void setTint(QPushButton* button, const theme::Ink& tint) {
    theme::setThemedStyleSheet(button, [tint] {
        return QStringLiteral("QPushButton{border:none;background:transparent;padding:0;color:%1;}")
            .arg(theme::css(tint));
    });
}

QPushButton* textButton(const QString& title, const QFont& font, const theme::Ink& tint, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setFont(font);
    button->setFlat(true);
    // The button never takes keyboard focus, so clicking it leaves the focus where it was.
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    setTint(button, tint);
    return button;
}

QLabel* textLabel(const QString& text, const QFont& font, const theme::Ink& ink, QWidget* parent) {
    auto* label = new QLabel(parent);
    plaintext::setLabelText(label, text);
    label->setFont(font);
    setLabelColour(label, ink);
    return label;
}

void setLabelColour(QLabel* label, const theme::Ink& ink) {
    theme::setTextInk(label, ink);
}

QWidget* line(const theme::Ink& ink, QWidget* parent) {
    auto* view = new QWidget(parent);
    // WA_StyledBackground makes a plain QWidget paint its style sheet's background; without it the
    // line would not show.
    view->setAttribute(Qt::WA_StyledBackground);
    theme::setThemedStyleSheet(view, [ink] { return QStringLiteral("background:%1;").arg(theme::css(ink)); });
    return view;
}

} // namespace sidebarstyle
