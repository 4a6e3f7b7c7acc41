#include "app/ending/EndingDoor.h"

#include "chrome/AlertSheetView.h"
#include "chrome/AnswerKeys.h"
#include "chrome/MessageLayer.h"
#include "chrome/UnsavedAlertView.h"
#include "localisation/Loc.h"
#include "terminalview/TerminalView.h"

#include <QTimer>
#include <memory>

namespace {

std::optional<ForegroundProgram> programOf(const TerminalView* pane) {
    return pane ? pane->process().foregroundProgram() : std::nullopt;
}

} // namespace

ending::Stake EndingDoor::stakeOf(const EndingScope& scope) {
    ending::Stake stake;
    for (const QPointer<TerminalView>& pane : scope.panes)
        if (const std::optional<ForegroundProgram> program = programOf(pane)) stake.programs << program->name;
    for (const EndingScope::Editor& editor : scope.unsavedEditors) stake.unsavedFiles << editor.name;
    return stake;
}

EndingConsent EndingDoor::consentFor(const EndingScope& scope) {
    EndingConsent consent;
    for (const QPointer<TerminalView>& pane : scope.panes)
        if (const std::optional<ForegroundProgram> program = programOf(pane))
            consent.programs_.emplace_back(pane, *program);
    for (const EndingScope::Editor& editor : scope.unsavedEditors) consent.unsavedFiles_ << editor.name;
    return consent;
}

AlertSheetView* EndingDoor::ask(ending::Kind kind, const EndingScope& scope, Proceed proceed,
                                std::function<void()> cancelled, const EndingConsent* agreedBefore) {
    return ask(
        kind, [scope] { return scope; }, std::move(proceed), std::move(cancelled), agreedBefore);
}

AlertSheetView* EndingDoor::discardUnasked(ending::Kind kind, const EndingScope& scope, Proceed proceed,
                                           std::function<void()> cancelled) {
    EndingScope programs = scope;
    // The text was let go by the user's own command; only the programs are still a question.
    programs.unsavedEditors.clear();
    if (!stakeOf(programs).isEmpty()) return ask(kind, scope, std::move(proceed), std::move(cancelled));
    proceed(consentFor(scope));
    return nullptr;
}

AlertSheetView* EndingDoor::ask(ending::Kind kind, std::function<EndingScope()> scopeNow, Proceed proceed,
                                std::function<void()> cancelled, const EndingConsent* agreedBefore) {
    const EndingScope scope = scopeNow();
    const auto cancel = [cancelled] {
        if (cancelled) cancelled();
    };
    const ending::Stake stake = stakeOf(scope);
    // What the user agrees to is what runs as they are asked; it is read again when they answer,
    // so that a program started meanwhile is not ended on an answer about another.
    const std::optional<ending::Question> question =
        agreedBefore && agreedBefore->covers(scope) ? std::nullopt : ending::questionFor(kind, stake);
    if (!question) {
        proceed(consentFor(scope));
        return nullptr;
    }
    if (!host_) {
        cancel();
        return nullptr;
    }
    auto asked = std::make_shared<EndingConsent>(consentFor(scope));
    const QPointer<EndingDoor> self(this);
    auto agreed = [self, kind, scopeNow, asked, proceed, cancel] {
        // A program that started after the question was put was not agreed to: the user is asked
        // again, about what runs now.
        if (!asked->covers(scopeNow())) {
            if (self)
                self->ask(kind, scopeNow, proceed, cancel);
            else
                cancel();
            return;
        }
        proceed(*asked);
    };

    // One editor tab alone can still be saved instead of thrown away: the question about unsaved
    // changes, with Save as its default answer.
    if (kind == ending::Kind::closeTab && stake.programs.isEmpty() && scope.unsavedEditors.size() == 1 &&
        scope.unsavedEditors.front().save)
        return followSubject(askAboutUnsaved(scope.unsavedEditors.front().save, Loc::unsavedMessage,
                                             Question::unsavedChanges, false, agreed, cancel),
                             kind, scopeNow, asked, proceed, cancel);

    const AlertSheetView::Answer keep{.label = Loc::cancel,
                                      .accent = question->cancelIsDefault,
                                      .onChoose = cancel,
                                      .isDefault = question->cancelIsDefault,
                                      .isCancel = true};
    const AlertSheetView::Answer end{.label = question->proceed,
                                     .accent = !question->cancelIsDefault,
                                     .onChoose = agreed,
                                     .isDefault = !question->cancelIsDefault};
    // The answer that keeps everything is on the left, as the quit question has always had it.
    return followSubject(
        AlertSheetView::show(host_, kind == ending::Kind::quit ? Question::quit : Question::endPrograms,
                             question->title, question->message, {keep, end}),
        kind, scopeNow, asked, proceed, cancel);
}

