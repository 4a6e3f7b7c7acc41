// The picker sidebar's view tree, its display states and its small controls.
#include "webpicker/WebPickerSidebarView.h"

#include "chrome/ChromeAnimation.h"
#include "chrome/ChromeStyle.h"
#include "chrome/ElidedLabel.h"
#include "chrome/VertCenteredTextField.h"
#include "localisation/LanguageNotifier.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "platform/PlainText.h"
#include "theme/WidgetInks.h"
#include "webpicker/ChromeCDPClient.h"
#include "webpicker/DevToolsPort.h"
#include "webpicker/DropDownDismissal.h"
#include "webpicker/PickListModel.h"
#include "webpicker/PickListView.h"
#include "webpicker/ScriptConsole.h"
#include "webpicker/ScriptConsoleView.h"
#include "webpicker/SidebarStyle.h"
#include "webpicker/StatusDotView.h"
#include "webpicker/WebPickerConnection.h"
#include "webpicker/WebPickerHotReload.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

using namespace sidebarstyle;

namespace {

// Looks up a fixed text by key and turns it into a QString; refreshLanguage sets these texts again
// when the language changes.
QString loc(const char* key) {
    return QString::fromStdString(Loc::t(key));
}

theme::Ink tealAlpha(qreal alpha) {
    return WebPickerSidebarView::tealInk().faded(alpha);
}

// The grey for "off".
theme::Ink systemGray() {
    return UiRole::icon;
}

// A list that drops below the address bar: a sheet with an outline.
QWidget* box(QWidget* parent) {
    auto* view = new QWidget(parent);
    view->setAttribute(Qt::WA_StyledBackground);
    // The object name is what the `#box` selector matches, so the rounded sheet and its outline go
    // to this widget only, not to the rows put inside it.
    view->setObjectName(QStringLiteral("box"));
    theme::setThemedStyleSheet(view, [] {
        return QStringLiteral("#box{background:%1;border-radius:5px;border:1px solid %2;}")
            .arg(css(theme::solid(UiRole::sheet)), css(theme::color(UiRole::outline)));
    });
    theme::declareSurface(view, UiRole::sheet);
    return view;
}

// Positions a widget by its left edge, width and vertical centre.
void centreOn(QWidget* widget, int x, int width, int centreY) {
    // Uses the widget's preferred height and rounds its top down. A hint of 17 centred on 30 gives
    // y = 30 - 8 = 22.
    const int h = widget->sizeHint().height();
    widget->setGeometry(x, centreY - h / 2, width, h);
}

} // namespace

// The model, the console and hot reload each take the connection or its DevTools client, so
// `connection_` must already be set when they are built.
WebPickerSidebarView::WebPickerSidebarView(Defaults& defaults, QWidget* parent)
    : QWidget(parent), defaults_(defaults), connection_(new WebPickerConnection(defaults, this)),
      picks_(new PickListModel(defaults, connection_->cdp(), this)),
      console_(new ScriptConsole(*connection_, this)),
      hotReload_(new WebPickerHotReload(defaults, *connection_, this)) {
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    theme::setPaletteInk(this, QPalette::Window, UiRole::panel);
    // The widgets come first: the bind calls connect signals to them, and setupUI ends by showing
    // the disconnected state.
    setupUI();
    bindConnection();
    bindPicks();
    bindHotReload();
    QObject::connect(&LanguageNotifier::shared(), &LanguageNotifier::appLanguageChanged, this,
                     &WebPickerSidebarView::refreshLanguage);
}

WebPickerSidebarView::~WebPickerSidebarView() {
    // The views go before the parts they call into, and the connection last: its client cancels its
    // requests as it goes, and their answers call into the parts.
    delete pickListView_;
    delete consoleView_;
    delete hotReload_;
    delete console_;
    delete picks_;
    delete connection_;
}

