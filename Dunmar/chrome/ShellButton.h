#pragma once

#include "chrome/ChromeAnimation.h"
#include "chrome/ChromeStyle.h"
#include "chrome/HoverClick.h"
#include "chrome/TextRuns.h"

#include <QWidget>
#include <functional>
#include <optional>

// The footer's text button for a shell ("Ctrl+Alt+1 zsh") or an editor mode ("VIM"): an accent ink,
// an active state (the theme's text on a tint of the accent) and a springy hover.
class ShellButton : public QWidget {
    Q_OBJECT
public:
    static constexpr int kActiveBgMs = 200;
    static constexpr int kEnterBgMs = 150;
    static constexpr int kExitBgMs = 200;
    static constexpr int kPressBgMs = 60;
    static constexpr int kReleaseBgMs = 120;
    static constexpr int kGrowMs = 200;
    static constexpr int kShrinkMs = 180;
    static constexpr qreal kHoverScale = 1.08;

    explicit ShellButton(const QString& title, std::optional<theme::Ink> accent = std::nullopt,
                         QWidget* parent = nullptr);

    std::function<void()> onClick;

    // A new title, as when the language changes.
    void setTitle(const QString& title);
    void setActive(bool active);
    // The title's width at its widest look (active, grown by the hover) with a margin each side.
    QSize sizeHint() const override;
    void animateBg(const theme::Ink& to, int durationMs);

    // "⌘" is set larger and lowered, "⌥" and "⇧" in the system face; every other character in the
    // small monospaced face.
    static TextRuns styledTitle(const QString& text, const theme::Ink& ink, QFont::Weight weight);

    bool isActiveShell() const { return activeShell_; }
    bool isHovered() const { return clicks_->isHovered(); }
    QColor accentColor() const { return accent_.color(); }
    QColor shownBackground() const { return bg_->color(); }
    QColor backgroundTarget() const { return bg_->targetColor(); }
    // Which of the three looks the label has now.
    enum class TitleLook { inactive, active, hovered };
    TitleLook titleLook() const { return look_; }
    const TextRuns& shownTitle() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showHovered(bool hovered);
    // Sets the three looks of the title, in inks that follow the theme.
    void buildTitles();

    HoverClick* clicks_ = nullptr;
    bool activeShell_ = false;
    QString title_;
    theme::Ink accent_ = UiRole::accent;
    TextRuns inactiveTitle_;
    TextRuns activeTitle_;
    TextRuns hoveredTitle_;
    TitleLook look_ = TitleLook::inactive;
    chrome::Tween* bg_ = nullptr;
    chrome::Tween* labelScale_ = nullptr;
};
