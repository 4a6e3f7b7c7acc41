#pragma once

#include "git/GitStatus.h"

#include <QWidget>
#include <functional>
#include <memory>

class MarqueeLabel;
class QMenu;
class QPushButton;

// One changed file in the git panel's files card: its text, a click that opens or closes its diff,
// and an ignore button ("✕") that shows while the pointer is over the row.
class ClickableFileRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 18;

    explicit ClickableFileRow(QWidget* parent = nullptr);

    MarqueeLabel* marqueeLabel() const { return marqueeLabel_; }
    QPushButton* ignoreBtn() const { return ignoreBtn_; }
    bool isHovered() const { return hovered_; }
    // The ignore button shows only while the row is hovered.
    bool isIgnoreButtonShown() const;

    // The file the row shows, as git listed it.
    GitFileEntry entry;
    std::function<void()> onClick;
    std::function<void()> onIgnore;

    // The row's menu, "Add to .gitignore"; none without `onIgnore`.
    std::unique_ptr<QMenu> contextMenu();
    void ignoreBtnClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    MarqueeLabel* marqueeLabel_ = nullptr;
    QPushButton* ignoreBtn_ = nullptr;
    bool hovered_ = false;
};
