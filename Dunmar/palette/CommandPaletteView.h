#pragma once

#include "localisation/LocText.h"
#include "palette/PaletteCommand.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

class QLabel;
class QLineEdit;

// The command palette: a one-line box in the middle of the content view with the matching
// commands as badges above it and the brand tab hanging under it. Empty, the box says what it is
// for and the badges offer the commands used most. Typing filters the commands by title prefix;
// the arrows pick a badge, Return runs it. The same box asks a yes/no question
// (confirmation mode) or takes a line of text (input mode) for commands that need an answer.
// The brand tab and the badge container are siblings of the palette in its parent, which the
// palette removes when it closes. A new palette is made for every opening.
class CommandPaletteView : public QWidget {
    Q_OBJECT
public:
    static constexpr int paletteW = 260;
    static constexpr int baseHeight = 28;
    static constexpr int kMarqueeTickMs = 40;
    static constexpr int kFadeOutMs = 100;

    explicit CommandPaletteView(QWidget* parent);
    ~CommandPaletteView() override;

    // Stores the list. Before anything is typed the badges offer `offered` (the commands used
    // most), none of them chosen until an arrow key picks one.
    void setup(std::vector<PaletteCommand> commands, std::vector<PaletteCommand> offered = {});
    // Gives the search field the keyboard.
    void activate();

    void updateBadges();
    void positionSelf();
    void repositionNameLabel();
    void repositionBadges();
    // Closes with a fade; `onClosed` runs when the palette and its siblings are gone.
    void dismiss();

    void showConfirm(const LocText& prompt, std::function<void()> action);
    void showInput(const LocText& prompt, std::function<void(const QString&)> action);
    // Takes another list and offer (the same commands in another language), keeping what the user
    // typed.
    void replaceCommands(std::vector<PaletteCommand> commands, std::vector<PaletteCommand> offered);
    void startMarquee(const QString& text);
    void stopMarquee();

    // What the owner learns: the palette has closed (its fade has ended); a command is about to run.
    std::function<void()> onClosed;
    // The language changed while no question is asked: the owner hands in the commands anew.
    std::function<void()> onRelabel;
    std::function<void(const PaletteCommand&)> onRun;

    // ---- Read by the owner -------------------------------------------------------------------------
    // The "Dunmar" title, which fades in as the palette opens.
    QWidget* nameLabel() const { return nameLabel_; }
    bool isDismissing() const { return dismissing_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Tests read the field, the list and the scrolling prompt through it.
    friend class CommandPaletteViewTestAccess;

    // A click on badge `index` (as a mouse press on it would do).
    void badgeTapped(int index);
    // One step of the scrolling prompt.
    void marqueeTick();
    void controlTextDidChange();
    // The commands offered before anything is typed, none chosen.
    void showOffered();
    // Return, Enter, Escape, Left and Right while the field has the keyboard; true when consumed.
    bool handleKey(int key);
    void runSelected(int index);
    void enterPromptMode(const LocText& prompt);
    void relabel();
    // The palette's frame in its parent's bottom-up coordinates.
    QRectF frameBottomUp() const;

    QLineEdit* searchField_ = nullptr;
    QPointer<QWidget> nameLabel_;
    QPointer<QWidget> badgeContainer_;
    std::vector<PaletteCommand> commands_;
    std::vector<PaletteCommand> offered_;
    std::vector<PaletteCommand> filtered_;
    int selectedIndex_ = 0;
    std::vector<QWidget*> badgeViews_;
    std::function<void()> confirmAction_;
    std::function<void(const QString&)> inputAction_;
    QLabel* marqueeLabel_ = nullptr;
    QTimer marqueeTimer_;
    qreal marqueeOffset_ = 0;
    qreal marqueeTextWidth_ = 0;
    QString marqueeFullText_;
    LocText prompt_; // the question asked, in the current language
    bool dismissing_ = false;
};
