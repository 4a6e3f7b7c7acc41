/*
 * Tests the command palette: badge row packing, prefix filtering, arrow and Return selection,
 * badge clicks, the y/n confirmation and text input modes, the scrolling prompt, and the
 * open/close toggle. It also tests the usage counts that order the commands offered in an empty
 * palette. The PaletteTest fixture opens a palette on a fake host with its own defaults store.
 * Typing and key presses go through the search field, and internals() exposes the filtered list,
 * badges, selection and marquee state that the checks read.
 */
#include "PaletteTestSupport.h"
#include "localisation/Loc.h"
#include "palette/BadgeLayout.h"
#include "palette/CommandUsage.h"
#include "support/CommandPaletteViewTestAccess.h"
#include "support/StoreCases.h"

#include <QLabel>
#include <QTemporaryDir>
#include <set>

namespace {

// Titles are zero-padded ("Item 07 ..."), so typing "item" matches all of them and the list order
// is the numeric order. Each command appends its title to ran, which must outlive the palette.
std::vector<PaletteCommand> numbered(int count, QStringList* ran) {
    std::vector<PaletteCommand> list;
    for (int i = 0; i < count; ++i) {
        const QString title = QStringLiteral("Item %1 with a longer title").arg(i, 2, 10, QLatin1Char('0'));
        list.push_back({title, QString(), [ran, title] { *ran << title; }});
    }
    return list;
}

} // namespace

// Each badge after the first in a row adds its width plus 5: 100 + 105 + 55 = 260 fits. Only four
// rows are kept, so the fifth and sixth 200s are dropped. rowStart centres a row, and {100, 50}
// spans 155, so it starts at (800 − 155) / 2 = 322.5.
TEST(BadgeLayout, PacksRowsOfAtMost260AndFourRows) {
    struct Case {
        std::vector<int> widths;
        std::vector<std::vector<int>> rows;
    };
    const std::vector<Case> cases{
        {{100, 100}, {{0, 1}}},
        {{100, 100, 50}, {{0, 1, 2}}},   // 100 + 105 + 55 = 260 fits exactly
        {{100, 100, 51}, {{0, 1}, {2}}}, // one more point opens a row
        {{300, 10}, {{0}, {1}}},         // a badge wider than a row still gets one
        {{200, 200, 200, 200, 200, 200}, {{0}, {1}, {2}, {3}}},
    };
    for (const Case& c : cases) EXPECT_EQ(badgelayout::packRows(c.widths), c.rows);
    EXPECT_EQ(badgelayout::rowStart({100, 50}, 800), (800 - 155) / 2.0);
}

TEST_F(PaletteTest, FilterIsACaseInsensitivePrefixMatchInListOrder) {
    // Registered as true so the blink command's title reads "(on)".
    defaults->registerDefaults({{QStringLiteral("cursorBlink"), true}});
    CommandPaletteView* palette = open();
    EXPECT_TRUE(internals(*palette).filtered().empty()) << "nothing is listed before typing";
    type(QStringLiteral("cur"));
    EXPECT_EQ(filteredTitles(),
              (QStringList{QStringLiteral("Cursor Block"), QStringLiteral("Cursor Beam"),
                           QStringLiteral("Cursor Underline"), QStringLiteral("Cursor Blink (on)")}));
    ASSERT_EQ(internals(*palette).badgeViews().size(), 4u);
    EXPECT_TRUE(internals(*palette).badgeContainer()->isVisible());
    // The badges sit above the palette box, the brand tab hangs under it.
    EXPECT_LT(internals(*palette).badgeContainer()->geometry().bottom(), palette->geometry().top());
    EXPECT_EQ(palette->nameLabel()->geometry().top(), palette->geometry().bottom());

    // The field is emptied first so the next letters are not appended to "cur".
    internals(*palette).searchField()->clear();
    type(QStringLiteral("BEAM"));
    // "BEAM" is inside "Cursor Beam" but is not a prefix of it, so nothing matches.
    EXPECT_TRUE(internals(*palette).filtered().empty()) << "no substring match";
    EXPECT_FALSE(internals(*palette).badgeContainer()->isVisible());
}

