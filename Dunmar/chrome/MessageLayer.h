#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class AnswerKeys;
class ToastStack;

// The messages of one window, in one layer: its sheets (questions, warnings, a file coming in) and
// its notices (toasts). A sheet covers and dims the whole window and stands above every notice;
// while one is on show the notices wait, hidden, with their time standing still, so that nothing
// ever covers a sheet's text and no notice goes unread behind one. The layer also keeps the keys
// typed between an answer and its effect (AnswerKeys).
//
// Each window has one, owned by the widget its messages lie over (the window's content); it is
// found from any widget of that window.
class MessageLayer : public QObject {
    Q_OBJECT
public:
    // Makes `host` the place of its window's messages. Done once, by the window's owner; a window
    // whose owner did not (a test's plain widget) gets its layer over its top-level widget.
    static MessageLayer& install(QWidget* host);
    // The layer of the window `widget` is in; nullptr for no widget.
    static MessageLayer* of(QWidget* widget);
    // The same, without making one: nullptr where the window has none yet.
    static MessageLayer* find(QWidget* widget);
    ~MessageLayer() override;

    // The widget the messages are children of: sheets cover all of it.
    QWidget* host() const { return host_; }
    ToastStack& toasts() { return *toasts_; }
    AnswerKeys& answerKeys() { return *answerKeys_; }

    // Takes `sheet` (a child of the host) in as a sheet: while it shows, the notices wait. It leaves
    // the layer when it is hidden for good, deleted, or given back with release().
    void addSheet(QWidget* sheet);
    // A sheet that stops covering the window (a load's panel stepping aside) gives its place back.
    void releaseSheet(QWidget* sheet);
    // Whether a sheet is on show now, and the one in front.
    bool hasSheet() const;
    QWidget* frontSheet() const;

    // The door every question of the window is put up through: one question on show at a time. A
    // question that comes while another is up (a file changed on disk while the tab's close question
    // asks) waits, hidden, and `present` runs once the one in front has gone; questions waiting go
    // up in the order they came. One whose widget goes while it waits is never put up.
    void ask(QWidget* question, std::function<void()> present);
    // Whether a question is on show (it stays so while its answer fades out), and whether
    // `question` is waiting behind it.
    bool isAsking() const;
    bool isWaiting(const QWidget* question) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit MessageLayer(QWidget* host);
    void sheetsChanged();
    void presentWaiting();

    QPointer<QWidget> host_;
    ToastStack* toasts_ = nullptr;
    std::unique_ptr<AnswerKeys> answerKeys_;
    std::vector<QPointer<QWidget>> sheets_;
    // The questions put up through ask(), and those waiting with what puts each up.
    std::vector<QPointer<QWidget>> asked_;
    std::vector<std::pair<QPointer<QWidget>, std::function<void()>>> waiting_;
    bool presentScheduled_ = false;
};
