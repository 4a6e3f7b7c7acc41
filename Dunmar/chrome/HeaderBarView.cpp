#include "chrome/HeaderBarView.h"

#include "actions/ChordText.h"
#include "chrome/ChromeController.h"
#include "chrome/ChromeStyle.h"
#include "chrome/EdgeStrip.h"
#include "chrome/HorizontalScrollArea.h"
#include "chrome/HoverButton.h"
#include "chrome/SplitIconButton.h"
#include "chrome/SymbolHoverButton.h"
#include "chrome/TabItemView.h"
#include "localisation/KeyNames.h"
#include "localisation/LanguageNotifier.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "platform/PushToTalkKeys.h"

#include <QDragEnterEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The tinted overlay shown while a file is dragged over the bar.
class DropOverlay : public QWidget {
public:
    explicit DropOverlay(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), theme::color(UiRole::accent, 0.18));
    }
};

// Local files among the dragged URLs, in their order.
QList<QUrl> fileUrls(const QMimeData* mime) {
    QList<QUrl> out;
    if (!mime || !mime->hasUrls()) return out;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile()) out << url;
    return out;
}

} // namespace

HeaderBarView::HeaderBarView(QWidget* parent)
    : QWidget(parent), pushToTalkKeyName_([] { return pushToTalkKeyName(0); }) {
    setAttribute(Qt::WA_StyledBackground, false);
    setCursor(Qt::ArrowCursor);
    resize(width(), barHeight);
    theme::declareSurface(this, UiRole::bar);
    // The tabs take their default colour from the theme when they are built.
    theme::follow(this, [this] { forceRefresh(); });

    tabScrollView_ = new HorizontalScrollArea(this);
    tabContainer_ = new QWidget;
    tabContainer_->setAttribute(Qt::WA_TranslucentBackground);
    tabContainer_->resize(0, kTabHeight);
    tabScrollView_->setContent(tabContainer_);
    // The wheel steps through whole tabs, so that no tab shows cut to its close button.
    tabScrollView_->viewport()->installEventFilter(this);
    for (const int direction : {-1, 1}) {
        auto* sign = new HoverButton(QString(), 10, QFont::Medium, UiRole::secondaryText, UiRole::text,
                                     UiRole::clear, UiRole::controlHover, UiRole::controlPressed, 4, this);
        sign->onClick = [this, direction] { scrollTabs(direction); };
        sign->hide();
        (direction < 0 ? overflowLeft_ : overflowRight_) = sign;
    }

    buildButtons();
    applyTooltips();

    leftEdge_ = new EdgeStrip(Qt::SizeHorCursor, this);
    rightEdge_ = new EdgeStrip(Qt::SizeHorCursor, this);

    setAcceptDrops(true);
    dropOverlay_ = new DropOverlay(this);
    dropOverlay_->hide();

    connect(&LanguageNotifier::shared(), &LanguageNotifier::appLanguageChanged, this,
            &HeaderBarView::refreshLanguage);
    layoutBar();
}

HeaderBarView::~HeaderBarView() = default;

