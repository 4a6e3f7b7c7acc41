/*
 * Builds the usage panel's child widgets from the latest data, HTTP status and refresh failure,
 * and runs its refresh button. `update` deletes the previous widgets from `contentStack_`. It
 * collects `Item`s whose frames are measured upwards from the bottom edge; `addCategory` supplies
 * each usage window's group. It then resizes the panel so that its bottom edge stays put, flips
 * each frame into widget coordinates and creates a `UsageTrack`, `WrappedText` or `QLabel` for it.
 * A click greys and disables the button and calls `onRefresh`, and `setRefreshDone` undoes that.
 * The static text helpers turn times, status codes and failures into interface-language strings
 * against the replaceable `now` clock.
 */
#include "aiusage/AIUsagePopover.h"

#include "aiusage/AIUsageLevel.h"
#include "aiusage/AIUsageManager.h"
#include "chrome/ChromeStyle.h"
#include "chrome/WrappedText.h"
#include "localisation/LanguageNotifier.h"
#include "localisation/Loc.h"
#include "platform/PlainText.h"
#include "theme/WidgetInks.h"

#include <QFontMetrics>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <cmath>

// The layout below is worked out upwards from the panel's bottom edge, as the panel grows upwards
// from its place above the footer; each item is turned into widget coordinates once the height is
// known.
struct AIUsagePopover::Item {
    enum Kind { label, track } kind;
    QRectF frame; // y measured upwards from the bottom edge
    QString text;
    QFont font;
    theme::Ink color;
    double fill = 0;      // tracks: the filled width
    bool wrapped = false; // labels: breaks between words instead of running past the frame
};

namespace {

// The step upwards after a reset line: its 12-high label plus a 2 gap.
constexpr double kResetLineHeight = 14;

// A moment in local time: the time of day when it falls on today, else day and time.
QString whenText(const QDateTime& at, const QDateTime& now, const QString& timeFormat) {
    // The locale follows the interface language, so month and day names match the rest of the
    // panel.
    const QLocale locale(QString::fromStdString(Loc::lang()));
    const QDateTime local = at.toLocalTime();
    // Both moments are compared as local dates, so "today" is the local calendar day and not the
    // UTC one.
    return local.date() == now.toLocalTime().date()
               ? locale.toString(local.time(), timeFormat)
               : locale.toString(local, QString::fromStdString(Loc::usageDateFormat()));
}

// Plain text: lines may carry what the usage service answered.
QLabel* makeLabel(const QString& text, const QFont& font, const theme::Ink& ink, QWidget* parent) {
    auto* label = new QLabel(parent);
    plaintext::setLabelText(label, text, plaintext::Lines::kept);
    label->setFont(font);
    theme::setTextInk(label, ink);
    return label;
}

// A bar's track with its filled part.
class UsageTrack : public QWidget {
public:
    UsageTrack(double fill, const theme::Ink& color, QWidget* parent)
        : QWidget(parent), fill_(fill), color_(color) {
        theme::declareInk(this, color_, theme::Need::graphic);
    }

protected:
    // The whole widget is painted as the separator-coloured track first; the filled part is then
    // drawn over it from the left edge, `fill_` pixels wide.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(theme::color(UiRole::separator));
        p.drawRoundedRect(QRectF(rect()), 2.5, 2.5);
        if (fill_ <= 0) return;
        p.setBrush(color_.color());
        p.drawRoundedRect(QRectF(0, 0, fill_, height()), 2.5, 2.5);
    }

private:
    double fill_;
    theme::Ink color_;
};

} // namespace

AIUsagePopover::AIUsagePopover(QWidget* parent) : QWidget(parent) {
    theme::declareSurface(this, UiRole::sheet);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(theme::color(UiRole::shadow));
    // The colour is also re-read through `theme::follow`, so the shadow keeps to the shadow role
    // of whichever theme is current.
    theme::follow(shadow, [shadow] { shadow->setColor(theme::color(UiRole::shadow)); });
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 4);
    setGraphicsEffect(shadow);
    // Every widget that `update` builds goes under this holder, so one sweep over its children
    // clears them. The refresh button is a sibling and survives every rebuild.
    contentStack_ = new QWidget(this);
    refreshBtn_ = new QPushButton(QStringLiteral("\u21BB"), this);
    refreshBtn_->setFlat(true);
    refreshBtn_->setFocusPolicy(Qt::NoFocus);
    refreshBtn_->setCursor(Qt::PointingHandCursor);
    refreshBtn_->setFont(chrome::systemFont(13, QFont::Medium));
    setRefreshTint(UiRole::icon);
    connect(refreshBtn_, &QPushButton::clicked, this, &AIUsagePopover::doRefresh);
    // On a language change the tooltip is retitled and the panel is rebuilt from the stored data.
    // The stack is empty only before the first `update`, so there is nothing to rebuild then.
    keepRelabelled(this, [this] {
        refreshBtn_->setToolTip(QString::fromStdString(Loc::tooltipRefreshNow()));
        if (!contentStack_->children().isEmpty()) update(data_, statusCode_, failure_);
    });
}