// Twenty-five commands match, but Right stops at index 19, so only the first twenty are
// candidates. The long titles fill the four rows of at most 260 before twenty badges fit, so the
// last candidates have no badge.
TEST_F(PaletteTest, OnlyTwentyCandidatesInAtMostFourRowsAndTheArrowsStopAtTheEnds) {
    QStringList ran;
    CommandPaletteView* palette = open();
    palette->setup(numbered(25, &ran));
    type(QStringLiteral("item"));
    ASSERT_EQ(internals(*palette).filtered().size(), 25u);
    std::set<int> rowTops;
    for (QWidget* badge : internals(*palette).badgeViews()) {
        rowTops.insert(badge->y());
        EXPECT_GE(badge->x(), 0);
    }
    EXPECT_LE(rowTops.size(), 4u);
    EXPECT_LT(internals(*palette).badgeViews().size(), 20u) << "long titles fill four rows before 20 badges";
    // Each row is at most 260 wide.
    for (int top : rowTops) {
        // left starts at INT_MAX so that the first badge in the row sets it.
        int left = INT_MAX, right = 0;
        for (QWidget* badge : internals(*palette).badgeViews())
            if (badge->y() == top) {
                left = std::min(left, badge->x());
                right = std::max(right, badge->x() + badge->width());
            }
        EXPECT_LE(right - left, 260);
    }

    // Left at the first candidate stays at 0 rather than wrapping.
    press(Qt::Key_Left);
    EXPECT_EQ(internals(*palette).selectedIndex(), 0);
    // Thirty presses are more than enough to show that the selection clamps at the last candidate.
    for (int i = 0; i < 30; ++i) press(Qt::Key_Right);
    EXPECT_EQ(internals(*palette).selectedIndex(), 19) << "the 20th candidate, which has no badge on show";
    press(Qt::Key_Return);
    EXPECT_EQ(ran, QStringList{QStringLiteral("Item 19 with a longer title")});
    EXPECT_TRUE(waitClosed());
    // After running a command, the palette closes and asks the host to reactivate its window.
    EXPECT_TRUE(host->calls.contains(QStringLiteral("activateAfterSnap")));
}

// Return with an empty filter result leaves the palette open; only Escape dismisses it.
TEST_F(PaletteTest, ReturnWithoutAMatchKeepsThePaletteAndEscapeClosesIt) {
    CommandPaletteView* palette = open();
    type(QStringLiteral("zzz"));
    press(Qt::Key_Return);
    EXPECT_FALSE(palette->isDismissing());
    press(Qt::Key_Escape);
    EXPECT_TRUE(waitClosed());
}

// Clicking the second badge runs the second command, "Item 01", directly, with no selection step.
TEST_F(PaletteTest, ABadgeClickRunsItsCommand) {
    QStringList ran;
    CommandPaletteView* palette = open();
    palette->setup(numbered(3, &ran));
    type(QStringLiteral("item"));
    ASSERT_EQ(internals(*palette).badgeViews().size(), 3u);
    QTest::mouseClick(internals(*palette).badgeViews()[1], Qt::LeftButton);
    EXPECT_EQ(ran, QStringList{QStringLiteral("Item 01 with a longer title")});
    EXPECT_TRUE(waitClosed());
}

