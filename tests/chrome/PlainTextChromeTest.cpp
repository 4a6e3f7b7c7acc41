// The hostile texts through the chrome's own drawing: tab titles (a terminal's title, a folder's or
// a restored tab's name), the in-window question's title and message, and the eliding label of
// outside names. Each draws exactly what its visible-escapes form draws: one line, in its order.
#include "ChromeTestSupport.h"
#include "chrome/AlertSheetView.h"
#include "chrome/ElidedLabel.h"
#include "chrome/HeaderBarView.h"
#include "chrome/TabItemView.h"
#include "support/HeaderBarViewTestAccess.h"
#include "support/HostileText.h"

#include <QImage>
#include <gtest/gtest.h>
#include <memory>

using plaintext::visibleEscapes;
using testsupport::hostileTexts;

namespace {

// Grabs the widget's current rendering as an image, so two widgets can be compared with ==, which
// holds only when their sizes and every pixel match.
QImage drawn(QWidget* w) {
    return w->grab().toImage();
}

} // namespace

// For each hostile text, the header gets three tabs: the raw text, its visibleEscapes form, and a
// plain "x". They share one colour and no bell flag, so tabs 0 and 1 differ only in their title,
// and equal grabs mean the raw title is drawn exactly as its escaped form.
TEST(PlainTextChrome, TabTitlesDrawOnOneLineInTheirOwnOrder) {
    QWidget window;
    window.resize(1200, 300);
    auto* header = new HeaderBarView(&window);
    header->setGeometry(0, 0, 1200, HeaderBarView::barHeight);
    window.show();
    for (const auto& [name, raw] : hostileTexts()) {
        SCOPED_TRACE(name);
        // The hostile title and its escaped form side by side, neither active, in one colour.
        const QColor colour = QColor::fromHsvF(0.3, 0.6, 1.0);
        header->updateTabs(3, 2, {raw, visibleEscapes(raw), QStringLiteral("x")}, {colour, colour, colour},
                           {false, false, false});
        // The tabs are built afresh each round, and a new active tab fades in, so animations are
        // run to their end before anything is grabbed.
        chrometest::finishAnimations(header);
        ASSERT_EQ(internals(*header).tabItems().size(), 3);
        TabItemView* hostile = internals(*header).tabItems()[0].data();
        TabItemView* escaped = internals(*header).tabItems()[1].data();
        // The tab keeps the raw text as its title, and the support helper checks how it is shown.
        // The accessible name must be the escaped form.
        testsupport::expectShownAsText(hostile->title(), raw);
        EXPECT_EQ(hostile->accessibleName(), visibleEscapes(raw));
        EXPECT_EQ(drawn(hostile), drawn(escaped));
    }
}

// Each text gets a fresh host. One sheet shows the raw text as both title and message. It is
// grabbed, withdrawn, and then a sheet with the escaped forms is shown over the same host, so both
// are drawn in the same place and state.
TEST(PlainTextChrome, AQuestionDrawsItsTitleAndMessageAsText) {
    for (const auto& [name, raw] : hostileTexts()) {
        SCOPED_TRACE(name);
        QWidget host;
        host.resize(600, 400);
        host.show();
        const AlertSheetView::Answer ok{.label = QStringLiteral("OK")};
        AlertSheetView* hostile = AlertSheetView::show(&host, Question::about, raw, raw, {ok});
        chrometest::finishAnimations(&host);
        const QImage shown = drawn(hostile);
        hostile->withdraw();
        // The message's escaped form is built with plaintext::Lines::kept, but the title's uses
        // the default, so the grabs match only if each part follows its own line rule.
        AlertSheetView* escaped = AlertSheetView::show(&host, Question::about, visibleEscapes(raw),
                                                       visibleEscapes(raw, plaintext::Lines::kept), {ok});
        chrometest::finishAnimations(&host);
        EXPECT_EQ(shown, drawn(escaped));
    }
}

// Each hostile name goes into a 120-wide ElidedLabel, which must be plain text, keep the raw name,
// and draw like the escaped name. A long branch name then checks that eliding ends in U+2026, the
// horizontal ellipsis, and fits in the width.
TEST(PlainTextChrome, AnElidedNameIsPlainAndEndsInAnEllipsis) {
    for (const auto& [name, raw] : hostileTexts()) {
        SCOPED_TRACE(name);
        chrome::ElidedLabel hostile(raw, QFont(), UiRole::text);
        chrome::ElidedLabel escaped(visibleEscapes(raw), QFont(), UiRole::text);
        for (chrome::ElidedLabel* label : {&hostile, &escaped}) {
            // Both labels get the same 120-pixel width and a height from their own size hint, so
            // the grabs compare like with like.
            label->resize(120, label->sizeHint().height());
            label->show();
        }
        EXPECT_EQ(hostile.textFormat(), Qt::PlainText);
        EXPECT_EQ(hostile.text(), raw) << "the label holds the name as it is";
        testsupport::expectShownAsText(hostile.shownText(), raw);
        EXPECT_EQ(drawn(&hostile), drawn(&escaped));
    }
    chrome::ElidedLabel branch(QStringLiteral("feature/a-very-long-branch-name-that-does-not-fit"), QFont(),
                               UiRole::text);
    branch.resize(120, branch.sizeHint().height());
    EXPECT_TRUE(branch.shownText().endsWith(QChar(0x2026))) << branch.shownText().toStdString();
    // The elided text, ellipsis included, must measure no wider than the label's 120 pixels.
    EXPECT_LE(branch.fontMetrics().horizontalAdvance(branch.shownText()), 120);
}
