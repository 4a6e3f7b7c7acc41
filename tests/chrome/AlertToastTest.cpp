/*
 * Tests for the in-window questions and the toast: the unsaved-changes alert centred in its host
 * with three answer buttons whose callback runs only after the fade-out, the general alert sheet
 * with one or two answers, long texts, withdrawal and a change of language, a clickable toast that
 * runs its action before it goes, and a flipped clip view that keeps short content at the top. The
 * tests drive the views through the shared chrome helpers (click, press, release,
 * finishAnimations, flushDeletes) and record the answers that ran in string lists, so both their
 * order and their absence can be checked.
 */
#include "ChromeTestSupport.h"
#include "chrome/ChromeAnimation.h"
#include "chrome/ClickableToastView.h"
#include "chrome/FlippedClipView.h"
#include "chrome/UnsavedAlertView.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "support/TestLanguage.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using namespace chrometest;

namespace {

// Owns a shown host and records, in order, which of the alert's callbacks ran; the alert is a
// child of the host, so it goes with the fixture.
struct AlertFixture {
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
    QStringList answers;
    // The default odd size makes centring round: (801 − 310) / 2 = 245.5 becomes 246 and (301 −
    // 152) / 2 = 74.5 becomes 75.
    explicit AlertFixture(QSize size = QSize(801, 301)) {
        host->resize(size);
        host->show();
    }
    void show() {
        // Each callback appends its own word to answers, so a test sees which answer ran and how
        // many times.
        UnsavedAlertView::show(
            host.get(), QStringLiteral("Unsaved Changes"), QStringLiteral("Save changes before closing?"),
            QStringLiteral("Save"), QStringLiteral("Discard"), QStringLiteral("Cancel"),
            [this] { answers << "save"; }, [this] { answers << "discard"; }, [this] { answers << "cancel"; });
    }
    // Null once the alert has left the host, which the tests use to tell that it is gone.
    UnsavedAlertView* alert() const { return host->findChild<UnsavedAlertView*>(); }
    // The answer buttons, left to right.
    QList<QWidget*> buttons() const { return alert()->answerButtons(); }
};

} // namespace

TEST(UnsavedAlert, PanelIsCentredAndFollowsTheHost) {
    AlertFixture f;
    f.show();
    UnsavedAlertView* alert = f.alert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->geometry(), QRect(0, 0, 801, 301));
    // Centred with halves rounded away from zero, measured from the bottom: 246 across, 75 up.
    EXPECT_EQ(alert->panel()->geometry(), QRect(246, 301 - 75 - 152, 310, 152));
    const QList<QWidget*> buttons = f.buttons();
    ASSERT_EQ(buttons.size(), 3);
    // The three buttons share 310 − 2·16 − 2·8 = 262 points, 87.33 each, so their x values 16,
    // 111.33 and 206.67 round to 16, 111 and 207, and the last ends at 294.
    EXPECT_EQ(buttons[0]->geometry(), QRect(16, 152 - 9 - 28, 87, 28));
    EXPECT_EQ(buttons[1]->geometry().x(), 111);
    EXPECT_EQ(buttons[2]->geometry().x(), 207);
    EXPECT_EQ(buttons[2]->geometry().right() + 1, 310 - 16);
    // Left to right the buttons are Cancel, Discard and Save.
    EXPECT_EQ(buttons[0]->accessibleName(), QStringLiteral("Cancel"));
    EXPECT_EQ(buttons[2]->accessibleName(), QStringLiteral("Save"));

    // The fade-in must end before the alpha can be 1.
    finishAnimations(alert);
    EXPECT_DOUBLE_EQ(chrome::widgetAlpha(alert), 1.0);
    // The panel is laid out again for the new size: (1000 − 310) / 2 = 345 across and (700 − 152)
    // / 2 = 274 down.
    f.host->resize(1000, 700);
    EXPECT_EQ(alert->geometry(), QRect(0, 0, 1000, 700));
    EXPECT_EQ(alert->panel()->geometry(), QRect(345, 274, 310, 152));
}