void WebPickerSidebarView::setupUI() {
    // One teal for the title, both debug links and the watch status.
    const theme::Ink teal = WebPickerSidebarView::tealInk();
    // Created in drawing order, back to front.
    titleLabel_ =
        textLabel(QStringLiteral("◈  WebPicker"), chrome::systemFont(11, QFont::DemiBold), teal, this);
    closeBtn_ = textButton(QStringLiteral("✕"), chrome::systemFont(11), UiRole::icon, this);
    QObject::connect(closeBtn_, &QPushButton::clicked, this, [this] {
        if (onClose) onClose();
    });
    replBtn_ =
        textButton(QStringLiteral("</>"), chrome::monoFont(9, QFont::Medium), UiRole::secondaryText, this);
    replBtn_->setToolTip(loc("tooltipToggleREPL"));
    replBtn_->hide();
    moveDownBtn_ = textButton(QStringLiteral("▼"), chrome::systemFont(9, QFont::Medium), UiRole::icon, this);
    QObject::connect(moveDownBtn_, &QPushButton::clicked, this, [this] {
        if (onMoveDown) onMoveDown();
    });
    moveDownBtn_->hide();
    moveUpBtn_ = textButton(QStringLiteral("▲"), chrome::systemFont(9, QFont::Medium), UiRole::icon, this);
    QObject::connect(moveUpBtn_, &QPushButton::clicked, this, [this] {
        if (onMoveUp) onMoveUp();
    });
    moveUpBtn_->hide();
    debugLink1_ = textLabel(QStringLiteral("chrome://inspect"), chrome::monoFont(7.5), teal, this);
    debugLink1_->setToolTip(loc("tooltipOpenInspect"));
    debugLink1_->setCursor(Qt::PointingHandCursor);
    // Both links are labels, so the event filter turns their mouse release into a click.
    debugLink1_->installEventFilter(this);
    debugLink2_ = textLabel(QString(), chrome::monoFont(7.5), teal, this);
    debugLink2_->setCursor(Qt::PointingHandCursor);
    debugLink2_->installEventFilter(this);
    titleSep_ = line(tealAlpha(0.25), this);
    previewSep_ = line(UiRole::separator, this);
    statusDot_ = new StatusDotView(this);
    statusDot_->setColor(systemGray());
    // The page's host can be long: it ends in "…" before the Disconnect button.
    statusLabel_ = new chrome::ElidedLabel(QString(), chrome::monoFont(9.5), UiRole::secondaryText, this);
    disconnectBtn_ = textButton(loc("disconnect"), chrome::systemFont(9.5), UiRole::secondaryText, this);
    // Filtered for its red hover tint; the click itself comes through `clicked`.
    disconnectBtn_->installEventFilter(this);
    QObject::connect(disconnectBtn_, &QPushButton::clicked, this, &WebPickerSidebarView::disconnect);
    disconnectBtn_->hide();

    urlBg_ = new QWidget(this);
    urlBg_->setAttribute(Qt::WA_StyledBackground);
    urlBg_->setObjectName(QStringLiteral("urlBg"));
    theme::setThemedStyleSheet(urlBg_, [] {
        return QStringLiteral("#urlBg{background:%1;border-radius:5px;border:1px solid %2;}")
            .arg(css(theme::color(UiRole::field)), css(theme::color(UiRole::outline)));
    });
    theme::declareSurface(urlBg_, UiRole::field);
    urlField_ = new VertCenteredTextField(urlBg_);
    urlField_->setLeftPad(10);
    urlField_->setPlaceholderText(QStringLiteral("https://..."));
    urlField_->setFont(chrome::systemFont(10));
    urlField_->setFrame(false);
    urlField_->setStyleSheet(QStringLiteral("background:transparent;border:none;"));
    theme::setPaletteInk(urlField_, QPalette::Text, UiRole::text);
    theme::setPaletteInk(urlField_, QPalette::PlaceholderText, UiRole::secondaryText);
    urlBg_->hide();
    tabSwitcherBtn_ = textButton(QStringLiteral("⊞"), chrome::systemFont(11), UiRole::icon, this);
    tabSwitcherBtn_->setToolTip(loc("tooltipSwitchTab"));
    tabSwitcherBtn_->hide();
    hotReloadBtn_ = textButton(QStringLiteral("⟳"), chrome::systemFont(12), UiRole::icon, this);
    hotReloadBtn_->setToolTip(loc("tooltipHotReload"));
    hotReloadBtn_->hide();

    pickBtn_ = new QPushButton(this);
    pickBtn_->setFont(chrome::systemFont(11, QFont::Medium));
    // Gives the pick button its first text and its disabled look; `picks_` already exists here.
    showPickButton();
    connectBtn_ = new QPushButton(loc("connectToChrome"), this);
    connectBtn_->setFont(chrome::systemFont(10.5, QFont::Medium));
    styleTealButton(connectBtn_, true);
    QObject::connect(connectBtn_, &QPushButton::clicked, this, &WebPickerSidebarView::connect);

    pickListView_ = new PickListView(*picks_, this);

    watchRow_ = new QWidget(this);
    watchFolderBtn_ = textButton(QStringLiteral("📁"), chrome::systemFont(11), UiRole::text, watchRow_);
    watchFolderBtn_->setToolTip(loc("tooltipWatchFolder"));
    watchStatusLabel_ = textLabel(QString(), chrome::monoFont(8.5), teal, watchRow_);
    watchRow_->hide();

    suggestBox_ = box(this);
    suggestBox_->hide();
    tabBox_ = box(this);
    tabBox_->hide();
    // The dismissal watches the tab box together with its own button and hides the box through
    // hideTabBox.
    tabBoxDismissal_ = new DropDownDismissal(tabBox_, tabSwitcherBtn_, this);
    tabBoxDismissal_->onDismiss = [this] { hideTabBox(); };

    consoleView_ = new ScriptConsoleView(*console_, this);
    QObject::connect(replBtn_, &QPushButton::clicked, consoleView_, &ScriptConsoleView::toggle);
    // The REPL button is tinted teal while the console is open and grey otherwise.
    QObject::connect(consoleView_, &ScriptConsoleView::expandedChanged, this, [this](bool expanded) {
        setTint(replBtn_, expanded ? WebPickerSidebarView::tealInk() : theme::Ink(UiRole::secondaryText));
    });
    // A console that grows or shrinks moves the bottom of the pick list, so the whole sidebar is
    // laid out again.
    QObject::connect(consoleView_, &ScriptConsoleView::heightChanged, this,
                     &WebPickerSidebarView::layoutContents);

    QObject::connect(pickBtn_, &QPushButton::clicked, picks_, &PickListModel::startPicking);
    QObject::connect(urlField_, &QLineEdit::returnPressed, this, &WebPickerSidebarView::navigateURL);
    QObject::connect(urlField_, &QLineEdit::textEdited, this, &WebPickerSidebarView::updateSuggestions);
    urlField_->installEventFilter(this);
    QObject::connect(tabSwitcherBtn_, &QPushButton::clicked, this, &WebPickerSidebarView::toggleTabSwitcher);
    QObject::connect(hotReloadBtn_, &QPushButton::clicked, hotReload_, &WebPickerHotReload::toggle);
    QObject::connect(watchFolderBtn_, &QPushButton::clicked, this, &WebPickerSidebarView::selectWatchFolder);

    // Every sidebar starts disconnected, whatever the connection might do later.
    showDisconnectedState();
}

