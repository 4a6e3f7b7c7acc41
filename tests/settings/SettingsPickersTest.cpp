/*
 * Tests the two theme pickers of the settings panel and the card view behind the prompt theme
 * picker, each over a fresh PanelFixture whose store, host and report list belong to that test
 * alone. The colour row previews a theme through the host while the pointer is over a chip, and
 * saves it only on a click that is released inside the chip. The prompt picker marks the card that
 * matches the stored name, and reports the clicked card's index without writing the store. A
 * card's look puts being chosen ahead of being hovered.
 */
#include "SettingsTestSupport.h"
#include "chrome/ChromeStyle.h"
#include "settings/ColorThemeRow.h"
#include "settings/ThemeCardView.h"
#include "support/SettingsOverlayTestAccess.h"

using namespace settingstest;
using namespace chrometest;

namespace {
struct Panel : PanelFixture {
    ColorThemeRow* colorRow() const {
        // Finds the row by its object name; qobject_cast yields null if that row is missing or is
        // another kind, which the callers' ASSERT_TRUE catches.
        return qobject_cast<ColorThemeRow*>(rowNamed(*panel, "colorTheme:colorTheme"));
    }
};
} // namespace

TEST(ColorThemeRow, HoverPreviewsAndLeavingReturnsToTheSavedThemeWithoutWriting) {
    Panel p;
    p.build();
    ColorThemeRow* row = p.colorRow();
    ASSERT_TRUE(row);
    ASSERT_EQ(row->buttons().size(), 4);
    EXPECT_EQ(row->buttons().at(0)->title(), "Dark");
    EXPECT_EQ(row->buttons().at(3)->title(), "System");
    EXPECT_TRUE(row->buttons().at(0)->isSelected());
    // The second chip's frame is checked exactly: x 68 is 8 + 56 + 4, at y 4, with a size of 56 by
    // 20.
    EXPECT_EQ(row->buttons().at(1)->geometry(), QRect(8 + 56 + 4, 4, 56, 20));

    for (int i : {1, 2, 3}) {
        enter(row->buttons().at(i));
        leave(row->buttons().at(i));
    }
    // With Dark (index 0) saved, each enter previews the hovered chip and each leave previews the
    // saved theme again, giving 1, 0, 2, 0, 3, 0; no value is stored and nothing is reported.
    EXPECT_EQ(p.host.previews, (QList<int>{1, 0, 2, 0, 3, 0}));
    EXPECT_FALSE(p.env.defaults->hasStoredValue("colorTheme"));
    EXPECT_TRUE(p.reports.isEmpty());
}

TEST(ColorThemeRow, ClickSavesTheChipAndReportsItEvenWhenAlreadySelected) {
    Panel p;
    // Theme 2 is stored before build, so the row starts with chip 2 selected.
    p.env.defaults->setValue("colorTheme", 2);
    p.build();
    ColorThemeRow* row = p.colorRow();
    EXPECT_TRUE(row->buttons().at(2)->isSelected());
    click(row->buttons().at(1));
    EXPECT_EQ(p.env.defaults->integer("colorTheme"), 1);
    ASSERT_EQ(p.reports.size(), 1);
    EXPECT_EQ(p.reports.at(0).key, "colorTheme");
    EXPECT_EQ(p.reports.at(0).value, QVariant(1));
    EXPECT_TRUE(row->buttons().at(1)->isSelected());
    EXPECT_FALSE(row->buttons().at(2)->isSelected());

    // Leaving now returns to the newly saved theme.
    leave(row->buttons().at(1));
    EXPECT_EQ(p.host.previews.last(), 1);

    // Clicking the chip that is already selected still saves it and reports it a second time.
    click(row->buttons().at(1));
    ASSERT_EQ(p.reports.size(), 2);
    EXPECT_EQ(p.reports.at(1).value, QVariant(1));

    // A press released outside the chip chooses nothing.
    press(row->buttons().at(3), {5, 5});
    release(row->buttons().at(3), {200, 5});
    EXPECT_EQ(p.reports.size(), 2);
}

TEST(PromptThemePicker, ShowsTheStoredNameAndReportsTheCardIndexWithoutWriting) {
    struct Case {
        QVariant stored;
        int chosen;
    };
    // Cases are no stored value, a known name that maps to card 4, an unknown name, and a number
    // in place of a name; every case except the known name falls back to card 0.
    for (const Case& c : {Case{QVariant(), 0}, Case{QStringLiteral("retro"), 4},
                          Case{QStringLiteral("fancy"), 0}, Case{QVariant(3), 0}}) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        Panel p;
        if (c.stored.isValid()) p.env.defaults->setValue("promptTheme", c.stored);
        p.build();
        for (int i = 0; i < internals(*p.panel).themeCards().size(); ++i)
            EXPECT_EQ(internals(*p.panel).themeCards().at(i)->isChosen, i == c.chosen) << i;
    }

    Panel p;
    p.build();
    const auto& cards = internals(*p.panel).themeCards();
    EXPECT_TRUE(cards.at(1)->sampleText().startsWith("Cyber     ╭─ ⚡user"));
    EXPECT_EQ(cards.at(0)->sampleText(), "Default   ~ %");
    click(cards.at(5));
    ASSERT_EQ(p.reports.size(), 1);
    EXPECT_EQ(p.reports.at(0).key, "promptTheme");
    EXPECT_EQ(p.reports.at(0).value, QVariant(5));
    EXPECT_FALSE(p.env.defaults->hasStoredValue("promptTheme")) << "the controller stores the name";
    for (int i = 0; i < cards.size(); ++i) EXPECT_EQ(cards.at(i)->isChosen, i == 5);

    // Pressed and released outside: springs back, chooses nothing.
    press(cards.at(2), {10, 8});
    // Pressing scales the card toward kPressScale; releasing at y 80, below the card, sets the
    // target back to 1.0 and reports nothing, so the report count stays at 1.
    EXPECT_DOUBLE_EQ(cards.at(2)->scaleTarget(), ThemeCardView::kPressScale);
    release(cards.at(2), {10, 80});
    EXPECT_DOUBLE_EQ(cards.at(2)->scaleTarget(), 1.0);
    EXPECT_EQ(p.reports.size(), 1);
}

TEST(ThemeCardView, LooksFollowChosenBeforeHovered) {
    // A card with a single sample line, checked on its own without a panel.
    ThemeCardView card({{QStringLiteral("Default   ~ %"), QFont(), Qt::white, 0, UiRole::text}});
    card.resize(200, 16);
    // At rest, neither hovered nor chosen, the card has a clear background and no border.
    card.updateLook(false);
    EXPECT_EQ(card.backgroundTarget(), chrome::clear());
    EXPECT_EQ(card.borderWidth(), 0.0);
    enter(&card);
    EXPECT_EQ(card.backgroundTarget(), theme::color(UiRole::controlHover));
    EXPECT_EQ(card.borderWidth(), 0.5);
    // Setting isChosen while the card is still hovered and asking for a new look gives the accent
    // fill at 0.12 and a 1.0 border in the accent colour, so chosen wins over hovered.
    card.isChosen = true;
    card.updateLook(false);
    EXPECT_EQ(card.backgroundTarget(), theme::color(UiRole::accent, 0.12));
    EXPECT_EQ(card.borderWidth(), 1.0);
    EXPECT_EQ(card.borderColor(), theme::color(UiRole::accent));
}