TEST(UnsavedAlert, OutsideClicksAndReleasesOutsideAButtonDoNothing) {
    AlertFixture f;
    f.show();
    finishAnimations(f.alert());
    click(f.alert(), {5, 5}); // the dimmed area swallows it
    QWidget* save = f.buttons()[2];
    press(save, {10, 10});
    // x = 200 is past Save's 87-point width, so the release falls outside the button and the press
    // does not count.
    release(save, {200, 10});
    // Any pending fade-out would end here, so a surviving alert proves that nothing was answered.
    finishAnimations(f.host.get());
    EXPECT_NE(f.alert(), nullptr);
    EXPECT_TRUE(f.answers.isEmpty());
}

TEST(UnsavedAlert, TheAnswerRunsAfterTheAlertHasGone) {
    AlertFixture f;
    f.show();
    finishAnimations(f.host.get());
    bool goneWhenRun = false;
    int alertsAfter = -1;
    UnsavedAlertView* first = f.alert();
    // This replaces the fixture's discard callback, which is why answers later holds only
    // "cancel".
    first->onDiscard = [&] {
        goneWhenRun = f.host->findChildren<UnsavedAlertView*>().isEmpty();
        f.show(); // the answer may ask again in the same host
        alertsAfter = static_cast<int>(f.host->findChildren<UnsavedAlertView*>().size());
    };
    // Index 1 is Discard.
    click(f.buttons()[1]);
    EXPECT_FALSE(goneWhenRun); // the fade-out runs first
    finishAnimations(first);
    EXPECT_TRUE(goneWhenRun);
    // The first alert has already left the host, so only the one opened by the answer is counted.
    EXPECT_EQ(alertsAfter, 1);
    ASSERT_NE(f.alert(), nullptr);
    EXPECT_NE(f.alert(), first);
    finishAnimations(f.host.get());
    // buttons() now reads the second alert, and index 0 is its Cancel.
    click(f.buttons()[0]);
    finishAnimations(f.alert());
    EXPECT_EQ(f.answers, QStringList{"cancel"});
    EXPECT_EQ(f.alert(), nullptr);
}

TEST(AlertSheet, AnswersShareTheRowAndAnIconIsOptional) {
    struct Case {
        int answers;
        int width;
        QList<int> xs;
    };
    // Between the 16-point margins with 8-point gaps: three are 87.33 wide, two 135, one 278.
    const Case cases[] = {{1, 278, {16}}, {2, 135, {16, 159}}};
    for (const Case& c : cases) {
        QWidget host;
        host.resize(600, 300);
        QList<AlertSheetView::Answer> answers;
        // Labels are the answers' indexes, which the accessible-name check relies on.
        for (int i = 0; i < c.answers; ++i) answers << AlertSheetView::Answer{.label = QString::number(i)};
        AlertSheetView* alert =
            AlertSheetView::show(&host, Question::about, QStringLiteral("Dunmar"),
                                 QStringLiteral("Version 1"), answers, AlertSheetView::Icon::none);
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->icon(), AlertSheetView::Icon::none);
        // The panel must sit exactly where the static panelFrame puts it for this host size.
        EXPECT_EQ(alert->panel()->geometry(), AlertSheetView::panelFrame(host.size()));
        ASSERT_EQ(alert->answerButtons().size(), c.answers);
        for (int i = 0; i < c.answers; ++i) {
            EXPECT_EQ(alert->answerButtons()[i]->geometry(), QRect(c.xs[i], 152 - 9 - 28, c.width, 28))
                << c.answers << " answers, button " << i;
            EXPECT_EQ(alert->answerButtons()[i]->accessibleName(), QString::number(i));
        }
    }
    // Both an empty answer list and a null host make show return null without showing anything.
    QWidget host;
    EXPECT_EQ(AlertSheetView::show(&host, Question::about, "t", "m", {}), nullptr)
        << "no question without an answer";
    EXPECT_EQ(
        AlertSheetView::show(nullptr, Question::about, "t", "m", {AlertSheetView::Answer{.label = "OK"}}),
        nullptr);
}

