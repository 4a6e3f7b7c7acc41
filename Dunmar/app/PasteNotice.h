#pragma once

#include "platform/ClipboardText.h"

class ToastService;

// Tells the user why a paste they asked for (a key, a menu, the palette) put nothing in: the
// clipboard held no text, only data of another kind, or more text than a paste takes, or the
// program that holds it did not answer. One toast,
// replaced by the next, so that pressing the key again does not stack them.
namespace pastenotice {

void sayNothingPasted(ToastService& toasts, const clipboard::Read& read);
// A paste into an editor went in without its NUL characters.
void sayNulsLeftOut(ToastService& toasts);

} // namespace pastenotice
