// The live overlay: where it goes, what it says, and that it never takes the keyboard.
#include "dictation/DictationOverlay.h"

#include "platform/Defaults.h"
#include "support/Artifacts.h"
#include "support/HostileText.h"
#include "support/TestLanguage.h"
#include "support/Waits.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(DictationOverlay, PlacementUnderTheWindowOrNearTheScreenBottom) {
    // A 1440x900 screen whose visible area stops 30 above its bottom (a panel).
    const QRect visible(0, 0, 1440, 870);
    const QSize panel(320, 48);
    struct Case {
        const char* name;
        std::optional<QRect> window;
        std::optional<QRect> visible;
        std::optional<QPoint> at;
    };
    const std::vector<Case> cases = {
        {"centred 8 below the window", QRect(400, 100, 640, 400), visible, QPoint(560, 508)},
        {"window reaching the screen bottom: 4 above the visible bottom", QRect(400, 300, 640, 560), visible,
         QPoint(560, 818)},
        {"window at the left edge: partly off screen", QRect(-200, 100, 300, 200), visible,
         QPoint(-210, 308)},
        {"no window: 60 above the visible bottom", std::nullopt, visible, QPoint(560, 762)},
        {"no window and no screen", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DictationOverlay::placement(c.window, c.visible, panel, 900), c.at);
    }
}

class OverlayTest : public testing::Test {
protected:
    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    DictationOverlay overlay{defaults};
};

TEST_F(OverlayTest, ShowsListeningForEmptyTextAndCutsLongTextAtItsEnd) {
    overlay.hide(); // nothing built yet: nothing happens
    EXPECT_EQ(overlay.panel(), nullptr);

    QWidget window;
    window.setGeometry(200, 100, 800, 400);
    window.show();
    overlay.show(QString(), &window);
    ASSERT_NE(overlay.panel(), nullptr);
    EXPECT_EQ(overlay.label()->text(), QStringLiteral("Listening\u2026"));
    EXPECT_EQ(overlay.panel()->size(), QSize(320, 48));
    EXPECT_TRUE(overlay.panel()->isVisible());
    EXPECT_EQ(overlay.panel()->x(), window.frameGeometry().center().x() + 1 - 160);
    // It never takes the keyboard from the pane that will receive the text.
    EXPECT_TRUE(overlay.panel()->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(overlay.panel()->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_NE(QApplication::activeWindow(), overlay.panel());
    // The microphone closed before any word came: it no longer claims to listen.
    overlay.recordingEnded();
    EXPECT_EQ(overlay.label()->text(), QStringLiteral("Transcribing\u2026"));
    overlay.show(QString(), &window);
    EXPECT_EQ(overlay.label()->text(), QStringLiteral("Listening\u2026"));

    const QString longText =
        QStringLiteral("list all files in the current folder sorted by size and then by name please");
    overlay.show(longText, &window);
    const QString shown = overlay.label()->text();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("\u2026")));
    EXPECT_TRUE(longText.startsWith(shown.chopped(1)));
    EXPECT_LE(overlay.label()->fontMetrics().horizontalAdvance(shown), 296);
    testsupport::snapshot(overlay.panel())
        .save(testsupport::artifactsDir() + QStringLiteral("/dictation-overlay.png"));

    // Switched off while shown: it stays until hidden and then is not shown again.
    defaults.setValue(QStringLiteral("dictationShowOverlay"), false);
    overlay.show(QStringLiteral("more"), &window);
    EXPECT_TRUE(overlay.panel()->isVisible());
    EXPECT_EQ(overlay.label()->text(), shown);
    overlay.hide();
    EXPECT_FALSE(overlay.panel()->isVisible());
    overlay.show(QStringLiteral("more"), &window);
    EXPECT_FALSE(overlay.panel()->isVisible());
}

