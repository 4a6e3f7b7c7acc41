/*
 * Builds three menus (application, edit and tab) from lists of items and routes each entry's
 * command to whoever takes it first. Each entry carries its Action as its data and object name,
 * gets every key chord bound to that action as an application-wide shortcut, and has its label set
 * through keepRelabelled from its localised text. A triggered entry goes to sendAction. sendAction
 * walks from the focused widget up through its parents, offering the action to an ActionHandler
 * and then to a standard text widget's copy, paste or select-all, then to the controller, and last
 * shows the about panel. attachTo adds the entries to a window.
 */
#include "app/MainMenu.h"

#include "DunmarVersion.h"
#include "actions/KeyBindings.h"
#include "chrome/AlertSheetView.h"
#include "editor/EditorTextView.h"
#include "localisation/LanguageNotifier.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "platform/FieldPaste.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace {

// Marks the about panel so that a second request can find the open one.
constexpr char kAboutPanelName[] = "aboutPanel";

// A one-line field and the editor's text view take the clipboard's text through the program's one
// door for it, which never waits on the clipboard's owner. The other text views are read-only and
// refuse a paste in their insert hook.
void pasteInto(QLineEdit* line) {
    clipboard::FieldPaste::paste(line, QClipboard::Clipboard);
}

// Used for QPlainTextEdit and QTextEdit. An EditorTextView pastes through pasteClipboard; any
// other view uses the widget's own paste.
template <typename TextView> void pasteInto(TextView* text) {
    if (auto* editor = qobject_cast<EditorTextView*>(text))
        editor->pasteClipboard();
    else
        text->paste();
}

// The edit commands of the standard text widgets (a settings field, the header's rename field, an
// editor), which know nothing of actions.
bool performOnTextWidget(QObject* widget, Action action) {
    // Instantiated once for each widget type below. Any action other than copy, paste and
    // selectAll returns false, so the focus walk moves on to the parent.
    const auto run = [action](auto* text) {
        switch (action) {
        case Action::copy:
            text->copy();
            return true;
        case Action::paste:
            pasteInto(text);
            return true;
        case Action::selectAll:
            text->selectAll();
            return true;
        default:
            return false;
        }
    };
    if (auto* line = qobject_cast<QLineEdit*>(widget)) return run(line);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) return run(plain);
    if (auto* rich = qobject_cast<QTextEdit*>(widget)) return run(rich);
    return false;
}

// An Item with no action is a separator; build tests exactly this.
MainMenu::Item separator() {
    return {};
}

} // namespace

MainMenu::MainMenu(ActionHandler* controller, QObject* parent) : QObject(parent), controller_(controller) {
    clipboard::FieldPaste::install();
    // The application menu is built with an empty title.
    appMenu_ = build(QString(), applicationItems());
    editMenu_ = build(Loc::menuEdit, editItems());
    tabMenu_ = build(Loc::menuTab, tabItems());
}

MainMenu::~MainMenu() = default;

QList<MainMenu::Item> MainMenu::applicationItems() {
    return {
        {Loc::menuAbout, Action::about},
        separator(),
        {Loc::menuCommandPalette, Action::toggleCommandPalette},
        separator(),
        {Loc::quitApp, Action::quit},
    };
}

QList<MainMenu::Item> MainMenu::editItems() {
    return {
        {Loc::copy, Action::copy},
        {Loc::paste, Action::paste},
        {Loc::selectAll, Action::selectAll},
    };
}

QList<MainMenu::Item> MainMenu::tabItems() {
    return {
        {Loc::menuNewTerminalTab, Action::newTab},
        {Loc::newEditorTab, Action::newEditorTab},
        {Loc::closeTab, Action::closeTab},
        separator(),
        {[] { return Loc::menuTabNumber(1); }, Action::switchToTab1},
        {[] { return Loc::menuTabNumber(2); }, Action::switchToTab2},
        {[] { return Loc::menuTabNumber(3); }, Action::switchToTab3},
        separator(),
        {Loc::clear, Action::clearScrollback},
    };
}

