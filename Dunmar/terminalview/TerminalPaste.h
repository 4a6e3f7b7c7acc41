#pragma once

#include "platform/ClipboardText.h"

#include <QClipboard>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class PasteProgressPanel;
class TerminalView;
namespace clipboard {
class PendingPaste;
}

// A paste into one pane, from the request to the shell. The clipboard's text is read from the
// main loop (PendingPaste, which holds the keys typed meanwhile), and goes to the shell whole or
// not at all. A read that takes longer than about a second is shown as under way (the bytes
// received, Escape to stop it). A paste the user asked for that brings no text is said by the
// paste's one door (PendingPaste); the middle button's says nothing.
class TerminalPaste : public QObject {
public:
    explicit TerminalPaste(TerminalView& view);

    // A later paste takes the place of one still being read.
    void start(QClipboard::Mode mode, bool asked);

    // How long a read goes unseen.
    static constexpr int kShowAfterMs = 1000;

private:
    void progress(quint64 request, qint64 received, qint64 expected);
    void delivered(quint64 request, const clipboard::Read& read);
    void show(quint64 request);
    void hide();

    TerminalView& view_;
    QTimer showTimer_;
    QPointer<PasteProgressPanel> panel_;
    QPointer<clipboard::PendingPaste> paste_;
    quint64 request_ = 0;
    qint64 received_ = 0;
    qint64 expected_ = 0;
};
