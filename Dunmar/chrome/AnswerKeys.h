#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

class AnswerHold;
class QEvent;
class QString;
class QWidget;

// The keys between an answer and its effect. Once a question is answered, every key its window
// gets is held until the answer's work is done: its closure has run, and whatever that closure
// started with a share of the hold (a save that waits on the disk or on a second question) has
// finished. Then the held keys go, in order, to the view that had the keyboard before the question,
// if that view is still the one in front and no new question has taken the keyboard; otherwise
// they are not applied, and onNotApplied names them. So a key typed right after Return never
// reaches a document that is being saved or closed, nor a tab that comes forward in place of a
// closed one, and the user learns which keys did nothing (a save typed after an Open that brought
// another tab forward).
//
// The keyboard's owner while a question is open is its ModalKeys; from the answer until its effect
// it is this hold; then the window's own routing. Each hold has its own filter on the application;
// holds nest (an answer that asks again), and a question that takes the keyboard drops whatever
// the holds behind it kept. The window's message layer owns its AnswerKeys.
class AnswerKeys {
public:
    // Keeps the hold alive; the hold ends when the last share goes.
    using Share = std::shared_ptr<void>;

    // How long a hold waits for its work at most: past that the held keys are dropped and the keys
    // go where they normally go again, so that a lost callback can never take the keyboard for good.
    static constexpr int kLongestHoldMs = 10000;

    AnswerKeys();
    ~AnswerKeys();
    AnswerKeys(const AnswerKeys&) = delete;
    AnswerKeys& operator=(const AnswerKeys&) = delete;

    // Starts holding the keys of `window` for an answer given over `target`, the view that had the
    // keyboard before the question (none: the held keys are dropped).
    Share hold(QWidget* window, QWidget* target);

    // Marks the answer whose closure is running, so that the work it starts can take a share.
    class Running {
    public:
        Running(AnswerKeys& keys, Share share);
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

    private:
        AnswerKeys& keys_;
        Share previous_;
    };

    // A share of the hold of the answer whose closure runs now; none outside an answer. Work that
    // finishes later (a callback) keeps it until it is done.
    Share share() const;

    // The answer's closure has returned: lets `share` go, and when nothing else keeps the hold, the
    // held keys go at once rather than on the next turn of the loop, so that a key that comes right
    // after finds the keyboard where the answer left it.
    static void finish(Share& share);

    // A question took the keyboard: what every hold kept so far was typed before the user saw it,
    // and goes nowhere.
    void dropHeld();

    // Whether any hold is keeping keys now.
    bool isHolding() const;

    // Keys held after an answer that were not applied (the view they were typed for is no longer
    // in front, a question took the keyboard, the work took too long), named as HeldKeyNames does.
    std::function<void(const QString& keys)> onNotApplied;

private:
    friend class AnswerHold;
    std::vector<QPointer<AnswerHold>> holds_;
    std::weak_ptr<void> running_;
};
