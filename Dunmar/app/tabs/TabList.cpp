/*
 * Owns the tabs as whole TabState values in a vector, together with the index of the one on show.
 * append, remove and move keep that index on the right tab through the tabmath rules. Code that
 * holds a valid index uses at, which asserts; an index from elsewhere goes through find, which
 * returns null when out of range. The searches compare QPointer targets, so a deleted view or
 * container never matches any argument.
 */
#include "app/tabs/TabList.h"

#include "app/tabs/TabArithmetic.h"

#include <QtGlobal>
#include <iterator>

bool TabList::setActiveTab(int index) {
    // An index out of range leaves active_ as it was.
    if (!contains(index)) return false;
    active_ = index;
    return true;
}

TabState& TabList::at(int index) {
    // The assert only checks in debug builds; a release build indexes the vector unchecked.
    Q_ASSERT(contains(index));
    return tabs_[static_cast<size_t>(index)];
}

const TabState& TabList::at(int index) const {
    Q_ASSERT(contains(index));
    return tabs_[static_cast<size_t>(index)];
}

TabState* TabList::find(int index) {
    return contains(index) ? &tabs_[static_cast<size_t>(index)] : nullptr;
}

const TabState* TabList::find(int index) const {
    return contains(index) ? &tabs_[static_cast<size_t>(index)] : nullptr;
}

int TabList::append(TabState tab) {
    tabs_.push_back(std::move(tab));
    active_ = count() - 1;
    return active_;
}

std::optional<TabState> TabList::remove(int index) {
    if (!contains(index)) return std::nullopt;
    auto it = std::next(tabs_.begin(), index);
    // The tab is moved out before the erase, so the caller gets it back with its view pointers
    // intact.
    TabState removed = std::move(*it);
    tabs_.erase(it);
    // count() is already the number of tabs left, as activeAfterClose expects.
    active_ = tabmath::activeAfterClose(active_, index, count());
    return removed;
}

bool TabList::move(int from, int to) {
    if (!tabmath::canMove(from, to, count())) return false;
    TabState moving = std::move(tabs_[static_cast<size_t>(from)]);
    // Erase first, then insert into the shortened vector; canMove has checked that to < count, so
    // the slot exists: moving 0 to 2 in [A, B, C] gives [B, C] and then [B, C, A].
    tabs_.erase(std::next(tabs_.begin(), from));
    tabs_.insert(std::next(tabs_.begin(), to), std::move(moving));
    active_ = tabmath::activeAfterMove(active_, from, to);
    return true;
}

int TabList::indexOfTerminalView(const QObject* view) const {
    // A null argument returns early; without this it would match a tab whose view has been
    // deleted.
    if (!view) return -1;
    for (int i = 0; i < count(); ++i)
        if (tabs_[static_cast<size_t>(i)].termView.data() == view) return i;
    return -1;
}

int TabList::indexOfSplitContainer(const QObject* container) const {
    if (!container) return -1;
    for (int i = 0; i < count(); ++i)
        if (tabs_[static_cast<size_t>(i)].splitContainer.data() == container) return i;
    return -1;
}

int TabList::indexOfEditorView(const QObject* editor) const {
    if (!editor) return -1;
    for (int i = 0; i < count(); ++i)
        if (tabs_[static_cast<size_t>(i)].editorView.data() == editor) return i;
    return -1;
}

QList<EditorView*> TabList::editorViews() const {
    QList<EditorView*> editors;
    for (const TabState& tab : tabs_)
        if (tab.editorView) editors.append(tab.editorView);
    return editors;
}

QList<TerminalView*> TabList::allTerminalViews() const {
    QList<TerminalView*> views;
    for (const TabState& tab : tabs_) {
        const SplitContainer* c = tab.splitContainer;
        if (!c) continue;
        views << c->primaryView();
        if (c->secondaryView()) views << c->secondaryView();
    }
    return views;
}

TerminalView* TabList::activePane() const {
    const TabState* tab = active();
    if (!tab || !tab->termView) return nullptr;
    const SplitContainer* c = tab->splitContainer;
    // The second pane is used only when the tab is split, that pane has the keyboard, and it still
    // exists; otherwise the primary pane is returned.
    if (c && c->isSplit() && !c->activePaneIsPrimary() && c->secondaryView()) return c->secondaryView();
    return tab->termView;
}

bool TabList::isPaneOfActiveTab(const TerminalView* view) const {
    const TabState* tab = active();
    if (!view || !tab) return false;
    if (tab->termView == view) return true;
    // A null container, or one without a second pane, gives false.
    return tab->splitContainer && tab->splitContainer->secondaryView() == view;
}
