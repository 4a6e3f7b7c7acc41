#include "app/PasteNotice.h"

#include "app/ToastService.h"
#include "localisation/Loc.h"
#include "localisation/SizeText.h"

namespace pastenotice {

namespace {

void say(ToastService& toasts, const LocText& text) {
    toasts.showGenericToast(Loc::toastPaste, text, QColor::fromRgbF(0.9f, 0.6f, 0.2f),
                            ToastService::kDefaultDismissAfter, QStringLiteral("pasteToast"));
}

// The owner as the words name it: a program the desktop does not name is still "the program".
std::string ownerOf(const clipboard::Read& read) {
    return read.owner.isEmpty() ? Loc::pasteUnnamedOwner() : read.owner.toStdString();
}

// How much had come: "320 KB of 880 KB", or "320 KB" from an owner that announced no size.
std::string amountOf(const clipboard::Read& read) {
    const std::string received = sizeText(read.received).toStdString();
    if (read.expected <= 0) return received;
    return Loc::pasteAmountOf(received, sizeText(read.expected).toStdString());
}

} // namespace

std::optional<LocText> words(const clipboard::Read& read) {
    using clipboard::Missing;
    switch (read.missing) {
    case Missing::none:
    case Missing::cancelled:
        return std::nullopt;
    case Missing::noAnswer:
        // Never "no text": the clipboard may well hold some, behind a program that did not give it.
        if (read.owner.isEmpty()) return LocText(Loc::pasteNoAnswer);
        return LocText([owner = read.owner.toStdString()] { return Loc::pasteNoAnswerFrom(owner); });
    case Missing::nothing:
        return LocText(Loc::pasteNoText);
    case Missing::notText:
        return LocText(Loc::pasteOnlyOtherData);
    case Missing::tooLarge:
        return LocText(Loc::pasteTooLarge);
    // A part came: said with how much, never as an owner that did not answer.
    case Missing::stalled:
        return LocText([read] { return Loc::pasteStoppedAfter(ownerOf(read), amountOf(read)); });
    case Missing::ownerGone:
        return LocText([read] { return Loc::pasteQuitAfter(ownerOf(read), amountOf(read)); });
    case Missing::cutShort:
        return LocText([read] { return Loc::pasteEndedShort(ownerOf(read), amountOf(read)); });
    case Missing::refused:
        return LocText([read] { return Loc::pasteRefused(ownerOf(read)); });
    case Missing::notTextAnswer:
        return LocText([read] { return Loc::pasteNotTextAnswer(ownerOf(read)); });
    }
    return std::nullopt;
}

void sayNothingPasted(ToastService& toasts, const clipboard::Read& read) {
    if (const std::optional<LocText> text = words(read)) say(toasts, *text);
}

void sayNulsLeftOut(ToastService& toasts) {
    say(toasts, Loc::pasteWithoutNuls);
}

} // namespace pastenotice
