#pragma once

#include "chrome/AlertSheetView.h"

#include <functional>

// The in-window question about unsaved changes: the answers cancel, discard and save, left to
// right, over a dimmed host. It has the keyboard while it asks: Return gives the default answer
// (saving when a tab closes; cancelling when another text would take the unsaved one's place),
// Escape cancels, and no key reaches the document behind it; discarding takes a click.
class UnsavedAlertView : public AlertSheetView {
    Q_OBJECT
public:
    // Builds the alert over `host`, fades it in and returns it (the host owns it). The chosen
    // closure runs after the alert has gone from the host, so it may show another alert there.
    // `question` says which of the program's questions it is; with `cancelIsDefault`, Return and
    // the accent are Cancel's rather than Save's.
    static UnsavedAlertView* show(QWidget* host, const LocText& title, const LocText& message,
                                  const LocText& saveLabel, const LocText& discardLabel,
                                  const LocText& cancelLabel, std::function<void()> onSave,
                                  std::function<void()> onDiscard, std::function<void()> onCancel,
                                  Question question = Question::unsavedChanges, bool cancelIsDefault = false);

    std::function<void()> onSave;
    std::function<void()> onDiscard;
    std::function<void()> onCancel;

protected:
    std::function<void()> actionFor(int index) const override;

private:
    UnsavedAlertView(QWidget* host, const LocText& title, const LocText& message, const LocText& saveLabel,
                     const LocText& discardLabel, const LocText& cancelLabel, Question question,
                     bool cancelIsDefault);
};