void WebPickerSidebarView::bindConnection() {
    // A new attempt makes the page not ready and ends any pick, so the pick button stays disabled
    // until the next page shows.
    QObject::connect(connection_, &WebPickerConnection::attemptStarted, this, [this] {
        pageReady_ = false;
        picks_->stopPicking();
        showPickButton();
    });
    QObject::connect(connection_, &WebPickerConnection::connecting, this,
                     &WebPickerSidebarView::showConnectingState);
    QObject::connect(connection_, &WebPickerConnection::opened, this, [this] {
        if (onConnected) onConnected();
    });
    QObject::connect(connection_, &WebPickerConnection::pageShown, this,
                     [this](const QString& host) { showConnectedState(host, host.isEmpty()); });
    QObject::connect(connection_, &WebPickerConnection::addressChanged, this,
                     &WebPickerSidebarView::showPageAddress);
    QObject::connect(connection_, &WebPickerConnection::ended, this, &WebPickerSidebarView::connectionEnded);
}

// Picking and hot reload stop before the controls reset. The message is set after
// showDisconnectedState because that writes "not connected". An empty message, when the user ended
// it, keeps that text.
void WebPickerSidebarView::connectionEnded(const LocText& message) {
    picks_->stopPicking();
    hotReload_->stop();
    showDisconnectedState();
    if (!message.isEmpty()) setStatus(message);
}

