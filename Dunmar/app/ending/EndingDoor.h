#pragma once

#include "app/ending/EndingQuestion.h"
#include "chrome/Questions.h"
#include "terminalview/EndingConsent.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class AlertSheetView;
class QWidget;
class TerminalView;

// The one door for ending what the user runs or typed. Every action that ends a shell, a pane, a
// tab, the window's contents or the program passes it with what it would end; the door decides
// whether to ask, words the question (every program by name, every unsaved file), and lets the
// action go ahead only with the user's consent. Cancel is the default whenever anything runs.
class EndingDoor : public QObject {
public:
    using QObject::QObject;

    // The view the questions cover as sheets (the window's content).
    void setSheetHost(QWidget* host) { host_ = host; }

    using Proceed = std::function<void(const EndingConsent&)>;

    // Runs `proceed` at once when nothing is at stake (and the action is not quitting), or when
    // `agreedBefore` already covers everything at stake; otherwise asks over the sheet host and
    // runs `proceed` when the user agrees, `cancelled` when they do not. With something at stake
    // and no host to ask over, it refuses (`cancelled`): nothing is ended unasked. Returns the
    // question when one is shown.
    AlertSheetView* ask(ending::Kind kind, const EndingScope& scope, Proceed proceed,
                        std::function<void()> cancelled = {}, const EndingConsent* agreedBefore = nullptr);
    // The same for an action whose reach can grow while the question is open (quitting, an
    // update's restart end whatever runs by the time of the answer): `scopeNow` is read when the
    // question is put and again when it is answered.
    AlertSheetView* ask(ending::Kind kind, std::function<EndingScope()> scopeNow, Proceed proceed,
                        std::function<void()> cancelled = {}, const EndingConsent* agreedBefore = nullptr);

    // An end the user asked for in words that leave no doubt, such as vim's ":q!": unsaved text in
    // `scope` goes with no question. A program running in one of its panes is another matter: for
    // that the user is asked as ever.
    AlertSheetView* discardUnasked(ending::Kind kind, const EndingScope& scope, Proceed proceed,
                                   std::function<void()> cancelled = {});

    // Another text is to take the place of an editor's unsaved one (a file opened into its tab):
    // the question about unsaved changes, worded by `message`, with Save, Discard, and Cancel the
    // default. `proceed` runs once the text was saved or let go; `cancelled` otherwise, also when
    // the save did not write. Nothing unsaved in `scope`: `proceed` at once. No host to ask over,
    // or an editor whose text cannot be saved from here: refused.
    AlertSheetView* askToReplace(const EndingScope& scope, const LocText& message,
                                 std::function<void()> proceed, std::function<void()> cancelled);

    // What `scope` puts at stake now: the programs of its panes and its unsaved files.
    static ending::Stake stakeOf(const EndingScope& scope);

    // How often a question on show reads again what it asks about.
    static constexpr int kSubjectCheckMs = 250;

private:
    // Keeps `sheet` true while it is up: when what `scopeNow` puts at stake is no longer what it
    // names, it goes, and the door asks again about what is at stake now (with nothing left that
    // asks, the action is let go as Cancel would).
    AlertSheetView* followSubject(AlertSheetView* sheet, ending::Kind kind,
                                  const std::function<EndingScope()>& scopeNow,
                                  const std::shared_ptr<EndingConsent>& asked, const Proceed& proceed,
                                  const std::function<void()>& cancel);
    static bool sameStake(const EndingConsent& a, const EndingConsent& b);
    // The question about one editor's unsaved text: Save runs `save`, which says whether it wrote.
    AlertSheetView* askAboutUnsaved(const std::function<void(std::function<void(bool)>)>& save,
                                    const LocText& message, Question question, bool cancelIsDefault,
                                    std::function<void()> agreed, std::function<void()> cancel);
    static EndingConsent consentFor(const EndingScope& scope);

    QPointer<QWidget> host_;
};