bool EndingDoor::sameStake(const EndingConsent& a, const EndingConsent& b) {
    return a.programs_ == b.programs_ && a.unsavedFiles_ == b.unsavedFiles_;
}

AlertSheetView* EndingDoor::followSubject(AlertSheetView* sheet, ending::Kind kind,
                                          const std::function<EndingScope()>& scopeNow,
                                          const std::shared_ptr<EndingConsent>& asked, const Proceed& proceed,
                                          const std::function<void()>& cancel) {
    if (!sheet) return nullptr;
    // While the question is up (or waits behind another), what it names is read again: a program
    // that ended on its own, one started in its place, text saved or typed meanwhile. A question
    // whose words are no longer true goes. What is still at stake is asked about in the words that
    // are true now; with nothing left that asks, nothing is done unasked either (a build that
    // finished while the user read the question keeps its output on show): the action is let go,
    // as Cancel would, and the user may ask for it again.
    auto* watch = new QTimer(sheet);
    watch->setInterval(kSubjectCheckMs);
    const QPointer<EndingDoor> self(this);
    const QPointer<AlertSheetView> shown(sheet);
    connect(watch, &QTimer::timeout, sheet, [self, shown, kind, scopeNow, asked, proceed, cancel] {
        if (!self || !shown || shown->isDismissing()) return;
        if (sameStake(consentFor(scopeNow()), *asked)) return;
        shown->withdraw();
        if (ending::questionFor(kind, stakeOf(scopeNow())))
            self->ask(kind, scopeNow, proceed, cancel);
        else if (cancel)
            cancel();
    });
    watch->start();
    return sheet;
}

AlertSheetView* EndingDoor::askAboutUnsaved(const std::function<void(std::function<void(bool)>)>& save,
                                            const LocText& message, Question question, bool cancelIsDefault,
                                            std::function<void()> agreed, std::function<void()> cancel) {
    return UnsavedAlertView::show(
        host_, Loc::unsavedTitle, message, Loc::unsavedSave, Loc::unsavedDiscard, Loc::unsavedCancel,
        [save, agreed, cancel, host = QPointer<QWidget>(host_)] {
            MessageLayer* layer = MessageLayer::of(host);
            // Only a file that was really written lets the text go; a cancelled name or a failed
            // write keeps it with its changes.
            // The keys typed after Save wait until the file is written and the answer's work is done.
            save([agreed, cancel,
                  hold = layer ? layer->answerKeys().share() : AnswerKeys::Share()](bool saved) {
                if (saved)
                    agreed();
                else
                    cancel();
            });
        },
        agreed, cancel, question, cancelIsDefault);
}

AlertSheetView* EndingDoor::askToReplace(const EndingScope& scope, const LocText& message,
                                         std::function<void()> proceed, std::function<void()> cancelled) {
    const auto cancel = [cancelled] {
        if (cancelled) cancelled();
    };
    if (scope.unsavedEditors.isEmpty()) {
        if (proceed) proceed();
        return nullptr;
    }
    // One editor's text, which can be saved from the question; nothing else is replaced this way.
    if (!host_ || scope.unsavedEditors.size() != 1 || !scope.unsavedEditors.front().save) {
        cancel();
        return nullptr;
    }
    const auto agreed = [proceed] {
        if (proceed) proceed();
    };
    return askAboutUnsaved(scope.unsavedEditors.front().save, message, Question::unsavedReplace, true, agreed,
                           cancel);
}