void WebPickerSidebarView::setStatus(const LocText& text) {
    // Kept as a LocText and not only as label text, so refreshLanguage can say the same thing
    // again in the new language.
    status_ = text;
    plaintext::setLabelText(statusLabel_, text());
}

void WebPickerSidebarView::bindPicks() {
    QObject::connect(picks_, &PickListModel::pickingChanged, this, &WebPickerSidebarView::showPickButton);
    QObject::connect(picks_, &PickListModel::pickingRefused, this,
                     [this] { pickListView_->showFeedback(Loc::pickClickNotTaken, kRefusedFeedbackMs); });
    QObject::connect(picks_, &PickListModel::picked, this, [this](const QString& html) {
        // The markup goes to the clipboard. It is pasted only into one of our own terminals, through
        // the terminal's paste (bracketed when the program asked for it): a synthetic keystroke into
        // whatever application has the focus could run an untrusted page's lines in a shell.
        QGuiApplication::clipboard()->setText(html);
        // The pane is the one that has the keyboard as the pick comes, not whichever has it later.
        if (!focusedTerminal || !pasteInto) return;
        const late::Target pane = focusedTerminal();
        const QPointer<WebPickerSidebarView> self(this);
        // The paste waits kPasteDelayMs and runs only if the sidebar still exists. If the pane has
        // since gone, pasteInto does nothing.
        QTimer::singleShot(kPasteDelayMs, this, [self, pane, html] {
            if (self) self->pasteInto(pane, html);
        });
    });
}

// The button says what picking does now. A pick that waits for its click goes on in whatever
// document the page comes to, so a page that has come does not make the button offer a new pick.
void WebPickerSidebarView::showPickButton() {
    // Three cases: picking shows "waiting for click", disabled; a ready page without a pick shows
    // "pick element", enabled; a page not ready shows "pick element", disabled.
    const bool waiting = picks_->isPicking();
    pickBtn_->setText(loc(waiting ? "waitingForClick" : "pickElement"));
    const bool offered = pageReady_ && !waiting;
    pickBtn_->setEnabled(offered);
    styleTealButton(pickBtn_, offered);
}

void WebPickerSidebarView::connect() {
    connection_->connect();
}

void WebPickerSidebarView::disconnect() {
    connection_->disconnect();
}

void WebPickerSidebarView::softDisconnect() {
    connection_->softDisconnect();
}

void WebPickerSidebarView::styleTealButton(QPushButton* button, bool enabled) {
    // Enabled: teal text and outline on a teal tint; disabled, the same faded (asked no contrast).
    theme::setThemedStyleSheet(button, [enabled] {
        return QStringLiteral(
                   "QPushButton{border-radius:5px;background:%1;border:1px solid %2;color:%3;padding:4px;}")
            .arg(css(tealAlpha(enabled ? 0.12 : 0.06)), css(tealAlpha(enabled ? 1.0 : 0.3)),
                 css(tealAlpha(enabled ? 1.0 : 0.4)));
    });
    // The declared surface matches the background alpha used in the style sheet just above.
    theme::declareSurface(button, tealAlpha(enabled ? 0.12 : 0.06));
    chrome::setWidgetAlpha(button, enabled ? 1.0 : 0.5);
}

void WebPickerSidebarView::setStatusLabelTrailing(bool connected) {
    // Read by layoutContents: when true, the status text stops before the Disconnect button.
    statusLabelTrailingConnected_ = connected;
    layoutContents();
}

QString WebPickerSidebarView::statusText() const {
    return statusLabel_->text();
}

QColor WebPickerSidebarView::statusColor() const {
    return statusDot_->targetColor();
}

void WebPickerSidebarView::setMoveButtonsEnabled(bool up, bool down) {
    // The pair is shown when either move is allowed, and the one not allowed is faded. For up =
    // false and down = true, both show and ▲ is at 0.35.
    const bool shown = up || down;
    moveUpBtn_->setVisible(shown);
    moveDownBtn_->setVisible(shown);
    moveUpBtn_->setEnabled(up);
    moveDownBtn_->setEnabled(down);
    for (QPushButton* button : {moveUpBtn_, moveDownBtn_})
        chrome::setWidgetAlpha(button, button->isEnabled() ? 1.0 : 0.35);
}

