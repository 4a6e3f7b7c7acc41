#pragma once

#include "chrome/ChromeStyle.h"
#include "theme/WidgetInks.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>

// Faces, colours and labels shared by the rows of the settings panel.
namespace settingsui {

inline constexpr int kRowHeight = 28;
inline constexpr int kPromptPickerHeight = 124;
inline constexpr int kRowGap = 12;
inline constexpr int kRowInset = 16;
inline constexpr int kEdge = 10; // from a row's edges to its title and its control

inline theme::Ink titleColor() {
    return UiRole::text;
}
inline theme::Ink subRowTitleColor() {
    return UiRole::secondaryText;
}
// The title of a row that cannot be used now.
inline theme::Ink dimmedTitleColor() {
    return UiRole::disabledText;
}
inline theme::Ink accentBlue() {
    return UiRole::accent;
}

// A label that only shows text: no frame, no background, no selection. Its ink follows the theme.
inline QLabel* makeLabel(const QString& text, const QFont& font, const theme::Ink& ink, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    theme::setTextInk(label, ink);
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

inline void setLabelColor(QLabel* label, const theme::Ink& ink) {
    theme::setTextInk(label, ink);
}

inline QColor labelColor(const QLabel* label) {
    return label->palette().color(QPalette::WindowText);
}

// The name of the row that holds the switch of the setting `key`; updateToggle finds it by it.
inline QString toggleRowName(const QString& key) {
    return QStringLiteral("toggle:") + key;
}

// A row's title: monospaced 10, medium.
inline QLabel* makeTitle(const QString& text, const theme::Ink& ink, QWidget* parent) {
    QLabel* label = makeLabel(text, chrome::monoFont(10, QFont::Medium), ink, parent);
    label->setObjectName(QStringLiteral("title"));
    return label;
}

} // namespace settingsui