// In confirm mode each letter is an answer: y or Y confirms and closes, n closes without
// confirming, and any other letter is dropped and the field emptied. "yes" confirms at its "y", so
// the letters after it do nothing.
TEST_F(PaletteTest, ConfirmationTakesTheLastLetterTyped) {
    struct Case {
        QString typed;
        bool confirmed;
        bool closed;
    };
    const std::vector<Case> cases{
        {QStringLiteral("Y"), true, true},
        {QStringLiteral("yes"), true, true}, // confirms at its first letter
        {QStringLiteral("n"), false, true},
        {QStringLiteral("x"), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        CommandPaletteView* palette = open();
        bool confirmed = false;
        palette->showConfirm(QStringLiteral("Sure? (y/n)"), [&] { confirmed = true; });
        EXPECT_EQ(internals(*palette).searchField()->placeholderText(), QStringLiteral("Sure? (y/n)"));
        type(c.typed);
        EXPECT_EQ(confirmed, c.confirmed);
        EXPECT_EQ(palette->isDismissing(), c.closed);
        // For an unanswered prompt, Return neither confirms nor closes, and Escape closes without
        // running the action.
        if (!c.closed) {
            EXPECT_TRUE(internals(*palette).searchField()->text().isEmpty())
                << "another letter empties the field";
            press(Qt::Key_Return);
            EXPECT_FALSE(palette->isDismissing());
            press(Qt::Key_Escape);
            EXPECT_FALSE(confirmed);
        }
        ASSERT_TRUE(waitClosed());
    }
}

// Input mode trims the text before handing it over; text that is empty after trimming is no
// answer, and the palette stays open.
TEST_F(PaletteTest, InputIsTrimmedAndEmptyInputIsNoAnswer) {
    CommandPaletteView* palette = open();
    QStringList answers;
    palette->showInput(QStringLiteral("Name?"), [&](const QString& text) { answers << text; });
    type(QStringLiteral("  \t "));
    press(Qt::Key_Return);
    EXPECT_TRUE(answers.isEmpty());
    EXPECT_FALSE(palette->isDismissing());
    internals(*palette).searchField()->clear();
    type(QStringLiteral("\t left right "));
    press(Qt::Key_Left); // moves the cursor in the text: input mode has no badges
    press(Qt::Key_Return);
    EXPECT_EQ(answers, QStringList{QStringLiteral("left right")});
    EXPECT_TRUE(waitClosed());
}

// A short prompt goes into the field's placeholder; a long one moves to a scrolling label instead,
// and the placeholder stays empty.
TEST_F(PaletteTest, ALongPromptScrollsUntilTheFirstKeystroke) {
    CommandPaletteView* palette = open();
    palette->showInput(QStringLiteral("Short?"), [](const QString&) {});
    EXPECT_EQ(internals(*palette).searchField()->placeholderText(), QStringLiteral("Short?"));
    EXPECT_EQ(internals(*palette).marqueeLabel(), nullptr);

    const QString prompt = QStringLiteral("Hide on Click Outside? (off) [on/off] and then some more words");
    palette->showInput(prompt, [](const QString&) {});
    ASSERT_NE(internals(*palette).marqueeLabel(), nullptr);
    EXPECT_TRUE(internals(*palette).searchField()->placeholderText().isEmpty());
    EXPECT_TRUE(internals(*palette).marqueeTimer().isActive());
    const int x0 = internals(*palette).marqueeLabel()->x();
    for (int i = 0; i < 10; ++i) internals(*palette).marqueeTick();
    // Ten ticks move the label 6 pixels, 0.6 per tick, and its x falls by the whole offset.
    EXPECT_DOUBLE_EQ(internals(*palette).marqueeOffset(), 6.0);
    EXPECT_EQ(internals(*palette).marqueeLabel()->x(), x0 - 6);
    // Past the end it jumps back to 30 % of the field's width and scrolls on.
    for (int i = 0; i < 2000 && internals(*palette).marqueeOffset() > 0; ++i)
        internals(*palette).marqueeTick();
    // The loop stops right after the reset, when the offset is first no longer positive, so it
    // reads the restart value: 30% of the field's width, with the label starting to the right.
    EXPECT_DOUBLE_EQ(internals(*palette).marqueeOffset(), -0.3 * internals(*palette).searchField()->width());

    // The first keystroke removes the label and stops its timer, so the typed text is shown
    // plainly.
    type(QStringLiteral("o"));
    EXPECT_EQ(internals(*palette).marqueeLabel(), nullptr);
    EXPECT_FALSE(internals(*palette).marqueeTimer().isActive());
}

// The toggle dismisses a palette that is open. While the host window is hidden, it creates none.
TEST_F(PaletteTest, TheToggleClosesAnOpenPaletteAndAHiddenWindowGetsNone) {
    CommandPaletteView* palette = open();
    subsystem->toggleCommandPalette();
    EXPECT_TRUE(palette->isDismissing());
    EXPECT_TRUE(waitClosed());

    host->window.hide();
    subsystem->toggleCommandPalette();
    EXPECT_EQ(subsystem->commandPalette(), nullptr);
}

// The palette opened with nothing typed says what it is for and offers the commands used most,
// counted across openings in the settings store; none is chosen until an arrow picks it, so
// Return on the empty box runs nothing.
TEST_F(PaletteTest, AnEmptyPaletteHintsAndOffersTheCommandsUsedMost) {
    CommandPaletteView* palette = open();
    EXPECT_EQ(internals(*palette).searchField()->placeholderText(),
              QString::fromStdString(Loc::paletteTypeCommand()));
    EXPECT_TRUE(internals(*palette).filtered().empty()) << "nothing used yet, nothing offered";
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitClosed());

    const auto run = [&](const QString& typed) {
        open();
        type(typed);
        press(Qt::Key_Return);
        ASSERT_TRUE(waitClosed()) << typed.toStdString();
    };
    // The runs leave Beam at 3 uses, Underline at 2 and Horizont at 1. Each run goes through
    // typing and Return, so the usage record is written on the normal run path.
    for (int i = 0; i < 3; ++i) run(QStringLiteral("Cursor Be"));
    run(QStringLiteral("Horiz"));
    run(QStringLiteral("Cursor Un"));
    run(QStringLiteral("Cursor Un"));
    // Cleared so that the check below sees only calls made from the reopened palette.
    host->calls.clear();

    palette = open();
    EXPECT_EQ(filteredTitles(), (QStringList{QStringLiteral("Cursor Beam"),
                                             QStringLiteral("Cursor Underline"), QStringLiteral("Horizont")}))
        << "most used first";
    EXPECT_EQ(internals(*palette).badgeViews().size(), 3u);
    EXPECT_TRUE(internals(*palette).badgeContainer()->isVisible());
    // Offered commands start with no selection (−1), which is why Return runs nothing until an
    // arrow picks one.
    EXPECT_EQ(internals(*palette).selectedIndex(), -1);
    press(Qt::Key_Return);
    EXPECT_FALSE(palette->isDismissing()) << "Return on the empty box runs nothing";
    EXPECT_TRUE(host->calls.isEmpty());
    press(Qt::Key_Right);
    EXPECT_EQ(internals(*palette).selectedIndex(), 0);
    press(Qt::Key_Return);
    // Right selected the most used, Cursor Beam, and running it reaches the host as
    // "setCursorStyle 1".
    EXPECT_EQ(host->calls, QStringList{QStringLiteral("setCursorStyle 1")});
    ASSERT_TRUE(waitClosed());

    // Typing filters as before; emptying the box offers them again.
    palette = open();
    type(QStringLiteral("cur"));
    // Typing selects the first match at once, unlike the offered list.
    EXPECT_EQ(internals(*palette).selectedIndex(), 0);
    EXPECT_EQ(internals(*palette).filtered().size(), 4u);
    // Three backspaces empty "cur", and the box goes back to the most used list with no selection.
    press(Qt::Key_Backspace);
    press(Qt::Key_Backspace);
    press(Qt::Key_Backspace);
    EXPECT_EQ(filteredTitles().value(0), QStringLiteral("Cursor Beam"));
    EXPECT_EQ(internals(*palette).selectedIndex(), -1);
}