bool WebPickerSidebarView::isMoveUpEnabled() const {
    // A hidden button counts as not enabled, even though setMoveButtonsEnabled also sets its
    // enabled flag.
    return !moveUpBtn_->isHidden() && moveUpBtn_->isEnabled();
}

bool WebPickerSidebarView::isMoveDownEnabled() const {
    return !moveDownBtn_->isHidden() && moveDownBtn_->isEnabled();
}

// Puts every control back to how it is before any connection. It also clears the picks, hides the
// feedback and collapses the console.
void WebPickerSidebarView::showDisconnectedState() {
    showDebugPort();
    statusDot_->setColor(systemGray());
    // Given as a function, so the "not connected" text follows a later language change.
    setStatus([] { return Loc::notConnected(); });
    pageReady_ = false;
    pickBtn_->hide();
    // `pageReady_` is cleared first, so the hidden pick button is also left disabled.
    showPickButton();
    disconnectBtn_->hide();
    disconnectBtn_->setText(loc("disconnect"));
    connectBtn_->show();
    connectBtn_->setEnabled(true);
    connectBtn_->setText(loc("connectToChrome"));
    styleTealButton(connectBtn_, true);
    urlBg_->hide();
    pageAddress_.clear();
    urlField_->clear();
    hideSuggestions();
    tabSwitcherBtn_->hide();
    hotReloadBtn_->hide();
    hideTabBox();
    previewSep_->hide();
    picks_->clear();
    pickListView_->hideFeedback();
    replBtn_->hide();
    // toggle is called only when the console is open, so this always closes it.
    if (consoleView_->isExpanded()) consoleView_->toggle();
    setStatusLabelTrailing(false);
}

// The connect button stays visible but disabled and faded while the attempt runs; refreshLanguage
// takes that combination to mean connecting.
void WebPickerSidebarView::showConnectingState(const LocText& text) {
    showDebugPort();
    statusDot_->setColor(UiRole::orange);
    setStatus(text);
    pickBtn_->hide();
    disconnectBtn_->hide();
    connectBtn_->show();
    connectBtn_->setEnabled(false);
    styleTealButton(connectBtn_, false);
    urlBg_->hide();
    tabSwitcherBtn_->hide();
    hotReloadBtn_->hide();
    hideTabBox();
    previewSep_->hide();
    replBtn_->hide();
    setStatusLabelTrailing(false);
}

void WebPickerSidebarView::showConnectedState(const QString& hostname, bool navigating) {
    showDebugPort();
    // Orange while the tab is navigating, teal once a page is shown.
    statusDot_->setColor(navigating ? theme::Ink(UiRole::orange) : tealInk());
    // The page's address when it has no host name (a data: or file: page): the page's own text.
    setStatus(navigating           ? LocText(Loc::navigateTo)
              : hostname.isEmpty() ? LocText(Loc::verbunden)
                                   : LocText(hostname));
    // A pick is offered only when the page is not navigating.
    pageReady_ = !navigating;
    pickBtn_->show();
    showPickButton();
    disconnectBtn_->show();
    connectBtn_->hide();
    urlBg_->show();
    tabSwitcherBtn_->show();
    hotReloadBtn_->show();
    previewSep_->show();
    // The model is asked to restore only when its list holds no picks.
    if (picks_->picks().empty()) picks_->restore();
    replBtn_->show();
    setStatusLabelTrailing(true);
}