TEST_F(OverlayTest, AFailureIsSaidWholeOnTwoLinesEvenWithThePreviewOff) {
    defaults.setValue(QStringLiteral("dictationShowOverlay"), false);
    QWidget window;
    window.setGeometry(200, 100, 800, 400);
    window.show();
    const QString message =
        QStringLiteral("No microphone found. Check the input device in the sound settings.");
    overlay.showNotice(message, &window);
    ASSERT_NE(overlay.panel(), nullptr);
    EXPECT_TRUE(overlay.panel()->isVisible());
    EXPECT_EQ(overlay.label()->text(), message);
    EXPECT_LE(overlay.label()->heightForWidth(overlay.label()->width()), overlay.label()->height());
    EXPECT_EQ(overlay.panel()->size(), QSize(320, 48));
    testsupport::snapshot(overlay.panel())
        .save(testsupport::artifactsDir() + QStringLiteral("/dictation-overlay-notice.png"));
    // The next session's text is one line again.
    defaults.setValue(QStringLiteral("dictationShowOverlay"), true);
    overlay.show(QString(), &window);
    EXPECT_FALSE(overlay.label()->wordWrap());
    EXPECT_EQ(overlay.label()->text(), QStringLiteral("Listening\u2026"));
}

// Words whose place went are held on show until they are copied or let go: the end of the session
// leaves them, the button copies them as they were heard, a new session shows its own words below
// them (a click on the microphone must not drop them), and more words without a place come after.
TEST_F(OverlayTest, UndeliveredWordsStayUntilCopiedOrDismissed) {
    QWidget window;
    window.setGeometry(200, 100, 800, 400);
    window.show();
    const QString heard = QStringLiteral("list all\tfiles");
    overlay.showUndelivered(heard, TargetGone::tab, &window);
    ASSERT_NE(overlay.panel(), nullptr);
    EXPECT_TRUE(overlay.label()->text().startsWith(QStringLiteral("Its tab is gone")));
    EXPECT_TRUE(overlay.label()->text().contains(plaintext::visibleEscapes(heard)));
    ASSERT_TRUE(overlay.copyButton()->isVisible());
    EXPECT_EQ(overlay.copyButton()->text(), QStringLiteral("Copy"));
    EXPECT_EQ(overlay.copyButton()->focusPolicy(), Qt::NoFocus);
    testsupport::snapshot(overlay.panel())
        .save(testsupport::artifactsDir() + QStringLiteral("/dictation-overlay-undelivered.png"));
    overlay.hide(); // the session ended
    EXPECT_TRUE(overlay.panel()->isVisible());

    QApplication::clipboard()->clear();
    overlay.copyButton()->click();
    EXPECT_EQ(QApplication::clipboard()->text(), heard);
    EXPECT_EQ(overlay.label()->text(), QStringLiteral("Copied."));
    EXPECT_FALSE(overlay.copyButton()->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !overlay.panel()->isVisible(); }, testsupport::kPatienceMs));

    overlay.showUndelivered(heard, TargetGone::pane, &window);
    ASSERT_TRUE(overlay.dismissButton()->isVisible());
    EXPECT_EQ(overlay.dismissButton()->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(overlay.panel()->rect().contains(overlay.dismissButton()->geometry()));
    EXPECT_FALSE(overlay.dismissButton()->geometry().intersects(overlay.copyButton()->geometry()));
    // A new session (the microphone clicked by a user who took the panel for a recording).
    overlay.show(QString(), &window);
    EXPECT_EQ(overlay.heldText(), heard) << "a new session dropped the offered words";
    EXPECT_TRUE(overlay.copyButton()->isVisible());
    EXPECT_TRUE(overlay.label()->text().contains(plaintext::visibleEscapes(heard)));
    EXPECT_EQ(overlay.liveLine(), QStringLiteral("Listening\u2026"));
    overlay.show(QStringLiteral("sort"), &window);
    EXPECT_EQ(overlay.liveLine(), QStringLiteral("sort"));
    testsupport::snapshot(overlay.panel())
        .save(testsupport::artifactsDir() + QStringLiteral("/dictation-overlay-held-and-live.png"));
    overlay.hide(); // that session ended too
    EXPECT_TRUE(overlay.panel()->isVisible());
    EXPECT_EQ(overlay.heldText(), heard);
    EXPECT_TRUE(overlay.liveLine().isEmpty());
    // More words that found no place come after the first ones; Copy takes all of them.
    overlay.showUndelivered(QStringLiteral("sort them"), TargetGone::shell, &window);
    EXPECT_EQ(overlay.heldText(), heard + QStringLiteral("\nsort them"));
    // Dismissed, they go, and so does the panel.
    overlay.dismissButton()->click();
    EXPECT_TRUE(overlay.heldText().isEmpty());
    EXPECT_FALSE(overlay.panel()->isVisible());
    overlay.show(QString(), &window);
    EXPECT_FALSE(overlay.copyButton()->isVisible());
    EXPECT_EQ(overlay.label()->text(), QStringLiteral("Listening\u2026"));
}

