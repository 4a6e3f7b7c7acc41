#include "chrome/FooterBarView.h"

#include "actions/ChordText.h"
#include "chrome/BadgeButton.h"
#include "chrome/ChromeController.h"
#include "chrome/ChromeStyle.h"
#include "chrome/EdgeStrip.h"
#include "chrome/GearButton.h"
#include "chrome/HorizontalScrollArea.h"
#include "chrome/KeyPrefixLabel.h"
#include "chrome/QuitButton.h"
#include "chrome/ShellButton.h"
#include "chrome/SymbolHoverButton.h"
#include "chrome/UsageBadge.h"
#include "localisation/LanguageNotifier.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "localisation/LocText.h"
#include "platform/Geometry.h"
#include "platform/Shells.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace {

QWidget* makeContent() {
    auto* content = new QWidget;
    content->setAttribute(Qt::WA_TranslucentBackground);
    return content;
}

} // namespace

FooterBarView::FooterBarView(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::ArrowCursor);
    theme::declareSurface(this, UiRole::bar);
    build();
    resize(width(), barHeight);
    layoutBar();
}

void FooterBarView::runCallback(std::function<void()> FooterBarView::*callback) {
    if (this->*callback) (this->*callback)();
}

void FooterBarView::build() {

    linksScroll_ = new HorizontalScrollArea(this);
    linksContent_ = makeContent();
    linksScroll_->setContent(linksContent_);
    rechtsScroll_ = new HorizontalScrollArea(this);
    rechtsContent_ = makeContent();
    rechtsScroll_->setContent(rechtsContent_);

    QPointer<FooterBarView> self(this);
    auto bind = [self](std::function<void()> FooterBarView::*callback) {
        return [self, callback] {
            if (self) self->runCallback(callback);
        };
    };

    // Left group: editor modes (hidden until an editor tab shows), then the shells.
    const struct {
        const char* title;
        UiRole accent;
    } modes[] = {{"NORMAL", UiRole::secondaryText}, {"NANO", UiRole::green}, {"VIM", UiRole::blue}};
    for (int i = 0; i < 3; ++i) {
        auto* b = new ShellButton(QString::fromUtf8(modes[i].title), modes[i].accent, linksContent_);
        // "NANO" and "VIM" are the programs' names; the plain mode has a word in each language.
        if (i == 0) keepRelabelled(b, [b] { b->setTitle(qs(Loc::editorModeNormal())); });
        const auto mode = static_cast<EditorInputMode>(i);
        b->onClick = [self, mode] {
            if (!self) return;
            if (self->onEditorModeChange) self->onEditorModeChange(mode);
            self->setActiveEditorMode(mode);
        };
        b->hide();
        editorModeButtons_ << b;
    }
    // Each shell's button shows the key that switches to it after the modifiers the three share,
    // written once before them ("Ctrl+Alt+" "1 zsh" "2 bash" "3 sh").
    const UiRole accents[] = {UiRole::blue, UiRole::green, UiRole::orange};
    const QString shellModifiers = chordtext::badgeFor(actions::switchShell(0)).modifiers;
    shellPrefix_ = new KeyPrefixLabel(shellModifiers, UiRole::secondaryText, linksContent_);
    for (int i = 0; i < 3; ++i) {
        const chordtext::Badge chord = chordtext::badgeFor(actions::switchShell(i));
        const QString own = chord.modifiers == shellModifiers ? QString() : chord.modifiers;
        const QString name = shells::offered()[i].name;
        auto* b =
            new ShellButton(QStringLiteral("%1%2 %3").arg(own, chord.key, name), accents[i], linksContent_);
        b->setAccessibleName(QStringLiteral("%1 %2").arg(chord.text(), name));
        b->setToolTip(chordtext::wordsFor(actions::switchShell(i)));
        b->onClick = [self, i] {
            if (self && self->onSwitchShell) self->onSwitchShell(i);
        };
        shellButtons_ << b;
    }

    // Right group. The hot key's cap names the key grabbed from the desktop ("Ctrl+" "`").
    const chordtext::Badge hotKey = chordtext::badgeFor(Action::toggleWindow);
    toggleBadge_ = new BadgeButton(hotKey.modifiers, hotKey.key, theme::Ink(UiRole::orange), rechtsContent_);
    toggleBadge_->setToolTip(chordtext::wordsFor(Action::toggleWindow));
    // A screen reader names a key cap by its command; its keys are its description.
    const auto nameCap = [](BadgeButton* b, const LocText& command, Action action) {
        keepRelabelled(b, [b, command] { b->setAccessibleName(command()); });
        b->setAccessibleDescription(chordtext::wordsFor(action));
    };
    nameCap(toggleBadge_, Loc::showHide, Action::toggleWindow);
    toggleBadge_->onClick = bind(&FooterBarView::onToggleWindow);
    // The key caps show the chord bound to each command in the bindings table. The commands' own
    // modifiers ("Ctrl+Shift+", those of a new tab) are written once before their caps, which then
    // name the rest ("T", "Alt+D"); the caps without them come first.
    const struct {
        Action action;
        std::optional<theme::Ink> accent;
        std::function<void()> FooterBarView::*callback;
        LocText command;
    } shortcuts[] = {
        {Action::switchSplitPane, theme::Ink(UiRole::green), &FooterBarView::onSwitchSplitPane,
         Loc::paletteSwitchPane},
        {Action::newTab, std::nullopt, &FooterBarView::onNewTab, Loc::newTab},
        {Action::newEditorTab, theme::Ink(UiRole::blue), &FooterBarView::onNewEditorTab, Loc::newEditorTab},
        {Action::closeTab, std::nullopt, &FooterBarView::onCloseTab, Loc::closeTab},
        {Action::splitSideBySide, std::nullopt, &FooterBarView::onSplitV, Loc::splitVertical},
        {Action::splitStacked, std::nullopt, &FooterBarView::onSplitH, Loc::splitHorizontal},
    };
    const QString commandModifiers = chordtext::badgeFor(Action::newTab).modifiers;
    capsPrefix_ = new KeyPrefixLabel(commandModifiers, UiRole::secondaryText, rechtsContent_);
    for (const auto& s : shortcuts) {
        const chordtext::Badge chord = chordtext::badgeFor(s.action);
        const bool shared = chord.modifiers.startsWith(commandModifiers);
        auto* b = new BadgeButton(shared ? chord.modifiers.mid(commandModifiers.size()) : chord.modifiers,
                                  chord.key, s.accent, rechtsContent_);
        nameCap(b, s.command, s.action);
        b->setToolTip(chordtext::wordsFor(s.action));
        b->onClick = bind(s.callback);
        tabShortcutBadges_ << b;
        if (shared) sharedPrefixBadges_ << b;
    }
    toggleBadge_->setHoverScale(1.08);
    for (BadgeButton* b : tabShortcutBadges_) b->setHoverScale(1.08);

    printerBtn_ =
        new SymbolHoverButton(QStringLiteral("printer"), 16, UiRole::icon, UiRole::text, UiRole::clear,
                              UiRole::controlHover, UiRole::controlPressed, 4, rechtsContent_);
    printerBtn_->setImageSide(18);
    printerBtn_->setHoverScale(1.12);
    keepRelabelled(printerBtn_, [b = printerBtn_] { b->setToolTip(qs(Loc::tooltipPrint())); });
    printerBtn_->onClick = bind(&FooterBarView::onPrint);

    formatBtn_ =
        new SymbolHoverButton(QStringLiteral("curlybraces"), 12, UiRole::icon, UiRole::text, UiRole::clear,
                              UiRole::controlHover, UiRole::controlPressed, 4, rechtsContent_);
    formatBtn_->setImageSide(14);
    formatBtn_->setHoverScale(1.12);
    keepRelabelled(formatBtn_, [b = formatBtn_] {
        b->setToolTip(chordtext::tooltip(qs(Loc::tooltipFormatDoc()), Action::formatDocument));
    });
    formatBtn_->onClick = bind(&FooterBarView::onFormatDocument);
    formatBtn_->hide();

    gearBtn_ = new GearButton(rechtsContent_);
    gearBtn_->onClick = bind(&FooterBarView::onSettings);
    quitBtn_ = new QuitButton(rechtsContent_);
    // Reaches only the controller, which decides whether and how to quit.
    quitBtn_->onClick = [] {
        if (ChromeController* controller = ChromeController::installed()) controller->handleQuitRequest();
    };

    // Resize strips along the sides and the bottom, with the window's resize cursors.
    for (Qt::CursorShape shape :
         {Qt::SizeVerCursor, Qt::SizeHorCursor, Qt::SizeHorCursor, Qt::SizeBDiagCursor, Qt::SizeFDiagCursor})
        edgeStrips_ << new EdgeStrip(shape, this);
    // The corner square beside the bottom-right diagonal keeps the arrow but still passes through.
    edgeStrips_ << new EdgeStrip(Qt::ArrowCursor, this);
}

