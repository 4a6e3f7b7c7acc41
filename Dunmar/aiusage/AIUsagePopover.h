#pragma once

#include "aiusage/AIUsageData.h"
#include "theme/UiColors.h"

#include <QDateTime>
#include <QWidget>
#include <functional>
#include <optional>

class QPushButton;

// The small panel above the footer: one bar per usage window with its reset time, the age of the
// data and a refresh button; without data, one status line for the last HTTP status.
class AIUsagePopover : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 220;

    explicit AIUsagePopover(QWidget* parent = nullptr);

    std::function<void()> onRefresh;

    // Rebuilds the panel from `data` (or the status line for `statusCode`) and sets its height; the
    // bottom edge stays where it is. A `failure` of the last refresh is said at the bottom, with
    // the time of the data still shown (the last good answer).
    void update(const std::optional<AIUsageData>& data, int statusCode,
                const std::optional<AIUsageFailure>& failure = std::nullopt);
    // Ends the refresh button's busy look.
    void setRefreshDone();

    QPushButton* refreshButton() const { return refreshBtn_; }
    QWidget* contentStack() const { return contentStack_; }

    // "now", "in 2h 5m", "in 0m", or from 25 hours on the date ("Mon, May 5, 13:00") in the local
    // time zone; in the words and date format of the interface's language.
    static QString formatReset(const QDateTime& resetsAt, const QDateTime& now);
    // "↻ just now" under 5 seconds, else "↻ <seconds>s ago", in the interface's language.
    static QString ageText(const QDateTime& fetchedAt, const QDateTime& now);
    // The status line without data, and its colour.
    static QString statusText(int statusCode);
    // What went wrong with the last refresh.
    static QString failureText(const AIUsageFailure& failure);
    // When the last good answer came: the time of day when it came today, else day and time.
    static QString lastGoodText(const QDateTime& fetchedAt, const QDateTime& now);
    // "Next try at 14:05:30" when the failure was a rate limit that said until when; empty otherwise.
    static QString nextTryText(const AIUsageFailure& failure, const QDateTime& now);

    // The clock the texts are computed against; the tests fix it.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    struct Item;
    double addCategory(std::vector<Item>& items, double y, double w, const QString& title, double util,
                       const std::optional<QDateTime>& resetsAt);
    void doRefresh();
    void setRefreshTint(const theme::Ink& tint);

    QWidget* contentStack_ = nullptr;
    QPushButton* refreshBtn_ = nullptr;
    // What is shown, kept to show it again in another language.
    std::optional<AIUsageData> data_;
    int statusCode_ = 0;
    std::optional<AIUsageFailure> failure_;
};
