/*
 * Builds the unsaved-changes alert on AlertSheetView with three buttons, Cancel, Discard and Save,
 * and maps an answered button's index back to one of its three closures. The button order in the
 * constructor must match AnswerSlot.
 */
#include "chrome/UnsavedAlertView.h"

namespace {

// These are indices into the constructor's button list: 0 Cancel, 1 Discard, 2 Save.
enum AnswerSlot { kCancel, kDiscard, kSave };

} // namespace

UnsavedAlertView::UnsavedAlertView(QWidget* host, const LocText& title, const LocText& message,
                                   const LocText& saveLabel, const LocText& discardLabel,
                                   const LocText& cancelLabel, Question question, bool cancelIsDefault)
    : AlertSheetView(
          host, question, title, message,
          {{.label = cancelLabel, .accent = cancelIsDefault, .isDefault = cancelIsDefault, .isCancel = true},
           {.label = discardLabel},
           {.label = saveLabel, .accent = !cancelIsDefault, .isDefault = !cancelIsDefault}},
          Icon::warning) {}

UnsavedAlertView* UnsavedAlertView::show(QWidget* host, const LocText& title, const LocText& message,
                                         const LocText& saveLabel, const LocText& discardLabel,
                                         const LocText& cancelLabel, std::function<void()> onSave,
                                         std::function<void()> onDiscard, std::function<void()> onCancel,
                                         Question question, bool cancelIsDefault) {
    // A null host builds nothing, so none of the closures ever runs.
    if (!host) return nullptr;
    auto* alert = new UnsavedAlertView(host, title, message, saveLabel, discardLabel, cancelLabel, question,
                                       cancelIsDefault);
    // The closures are stored before present(), so they are in place once the alert shows.
    alert->onSave = std::move(onSave);
    alert->onDiscard = std::move(onDiscard);
    alert->onCancel = std::move(onCancel);
    alert->present();
    return alert;
}

// The closures are the alert's own fields, so the owner may change them while it is shown.
std::function<void()> UnsavedAlertView::actionFor(int index) const {
    switch (index) {
    case kCancel:
        return onCancel;
    case kDiscard:
        return onDiscard;
    case kSave:
        return onSave;
    // Any other index yields an empty function.
    default:
        return {};
    }
}