void FooterBarView::setUsageBadge(UsageBadge* badge) {
    if (usageBadge_ == badge) return;
    if (usageBadge_) usageBadge_->deleteLater();
    usageBadge_ = badge;
    if (badge) {
        badge->setParent(linksContent_);
        QPointer<FooterBarView> self(this);
        badge->onClick = [self] {
            if (self && self->onUsageBadgeClick) self->onUsageBadgeClick();
        };
        badge->installEventFilter(this);
    }
    setUsageBadgeShown(usageBadgeShown_);
}

void FooterBarView::setUsageBadgeShown(bool shown) {
    usageBadgeShown_ = shown;
    if (usageBadge_ && !shown) usageBadge_->hide();
    layoutBar();
}

bool FooterBarView::eventFilter(QObject* watched, QEvent* event) {
    // A badge that changes its size hint asks for a new place.
    if (watched == usageBadge_ && event->type() == QEvent::LayoutRequest) layoutBar();
    return QWidget::eventFilter(watched, event);
}

void FooterBarView::update(const QString& shell) {
    for (int i = 0; i < shellButtons_.size(); ++i)
        shellButtons_[i]->setActive(i < shells::offered().size() && shells::offered()[i].path == shell);
}

void FooterBarView::setEditorMode(bool editor) {
    // Unchanged, nothing is laid out again: an idle window must not repaint itself.
    if (editorMode_ == editor) return;
    editorMode_ = editor;
    // Which items show is the layout's to say: the kind of tab, then the room.
    layoutBar();
}