void WebPickerSidebarView::refreshLanguage() {
    pickListView_->relabel();
    replBtn_->setToolTip(loc("tooltipToggleREPL"));
    debugLink1_->setToolTip(loc("tooltipOpenInspect"));
    debugLink2_->setToolTip(qs(Loc::tooltipOpenDevToolsList("http://" + debugLink2_->text().toStdString())));
    tabSwitcherBtn_->setToolTip(loc("tooltipSwitchTab"));
    hotReloadBtn_->setToolTip(loc("tooltipHotReload"));
    watchFolderBtn_->setToolTip(loc("tooltipWatchFolder"));
    plaintext::setLabelText(watchStatusLabel_, hotReload_->statusText());
    // What the status line says stays what it says, in the new words.
    const LocText status = status_;
    // Whether the connect button shows, read before showDisconnectedState can change it.
    const bool offered = !connectBtn_->isHidden();
    // Three cases. Connected: the texts are renewed and the status is kept. Connect button shown
    // but disabled: an attempt is running, so only its text changes. Otherwise everything is
    // reset, and the saved status is set again over "not connected" if the connect button was
    // showing.
    if (connection_->isConnected()) {
        disconnectBtn_->setText(loc("disconnect"));
        showPickButton();
        setStatus(status);
    } else if (offered && !connectBtn_->isEnabled()) {
        // Connecting: the attempt goes on.
        connectBtn_->setText(loc("connectToChrome"));
        setStatus(status);
    } else {
        showDisconnectedState();
        // Why the last connection ended stays said.
        if (offered) setStatus(status);
    }
    layoutContents();
}

void WebPickerSidebarView::showDebugPort() {
    // The port the browser is asked on: the browser choice's, or the free one taken when another
    // program held it.
    const QString address = QStringLiteral("localhost:%1/json").arg(connection_->cdp().debugPort());
    // An unchanged address skips the relayout; a new port such as 9300 gives "localhost:9300/json"
    // and a new width.
    if (debugLink2_->text() == address) return;
    debugLink2_->setText(address);
    debugLink2_->setToolTip(qs(Loc::tooltipOpenDevToolsList("http://" + address.toStdString())));
    layoutContents();
}

void WebPickerSidebarView::openDebugJSON() {
    // The port the picker's browser actually uses.
    QDesktopServices::openUrl(
        QUrl(devtools::httpBase(connection_->cdp().debugPort()) + QStringLiteral("/json")));
}

void WebPickerSidebarView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutContents();
}

bool WebPickerSidebarView::eventFilter(QObject* watched, QEvent* event) {
    // Handles the address field's focus and Escape, the Disconnect button's hover and both links'
    // clicks. Only Escape is consumed; every other event goes on to QWidget::eventFilter.
    if (watched == urlField_ && event->type() == QEvent::FocusIn) {
        // The page's own address in the field is no query: the newest addresses are offered.
        updateSuggestions(urlField_->isModified() ? urlField_->text() : QString());
    } else if (watched == urlField_ && event->type() == QEvent::FocusOut) {
        // Left without an edit: the page's address, which may have changed meanwhile. What the
        // user typed stays until it is sent or taken back with Escape.
        if (!urlField_->isModified()) restorePageAddress();
        // Late enough for a click on a suggestion to land first.
        QTimer::singleShot(kSuggestionsHideDelayMs, this, [this] { hideSuggestions(); });
    } else if (watched == urlField_ && event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
               static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        // Escape takes back what was typed: the page's address, selected, ready to be typed over.
        hideSuggestions();
        restorePageAddress();
        urlField_->selectAll();
        return true;
    } else if (watched == disconnectBtn_) {
        if (event->type() == QEvent::Enter) setTint(disconnectBtn_, UiRole::red);
        if (event->type() == QEvent::Leave) setTint(disconnectBtn_, UiRole::secondaryText);
    } else if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == debugLink1_) connection_->openInspector();
        if (watched == debugLink2_) openDebugJSON();
    }
    return QWidget::eventFilter(watched, event);
}

