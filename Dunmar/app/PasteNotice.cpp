#include "app/PasteNotice.h"

#include "app/ToastService.h"
#include "localisation/Loc.h"

namespace pastenotice {

void sayNothingPasted(ToastService& toasts, clipboard::Missing why) {
    LocText text;
    switch (why) {
    case clipboard::Missing::none:
        return;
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
    toasts.showGenericToast(Loc::toastPaste, text, QColor::fromRgbF(0.9f, 0.6f, 0.2f),
                            ToastService::kDefaultDismissAfter, QStringLiteral("pasteToast"));
}

} // namespace pastenotice
