#include "editor/ReplaceDoor.h"

#include "editor/EditorView.h"

#include <memory>
#include <utility>

ReplaceConsent::ReplaceConsent(const EditorView& view, replacing::Path path)
    : view_(&view), document_(view.documentId()), path_(path) {}

bool ReplaceConsent::isFor(const EditorView& view) const {
    return view_ == &view && view.documentId() == document_;
}

void ReplaceDoor::pass(EditorView& view, const replacing::Request& request, Proceed proceed,
                       std::function<void()> refused, const QString& madeFor) {
    const auto refuse = [refused] {
        if (refused) refused();
    };
    const replacing::Guard guard = replacing::rule(request.path).guard;
    switch (guard) {
    case replacing::Guard::sameDocument:
        // Made for another document (or for none the caller could name): dropped.
        if (madeFor.isEmpty() || madeFor != view.documentId()) return refuse();
        return proceed(ReplaceConsent(view, request.path));
    case replacing::Guard::ownQuestion:
        return proceed(ReplaceConsent(view, request.path));
    case replacing::Guard::newDocument:
    case replacing::Guard::askUnsaved:
        break;
    }
    if (!view.hasUnsavedText()) return proceed(ReplaceConsent(view, request.path));
    // Nobody to ask: nothing unsaved is thrown away unasked.
    if (!view.askBeforeReplacing) return refuse();
    // The answer comes later. It holds for the document the question was about: a view that went,
    // or shows another document by then, is not replaced on it.
    const QPointer<EditorView> target(&view);
    const QString asked = view.documentId();
    const quint64 edits = view.editCount();
    auto once = std::make_shared<bool>(false);
    view.askBeforeReplacing(
        request,
        [target, asked, edits, request, proceed, refused, refuse, madeFor, once] {
            if (std::exchange(*once, true)) return;
            if (!target || target->documentId() != asked) return refuse();
            // Text that came while the question was open (dictated words, a paste) was not part of
            // what the user let go: they are asked again, about the text as it is now.
            if (target->editCount() != edits && target->hasUnsavedText())
                return pass(*target, request, proceed, refused, madeFor);
            proceed(ReplaceConsent(*target, request.path));
        },
        [refuse, once] {
            if (std::exchange(*once, true)) return;
            refuse();
        });
}