void FooterBarView::setActiveEditorMode(EditorInputMode mode) {
    for (int i = 0; i < editorModeButtons_.size(); ++i)
        editorModeButtons_[i]->setActive(i == static_cast<int>(mode));
}

QList<FooterBarView::GivingWay> FooterBarView::givingWayOrder() const {
    // The key caps first, from the one least needed (each is its chord written out), then the tools
    // that are chords and commands too, the hot key's cap, the usage badge, and the shells from the
    // last. What stays longest is what the user reaches only here: the editor modes, settings and
    // quit never go.
    QList<GivingWay> order;
    const struct {
        int index;
        Action action;
    } caps[] = {{5, Action::splitStacked}, {4, Action::splitSideBySide}, {3, Action::closeTab},
                {2, Action::newEditorTab}, {0, Action::switchSplitPane}, {1, Action::newTab}};
    for (const auto& cap : caps) order << GivingWay{tabShortcutBadges_[cap.index], cap.action};
    order << GivingWay{formatBtn_, Action::formatDocument} << GivingWay{printerBtn_, Action::print}
          << GivingWay{toggleBadge_, Action::toggleWindow};
    if (usageBadge_) order << GivingWay{usageBadge_, std::nullopt};
    for (int i = int(shellButtons_.size()) - 1; i >= 0; --i)
        order << GivingWay{shellButtons_[i], actions::switchShell(i)};
    return order;
}

bool FooterBarView::wantsItem(const QWidget* item) const {
    const bool editor = editorMode_.value_or(false);
    if (item == usageBadge_.data()) return usageBadgeShown_;
    if (item == formatBtn_) return editor;
    for (const ShellButton* b : editorModeButtons_)
        if (item == b) return editor;
    for (const ShellButton* b : shellButtons_)
        if (item == b) return !editor;
    // Switching panes, closing with the badge and splitting side by side belong to terminals.
    for (int i : {0, 3, 4})
        if (item == tabShortcutBadges_[i]) return !editor;
    return true;
}

