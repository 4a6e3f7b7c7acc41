#pragma once

#include "localisation/LocText.h"
#include "platform/ClipboardText.h"

#include <optional>

class ToastService;

// Tells the user why a paste they asked for (a key, a menu, the palette) put nothing in: the
// clipboard held no text, only data of another kind, or more text than a paste takes; the program
// that holds it did not answer, refused, answered with something else, or sent only a part of its
// text (said with how much had come). One toast, replaced by the next, so that pressing the key
// again does not stack them.
namespace pastenotice {

// The words for why `read` brought no text; none when there is nothing to say (text came, or the
// user took the paste back). The one place a paste's outcome becomes words.
std::optional<LocText> words(const clipboard::Read& read);

void sayNothingPasted(ToastService& toasts, const clipboard::Read& read);
// A paste into an editor went in without its NUL characters.
void sayNulsLeftOut(ToastService& toasts);

} // namespace pastenotice
