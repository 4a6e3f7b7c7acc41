#pragma once

#include "chrome/Questions.h"
#include "localisation/LocText.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class ModalKeys;
class QScrollArea;
namespace chrome {
class WrappedText;
}

// An in-window question: a dimmed host with a small centred card holding an optional warning sign,
// a title, a message and a row of answers. It presents the question only; each answer's closure
// decides what it does. Clicks outside the card are swallowed, so nothing behind it reacts.
//
// It takes the window's keyboard while it is open (it stands for the whole window, as a sheet
// does), with the focus shown on the default answer: Return and Space choose the answer that has
// the focus (the default one until the keys move it), Escape the cancelling one; Tab, Shift+Tab and
// the arrows move the focus among the answers. No key reaches anything behind it. To assistive technology it
// is a dialog (an alert when it warns) named by its title and described by its message.
class AlertSheetView : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelW = 310;
    static constexpr int panelH = 152;
    static constexpr int kFadeInMs = 130;
    static constexpr int kFadeOutMs = 100;

    struct Answer {
        LocText label;
        bool accent = false; // the blue default-style button
        std::function<void()> onChoose = {};
        bool isDefault = false; // chosen by Return
        bool isCancel = false;  // chosen by Escape
    };
    enum class Icon { warning, none };

    // Builds the alert over `host` with the answers laid out left to right, fades it in and returns
    // it (the host owns it). The chosen closure runs after the alert has gone from the host, so it
    // may show another alert there. Nothing is shown without a host or without answers. The texts
    // are read again when the language changes.
    static AlertSheetView* show(QWidget* host, Question question, const LocText& title,
                                const LocText& message, QList<Answer> answers, Icon icon = Icon::warning);

    // Which of the program's questions this is.
    Question question() const { return question_; }
    QWidget* panel() const { return panel_; }
    // The answer buttons, left to right.
    const QList<QWidget*>& answerButtons() const { return buttons_; }
    // The lines answer `index`'s label is drawn in.
    QStringList answerLines(int index) const;
    // The answer Return chooses, and Escape's; -1 for none.
    int defaultAnswer() const { return answerIndex(&Answer::isDefault); }
    int cancelAnswer() const { return answerIndex(&Answer::isCancel); }
    QString title() const { return title_(); }
    QString message() const { return message_(); }
    Icon icon() const { return icon_; }
    // Where the warning's sign is drawn on the panel: over the title, or at its left in a low
    // host; empty without a sign.
    QRect signRect() const;
    // Whether an answer was chosen and the alert is on its way out.
    bool isDismissing() const { return dismissing_; }
    // Whether it waits, not yet shown, behind another question of the window.
    bool isWaiting() const;
    // The answer chosen; -1 while none is.
    int chosenAnswer() const { return chosen_; }

    // Chooses an answer as its button would: fade out, go, then run its closure.
    void choose(int index);
    // Takes the alert away at once without any answer; no closure runs.
    void withdraw();
    // Raises the alert above its host's other views and gives it the keyboard.
    void bringForward();
    // The question comes up without the user's asking (see ModalKeys::answerOnlyOnceSeen): the
    // Space or Return the user was typing for what lies behind it does not answer it.
    void comesUnasked();

    // The panel's frame for a host of that size: centred, rounded to whole pixels. The card is
    // 310 x 152 for a short question; its texts make it taller (and its answers wider), as far as
    // the host holds it.
    static QRect panelFrame(const QSize& hostSize);
    static QRect panelFrame(const QSize& hostSize, const QSize& panelSize);

    // The title and the message as laid out, and the scroller they lie in.
    chrome::WrappedText* titleText() const { return titleText_; }
    chrome::WrappedText* messageText() const { return messageText_; }
    QScrollArea* bodyScroll() const { return bodyScroll_; }
    // Whether every text of the card is shown whole at its present size: the title and the
    // message (the message within its scroller), and each answer's label within its button.
    bool isWhole() const;

protected:
    AlertSheetView(QWidget* host, Question question, const LocText& title, const LocText& message,
                   QList<Answer> answers, Icon icon);
    ~AlertSheetView() override;
    // Raises, fades in and takes the keyboard, once no other question of the window is up; called
    // once the owner has set everything up.
    void present();
    // The closure to run for answer `index`, read when the answer is chosen.
    virtual std::function<void()> actionFor(int index) const;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void presentNow();
    void followHost();
    // The card for a host of that size: as wide as its answers need and as tall as its texts need,
    // within the host; the title and the message scroll beyond that.
    void layoutPanel(const QSize& hostSize);
    int answerIndex(bool Answer::*role) const;
    void leaveHost();
    void relabel();

    QPointer<QWidget> host_;
    Question question_;
    QWidget* panel_ = nullptr;
    chrome::WrappedText* titleText_ = nullptr;
    chrome::WrappedText* messageText_ = nullptr;
    QScrollArea* bodyScroll_ = nullptr;
    LocText title_;
    LocText message_;
    Icon icon_;
    QList<Answer> answers_;
    QList<QWidget*> buttons_;
    std::unique_ptr<ModalKeys> keys_;
    bool unasked_ = false;
    bool dismissing_ = false;
    bool withdrawn_ = false;
    int chosen_ = -1;
};
