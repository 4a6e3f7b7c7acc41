/*
 * Builds and reads the parts of a tab value. It maps the git panel position and editor mode to
 * fixed names, gives a tab its page and its panes, and makes new terminal and editor tabs. The
 * colour helpers convert between a hue and a tab colour and draw a random hue.
 */
#include "app/tabs/TabState.h"

#include <QRandomGenerator>

QString gitPanelPositionName(GitPanelPosition position) {
    switch (position) {
    case GitPanelPosition::right:
        return QStringLiteral("right");
    case GitPanelPosition::bottom:
        return QStringLiteral("bottom");
    case GitPanelPosition::none:
        // none breaks out to the return after the switch, and so does any value outside the enum.
        break;
    }
    return QStringLiteral("none");
}

QString editorInputModeName(EditorInputMode mode) {
    switch (mode) {
    case EditorInputMode::nano:
        return QStringLiteral("nano");
    case EditorInputMode::vim:
        return QStringLiteral("vim");
    case EditorInputMode::normal:
        break;
    }
    return QStringLiteral("normal");
}

QWidget* TabState::page() const {
    // A terminal tab shows its container, and an editor tab shows its editor view. With neither
    // set, the result is null.
    if (splitContainer) return splitContainer;
    return editorView;
}

QList<TerminalView*> TabState::panes() const {
    QList<TerminalView*> out;
    if (termView) out << termView.data();
    // The second pane is listed only when the container and that pane both still exist.
    if (splitContainer && splitContainer->secondaryView()) out << splitContainer->secondaryView();
    return out;
}

TabState TabState::terminal(TerminalView* view, SplitContainer* container, QColor color) {
    TabState tab;
    tab.termView = view;
    tab.type = TabType::terminal;
    tab.splitContainer = container;
    tab.color = color;
    return tab;
}

TabState TabState::editor(EditorView* view, QColor color) {
    TabState tab;
    tab.type = TabType::editor;
    tab.editorView = view;
    tab.color = color;
    return tab;
}

QColor tabColorForHue(double hue) {
    return QColor::fromHsvF(static_cast<float>(hue), 0.65f, 0.85f, 1.0f);
}

double randomTabHue() {
    // The top 53 bits divided by 2^53 give evenly spaced values in [0, 1); the largest is (2^53 -
    // 1) / 2^53, so the result never reaches 1.
    const quint64 bits = QRandomGenerator::global()->generate64() >> 11; // 53 bits
    return static_cast<double>(bits) / static_cast<double>(quint64(1) << 53);
}

std::optional<double> tabColorHue(const QColor& color) {
    if (!color.isValid()) return std::nullopt;
    const float hue = color.toHsv().hsvHueF();
    // QColor reports a hue of -1 for colours without a hue, such as greys.
    if (hue < 0) return std::nullopt;
    return static_cast<double>(hue);
}
