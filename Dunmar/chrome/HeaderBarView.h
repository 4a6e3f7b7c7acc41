#pragma once

#include "chrome/DictationControl.h"
#include "chrome/TabItemView.h"
#include "localisation/LocText.h"

#include <QColor>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QPointF>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

class EdgeStrip;
class HorizontalScrollArea;
class HoverButton;
class SplitIconButton;
class SymbolHoverButton;

// The bar across the top of the window: the tab strip, the tool buttons of the shown tab's kind
// and the "+" button. It keeps no tab state beyond a cache of what the controller pushed last;
// every action leaves through one of the `on...` callbacks.
class HeaderBarView : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 34;
    static constexpr int kTabWidth = 160;
    static constexpr int kTabGap = 3;
    static constexpr int kTabHeight = 24;
    static constexpr int kNewTabFadeMs = 250;
    static constexpr int kSlideMs = 200;
    static constexpr int kSettleMs = 150;
    static constexpr int kEdgeWidth = 10;
    // More tabs than the strip holds: a sign at each end says how many lie beyond it and shows the
    // next one; the strip shows whole tabs only, narrower ones where not even one fits.
    static constexpr int kStripLeft = 8;
    static constexpr int kOverflowSignWidth = 26;
    // The width of the signs with `count` tabs: kOverflowSignWidth, or more when the count of tabs
    // a sign may stand for needs it (three digits and more), so that no digit is cut.
    static int overflowSignWidth(int count);
    static constexpr int kMinTabWidth = 56;

    explicit HeaderBarView(QWidget* parent = nullptr);
    ~HeaderBarView() override;

    // Keeps `width` pixels before the bar's right margin free of its own items, for a label the
    // owner places there; the tab strip gives up the room.
    void setTrailingRoom(int width);

    // Tab strip callbacks.
    std::function<void(int)> onTabClicked;
    std::function<void(int)> onCloseTab;
    std::function<void(int, int)> onReorderTab;                    // from, to
    std::function<void(int)> onTabDoubleClicked;                   // kept for the controller; never run here
    std::function<void(int, std::optional<QString>)> onTabRenamed; // no name: the default
    // Tool buttons and the bar itself.
    std::function<void()> onAddTab;
    std::function<void()> onAddEditorTab;
    std::function<void()> onSplitVertical;
    std::function<void()> onSplitHorizontal;
    std::function<void()> onGitToggle;
    std::function<void()> onWebPickerToggle;
    std::function<void()> onSSHToggle;
    std::function<void()> onFileOpen;
    std::function<void()> onFileSave;
    std::function<void()> onFileSaveAs;
    std::function<void()> onPreviewToggle;
    std::function<void(const QUrl&)> onFileDropped;
    std::function<void()> onDoubleClick;

    // State pushed in by the controller. updateTabs rebuilds the strip only when a value changed,
    // and when only titles changed the tabs take theirs where they stand; a missing title shows
    // "~", a missing or invalid colour white 0.5, a missing bell flag none. While a tab is dragged
    // or renamed the call is dropped; the strip refreshes when that ends.
    void updateTabs(int count, int activeIndex, const QStringList& titles, const QList<QColor>& colors,
                    const QList<bool>& bellFlags);
    void setGitActive(bool active);
    void setWebPickerActive(bool active);
    void setSSHActive(bool active);
    void setSplitActive(bool vertical, bool active);
    void resetSplitButtons();
    void setFileButtonsVisible(bool visible);
    void setPreviewButtonVisible(bool visible);
    void setPreviewActive(bool active);
    void updateMicButton(const DictationState& state);
    // The key held to dictate, as the microphone button's tooltip names it.
    void setPushToTalkKeyName(const LocText& name);
    void startEditingTab(int index, const QString& currentTitle);
    void finishEditingTab();
    void refreshLanguage();

    // The drag protocol between a tab item and the strip.
    void handleDragMoved(int tabIndex, qreal deltaX);
    void handleDragEnded(int tabIndex);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Tests look at the buttons and the tab strip through it.
    friend class HeaderBarViewTestAccess;

    // The tool buttons from left to right, shown or not.
    QList<QWidget*> toolButtons() const;
    // What the file and preview setters last showed; the controller repeats them every two seconds.
    std::optional<bool> fileButtonsVisible_;
    std::optional<bool> previewButtonVisible_;
    LocText pushToTalkKeyName_;
    void buildButtons();
    void applyTooltips();
    void layoutBar();
    void showNewTabMenu();
    void micClicked();
    void forceRefresh();
    void cancelEditingTab();
    void removeEditField();
    void slideTab(TabItemView* tab, qreal x, int durationMs, bool easeInOut, std::function<void()> done = {});
    bool inEdgeStrip(const QPointF& p) const;
    void setDropHighlight(bool on);
    TabItemView* tabWithIndex(int index) const;
    qreal pitch() const { return currentTabW_ + kTabGap; }
    // Gives the standing tabs the new titles (nothing else changed); false when the strip is not
    // whole, and must be built again.
    bool retitleTabs(const QStringList& titles);
    // The width of each tab for `count` tabs in the strip as it now is.
    qreal tabWidthFor(int count) const;
    // Places the strip's view of whole tabs from `firstTab_` on, and the overflow signs.
    void layoutTabStrip();
    // Shows the tabs `by` places further right (negative: left), as far as there are any.
    void scrollTabs(int by);

    // A press on the bar itself (not on one of its buttons or tabs): where the pointer and the
    // window were, so that a drag of a detached window moves it by exactly the pointer's motion.
    struct WindowDrag {
        QPointF pointer;
        QPoint window;
    };
    std::optional<WindowDrag> windowDrag_;
    void startWindowDrag(QMouseEvent* event);
    bool dropHighlight_ = false;
    QWidget* dropOverlay_ = nullptr;
    QWidget* tabContainer_ = nullptr;
    HorizontalScrollArea* tabScrollView_ = nullptr;
    HoverButton* addBtn_ = nullptr;
    SymbolHoverButton* fileOpenBtn_ = nullptr;
    SymbolHoverButton* fileSaveBtn_ = nullptr;
    SymbolHoverButton* fileSaveAsBtn_ = nullptr;
    SymbolHoverButton* previewBtn_ = nullptr;
    SplitIconButton* splitVBtn_ = nullptr;
    SplitIconButton* splitHBtn_ = nullptr;
    HoverButton* gitBtn_ = nullptr;
    HoverButton* webPickerBtn_ = nullptr;
    HoverButton* sshBtn_ = nullptr;
    SymbolHoverButton* micBtn_ = nullptr;
    EdgeStrip* leftEdge_ = nullptr;
    EdgeStrip* rightEdge_ = nullptr;
    QPointer<QMenu> newTabMenu_;
    bool previewActive_ = false;

    // Tab strip.
    QList<QPointer<TabItemView>> tabItems_;
    QStringList lastTitles_;
    int lastActiveIndex_ = -1;
    int lastCount_ = 0;
    QList<QColor> lastColors_;
    QList<bool> lastBellFlags_;
    int lastScrollWidth_ = 0;
    int stripWidth_ = 0; // the room the strip has, its overflow signs included
    int trailingRoom_ = 0;
    int firstTab_ = 0;  // the leftmost tab on show
    int shownTabs_ = 0; // how many tabs are on show
    HoverButton* overflowLeft_ = nullptr;
    HoverButton* overflowRight_ = nullptr;
    qreal dragTabOrigX_ = 0;
    qreal currentTabW_ = kTabWidth;
    std::optional<int> editingTabIndex_;
    QPointer<QLineEdit> editField_;
    QPointer<TabItemView> draggedTab_;
    int dragCurrentSlot_ = 0;
    QList<int> dragSlotOrder_;
};