void AIUsagePopover::setRefreshTint(const theme::Ink& tint) {
    // The sheet is produced by a lambda that holds the tint by value, so it can be rebuilt with
    // the same tint whenever the theme changes.
    theme::setThemedStyleSheet(refreshBtn_, [tint] {
        return QStringLiteral(
                   "QPushButton { color: %1; border: none; background: transparent; padding: 0px; }")
            .arg(theme::css(tint));
    });
}

void AIUsagePopover::doRefresh() {
    // The button stays disabled and grey until `setRefreshDone`. A second click in the meantime
    // cannot start another fetch.
    refreshBtn_->setEnabled(false);
    setRefreshTint(UiRole::disabledText);
    if (onRefresh) onRefresh();
}

void AIUsagePopover::setRefreshDone() {
    refreshBtn_->setEnabled(true);
    setRefreshTint(UiRole::icon);
}

void AIUsagePopover::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(theme::color(UiRole::separator), 1));
    p.setBrush(theme::color(UiRole::sheet));
    // Inset by half a pixel, so the 1-wide border stroke falls on whole pixels inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

void AIUsagePopover::mousePressEvent(QMouseEvent* event) {
    // Clicks on the panel stay with it and never reach what lies below.
    event->accept();
}

QString AIUsagePopover::formatReset(const QDateTime& resetsAt, const QDateTime& now) {
    // Seconds are kept fractional here, so any time already past, or exactly now, gives the "now"
    // text.
    const double left = double(now.msecsTo(resetsAt)) / 1000.0;
    if (left <= 0) return QString::fromStdString(Loc::usageNow());
    const qint64 s = qint64(std::trunc(left));
    // 90000 seconds is 25 hours; from there on the date is shown instead of a countdown.
    if (s >= 90000)
        return QLocale(QString::fromStdString(Loc::lang()))
            .toString(resetsAt.toLocalTime(), QString::fromStdString(Loc::usageDateFormat()));
    // Example: 7530 s gives h = 2 and m = 5, hence "in 2h 5m". 59 s gives m = 0 and the minutes
    // form with 0.
    const qint64 h = s / 3600, m = (s % 3600) / 60;
    if (s >= 3600) return QString::fromStdString(Loc::usageInHoursMinutes(h, m));
    return QString::fromStdString(Loc::usageInMinutes(m));
}

QString AIUsagePopover::ageText(const QDateTime& fetchedAt, const QDateTime& now) {
    // Example: 4.9 s truncates to 4, which is "just now". A `fetchedAt` later than `now` gives a
    // negative age, which also lands under 5.
    const qint64 age = qint64(std::trunc(double(fetchedAt.msecsTo(now)) / 1000.0));
    if (age < 5) return QString::fromStdString(Loc::usageJustNow());
    return QString::fromStdString(Loc::usageSecondsAgo(age));
}

QString AIUsagePopover::statusText(int statusCode) {
    // The no-token marker comes first. 0 means no answer has come yet, and every other code falls
    // through to the generic no-data text with the code in it.
    switch (statusCode) {
    case AIUsageManager::kNoTokenStatus:
        return QString::fromStdString(Loc::noToken());
    case 0:
        return QString::fromStdString(Loc::usageWaiting());
    case 401:
    case 403:
        return QString::fromStdString(Loc::usageInvalidToken());
    case 429:
        return QString::fromStdString(Loc::usageRateLimited());
    default:
        return QString::fromStdString(Loc::usageNoData(statusCode));
    }
}

QString AIUsagePopover::failureText(const AIUsageFailure& failure) {
    switch (failure.kind) {
    case AIUsageFailure::Kind::noAnswer:
        return QString::fromStdString(Loc::usageFailedNetwork());
    case AIUsageFailure::Kind::cutShort: {
        const QString why = failure.reason();
        return QString::fromStdString(why.isEmpty() ? Loc::usageFailedCut()
                                                    : Loc::usageFailedCutWhy(why.toStdString()));
    }
    case AIUsageFailure::Kind::httpStatus:
        return QString::fromStdString(Loc::usageFailedStatus(std::int64_t(failure.httpStatus)));
    case AIUsageFailure::Kind::unreadable:
        return QString::fromStdString(Loc::usageFailedUnreadable());
    case AIUsageFailure::Kind::noToken:
        // A no-token failure shows its own reason when it carries one, else the standard no-token
        // text.
        return failure.reason().isEmpty() ? QString::fromStdString(Loc::noToken()) : failure.reason();
    }
    // Reached only by a kind value that none of the cases name.
    return {};
}

