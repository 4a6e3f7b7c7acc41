// Toasts at the top of the window: where they sit, how they replace each other, clicks, and going.
#include "app/ToastService.h"

#include "chrome/AlertSheetView.h"
#include "chrome/ChromeAnimation.h"
#include "chrome/ChromeTestSupport.h"
#include "chrome/ClickableToastView.h"
#include "chrome/ToastStack.h"
#include "chrome/WrappedText.h"
#include "localisation/Loc.h"
#include "support/HostileText.h"
#include "support/TestLanguage.h"
#include "support/Waits.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <cmath>
#include <gtest/gtest.h>

using namespace chrometest;

namespace {

struct ToastFixture : testing::Test {
    QWidget host;
    ToastService toasts{&host};
    ToastFixture() {
        host.resize(800, 600);
        host.show();
    }
    QList<QWidget*> shown() const {
        QList<QWidget*> out;
        for (QWidget* w : host.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!w->objectName().isEmpty()) out << w;
        return out;
    }
};

bool waitUntil(const std::function<bool()>& condition, int ms = testsupport::kPatienceMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

} // namespace

TEST(ToastLayout, MeasuredFromTheTopCentredAndRoundedToPixels) {
    const ToastGeometry g = ToastService::layout(QSizeF(800, 600), QSizeF(40.2, 18.4), QSizeF(100.5, 18.4));
    // pill 41 + 20; toast 14 + 61 + 11 + 101 + 14; x = (800 - 201) / 2 rounded half away from zero.
    EXPECT_EQ(g.toast, QRect(300, 48, 201, 42));
    EXPECT_EQ(g.pill, QRect(14, 8, 61, 25));
    EXPECT_EQ(g.badge, QRect(0, 3, 61, 19));
    EXPECT_EQ(g.text, QRect(86, 11, 101, 19));

    // A one-letter badge still gets its 20 points of padding.
    const ToastGeometry narrow = ToastService::layout(QSizeF(300, 200), QSizeF(9, 18), QSizeF(0, 18));
    EXPECT_EQ(narrow.pill.width(), 29);
    EXPECT_EQ(narrow.toast.width(), 14 + 29 + 11 + 0 + 14);
    EXPECT_EQ(narrow.toast.top(), 48);
}

// A text longer than the window is wide wraps within the window, and the toast grows downwards
// for it (it was cut at both ends); in a narrow window the badge stands above the text. A text
// taller than the room between the window's bars scrolls there: the tabs and the footer stay free.
TEST(ToastLayout, ALongTextWrapsWithinTheHostAndTheToastGrows) {
    const auto lines = [](qreal width) { return std::ceil(2000 / width) * 19; };
    const ToastGeometry wide =
        ToastService::layout(QSizeF(860, 480), QSizeF(60, 19), QSizeF(2000, 19), lines);
    EXPECT_EQ(wide.toast.left(), ToastService::kSideMargin);
    EXPECT_EQ(wide.toast.right() + 1, 860 - ToastService::kSideMargin);
    EXPECT_EQ(wide.toast.top(), 48);
    EXPECT_EQ(wide.text.height(), int(lines(wide.text.width())));
    EXPECT_EQ(wide.toast.height(), wide.text.bottom() + 1 + 12) << "the one-line margins stay";
    EXPECT_LT(wide.pill.right(), wide.text.left()) << "beside the badge";

    const ToastGeometry narrow =
        ToastService::layout(QSizeF(320, 220), QSizeF(60, 19), QSizeF(900, 19), lines);
    EXPECT_GT(narrow.text.top(), narrow.pill.bottom()) << "under the badge";
    EXPECT_EQ(narrow.text.width(), 320 - 2 * ToastService::kSideMargin - 28);
    EXPECT_EQ(narrow.toast.top(), ToastService::kTopGap);
    EXPECT_LE(narrow.toast.bottom() + 1, 220 - ToastService::kTopGap) << "clear of the bars";
    EXPECT_TRUE(narrow.textScrolls());
    EXPECT_EQ(narrow.textHeight, int(lines(narrow.text.width() - ToastService::kScrollBarRoom)))
        << "the whole text, beside its scroll bar";
}

TEST_F(ToastFixture, AToastIsBuiltAsLaidOutAndFadesIn) {
    QWidget* sibling = new QWidget(&host);
    sibling->show();
    QWidget* toast = toasts.showGenericToast("UPDATE", "Version 1.1 is ready", QColor(10, 132, 255));
    ASSERT_NE(toast, nullptr);
    const QFontMetricsF m(ToastService::font());
    const ToastGeometry g =
        ToastService::layout(host.size(), QSizeF(m.horizontalAdvance("UPDATE"), m.height()),
                             QSizeF(m.horizontalAdvance("Version 1.1 is ready"), m.height()));
    EXPECT_EQ(toast->geometry(), g.toast);
    EXPECT_EQ(toast->objectName(), "updateToast");
    EXPECT_EQ(toasts.toast("updateToast"), toast);
    EXPECT_EQ(host.findChildren<QWidget*>(Qt::FindDirectChildrenOnly).last(), toast) << "above every sibling";
    QStringList texts;
    for (QLabel* label : toast->findChildren<QLabel*>()) texts << label->text();
    EXPECT_EQ(texts, QStringList({"UPDATE", "Version 1.1 is ready"}));

    EXPECT_DOUBLE_EQ(chrome::widgetAlpha(toast), 0.0);
    finishAnimations(toast);
    EXPECT_DOUBLE_EQ(chrome::widgetAlpha(toast), 1.0);
}

TEST_F(ToastFixture, ASameIdentifierReplacesADifferentOneStandsUnderIt) {
    QPointer<QWidget> first = toasts.showGenericToast("A", "first", Qt::red);
    QPointer<QWidget> second = toasts.showGenericToast("B", "second", Qt::red);
    flushDeletes();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(shown(), QList<QWidget*>({second.data()}));

    // Notices that come together (those of a start) are each read: none lies over another.
    QPointer<QWidget> other = toasts.showGenericToast("FORMAT", "done", Qt::green, 6.0, "formatToast");
    flushDeletes();
    EXPECT_EQ(shown().size(), 2);
    EXPECT_FALSE(second.isNull());
    EXPECT_EQ(second->y(), ToastService::kTopGap);
    EXPECT_EQ(other->y(), second->geometry().bottom() + 1 + ToastStack::kGap) << "under the first";

    // One for which the window has no room left waits, hidden, until one above it goes; those
    // under a toast that goes move up.
    host.resize(800, ToastService::kTopGap + 3 * ToastService::kToastHeight);
    QPointer<QWidget> third = toasts.showGenericToast("THIRD", "waits", Qt::blue, 6.0, "thirdToast");
    EXPECT_TRUE(other->isVisible());
    EXPECT_FALSE(third->isVisible()) << "no room under the others";
    toasts.removeToasts(QStringLiteral("updateToast"));
    flushDeletes();
    EXPECT_EQ(other->y(), ToastService::kTopGap);
    EXPECT_TRUE(third->isVisible());
    EXPECT_EQ(third->y(), other->geometry().bottom() + 1 + ToastStack::kGap);
    for (QWidget* toast : {other.data(), third.data()}) EXPECT_TRUE(host.rect().contains(toast->geometry()));
}

TEST_F(ToastFixture, OnlyAToastWithAnActionAnswersClicks) {
    QPointer<QWidget> quiet = toasts.showGenericToast("INFO", "nothing to do", Qt::gray);
    click(quiet.data(), {20, 20});
    flushDeletes();
    EXPECT_FALSE(quiet.isNull());
    EXPECT_EQ(qobject_cast<ClickableToastView*>(quiet.data()), nullptr);

    int clicks = 0;
    QPointer<QWidget> action =
        toasts.showGenericToast("UPDATE", "click to install", Qt::blue, 6.0, "other", [&] { ++clicks; });
    click(action.data(), {20, 20});
    EXPECT_EQ(clicks, 1);
    flushDeletes();
    EXPECT_TRUE(action.isNull()) << "a clicked toast vanishes at once";
}

TEST_F(ToastFixture, AToastFadesOutAndGoesAfterItsTime) {
    QPointer<QWidget> toast = toasts.showGenericToast("SAVED", "notes.md", Qt::darkGreen, 0.05, "savedToast");
    ASSERT_FALSE(toast.isNull());
    EXPECT_TRUE(waitUntil([&] { return toast.isNull() || chrome::widgetAlpha(toast) < 1.0; }));
    EXPECT_TRUE(waitUntil([&] {
        flushDeletes();
        return toast.isNull();
    }));

    // A replaced toast's own timer finds nothing left to remove, and leaves its successor alone.
    toasts.showGenericToast("A", "old", Qt::red, 0.05);
    QPointer<QWidget> successor = toasts.showGenericToast("B", "new", Qt::red, 60);
    // The old toast's timer has fired by then (its time is the time to read it), and a fade it began
    // would have run out.
    ASSERT_TRUE(testsupport::waitForTimerStartedBefore(int(ToastService::readingSeconds("old") * 1000)));
    ASSERT_TRUE(testsupport::waitForAnimationsToEnd());
    flushDeletes();
    EXPECT_FALSE(successor.isNull());
    EXPECT_EQ(shown(), QList<QWidget*>({successor.data()}));
}

// A notice raised while the window is hidden (before its first show, or while it is put away)
// counts its time from when the window shows: it is read, not gone before it was seen.
TEST_F(ToastFixture, AToastRaisedUnseenCountsItsTimeFromTheWindowsShowing) {
    QWidget hidden;
    hidden.resize(800, 600);
    ToastService unseen(&hidden);
    QPointer<QWidget> waiting =
        unseen.showGenericToast("SAVE", "left unread", Qt::darkYellow, 0.05, "noticeToast");
    QPointer<QWidget> seen = toasts.showGenericToast("SAVE", "seen", Qt::darkYellow, 0.05, "noticeToast");
    ASSERT_TRUE(waitUntil([&] {
        flushDeletes();
        return seen.isNull();
    })) << "a toast on show goes after its time";
    ASSERT_FALSE(waiting.isNull()) << "the one on the hidden window still waits to be seen";
    EXPECT_DOUBLE_EQ(chrome::widgetAlpha(waiting), 1.0);

    hidden.show();
    EXPECT_TRUE(waiting->isVisible());
    EXPECT_TRUE(waitUntil([&] {
        flushDeletes();
        return waiting.isNull();
    })) << "and goes its time after the window showed";
}

TEST(ToastService, WithoutAHostNothingHappens) {
    ToastService toasts;
    EXPECT_EQ(toasts.showGenericToast("A", "b", Qt::red), nullptr);
    QWidget* host = new QWidget;
    toasts.setHost(host);
    delete host;
    EXPECT_EQ(toasts.showGenericToast("A", "b", Qt::red), nullptr);
}

// A toast names files and passes on what git, a server or the system said: it draws that text as
// its characters on its one line, exactly as the text's visible-escapes form (a line break shows
// as "\n" instead of running out of the toast).
TEST_F(ToastFixture, TextFromOutsideDrawsAsItsCharacters) {
    for (const auto& [name, raw] : testsupport::hostileTexts()) {
        SCOPED_TRACE(name);
        const QString escaped = plaintext::visibleEscapes(raw);
        QWidget* hostile = toasts.showGenericToast("OPEN", raw, QColor(10, 132, 255), 60, "hostile");
        QWidget* plain = toasts.showGenericToast("OPEN", escaped, QColor(10, 132, 255), 60, "escaped");
        ASSERT_TRUE(hostile && plain);
        finishAnimations(&host);
        for (const QLabel* label : hostile->findChildren<QLabel*>()) {
            if (label->text() == "OPEN") continue;
            testsupport::expectPlainLabel(label, raw);
        }
        EXPECT_EQ(hostile->grab().toImage(), plain->grab().toImage());
        toasts.removeToasts("hostile");
        toasts.removeToasts("escaped");
    }
}

// A toast on show says its texts again in a new language and fits itself to them.
TEST_F(ToastFixture, AToastOnShowRelabelsAndRefitsWhenTheLanguageChanges) {
    testsupport::TestLanguage language("en");
    QWidget* toast = toasts.showGenericToast(
        Loc::toastSettings, [] { return Loc::settingsNotSaved("disk full"); }, Qt::red, 6.0, "settingsToast");
    ASSERT_NE(toast, nullptr);
    const auto texts = [toast] {
        QStringList out;
        for (QLabel* label : toast->findChildren<QLabel*>()) out << label->text();
        return out;
    };
    EXPECT_EQ(texts(), QStringList({"SETTINGS", "Settings not saved: disk full"}));
    const int englishWidth = toast->width();

    language.choose("de");
    EXPECT_EQ(texts(), QStringList({"EINSTELLUNGEN", "Einstellungen nicht gespeichert: disk full"}));
    const QFontMetricsF m(ToastService::font());
    const ToastGeometry g = ToastService::layout(
        host.size(), QSizeF(m.horizontalAdvance("EINSTELLUNGEN"), m.height()),
        QSizeF(m.horizontalAdvance("Einstellungen nicht gespeichert: disk full"), m.height()));
    EXPECT_EQ(toast->geometry(), g.toast);
    EXPECT_GT(toast->width(), englishWidth);
    language.choose("en");
    EXPECT_EQ(texts().first(), "SETTINGS");
}

// The notice of a file read as ISO Latin-1 is read whole in the smallest window (320 x 220) in the
// languages whose words run longest, without scrolling, and stays as long as reading it takes.
TEST_F(ToastFixture, TheLatin1NoticeIsReadWholeInTheSmallestWindowAndStaysToBeRead) {
    testsupport::TestLanguage language("en");
    host.resize(320, 220);
    for (const char* code : {"en", "de", "fr"}) {
        SCOPED_TRACE(code);
        language.choose(code);
        const LocText notice = [] { return Loc::editorOpenedAsLatin1("legacy-notes.txt"); };
        QPointer<QWidget> toast = toasts.showGenericToast(Loc::toastEncoding, notice, Qt::darkYellow,
                                                          ToastService::kDefaultDismissAfter, "fileToast");
        ASSERT_FALSE(toast.isNull());
        auto* text = toast->findChild<chrome::WrappedText*>();
        auto* scroller = toast->findChild<QScrollArea*>();
        ASSERT_TRUE(text && scroller);
        EXPECT_TRUE(text->isWhole());
        EXPECT_EQ(scroller->verticalScrollBar()->maximum(), 0) << "the whole text shows without scrolling";
        EXPECT_GE(scroller->height(), text->height());
        EXPECT_TRUE(host.rect().contains(toast->geometry()));
        EXPECT_GT(ToastService::readingSeconds(notice()), ToastService::kDefaultDismissAfter)
            << "a text this long stays longer than a short one";
    }
}

// A sheet and the notices share one layer: while a sheet shows, no notice lies over it (they wait,
// hidden, their time standing still), and they come back when it goes.
TEST_F(ToastFixture, NoticesWaitBehindASheetAndComeBackWhenItGoes) {
    QPointer<QWidget> early =
        toasts.showGenericToast("SETTINGS", "a value could not be read", Qt::red, 0.05, "a");
    AlertSheetView* sheet =
        AlertSheetView::show(&host, Question::unsavedChanges, Loc::unsavedTitle, Loc::unsavedMessage,
                             {{.label = Loc::ok, .isDefault = true}});
    ASSERT_NE(sheet, nullptr);
    QPointer<QWidget> late = toasts.showGenericToast("KEY", "the hot key is taken", Qt::red, 0.05, "b");
    EXPECT_EQ(sheet->geometry(), host.rect()) << "the sheet dims the whole window";
    for (QWidget* toast : {early.data(), late.data()}) {
        ASSERT_NE(toast, nullptr);
        EXPECT_FALSE(toast->isVisible()) << "a notice over the sheet";
    }
    // Their time stands still behind the sheet.
    ASSERT_TRUE(testsupport::waitForTimerStartedBefore(
        int(ToastService::readingSeconds("the hot key is taken") * 1000)));
    flushDeletes();
    ASSERT_FALSE(early.isNull());
    ASSERT_FALSE(late.isNull());

    sheet->withdraw();
    flushDeletes();
    EXPECT_TRUE(early->isVisible());
    EXPECT_TRUE(late->isVisible());
    EXPECT_GT(late->y(), early->y()) << "one under another again";
}
