#pragma once

#include "localisation/LocText.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class ModalKeys;
class QLabel;
class QProgressBar;
class QScrollArea;
namespace chrome {
class WrappedText;
}

// A dimming overlay with a centred panel, over the editor area (its texts whole, the panel growing
// for them): a warning that a file cannot be opened, or the progress of a file loading in the background with
// a cancel button. Clicks and scrolling never reach what lies below while it is shown, and neither do keys:
// it has the keyboard while it is on show. Return and Escape take the warning away; Escape cancels a load.
// A load's panel can step aside once the first of the text is in (uncover): the dimming goes and the
// overlay shrinks to its panel near the bottom, so the text shows and scrolls while the rest comes in;
// the panel keeps the keyboard, so typing meanwhile still goes nowhere and Escape still cancels.
class EditorAlertOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPanelWidth = 320;
    static constexpr int kWarningHeight = 170;
    static constexpr int kLoadingHeight = 152;
    static constexpr int kFadeMs = 150;

    static EditorAlertOverlay* warning(const QString& filename, const LocText& reason,
                                       std::function<void()> onDismiss, QWidget* parent = nullptr);
    static EditorAlertOverlay* loading(const QString& filename, qint64 fileSize,
                                       std::function<void()> onCancel, QWidget* parent = nullptr);
    // The same panel for a large paste going in: `characters` of text from the clipboard.
    static EditorAlertOverlay* pasting(qint64 characters, std::function<void()> onCancel,
                                       QWidget* parent = nullptr);
    // "1024 KB", "1.0 MB": megabytes only above 1 MiB; in the units of the current language.
    static QString sizeText(qint64 fileSize);

    QWidget* panel() const { return panel_; }
    QProgressBar* progressBar() const { return progressBar_; }
    QLabel* pctLabel() const { return pctLabel_; }
    QWidget* actionButton() const { return actionButton_; }
    // The warning's sign (⚠): above the title where the panel has the room, else beside it.
    QLabel* sign() const { return icon_; }

    void updateProgress(double fraction);
    // Lays the panel out for its texts and the overlay's size: taller for a long reason or file
    // name, as far as the overlay holds it; the reason scrolls beyond that.
    void layoutPanel();
    // Whether every text of the panel is shown whole (the reason within its scroller).
    bool isWhole() const;
    // Fades out, removes itself, then runs `completion`.
    void dismissAnimated(std::function<void()> completion = {});
    bool isDismissing() const { return dismissing_; }
    // Stops dimming and covering what lies below: from now on placeIn gives the panel's own rect.
    void uncover();
    bool isCovering() const { return covering_; }
    // Where the overlay goes over `area` (its parent's rect): all of it while it covers, else its
    // panel, centred near the bottom.
    QRect placeIn(const QRect& area) const;
    // The panel has the keyboard while it is shown. A key it does not answer goes here, for the
    // document being loaded below to keep (true: kept); unset, or false: it goes nowhere. Set
    // before the panel is shown.
    std::function<bool(const QEvent* key)> onKeyBehind;

    ~EditorAlertOverlay() override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followParent();
    explicit EditorAlertOverlay(QWidget* parent);
    void buildPanel(int height);
    QWidget* makeActionButton(const LocText& title, int width, int height, std::function<void()> action);

    QWidget* panel_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QLabel* pctLabel_ = nullptr;
    QWidget* actionButton_ = nullptr;
    QLabel* icon_ = nullptr;
    chrome::WrappedText* title_ = nullptr;
    chrome::WrappedText* subtitle_ = nullptr;
    chrome::WrappedText* body_ = nullptr;
    QScrollArea* bodyScroll_ = nullptr;
    // What Return and Escape do: the warning's OK, the load's cancel.
    std::function<void()> onReturn_;
    std::function<void()> onEscape_;
    std::unique_ptr<ModalKeys> keys_;
    QPointer<QWidget> followed_;
    bool dismissing_ = false;
    bool covering_ = true;
};