// A question is read whole: a long message makes the card taller, as tall as the host allows, and
// beyond that the title and the message scroll with the answers still in view; answers too long for
// their share of the row widen the card, and wrap where the host is too narrow for that.
TEST(AlertSheet, TheCardGrowsForItsTextsAndScrollsBeyondTheHost) {
    const QString line = QStringLiteral("/home/user/projects/a-very-long-folder-name/and-a-file-name.txt ");
    struct Case {
        QSize host;
        int lines;
        QString answer;
        bool scrolls;
    };
    // The cases are a short question, a taller one for eight lines, forty lines in a small host
    // that must scroll, a long answer in a wide host that widens the card, and a longer answer in
    // a narrow host that must wrap.
    const Case cases[] = {
        {{800, 600}, 1, QStringLiteral("OK"), false},
        {{800, 600}, 8, QStringLiteral("OK"), false},
        {{320, 220}, 40, QStringLiteral("OK"), true},
        {{800, 600}, 1, QStringLiteral("Enregistrer quand même en UTF-8"), false},
        {{320, 400}, 2, QStringLiteral("Enregistrer quand même en UTF-8 sans rien perdre"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.host.width() << "x" << c.host.height() << ", " << c.lines
                                        << " lines, " << c.answer.toStdString());
        QWidget host;
        host.resize(c.host);
        host.show();
        AlertSheetView* alert = AlertSheetView::show(
            &host, Question::endPrograms, QStringLiteral("End the running programs?"), line.repeated(c.lines),
            {{.label = QStringLiteral("Cancel"), .isCancel = true}, {.label = c.answer, .accent = true}});
        ASSERT_NE(alert, nullptr);
        const QRect card = alert->panel()->geometry();
        EXPECT_TRUE(host.rect().contains(card));
        EXPECT_TRUE(alert->isWhole()) << "every text whole in its place";
        if (c.lines == 1 && c.answer == "OK") {
            EXPECT_EQ(card.width(), 310) << "as wide as ever for a short answer";
        }
        if (c.lines == 8) {
            EXPECT_GT(card.height(), 152);
        }
        // A scroll-bar maximum above zero means the body is taller than its view, which only the
        // small host should cause.
        EXPECT_EQ(alert->bodyScroll()->verticalScrollBar()->maximum() > 0, c.scrolls);
        // The body's frame is mapped into the panel, the frame the buttons' geometries are
        // measured in.
        const QRect body(alert->bodyScroll()->mapTo(alert->panel(), QPoint(0, 0)),
                         alert->bodyScroll()->size());
        for (QWidget* button : alert->answerButtons()) {
            EXPECT_FALSE(body.intersects(button->geometry())) << "no text under an answer";
            EXPECT_TRUE(QRect(QPoint(0, 0), card.size()).contains(button->geometry()));
        }
        // Only a wide host leaves room to widen; in the narrow case the answer wraps instead.
        if (c.answer.size() > 20 && c.host.width() > 700) {
            EXPECT_GT(card.width(), 310) << "widened";
        }
        alert->withdraw();
    }
}

TEST(AlertSheet, WithdrawnItGoesAtOnceAndAnswersNothing) {
    QWidget host;
    host.resize(600, 300);
    QStringList chosen;
    AlertSheetView* alert = AlertSheetView::show(
        &host, Question::about, "t", "m",
        {{.label = "Cancel", .onChoose = [&] { chosen << "cancel"; }, .isCancel = true},
         {.label = "OK", .accent = true, .onChoose = [&] { chosen << "ok"; }, .isDefault = true}});
    ASSERT_NE(alert, nullptr);
    // The guard turns null once the alert object is deleted.
    QPointer<AlertSheetView> guard(alert);
    // Choosing starts the fade-out with OK's callback still pending.
    alert->choose(1); // answered, fading out
    alert->withdraw();
    EXPECT_TRUE(host.findChildren<AlertSheetView*>().isEmpty());
    finishAnimations(&host);
    flushDeletes();
    EXPECT_TRUE(guard.isNull());
    // Withdrawing after the choice also dropped the pending answer: no callback ran even after the
    // animations ended.
    EXPECT_TRUE(chosen.isEmpty());
}

// The question's title, message and answers follow a change of language while it is open.
TEST(AlertSheet, RelabelsWhileItIsOpen) {
    testsupport::TestLanguage language("en");
    QWidget host;
    host.resize(500, 400);
    // The title and message are given as functions, which the sheet can call again when the
    // language changes.
    AlertSheetView* alert = AlertSheetView::show(
        &host, Question::about, Loc::unsavedTitle, [] { return Loc::recoveryMessage("notes.txt"); },
        {{Loc::cancel, false, {}, false, true}, {Loc::unsavedSave, true, {}, true}});
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "Unsaved Changes");
    EXPECT_EQ(alert->answerButtons()[0]->accessibleName(), "Cancel");
    language.choose("de");
    // German texts are compared with the Loc strings themselves, except the message and Cancel's
    // name, which are written out.
    EXPECT_EQ(alert->title(), qs(Loc::unsavedTitle()));
    EXPECT_NE(alert->title(), "Unsaved Changes");
    EXPECT_EQ(alert->message(), "Nicht gesichert: notes.txt");
    EXPECT_EQ(alert->answerButtons()[0]->accessibleName(), "Abbrechen");
    EXPECT_EQ(alert->answerButtons()[1]->accessibleName(), qs(Loc::unsavedSave()));
}