QString AIUsagePopover::nextTryText(const AIUsageFailure& failure, const QDateTime& now) {
    // Empty when the failure gives no retry time or that time is not after `now`. The time carries
    // seconds, as retries can be seconds away.
    if (!failure.retryAt || *failure.retryAt <= now) return {};
    return QString::fromStdString(
        Loc::usageNextTry(whenText(*failure.retryAt, now, QStringLiteral("HH:mm:ss")).toStdString()));
}

QString AIUsagePopover::lastGoodText(const QDateTime& fetchedAt, const QDateTime& now) {
    return QString::fromStdString(
        Loc::usageLastGood(whenText(fetchedAt, now, QStringLiteral("HH:mm")).toStdString()));
}

// Adds one usage window, bottom to top: the optional reset line, the bar with its percentage at
// the right, then the title. Example: with `y` = 30 and a reset time, the reset line is 30–42, the
// track starts at 44, the percentage label at 40, the title at 56, and 78 is returned.
double AIUsagePopover::addCategory(std::vector<Item>& items, double y, double w, const QString& title,
                                   double util, const std::optional<QDateTime>& resetsAt) {
    if (resetsAt) {
        items.push_back(
            {Item::label, QRectF(12, y, w, 12),
             QString::fromStdString(Loc::usageResetAt(formatReset(*resetsAt, now()).toStdString())),
             chrome::monoFont(8), UiRole::secondaryText});
        y += kResetLineHeight;
    }
    const double trackWidth = w - 40;
    // Not a number or below zero fills nothing; anything from 100 on fills the track.
    const double fill = util > 0 ? std::min(util / 100.0, 1.0) * std::max(0.0, trackWidth) : 0.0;
    items.push_back(
        {Item::track, QRectF(12, y, trackWidth, 5), QString(), QFont(), aiusage::levelColor(util), fill});
    // The percentage label starts 4 below the track and runs to `w` + 12, the right edge of the
    // content, beside the track's end.
    items.push_back({Item::label, QRectF(w - 24, y - 4, 36, 14), aiusage::percentText(util),
                     chrome::monoFont(9), UiRole::secondaryText});
    y += 12;
    items.push_back(
        {Item::label, QRectF(12, y, w, 14), title, chrome::monoFont(9, QFont::Bold), UiRole::text});
    return y + 22;
}