void HeaderBarView::buildButtons() {
    const theme::Ink accent = UiRole::accent;

    addBtn_ = new HoverButton(QStringLiteral("+"), 18, QFont::Medium, UiRole::icon, accent, UiRole::clear,
                              accent.faded(0.12), accent.faded(0.25), 6, this);
    addBtn_->setHoverScale(1.3);
    addBtn_->onClick = [this] { showNewTabMenu(); };

    auto textButton = [this](const QString& title, const theme::Ink& hover,
                             std::function<void()> HeaderBarView::*callback) {
        auto* b = new HoverButton(title, 9, QFont::Bold, UiRole::secondaryText, hover, UiRole::clear,
                                  hover.faded(0.12), hover.faded(0.25), 4, this);
        b->setHoverScale(1.15);
        QPointer<HeaderBarView> self(this);
        b->onClick = [self, callback] {
            if (self && (self->*callback)) (self->*callback)();
        };
        return b;
    };
    auto symbolButton = [this](const QString& symbol, const theme::Ink& normal, const theme::Ink& hover,
                               const theme::Ink& tint, std::function<void()> HeaderBarView::*callback) {
        auto* b = new SymbolHoverButton(symbol, 11, normal, hover, UiRole::clear, tint.faded(0.12),
                                        tint.faded(0.25), 4, this);
        b->setImageSide(13);
        b->setHoverScale(1.12);
        if (callback) {
            QPointer<HeaderBarView> self(this);
            b->onClick = [self, callback] {
                if (self && (self->*callback)) (self->*callback)();
            };
        }
        return b;
    };

    splitVBtn_ = new SplitIconButton(true, this);
    splitHBtn_ = new SplitIconButton(false, this);
    {
        QPointer<HeaderBarView> self(this);
        splitVBtn_->onClick = [self] {
            if (self && self->onSplitVertical) self->onSplitVertical();
        };
        splitHBtn_->onClick = [self] {
            if (self && self->onSplitHorizontal) self->onSplitHorizontal();
        };
    }
    gitBtn_ = textButton(QStringLiteral("GIT"), UiRole::orange, &HeaderBarView::onGitToggle);
    webPickerBtn_ = textButton(QStringLiteral("</>"), UiRole::green, &HeaderBarView::onWebPickerToggle);
    sshBtn_ = textButton(QStringLiteral("SSH"), UiRole::blue, &HeaderBarView::onSSHToggle);

    micBtn_ = symbolButton(QStringLiteral("mic"), UiRole::icon, UiRole::blue, UiRole::blue, nullptr);
    {
        QPointer<HeaderBarView> self(this);
        micBtn_->onClick = [self] {
            if (self) self->micClicked();
        };
    }
    fileOpenBtn_ =
        symbolButton(QStringLiteral("folder"), UiRole::icon, accent, accent, &HeaderBarView::onFileOpen);
    fileSaveBtn_ = symbolButton(QStringLiteral("square.and.arrow.down"), UiRole::icon, accent, accent,
                                &HeaderBarView::onFileSave);
    fileSaveAsBtn_ = symbolButton(QStringLiteral("square.and.arrow.down.on.square"), UiRole::icon, accent,
                                  accent, &HeaderBarView::onFileSaveAs);
    previewBtn_ = symbolButton(QStringLiteral("eye"), UiRole::icon, UiRole::text, UiRole::blue,
                               &HeaderBarView::onPreviewToggle);
    for (QWidget* b : {static_cast<QWidget*>(fileOpenBtn_), static_cast<QWidget*>(fileSaveBtn_),
                       static_cast<QWidget*>(fileSaveAsBtn_), static_cast<QWidget*>(previewBtn_)})
        b->hide();
}

void HeaderBarView::applyTooltips() {
    // Looked up afresh each time, so that a change of language shows at once.
    micBtn_->setToolTip(qs(Loc::tooltipDictation(pushToTalkKeyName_().toStdString())));
    fileOpenBtn_->setToolTip(qs(Loc::tooltipOpenFile()));
    fileSaveBtn_->setToolTip(chordtext::tooltip(qs(Loc::tooltipSave()), Action::save));
    fileSaveAsBtn_->setToolTip(chordtext::tooltip(qs(Loc::tooltipSaveAs()), Action::saveAs));
    previewBtn_->setToolTip(qs(previewActive_ ? Loc::tooltipClosePreview() : Loc::tooltipTogglePreview()));
}

void HeaderBarView::setPushToTalkKeyName(const LocText& name) {
    pushToTalkKeyName_ = name;
    applyTooltips();
}

void HeaderBarView::refreshLanguage() {
    applyTooltips();
}

QList<QWidget*> HeaderBarView::toolButtons() const {
    return {splitVBtn_, splitHBtn_,   gitBtn_,      webPickerBtn_,  sshBtn_,
            micBtn_,    fileOpenBtn_, fileSaveBtn_, fileSaveAsBtn_, previewBtn_};
}

