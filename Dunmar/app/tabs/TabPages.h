#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

class QWidget;
class TabList;

// The tabs' pages in the content view: they lie on one another below the header (and below the
// toasts, the bell preview and the panels above it), and only the active tab's page shows. A new
// page fades in, a closed one fades out and goes, and a switch cross-fades between two.
class TabPages : public QObject {
public:
    static constexpr int kNewPageFadeMs = 200;
    static constexpr int kClosePageFadeMs = 150;
    static constexpr int kSwitchFadeMs = 150;

    explicit TabPages(const TabList& tabs) : tabs_(tabs) {}

    // The pages stay below `header`.
    void attach(QWidget* header) { header_ = header; }

    // Every page takes `frame`.
    void place(const QRect& frame);
    // The widget that holds the pages (the content view); none while there is no tab.
    QWidget* parent() const;

    // `page` takes `frame` over the others and fades in; `focus` gets the keyboard.
    void fadeIn(QWidget* page, const QRect& frame, QWidget* focus);
    // The active tab's page fades in again over the others after a close.
    void showActiveAfterClose();
    // A closed page fades out above the others, taking no clicks, and goes.
    void fadeOutAndDelete(QWidget* closed);
    // Shows `to` and fades `from` out over it.
    void crossFade(QWidget* from, QWidget* to);
    void hideAllBut(int index);
    void putOnTop(QWidget* page);
    // `widget`, when there is one, gets the keyboard.
    static void focus(QWidget* widget);

private:
    const TabList& tabs_;
    QPointer<QWidget> header_;
};