FooterBarView::GroupWidths FooterBarView::layGroups(const std::function<bool(QWidget*)>& shown, bool apply) {
    const qreal h = height();
    // Items are centred on a line 2 pixels above the middle, measured from the bottom.
    const qreal c = h * 0.5 + 2;
    auto place = [h, apply](QWidget* widget, const QRectF& bottomUp) {
        if (!apply) return;
        const QRect r = geometry::flippedPixels(bottomUp, h);
        if (auto* button = qobject_cast<BaseHoverButton*>(widget))
            button->setFrame(r);
        else
            widget->setGeometry(r);
    };

    // Left group.
    qreal x = 20;
    if (usageBadge_ && shown(usageBadge_)) {
        const QSize s = usageBadge_->sizeHint();
        place(usageBadge_, QRectF(20, c - s.height() / 2.0, s.width(), s.height()));
        x = 20 + s.width() + 12;
    }
    // The buttons are at least as wide as the original fixed sizes and as wide as their titles.
    for (ShellButton* b : editorModeButtons_) {
        if (!shown(b)) continue;
        const int bw = std::max(54, b->sizeHint().width());
        place(b, QRectF(x, c - 12, bw, 24));
        x += bw + 4;
    }
    const bool anyShell = std::any_of(shellButtons_.begin(), shellButtons_.end(), shown);
    if (anyShell) {
        const QSize s = shellPrefix_->sizeHint();
        place(shellPrefix_, QRectF(x + 6, c - s.height() / 2.0, s.width(), s.height()));
        x += 6 + s.width();
    }
    for (ShellButton* b : shellButtons_) {
        if (!shown(b)) continue;
        const int bw = std::max(44, b->sizeHint().width());
        place(b, QRectF(x, c - 12, bw, 24));
        x += bw + 4;
    }
    const qreal leftWidth = x + 20;

    // Right group, in its own coordinates.
    auto badgeSize = [](BadgeButton* b) {
        const QSize s = b->sizeHint();
        return QSizeF(std::max(s.width(), 30), std::max(s.height(), 22));
    };
    x = 4;
    if (shown(toggleBadge_)) {
        const QSizeF bs = badgeSize(toggleBadge_);
        place(toggleBadge_, QRectF(4, c - bs.height() / 2, bs.width(), bs.height()));
        x = 4 + bs.width() + 3;
    }
    bool prefixPlaced = false;
    for (BadgeButton* b : tabShortcutBadges_) {
        if (!shown(b)) continue;
        if (!prefixPlaced && sharedPrefixBadges_.contains(b)) {
            const QSize s = capsPrefix_->sizeHint();
            place(capsPrefix_, QRectF(x + 5, c - s.height() / 2.0, s.width(), s.height()));
            x += 5 + s.width() + 2;
            prefixPlaced = true;
        }
        const QSizeF bs = badgeSize(b);
        place(b, QRectF(x, c - bs.height() / 2, bs.width(), bs.height()));
        x += bs.width() + 3;
    }
    if (apply) capsPrefix_->setVisible(prefixPlaced);
    // The tools keep their gap to the caps only after a cap.
    if (x > 4) x += 13;
    if (shown(printerBtn_)) {
        place(printerBtn_, QRectF(x, c - 14, 28, 28));
        x += 32;
    }
    if (shown(formatBtn_)) {
        place(formatBtn_, QRectF(x, c - 12, 24, 24));
        x += 28;
    }
    place(gearBtn_, QRectF(x, c - 12, 24, 24));
    place(quitBtn_, QRectF(x + 28, c - 12, 24, 24));
    const qreal rightWidth = x + 28 + 40;
    return {leftWidth, rightWidth};
}