void HeaderBarView::layoutBar() {
    const int w = width();
    const int h = height();
    const QRect add(w - trailingRoom_ - 12 - 24, (h - 24) / 2, 24, 24);
    addBtn_->setFrame(add);

    // The row of tool buttons ends 6 pixels before "+"; hidden buttons take no room.
    auto sizeOf = [this](QWidget* b) {
        if (b == splitVBtn_ || b == splitHBtn_) return QSize(20, 20);
        if (b == gitBtn_ || b == webPickerBtn_ || b == sshBtn_ || b == micBtn_) return QSize(30, 20);
        return QSize(26, 20);
    };
    // The buttons this kind of tab has; in a window too narrow for them and a tab, those at the
    // left of the row give way (each has its chord and its command in the palette), so that a tab
    // always shows and nothing lies over another.
    const bool editor = fileButtonsVisible_.value_or(false);
    const auto isWanted = [this, editor](const QWidget* b) {
        if (b == micBtn_) return true;
        if (b == previewBtn_) return editor && previewButtonVisible_.value_or(false);
        if (b == fileOpenBtn_ || b == fileSaveBtn_ || b == fileSaveAsBtn_) return editor;
        return !editor;
    };
    QList<QWidget*> row;
    for (QWidget* b : toolButtons())
        if (isWanted(b)) row << b;
    const auto widthOf = [&sizeOf](const QList<QWidget*>& buttons) {
        int width = 0;
        for (QWidget* b : buttons) width += sizeOf(b).width();
        return buttons.size() > 1 ? width + 4 * int(buttons.size() - 1) : width;
    };
    // A strip too narrow for all its tabs shows one at the least, between the two signs.
    constexpr int oneTab = kMinTabWidth + 2 * (kOverflowSignWidth + kTabGap);
    while (!row.isEmpty() && add.left() - 6 - widthOf(row) - 4 - kStripLeft < oneTab) row.removeFirst();
    for (QWidget* b : toolButtons())
        if (b->isHidden() == row.contains(b)) b->setVisible(row.contains(b));
    const int stackLeft = add.left() - 6 - widthOf(row);
    int x = stackLeft;
    for (QWidget* b : row) {
        const QSize s = sizeOf(b);
        static_cast<BaseHoverButton*>(b)->setFrame(QRect(x, (h - s.height()) / 2, s.width(), s.height()));
        x += s.width() + 4;
    }

    const int stripRight = stackLeft - 4;
    stripWidth_ = std::max(0, stripRight - kStripLeft);
    layoutTabStrip();

    leftEdge_->setGeometry(0, 0, kEdgeWidth, h);
    rightEdge_->setGeometry(w - kEdgeWidth, 0, kEdgeWidth, h);
    leftEdge_->raise();
    rightEdge_->raise();
    dropOverlay_->setGeometry(rect());
    dropOverlay_->raise();

    // A strip of another width lays its tabs out afresh.
    if (stripWidth_ != lastScrollWidth_ && lastCount_ >= 1) {
        lastScrollWidth_ = stripWidth_;
        forceRefresh();
    }
}

void HeaderBarView::setTrailingRoom(int width) {
    width = std::max(0, width);
    if (width == trailingRoom_) return;
    trailingRoom_ = width;
    layoutBar();
}

void HeaderBarView::resizeEvent(QResizeEvent*) {
    layoutBar();
}

void HeaderBarView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), theme::color(UiRole::bar));
    // A faint top light gives the bar its glassy edge; the separator closes it at the bottom.
    QLinearGradient sheen(0, 0, 0, height());
    sheen.setColorAt(0, theme::color(UiRole::separator, 0.4));
    sheen.setColorAt(1, theme::color(UiRole::separator, 0.0));
    p.fillRect(rect(), sheen);
    p.fillRect(QRect(0, height() - 1, width(), 1), theme::color(UiRole::separator));
}

void HeaderBarView::setGitActive(bool active) {
    gitBtn_->setActive(active);
}
void HeaderBarView::setWebPickerActive(bool active) {
    webPickerBtn_->setActive(active);
}
void HeaderBarView::setSSHActive(bool active) {
    sshBtn_->setActive(active);
}

void HeaderBarView::setSplitActive(bool vertical, bool active) {
    splitVBtn_->setActive(vertical && active);
    splitHBtn_->setActive(active && !vertical);
}

void HeaderBarView::resetSplitButtons() {
    splitVBtn_->setActive(false);
    splitHBtn_->setActive(false);
}

void HeaderBarView::setFileButtonsVisible(bool visible) {
    // Unchanged, nothing is laid out again: an idle window must not repaint itself.
    if (fileButtonsVisible_ == visible) return;
    fileButtonsVisible_ = visible;
    // The preview button belongs to editor tabs only; setPreviewButtonVisible decides there.
    if (!visible) previewButtonVisible_ = false;
    layoutBar();
}

void HeaderBarView::setPreviewButtonVisible(bool visible) {
    if (previewButtonVisible_ == visible) return;
    previewButtonVisible_ = visible;
    layoutBar();
}

void HeaderBarView::setPreviewActive(bool active) {
    previewActive_ = active;
    previewBtn_->setActive(active);
    previewBtn_->setToolTip(qs(active ? Loc::tooltipClosePreview() : Loc::tooltipTogglePreview()));
}