TEST(CommandUsage, CountsAreKeptForAtMost32Commands) {
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("defaults.json"));
    // keyOf drops a trailing parenthesised part, so "Opacity (99%)" and other values of the same
    // command are counted under one key.
    EXPECT_EQ(commandusage::keyOf(QStringLiteral("Opacity (99%)")), QStringLiteral("Opacity"));
    EXPECT_EQ(commandusage::keyOf(QStringLiteral("New Tab")), QStringLiteral("New Tab"));
    commandusage::record(defaults, QStringLiteral("Kept"));
    commandusage::record(defaults, QStringLiteral("Kept"));
    // Forty-one names are recorded, but only kMaxCounted are kept: Kept survives with the highest
    // count, and "Command 39" survives as the newest.
    for (int i = 0; i < 40; ++i) commandusage::record(defaults, QStringLiteral("Command %1").arg(i));
    const QVariantMap counts = defaults.dictionary(commandusage::kStoreKey);
    EXPECT_EQ(counts.size(), commandusage::kMaxCounted);
    EXPECT_EQ(counts.value(QStringLiteral("Kept")).toLongLong(), 2) << "the most used stays";
    EXPECT_TRUE(counts.contains(QStringLiteral("Command 39"))) << "the one just used stays";

    // A stored count that is not a whole number is not trusted, and not counted against the limit;
    // it stays as it was written through the next counts.
    QVariantMap broken = counts;
    // One entry per JSON sample of a type other than Double is written as raw JSON, so the store
    // holds texts that are no count. "Half" adds a number that is not whole.
    for (const auto& [type, value] : storecases::sampleValues())
        if (type != QJsonValue::Double)
            broken.insert(QStringLiteral("Odd %1").arg(int(type)),
                          QVariant::fromValue(jsontext::RawJson{value}));
    broken.insert(QStringLiteral("Half"), QVariant::fromValue(jsontext::RawJson{"2.5"}));
    defaults.setValue(commandusage::kStoreKey, broken);
    const std::vector<PaletteCommand> commands{{QStringLiteral("Odd 3"), {}, {}},
                                               {QStringLiteral("Half"), {}, {}},
                                               {QStringLiteral("Kept"), {}, {}}};
    // Among the three commands asked about, only Kept has a usable count; "Odd 3" and "Half" are
    // left out instead of being read as some number.
    const std::vector<PaletteCommand> offered = commandusage::mostUsed(defaults, commands);
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].title, QStringLiteral("Kept"));
    for (int i = 40; i < 45; ++i) commandusage::record(defaults, QStringLiteral("Command %1").arg(i));
    const QByteArray stored = *defaults.jsonText(commandusage::kStoreKey);
    for (const auto& [type, value] : storecases::sampleValues()) {
        if (type == QJsonValue::Double) continue;
        EXPECT_TRUE(stored.contains(value)) << stored.toStdString();
    }
    EXPECT_TRUE(stored.contains(R"("Half": 2.5)"));
    // The unusable entries neither count against the limit nor get pruned: the dictionary holds
    // kMaxCounted real counts plus the six kept as written.
    EXPECT_EQ(defaults.dictionary(commandusage::kStoreKey).size(), commandusage::kMaxCounted + 6);

    // A value that is no dictionary is set aside, and counting starts afresh.
    defaults.setValue(commandusage::kStoreKey, QVariantList{1, 2});
    commandusage::record(defaults, QStringLiteral("Kept"));
    EXPECT_EQ(defaults.dictionary(commandusage::kStoreKey).size(), 1);
    EXPECT_EQ(defaults.array(commandusage::kStoreKey + ".unreadable").size(), 2);
}