void FooterBarView::layoutBar() {
    const qreal w = width();
    const qreal h = height();

    // What the tab's kind asks for, less what gives way for room, the least needed first, until
    // both groups fit side by side.
    QSet<QWidget*> gone;
    const auto shownNow = [this, &gone](QWidget* item) { return wantsItem(item) && !gone.contains(item); };
    const auto fits = [&] {
        const GroupWidths needs = layGroups(shownNow, false);
        return needs.left + needs.right <= w;
    };
    for (const GivingWay& candidate : givingWayOrder()) {
        if (fits()) break;
        if (wantsItem(candidate.item)) gone.insert(candidate.item);
    }
    QList<QWidget*> items{toggleBadge_, printerBtn_, formatBtn_};
    for (ShellButton* b : editorModeButtons_) items << b;
    for (ShellButton* b : shellButtons_) items << b;
    for (BadgeButton* b : tabShortcutBadges_) items << b;
    if (usageBadge_) items << usageBadge_;
    // Only what changes is shown or hidden: an idle bar must not repaint itself.
    for (QWidget* item : items)
        if (item->isHidden() == shownNow(item)) item->setVisible(shownNow(item));
    const bool anyShell = std::any_of(shellButtons_.begin(), shellButtons_.end(), shownNow);
    if (shellPrefix_->isHidden() == anyShell) shellPrefix_->setVisible(anyShell);
    const GroupWidths needs = layGroups(shownNow, true);
    const qreal leftWidth = needs.left;
    const qreal rightWidth = needs.right;
    const qreal end = w;

    // Each group gets what it needs while both fit. A bar narrower than the smallest window: the
    // left one keeps at least 40 % of the width (less when it needs less) and the right one the
    // rest; each scrolls inside its share.
    const int leftShown = geometry::roundToPixel(std::min(leftWidth, std::max(0.4 * end, end - rightWidth)));
    linksScroll_->setGeometry(0, 0, leftShown, static_cast<int>(h));
    linksContent_->resize(geometry::roundToPixel(leftWidth), static_cast<int>(h));
    const int rightShown = geometry::roundToPixel(std::max(0.0, std::min(rightWidth, end - leftShown)));
    rechtsScroll_->setGeometry(geometry::roundToPixel(end) - rightShown, 0, rightShown, static_cast<int>(h));
    rechtsContent_->resize(geometry::roundToPixel(rightWidth), static_cast<int>(h));
    // Too narrow: the quit end stays in view and the overflow hides on the left, where it can be
    // scrolled back.
    rechtsScroll_->setKeepEndVisible(rightShown < rightWidth);

    // Resize strips: bottom, left, right, the two lower corners, and the square beside the right one.
    const int W = static_cast<int>(w);
    const int H = static_cast<int>(h);
    const QRect strips[] = {
        {kEdge, H - kEdge, W - 2 * kEdge, kEdge}, {0, 0, kEdge, H - kEdge},
        {W - kEdge, 0, kEdge, H - kEdge},         {0, H - kEdge, kEdge, kEdge},
        {W - kEdge, H - kEdge, kEdge, kEdge},     {W - 2 * kEdge, H - 2 * kEdge, kEdge, kEdge},
    };
    for (int i = 0; i < edgeStrips_.size(); ++i) {
        edgeStrips_[i]->setGeometry(strips[i]);
        edgeStrips_[i]->raise();
    }
}

bool FooterBarView::passesThrough(const QPointF& p) const {
    // Measured from the bottom, as the strips hug the window's lower edge.
    const qreal w = width();
    const qreal y = height() - p.y();
    return p.x() > w - kEdge || y < kEdge || p.x() < kEdge || (y < 2 * kEdge && p.x() > w - 2 * kEdge);
}

void FooterBarView::resizeEvent(QResizeEvent*) {
    layoutBar();
}

void FooterBarView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), theme::color(UiRole::bar));
    QLinearGradient sheen(0, 0, 0, height());
    sheen.setColorAt(0, theme::color(UiRole::separator, 0.35));
    sheen.setColorAt(1, theme::color(UiRole::separator, 0.0));
    p.fillRect(rect(), sheen);
    p.fillRect(QRect(0, 0, width(), 1), theme::color(UiRole::separator));
}

void FooterBarView::mousePressEvent(QMouseEvent* event) {
    // Presses in the edge strips go on to the window, which resizes from there.
    if (passesThrough(event->position()))
        event->ignore();
    else
        event->accept();
}

void FooterBarView::mouseReleaseEvent(QMouseEvent* event) {
    if (passesThrough(event->position()))
        event->ignore();
    else
        event->accept();
}

void FooterBarView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (passesThrough(event->position()))
        event->ignore();
    else
        event->accept();
}