void AIUsagePopover::update(const std::optional<AIUsageData>& data, int statusCode,
                            const std::optional<AIUsageFailure>& failure) {
    data_ = data;
    statusCode_ = statusCode;
    failure_ = failure;
    // Only widgets are deleted; any other `QObject` child of the stack is left alone.
    for (QObject* child : contentStack_->children())
        if (child->isWidgetType()) delete child;
    const double W = width();
    // `w` is the inner width, 12 of margin on each side.
    const double w = W - 24;
    std::vector<Item> items;
    double height = 0;
    QRectF refresh;
    // Lines that take as many lines as they need at the panel's width: states, failures.
    // A failure can name a file whose path is longer than the panel is wide: it breaks anywhere
    // where it must, and no part of it is cut off at the right.
    const auto wrappedHeight = [](const QFont& font, int width, const QString& text) {
        chrome::WrappedText measure(font, UiRole::text, Qt::AlignLeft | Qt::AlignTop);
        measure.setText(text);
        // At least 16, so even an empty text keeps one line's height.
        return double(std::max(16, measure.heightForWidth(width)));
    };
    if (data) {
        // Everything in this branch stacks upwards from 12 above the bottom edge. The failure
        // block, if any, comes lowest, then the age line.
        double y = 12;
        if (failure) {
            // The old numbers stay, and say that they are old.
            QString text = failureText(*failure);
            if (const QString next = nextTryText(*failure, now()); !next.isEmpty())
                text += QLatin1Char('\n') + next;
            text += QLatin1Char('\n') + lastGoodText(data->fetchedAt, now());
            const QFont font = chrome::monoFont(8);
            const double textHeight = wrappedHeight(font, int(w), text);
            items.push_back({Item::label, QRectF(12, y, w, textHeight), text, font, UiRole::red, 0, true});
            y += textHeight + 4;
        }
        items.push_back({Item::label, QRectF(12, y, w, 12), ageText(data->fetchedAt, now()),
                         chrome::monoFont(8), UiRole::secondaryText});
        y += 18;
        // The extra-usage bar has no reset line, and a missing utilization shows as 0.
        if (data->extraUsageEnabled)
            y = addCategory(items, y, w, QString::fromStdString(Loc::usageExtra()),
                            data->extraUsageUtilization.value_or(0), std::nullopt);
        // Since `y` grows upwards, the later rows appear higher. From the top of the panel down,
        // the rows therefore read session, weekly all, Opus, then Sonnet.
        const std::pair<const std::optional<AIUsageCategory>*, std::string (*)()> rows[] = {
            {&data->sevenDaySonnet, Loc::usageWeeklySonnet},
            {&data->sevenDayOpus, Loc::usageWeeklyOpus},
            {&data->sevenDay, Loc::usageWeeklyAll},
            {&data->fiveHour, Loc::usageSession}};
        for (const auto& [category, title] : rows)
            if (*category)
                y = addCategory(items, y, w, QString::fromStdString(title()), (*category)->utilization,
                                (*category)->resetsAt);
        items.push_back({Item::label, QRectF(12, y, w, 16), QString::fromStdString(Loc::usageTitle()),
                         chrome::monoFont(11, QFont::Bold), UiRole::text});
        // The heading sits on top, and 24 above `y` holds its 16-high line with a margin.
        height = y + 24;
        // From the bottom, 10 up and 18 high: the button sits at the lower right beside the age
        // line.
        refresh = QRectF(W - 28, 10, 22, 18);
    } else {
        theme::Ink color = UiRole::secondaryText;
        if (statusCode == 401 || statusCode == 403) color = UiRole::red;
        if (statusCode == 429) color = UiRole::orange;
        // An error status has its line already; a refresh that got no usable answer at all says so
        // instead of waiting on.
        QString text = statusText(statusCode);
        // An HTTP-status failure is already named by `statusText`, so it keeps that line and
        // colour. Every other failure kind replaces the text and turns it red.
        if (failure && failure->kind != AIUsageFailure::Kind::httpStatus) {
            text = failureText(*failure);
            color = UiRole::red;
        }
        if (failure)
            if (const QString next = nextTryText(*failure, now()); !next.isEmpty())
                text += QLatin1Char('\n') + next;
        // The state can be longer than the panel is wide (and is, in some languages): it takes
        // as many lines as it needs, and the panel grows upwards for them.
        const QFont font = chrome::monoFont(10);
        // 44 less than the panel width leaves room at the right for the refresh button.
        const int textWidth = int(W) - 44;
        const double textHeight = wrappedHeight(font, textWidth, text);
        items.push_back({Item::label, QRectF(12, 14, textWidth, textHeight), text, font, color, 0, true});
        height = 30 + textHeight;
        // Example: `textHeight` 16 gives `h` = 46. The text's top is then 46 − 14 − 16 = 16 and
        // the button's top 46 − 12 − 18 = 16, so the button lines up with the text's first line
        // whatever the height.
        refresh = QRectF(W - 28, 12 + textHeight - 16, 22, 18);
    }
    // The bottom edge stays; the panel grows or shrinks at the top.
    const int bottom = geometry().bottom() + 1;
    const int h = int(std::lround(height));
    // Only the top moves; `x` and `width` stay as the controller set them.
    setGeometry(x(), bottom - h, width(), h);
    contentStack_->setGeometry(0, 0, width(), h);
    // Example: with `h` = 46, a frame at y 14 and 16 high becomes top 46 − 14 − 16 = 16.
    auto flip = [h](const QRectF& r) {
        return QRect(int(std::lround(r.x())), int(std::lround(h - r.y() - r.height())),
                     int(std::lround(r.width())), int(std::lround(r.height())));
    };
    for (const Item& item : items) {
        QWidget* widget = nullptr;
        if (item.kind == Item::track) {
            widget = new UsageTrack(item.fill, item.color, contentStack_);
        } else if (item.wrapped) {
            auto* text = new chrome::WrappedText(item.font, item.color, Qt::AlignLeft | Qt::AlignTop,
                                                 plaintext::Lines::kept, contentStack_);
            text->setText(item.text);
            widget = text;
        } else {
            widget = makeLabel(item.text, item.font, item.color, contentStack_);
        }
        widget->setGeometry(flip(item.frame));
        // Children added to a widget already on show stay hidden until shown.
        widget->show();
    }
    refreshBtn_->setGeometry(flip(refresh));
    // Keeps the button above the content stack, whose children have just been rebuilt beneath it.
    refreshBtn_->raise();
}