// What went of the words' place is said whole, in every language, above the words and clear of
// the button that copies them; it follows a change of language while it shows.
TEST_F(OverlayTest, WhatWentIsSaidWholeInEveryLanguage) {
    testsupport::TestLanguage language("en");
    QWidget window;
    window.setGeometry(200, 100, 800, 400);
    window.show();
    const QString heard = QStringLiteral("list all files in the folder and sort them by their size");
    QStringList said;
    // `loading` is the last of them.
    for (int i = 0; i <= static_cast<int>(TargetGone::loading); ++i) {
        const auto why = static_cast<TargetGone>(i);
        said << DictationOverlay::goneText(why);
        overlay.showUndelivered(heard, why, &window);
        for (const std::string& code : Loc::supported()) {
            SCOPED_TRACE(code + " " + std::to_string(i));
            language.choose(code);
            const QString reason = DictationOverlay::goneText(why);
            QLabel* label = overlay.label();
            EXPECT_TRUE(label->text().startsWith(reason + QLatin1Char('\n'))) << label->text().toStdString();
            EXPECT_LE(label->heightForWidth(label->width()), label->height());
            EXPECT_TRUE(overlay.panel()->rect().contains(overlay.copyButton()->geometry()));
            // The button stands below every line.
            EXPECT_GE(overlay.copyButton()->y(), label->y() + label->heightForWidth(label->width()));
        }
        language.choose("en");
        testsupport::snapshot(overlay.panel())
            .save(testsupport::artifactsDir() + QStringLiteral("/dictation-overlay-gone-%1.png").arg(i));
    }
    // Each says something of its own.
    EXPECT_EQ(said.size(), QSet<QString>(said.begin(), said.end()).size());
}

} // namespace

// The recogniser's words are text from outside: whatever they hold, the overlay draws them as the
// characters they are, one line, exactly as their visible-escapes form.
TEST_F(OverlayTest, RecognisedTextDrawsAsItsCharacters) {
    DictationOverlay escapedOverlay{defaults};
    for (const auto& [name, raw] : testsupport::hostileTexts()) {
        SCOPED_TRACE(name);
        overlay.show(raw, nullptr);
        escapedOverlay.show(plaintext::visibleEscapes(raw), nullptr);
        testsupport::expectPlainLabel(overlay.label(), raw);
        EXPECT_EQ(overlay.panel()->grab().toImage(), escapedOverlay.panel()->grab().toImage());
    }
}

// "Listening…" follows a change of language while the panel shows it; a message stays as it was.
TEST_F(OverlayTest, ListeningRelabelsWithTheLanguage) {
    testsupport::TestLanguage language("en");
    overlay.show(QString(), nullptr);
    ASSERT_NE(overlay.label(), nullptr);
    EXPECT_EQ(overlay.label()->text(), QStringLiteral("Listening\u2026"));
    language.choose("de");
    EXPECT_EQ(overlay.label()->text(), QStringLiteral("Höre zu\u2026"));
    overlay.show(QStringLiteral("hello"), nullptr);
    language.choose("fr");
    EXPECT_EQ(overlay.label()->text(), QStringLiteral("hello"));
}
