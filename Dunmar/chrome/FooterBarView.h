#pragma once

#include "actions/Action.h"
#include "chrome/EditorInputMode.h"
#include "chrome/UsageBadge.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class BadgeButton;
class EdgeStrip;
class GearButton;
class HorizontalScrollArea;
class KeyPrefixLabel;
class QuitButton;
class ShellButton;
class SymbolHoverButton;

// The strip at the bottom of the window: the usage badge and the shell or editor-mode buttons on
// the left; the shortcut badges, print, format, settings and quit on the right. In a window too
// narrow for all of them the least needed items give way, whole, one after the other (each can
// still be had by its chord and its command in the palette), so that settings and quit always show
// and nothing is cut; only a bar narrower than the smallest window scrolls its groups, keeping the
// quit button in view.
class FooterBarView : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 44;
    static constexpr int kEdge = 10;

    explicit FooterBarView(QWidget* parent = nullptr);

    std::function<void(int)> onSwitchShell;
    std::function<void(EditorInputMode)> onEditorModeChange;
    std::function<void()> onSettings;
    std::function<void()> onNewTab;
    std::function<void()> onNewEditorTab;
    std::function<void()> onCloseTab;
    std::function<void()> onSplitV;
    std::function<void()> onSplitH;
    std::function<void()> onToggleWindow;
    std::function<void()> onSwitchSplitPane;
    std::function<void()> onPrevTab; // kept for the controller; no footer control runs it
    std::function<void()> onNextTab; // likewise
    std::function<void()> onPrint;
    std::function<void()> onFormatDocument;
    std::function<void()> onUsageBadgeClick;

    using QWidget::update;
    // Marks the button of the running shell; a path of no offered shell marks none.
    void update(const QString& shell);
    // True for an editor tab: the editor-mode and format buttons instead of the shell buttons and the
    // terminal-only shortcuts.
    void setEditorMode(bool editor);
    void setActiveEditorMode(EditorInputMode mode);

    // The usage monitor's badge; the footer takes it over and sets its onClick. Replaces an earlier
    // one. Shown only while the owner says so (by the "showAIUsage" setting).
    void setUsageBadge(UsageBadge* badge);
    // Shows or hides the badge, and places the shells after it again.
    void setUsageBadgeShown(bool shown);

    // True where a press belongs to the window's resize handling rather than the bar.
    bool passesThrough(const QPointF& point) const;

    // The items that give way in a narrow bar, the first to go first, each with the command it
    // stands for (none for the usage badge, whose palette command opens its popover). The others
    // (the editor modes, settings, quit) never go.
    struct GivingWay {
        QWidget* item;
        std::optional<Action> action;
    };
    QList<GivingWay> givingWayOrder() const;
    // Whether the kind of tab (or the usage setting) asks for `item`, room or not.
    bool wantsItem(const QWidget* item) const;

    // The settings button, which the settings panel turns while it is open.
    GearButton* gearButton() const { return gearBtn_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Tests look at the buttons and the two scrolling groups through it.
    friend class FooterBarViewTestAccess;

    // What setEditorMode last showed; the controller repeats it every two seconds.
    std::optional<bool> editorMode_;
    void build();
    void layoutBar();
    // Places the shown items (or only measures them, without `apply`); the widths both groups need.
    struct GroupWidths {
        qreal left;
        qreal right;
    };
    GroupWidths layGroups(const std::function<bool(QWidget*)>& shown, bool apply);
    void runCallback(std::function<void()> FooterBarView::*callback);

    QList<ShellButton*> shellButtons_;
    QList<ShellButton*> editorModeButtons_;
    BadgeButton* toggleBadge_ = nullptr;
    QList<BadgeButton*> tabShortcutBadges_;
    QList<BadgeButton*> sharedPrefixBadges_;
    KeyPrefixLabel* shellPrefix_ = nullptr;
    KeyPrefixLabel* capsPrefix_ = nullptr;
    GearButton* gearBtn_ = nullptr;
    QuitButton* quitBtn_ = nullptr;
    SymbolHoverButton* printerBtn_ = nullptr;
    SymbolHoverButton* formatBtn_ = nullptr;
    QPointer<UsageBadge> usageBadge_;
    bool usageBadgeShown_ = false;
    HorizontalScrollArea* linksScroll_ = nullptr;
    QWidget* linksContent_ = nullptr;
    HorizontalScrollArea* rechtsScroll_ = nullptr;
    QWidget* rechtsContent_ = nullptr;
    QList<EdgeStrip*> edgeStrips_;
};