TEST(ClickableToast, ClickRunsTheActionThenRemovesTheToast) {
    QWidget host;
    host.resize(400, 300);
    auto* toast = new ClickableToastView(&host);
    toast->setGeometry(100, 240, 200, 42);
    EXPECT_EQ(toast->cursor().shape(), Qt::PointingHandCursor);
    QWidget* parentAtAction = nullptr;
    QRect frameAtAction;
    // The action records where the toast is while it runs, to show that it has not yet been
    // removed or moved.
    toast->onClick = [&] {
        parentAtAction = toast->parentWidget();
        frameAtAction = toast->geometry();
    };
    QPointer<ClickableToastView> guard(toast);
    click(toast, {10, 10});
    EXPECT_EQ(parentAtAction, &host);
    EXPECT_EQ(frameAtAction, QRect(100, 240, 200, 42));
    // Right after the click the toast has left the host, but its object is deleted only once the
    // deferred deletions run.
    EXPECT_TRUE(host.findChildren<ClickableToastView*>().isEmpty());
    flushDeletes();
    EXPECT_TRUE(guard.isNull());

    // Without an action a click only removes it.
    auto* quiet = new ClickableToastView(&host);
    // A press alone is enough to remove a toast without an action.
    press(quiet, {1, 1});
    EXPECT_TRUE(host.findChildren<ClickableToastView*>().isEmpty());
}

TEST(FlippedClipView, RowsStartAtTheTopWhenTheContentIsShort) {
    FlippedClipView view;
    view.resize(240, 300);
    auto* content = new QWidget;
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    view.setDocument(content);
    view.show();
    QList<QLabel*> labels;
    for (int i = 0; i < 3; ++i) {
        auto* row = new QLabel(QStringLiteral("row %1").arg(i));
        row->setFixedHeight(30);
        rows->addWidget(row);
        labels << row;
    }
    // The rows were added after show, so their layout only happens once events are processed.
    QCoreApplication::processEvents();
    EXPECT_EQ(labels[0]->mapTo(view.viewport(), QPoint(0, 0)).y(), 0);
    // The second row starts below the first: 30 high plus the 4-point spacing is 34.
    EXPECT_EQ(labels[1]->mapTo(view.viewport(), QPoint(0, 0)).y(), 34);
    EXPECT_EQ(content->width(), view.viewport()->width());
    // The content keeps its natural height, 3·30 + 2·4 = 98, rather than stretching to the
    // 300-high view.
    EXPECT_EQ(content->height(), 3 * 30 + 2 * 4);
}
