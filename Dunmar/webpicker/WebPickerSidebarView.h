#pragma once

#include "localisation/LocText.h"
#include "platform/LateResult.h"
#include "theme/UiColors.h"

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>

class Defaults;
class DropDownDismissal;
class PickListModel;
class PickListView;
class QLabel;
class QPushButton;
class ScriptConsole;
class ScriptConsoleView;
class StatusDotView;
class VertCenteredTextField;
class WebPickerConnection;
class WebPickerHotReload;

namespace devtools {
struct ListedPage;
}

// The web element picker's side panel. It binds the picker's parts to their views: the DevTools
// connection (status line and the connect and disconnect buttons), the pick list, the script
// console and hot reload, with the address bar and the tab switcher. Its display states (connected,
// connecting, disconnected) follow the connection.
class WebPickerSidebarView : public QWidget {
    Q_OBJECT
public:
    explicit WebPickerSidebarView(Defaults& defaults, QWidget* parent = nullptr);
    ~WebPickerSidebarView() override;

    // The picker's accent.
    static QColor teal() { return tealInk().color(); }
    static theme::Ink tealInk() { return UiRole::teal; }

    // Set by the controller.
    std::function<void()> onClose;
    std::function<void()> onConnected;
    std::function<void()> onMoveUp;
    std::function<void()> onMoveDown;
    // A pick's markup goes to our terminal that has the keyboard focus when the pick comes, if
    // one has it, and is pasted there a moment later if it still has it.
    std::function<late::Target()> focusedTerminal;
    std::function<void(const late::Target&, const QString&)> pasteInto;

    // Both buttons hide when neither way is open; a closed way dims its button.
    void setMoveButtonsEnabled(bool up, bool down);
    bool isMoveUpEnabled() const;
    bool isMoveDownEnabled() const;

    // The connection's life, as the controller asks for it.
    void connect();
    void disconnect();
    void softDisconnect();

    WebPickerConnection& connection() { return *connection_; }
    PickListModel& pickList() { return *picks_; }
    ScriptConsole& console() { return *console_; }
    WebPickerHotReload& hotReload() { return *hotReload_; }

    void showDisconnectedState();
    void showConnectingState(const LocText& text);
    void showConnectedState(const QString& hostname, bool navigating);
    void refreshLanguage();
    QString statusText() const;
    QColor statusColor() const;

    static constexpr int kPasteDelayMs = 150;
    static constexpr int kMaxTabRows = 8;
    static constexpr int kSuggestionsHideDelayMs = 150;
    // A refusal is a sentence to read, not a glance.
    static constexpr int kRefusedFeedbackMs = 8000;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class WebPickerTestAccess;

    void setupUI();
    void bindConnection();
    void bindPicks();
    void bindHotReload();
    void layoutContents();
    void styleTealButton(QPushButton* button, bool enabled);
    void setStatusLabelTrailing(bool connected);
    void showPickButton();
    void connectionEnded(const LocText& message);
    // Says where the connection stands, in the current language.
    void setStatus(const LocText& text);
    LocText status_;

    // The address bar and the tab switcher.
    void navigateURL();
    // The page's address, remembered; in the field too unless the field has the keyboard or holds
    // what the user typed there.
    void showPageAddress(const QString& url);
    // The field shows the page's address again, as nobody typed in it.
    void restorePageAddress();
    // The field holds `text`, cut to nothing where it is longer than the field takes.
    void setFieldText(const QString& text);
    // Leaves the field after a navigation the user asked for: what was sent stays in view, and the
    // page's next address replaces it.
    void leaveFieldAfterNavigating();
    QString pageAddress_;
    void addToHistory(const QString& url);
    void updateSuggestions(const QString& query);
    void hideSuggestions();
    void selectSuggestion(const QString& url);
    void toggleTabSwitcher();
    void showTabRows(std::vector<devtools::ListedPage> pages);
    // The JSON address under the title names the port in use.
    void showDebugPort();
    void hideTabBox();
    void selectTab(const QString& webSocketUrl);

    // The watch row of hot reload.
    void selectWatchFolder();
    void showWatchRow(bool folderButton);
    void setWatchRowHeight(int height, int durationMs);
    void openDebugJSON();

    Defaults& defaults_;
    WebPickerConnection* connection_ = nullptr;
    PickListModel* picks_ = nullptr;
    ScriptConsole* console_ = nullptr;
    WebPickerHotReload* hotReload_ = nullptr;

    QPushButton* moveUpBtn_ = nullptr;
    QPushButton* moveDownBtn_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QPushButton* closeBtn_ = nullptr;
    QLabel* debugLink1_ = nullptr;
    QLabel* debugLink2_ = nullptr;
    QWidget* titleSep_ = nullptr;
    StatusDotView* statusDot_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QPushButton* pickBtn_ = nullptr;
    QPushButton* connectBtn_ = nullptr;
    QPushButton* disconnectBtn_ = nullptr;
    QWidget* urlBg_ = nullptr;
    VertCenteredTextField* urlField_ = nullptr;
    QPushButton* tabSwitcherBtn_ = nullptr;
    QPushButton* hotReloadBtn_ = nullptr;
    QWidget* tabBox_ = nullptr;
    int tabBoxH_ = 0;
    // Escape or a click elsewhere closes the tab list, or drops a list still being fetched.
    DropDownDismissal* tabBoxDismissal_ = nullptr;
    quint64 tabListRequest_ = 0;
    QWidget* watchRow_ = nullptr;
    QPushButton* watchFolderBtn_ = nullptr;
    QLabel* watchStatusLabel_ = nullptr;
    int watchRowH_ = 0;
    QPushButton* replBtn_ = nullptr;
    ScriptConsoleView* consoleView_ = nullptr;
    QWidget* previewSep_ = nullptr;
    PickListView* pickListView_ = nullptr;
    bool statusLabelTrailingConnected_ = false;
    // A page is shown and has come: a pick may start.
    bool pageReady_ = false;
    QWidget* suggestBox_ = nullptr;
    int suggestBoxH_ = 0;
};