std::unique_ptr<QMenu> MainMenu::build(const LocText& title, const QList<Item>& items) {
    auto menu = std::make_unique<QMenu>();
    QMenu* titled = menu.get();
    keepRelabelled(titled, [titled, title] { titled->setTitle(title()); });
    for (const Item& item : items) {
        if (!item.action) {
            menu->addSeparator();
            continue;
        }
        QAction* entry = menu->addAction(QString());
        keepRelabelled(entry, [entry, title = item.title] { entry->setText(title()); });
        // The integer data is what action() compares against to find an entry.
        entry->setObjectName(QString::fromLatin1(actions::name(*item.action)));
        entry->setData(int(*item.action));
        QList<QKeySequence> shortcuts;
        // Every chord bound to the action becomes a shortcut; an action with no bindings gets an
        // empty list.
        for (const QKeyCombination chord : bindings::chordsOf(*item.action)) shortcuts << QKeySequence(chord);
        entry->setShortcuts(shortcuts);
        // ApplicationShortcut lets the keys work in any of the program's windows, not only the
        // focused one.
        entry->setShortcutContext(Qt::ApplicationShortcut);
        const Action action = *item.action;
        connect(entry, &QAction::triggered, this, [this, action] { sendAction(action); });
    }
    return menu;
}

// Searches the three menus in order and returns the first entry whose data equals the action, or
// nullptr if none matches.
QAction* MainMenu::action(Action action) const {
    for (QMenu* menu : {appMenu_.get(), editMenu_.get(), tabMenu_.get()})
        for (QAction* a : menu->actions())
            if (!a->isSeparator() && a->data().toInt() == int(action)) return a;
    return nullptr;
}

// A null window is ignored. Separators are skipped, so only real entries (and their shortcuts) are
// added.
void MainMenu::attachTo(QWidget* window) {
    if (!window) return;
    for (QMenu* menu : {appMenu_.get(), editMenu_.get(), tabMenu_.get()})
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) window->addAction(a);
}

bool MainMenu::sendAction(Action action) {
    // For each object from the focused widget up through its parents, an ActionHandler is asked
    // first and then a standard text widget; the first to accept ends the walk. For example, copy
    // with focus in a QLineEdit that is not a handler is done by the line edit itself.
    for (QObject* responder = QApplication::focusWidget(); responder; responder = responder->parent()) {
        if (auto* handler = dynamic_cast<ActionHandler*>(responder); handler && handler->perform(action))
            return true;
        if (performOnTextWidget(responder, action)) return true;
    }
    // The controller is asked only after the focus chain declines. The about panel is a fallback
    // only when the controller also declines.
    if (controller_ && controller_->perform(action)) return true;
    if (action == Action::about) {
        orderFrontStandardAboutPanel();
        return true;
    }
    return false;
}

void MainMenu::setAlertHost(QWidget* host) {
    alertHost_ = host;
}

void MainMenu::orderFrontStandardAboutPanel() {
    // Uses the alert host while it is set and alive, otherwise the active window; with neither,
    // nothing is shown.
    QWidget* host = alertHost_ ? alertHost_.data() : QApplication::activeWindow();
    if (!host) return;
    // One panel at a time: asking again while it is open only brings it forward.
    for (AlertSheetView* open : host->findChildren<AlertSheetView*>(Qt::FindDirectChildrenOnly)) {
        // A panel that is already dismissing is passed over, so a new one opens.
        if (open->objectName() == QLatin1String(kAboutPanelName) && !open->isDismissing()) {
            open->bringForward();
            return;
        }
    }
    // The single OK answer serves as both the default and the cancel answer.
    const AlertSheetView::Answer ok{.label = Loc::ok, .accent = true, .isDefault = true, .isCancel = true};
    AlertSheetView* panel = AlertSheetView::show(
        host, Question::about, QStringLiteral("Dunmar"), [] { return Loc::aboutVersion(std::string(kAppVersion)); }, {ok},
        AlertSheetView::Icon::none);
    // show may return null; the name is set only on a panel that was made.
    if (panel) panel->setObjectName(QLatin1String(kAboutPanelName));
}
