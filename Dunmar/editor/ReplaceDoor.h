#pragma once

#include <QPointer>
#include <QString>
#include <array>
#include <cstddef>
#include <functional>
#include <string_view>

class EditorView;

// Every way the text an editor holds can be replaced by another, and the one door each of them
// goes through. A replace throws away what the user typed and did not save, so each way either
// asks first, or comes only into a document that holds nothing yet, or drops its text when the
// document it was made for is no longer the one in the view. The view's replacing operations
// demand a ReplaceConsent, which only this door gives: a way that has no row in the table below
// cannot replace anything, and a test walks the table.
namespace replacing {

enum class Path {
    openIntoTab,      // the open command: a file chosen for the editor tab on show
    openInNewTab,     // a file in a tab made for it: dropped on the header bar or on an editor's text
    sessionRestore,   // a saved tab's file, loaded into its tab at start
    recoveredText,    // an earlier run's unsaved text, put back into a tab
    reloadBeforeSave, // "File changed on disk" as a save begins: Reload
    reloadOnShow,     // "File changed on disk" as the tab comes back on show: Reload
    utf8Conversion,   // text read as ISO Latin-1 read again as UTF-8, by the save's encoding question
    formatterAnswer,  // a formatter's output in place of the text it was given
    // Not a path: how many there are. New paths go above it, and each needs its row below.
    count
};

// How a way is guarded.
enum class Guard {
    // Unsaved text is asked about first (Save, Discard, Cancel the default), through the question
    // of closing a dirty tab; a view without anyone to ask refuses.
    askUnsaved,
    // The way is an answer to a question of its own, which says what goes ("Reloading discards the
    // unsaved changes", "Save as UTF-8"): it was asked.
    ownQuestion,
    // Only into a view that holds nothing unsaved (a tab made for it); otherwise it asks.
    newDocument,
    // A result that comes later: only into the document it was made from, while its text is still
    // the one it was made of (the caller says which); otherwise it is dropped.
    sameDocument,
};

struct PathRule {
    Path path;
    std::string_view name;
    Guard guard;
};

inline constexpr std::array<PathRule, static_cast<std::size_t>(Path::count)> kPaths = {{
    {Path::openIntoTab, "open into the tab on show", Guard::askUnsaved},
    {Path::openInNewTab, "file opened in a new tab", Guard::newDocument},
    {Path::sessionRestore, "saved tab restored at start", Guard::newDocument},
    {Path::recoveredText, "recovered text put back", Guard::askUnsaved},
    {Path::reloadBeforeSave, "reload instead of saving", Guard::ownQuestion},
    {Path::reloadOnShow, "reload when shown again", Guard::ownQuestion},
    {Path::utf8Conversion, "read again as UTF-8", Guard::ownQuestion},
    {Path::formatterAnswer, "formatter output", Guard::sameDocument},
}};

constexpr const PathRule& rule(Path path) {
    for (const PathRule& r : kPaths)
        if (r.path == path) return r;
    return kPaths.front();
}

// Every way has its row, once. A row left out would be a value-initialised one standing for the
// first way a second time, so the count alone does not tell.
constexpr bool everyPathHasARule() {
    for (int i = 0; i < static_cast<int>(Path::count); ++i) {
        int found = 0;
        for (const PathRule& r : kPaths) found += static_cast<int>(r.path) == i ? 1 : 0;
        if (found != 1) return false;
    }
    return true;
}
static_assert(everyPathHasARule(), "every way that replaces an editor's text has its row in kPaths, once");

// What the owner of a view is asked when unsaved text would be replaced: which way, and the name
// of what comes in its place (a file's name; empty when there is none to give).
struct Request {
    Path path;
    QString incoming;
};

} // namespace replacing

// Leave to replace the document of one view, given by the door for the document on show when it
// was given. The view refuses one given for another document (one replaced since), so a consent
// kept across a turn of the event loop cannot replace what the user did not agree to lose.
class ReplaceConsent {
public:
    replacing::Path path() const { return path_; }
    // Whether it was given for the document `view` shows now.
    bool isFor(const EditorView& view) const;

private:
    friend class ReplaceDoor;
    ReplaceConsent(const EditorView& view, replacing::Path path);

    QPointer<const EditorView> view_;
    QString document_;
    replacing::Path path_;
};

// The door. Decides by the way's row in the table.
class ReplaceDoor {
public:
    using Proceed = std::function<void(const ReplaceConsent&)>;

    // Lets `proceed` replace the document of `view` the way `request` says: at once when nothing
    // unsaved is at stake (or the way asked its own question), after the owner's question when
    // something is (the view's askBeforeReplacing), never when the user cancels or nobody can be
    // asked; then `refused` runs. For a `sameDocument` way, `madeFor` is the document identity the
    // result was made for (EditorView::documentId). The answer may come later: by then the view
    // may have gone or shown another document, and then it is refused too.
    static void pass(EditorView& view, const replacing::Request& request, Proceed proceed,
                     std::function<void()> refused = {}, const QString& madeFor = {});
};