// Absolute layout from top to bottom. Each row starts at the previous one's `geometry().bottom() +
// 1`, because QRect's bottom is y + height - 1.
void WebPickerSidebarView::layoutContents() {
    const int w = width();
    const int h = height();
    auto fit = [](QWidget* widget) { return widget->sizeHint(); };

    // Title block.
    const QSize title = fit(titleLabel_);
    titleLabel_->setGeometry(12, 10, title.width(), title.height());
    // The title's vertical centre, which the right-hand buttons share: a title 16 high gives 18.
    const int titleMid = 10 + title.height() / 2;
    // The buttons are chained from the right edge leftwards. At w = 300, ✕ is at 274, ▼ at 256, ▲
    // at 239 and </> at 209.
    centreOn(closeBtn_, w - 8 - 18, 18, titleMid);
    centreOn(moveDownBtn_, closeBtn_->x() - 2 - 16, 16, titleMid);
    centreOn(moveUpBtn_, moveDownBtn_->x() - 1 - 16, 16, titleMid);
    centreOn(replBtn_, moveUpBtn_->x() - 4 - 26, 26, titleMid);
    const QSize link1 = fit(debugLink1_);
    debugLink1_->setGeometry(12, titleLabel_->geometry().bottom() + 1 + 3, link1.width(), link1.height());
    const QSize link2 = fit(debugLink2_);
    debugLink2_->setGeometry(debugLink1_->geometry().right() + 1 + 6, debugLink1_->y(), link2.width(),
                             link2.height());
    titleSep_->setGeometry(0, debugLink1_->geometry().bottom() + 1 + 6, w, 1);

    // Status and address rows.
    statusDot_->setGeometry(12, titleSep_->geometry().bottom() + 1 + 10, 7, 7);
    // Centre of the 7-pixel dot, which the status text and Disconnect share.
    const int dotMid = statusDot_->y() + 3;
    const QSize disconnect = fit(disconnectBtn_);
    centreOn(disconnectBtn_, w - 10 - disconnect.width(), disconnect.width(), dotMid);
    const int statusLeft = statusDot_->geometry().right() + 1 + 7;
    // When connected, the text ends 10 px before Disconnect; otherwise at w - 12. A negative width
    // is clamped to 0.
    const int statusRight = statusLabelTrailingConnected_ ? disconnectBtn_->x() - 10 : w - 12;
    centreOn(statusLabel_, statusLeft, std::max(0, statusRight - statusLeft), dotMid);
    const int urlTop = statusDot_->geometry().bottom() + 1 + 8;
    const int urlMid = urlTop + 12;
    centreOn(hotReloadBtn_, w - 10 - 20, 20, urlMid);
    centreOn(tabSwitcherBtn_, hotReloadBtn_->x() - 4 - 20, 20, urlMid);
    // The address background runs from x = 10 to 4 px before the tab switcher. At w = 300, ⟳ is at
    // 270, ⊞ at 246, the background is 232 wide and the field 214.
    urlBg_->setGeometry(10, urlTop, std::max(0, tabSwitcherBtn_->x() - 4 - 10), 24);
    urlField_->setGeometry(10, 0, std::max(0, urlBg_->width() - 18), 24);
    const int urlBottom = urlTop + 24;

    // Buttons, watch row, picks and the console.
    const int inner = std::max(0, w - 20);
    connectBtn_->setGeometry(10, urlBottom + 8, inner, fit(connectBtn_).height());
    // The watch row and the pick button below it are placed at fixed offsets, whether or not the
    // row is shown.
    watchRow_->setGeometry(10, urlBottom + 28, inner, watchRowH_);
    watchFolderBtn_->setGeometry(0, 0, 22, watchRowH_);
    watchStatusLabel_->setGeometry(26, 0, std::max(0, inner - 26), watchRowH_);
    pickBtn_->setGeometry(10, watchRow_->y() + watchRowH_ + 6, inner, fit(pickBtn_).height());
    previewSep_->setGeometry(0, pickBtn_->geometry().bottom() + 1 + 10, w, 1);

    // The console hangs 8 px above the bottom. The pick list gets the space above it, less 4 px,
    // clamped to 0–200. With h = 600, a console 100 high, picks at 200 and a list top of 30, that
    // is 258, so 200.
    const int consoleHeight = consoleView_->currentHeight();
    consoleView_->place(QRect(10, h - 8 - consoleHeight, inner, consoleHeight));
    const int picksTop = previewSep_->y() + 1;
    pickListView_->place(picksTop, w,
                         std::clamp(consoleView_->y() - 4 - (picksTop + pickListView_->listTop()), 0, 200));

    // The suggestions drop 2 px under the address field and are as wide as it; the tab list uses
    // the full inner width.
    suggestBox_->setGeometry(urlBg_->x(), urlBottom + 2, urlBg_->width(), suggestBoxH_);
    tabBox_->setGeometry(10, urlBottom + 2, inner, tabBoxH_);
}