void HeaderBarView::updateMicButton(const DictationState& state) {
    using Kind = DictationState::Kind;
    switch (state.kind) {
    case Kind::starting:
    case Kind::listening:
    case Kind::transcribing:
        micBtn_->setSymbol(QStringLiteral("mic.fill"), theme::Ink(UiRole::red));
        break;
    case Kind::error:
        micBtn_->setSymbol(QStringLiteral("mic.slash"), theme::Ink(UiRole::orange));
        break;
    case Kind::idle:
    case Kind::requesting:
    case Kind::stopping:
        micBtn_->setSymbol(QStringLiteral("mic"));
        break;
    }
}

void HeaderBarView::micClicked() {
    DictationControl* dictation = DictationControl::shared();
    if (!dictation) return;
    const DictationState::Kind kind = dictation->state().kind;
    // Stopping does nothing after a failure, so a click there starts afresh, as from rest.
    if (kind == DictationState::Kind::idle || kind == DictationState::Kind::error)
        dictation->start();
    else
        dictation->stopAndCommit();
}

void HeaderBarView::showNewTabMenu() {
    if (newTabMenu_) newTabMenu_->deleteLater();
    auto* menu = new QMenu(this);
    // Drawn like every other menu, in the application's style of the active theme.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setFont(chrome::systemFont(13));
    QPointer<HeaderBarView> self(this);
    menu->addAction(qs(Loc::newTabMenuTerminal()), this, [self] {
        if (self && self->onAddTab) self->onAddTab();
    });
    menu->addAction(qs(Loc::newTabMenuEditor()), this, [self] {
        if (self && self->onAddEditorTab) self->onAddEditorTab();
    });
    newTabMenu_ = menu;
    menu->popup(addBtn_->mapToGlobal(QPoint(0, addBtn_->frame().height() + 4)));
}

bool HeaderBarView::inEdgeStrip(const QPointF& p) const {
    return p.x() < kEdgeWidth || p.x() >= width() - kEdgeWidth;
}

void HeaderBarView::startWindowDrag(QMouseEvent* event) {
    windowDrag_ = WindowDrag{event->globalPosition(), window()->geometry().topLeft()};
}

void HeaderBarView::mousePressEvent(QMouseEvent* event) {
    // The strips along the ends belong to the window's resize handling.
    if (event->button() != Qt::LeftButton || inEdgeStrip(event->position())) {
        event->ignore();
        return;
    }
    startWindowDrag(event);
    event->accept();
}

void HeaderBarView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || inEdgeStrip(event->position())) {
        event->ignore();
        return;
    }
    startWindowDrag(event);
    event->accept();
    if (onDoubleClick) onDoubleClick();
}

void HeaderBarView::mouseMoveEvent(QMouseEvent* event) {
    ChromeController* controller = ChromeController::installed();
    // Only a drag that began on the bar moves the window: the moves of a press that a button or a
    // tab took come here too once that child lets them pass, and must not move it.
    if (!(event->buttons() & Qt::LeftButton) || !windowDrag_ || !controller ||
        !controller->isWindowDetached()) {
        event->ignore();
        return;
    }
    // By the pointer's motion since the press, whatever frame the window has.
    const QPointF moved = event->globalPosition() - windowDrag_->pointer;
    QRect frame = window()->geometry();
    frame.moveTopLeft(windowDrag_->window + moved.toPoint());
    window()->setGeometry(frame);
    event->accept();
}

void HeaderBarView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) windowDrag_.reset();
    event->ignore();
}

void HeaderBarView::setDropHighlight(bool on) {
    dropHighlight_ = on;
    dropOverlay_->setVisible(on);
    if (on) dropOverlay_->raise();
}

void HeaderBarView::dragEnterEvent(QDragEnterEvent* event) {
    if (fileUrls(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    setDropHighlight(true);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void HeaderBarView::dragMoveEvent(QDragMoveEvent* event) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void HeaderBarView::dragLeaveEvent(QDragLeaveEvent* event) {
    setDropHighlight(false);
    event->accept();
}

void HeaderBarView::dropEvent(QDropEvent* event) {
    setDropHighlight(false);
    const QList<QUrl> urls = fileUrls(event->mimeData());
    // Only the first file counts; a folder or a missing file is refused without a word.
    if (urls.isEmpty()) {
        event->ignore();
        return;
    }
    const QFileInfo info(urls.first().toLocalFile());
    if (!info.exists() || info.isDir()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (onFileDropped) onFileDropped(urls.first());
}
