#include "app/PasteNotice.h"

#include "app/ToastService.h"
#include "localisation/Loc.h"

namespace pastenotice {

namespace {

void say(ToastService& toasts, const LocText& text) {
    toasts.showGenericToast(Loc::toastPaste, text, QColor::fromRgbF(0.9f, 0.6f, 0.2f),
                            ToastService::kDefaultDismissAfter, QStringLiteral("pasteToast"));
}

} // namespace

void sayNothingPasted(ToastService& toasts, const clipboard::Read& read) {
    LocText text;
    switch (read.missing) {
    case clipboard::Missing::none:
    case clipboard::Missing::cancelled:
        return;
    case clipboard::Missing::noAnswer:
        // Never "no text": the clipboard may well hold some, behind a program that did not give it.
        if (read.owner.isEmpty())
            text = Loc::pasteNoAnswer;
        else
            text = [owner = read.owner.toStdString()] { return Loc::pasteNoAnswerFrom(owner); };
        break;
    case clipboard::Missing::nothing:
        text = Loc::pasteNoText;
        break;
    case clipboard::Missing::notText:
        text = Loc::pasteOnlyOtherData;
        break;
    case clipboard::Missing::tooLarge:
        text = Loc::pasteTooLarge;
        break;
    }
    say(toasts, text);
}

void sayNulsLeftOut(ToastService& toasts) {
    say(toasts, Loc::pasteWithoutNuls);
}

} // namespace pastenotice
