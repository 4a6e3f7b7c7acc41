/*
 * Tests the hover-button family: press, release and hover handling on a title button, the active
 * state, the scale spring on symbol buttons, symbol rendering and tinting, badge text runs, the
 * tab close button's fade, accessibility, and deletion under the pointer. The three inks are the
 * normal, hover and press backgrounds the buttons here are built with, and their colours are what
 * the background checks compare against. backgroundTarget is where an animation is heading, while
 * shownBackground and shownScale are the current values, which match their targets only after
 * finishAnimations.
 */
#include "chrome/HoverButton.h"

#include "ChromeTestSupport.h"
#include "chrome/BadgeButton.h"
#include "chrome/SymbolHoverButton.h"
#include "chrome/SymbolImage.h"
#include "chrome/TabCloseButton.h"
#include "support/Waits.h"

#include <QAccessible>
#include <QFontInfo>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace chrometest;

namespace {

const theme::Ink kNormalInk = UiRole::clear;
const theme::Ink kHoverInk(UiRole::accent, 0.12);
const theme::Ink kPressInk(UiRole::accent, 0.25);
const QColor kNormal = kNormalInk.color();
const QColor kHover = kHoverInk.color();
const QColor kPress = kPressInk.color();

// A shown 30 by 20 title button, so a press at 10, 10 is inside and a release at 60, 40 is
// outside.
std::unique_ptr<HoverButton> titleButton() {
    auto b = std::make_unique<HoverButton>(QStringLiteral("GIT"), 9, QFont::Bold, UiRole::secondaryText,
                                           UiRole::orange, kNormalInk, kHoverInk, kPressInk, 4);
    b->setGeometry(0, 0, 30, 20);
    b->show();
    return b;
}

// Counts onClick calls on whichever button it is attached to.
struct Clicks {
    int count = 0;
    void attach(BaseHoverButton& b) {
        b.onClick = [this] { ++count; };
    }
};

} // namespace

TEST(HoverButton, PressInsideReleaseOutsideDoesNotClickAndReturnsToRest) {
    // Both states are run because the rest look differs: an active button rests on the hover
    // background.
    for (bool active : {false, true}) {
        SCOPED_TRACE(active ? "active" : "inactive");
        auto b = titleButton();
        Clicks clicks;
        clicks.attach(*b);
        b->setActive(active);
        enter(b.get());
        press(b.get(), {10, 10});
        EXPECT_TRUE(b->isPressed());
        EXPECT_EQ(b->backgroundTarget(), kPress);
        // Leaving while held drops the pressed state, so the release outside clicks nothing.
        leave(b.get());
        EXPECT_FALSE(b->isPressed());
        release(b.get(), {60, 40});
        EXPECT_EQ(clicks.count, 0);
        finishAnimations(b.get());
        // Once animations settle, the background is back at rest: the hover colour if active, the
        // normal colour otherwise.
        EXPECT_EQ(b->shownBackground(), active ? kHover : kNormal);
    }
}

TEST(HoverButton, OnlyTheReleasePositionDecides) {
    auto b = titleButton();
    Clicks clicks;
    clicks.attach(*b);
    enter(b.get());
    // Press, leave, come back and release inside counts as one click, because only the release
    // position decides.
    press(b.get(), {10, 10});
    leave(b.get());
    enter(b.get());
    release(b.get(), {12, 8});
    EXPECT_EQ(clicks.count, 1);
    // After the click the pointer is still over the button, so the target is the hover colour.
    EXPECT_EQ(b->backgroundTarget(), kHover);

    // Without an owner's closure the button still animates and nothing happens.
    b->onClick = nullptr;
    click(b.get());
    EXPECT_EQ(clicks.count, 1);
}

TEST(HoverButton, ActiveStateSurvivesLeavingWhileHovered) {
    auto b = titleButton();
    enter(b.get());
    finishAnimations(b.get());
    // Becoming active while hovered keeps the hover look already shown.
    b->setActive(true);
    EXPECT_TRUE(b->isActive());
    EXPECT_EQ(b->backgroundTarget(), kHover); // unchanged: the hover look shows already
    leave(b.get());
    finishAnimations(b.get());
    // After leaving, an active button keeps both the hover background and the hover title colour.
    EXPECT_EQ(b->shownBackground(), kHover);
    EXPECT_EQ(b->titleColor(), b->hoverColor());

    b->setActive(false);
    finishAnimations(b.get());
    EXPECT_EQ(b->shownBackground(), kNormal);
    EXPECT_EQ(b->titleColor(), b->normalColor());
}

TEST(HoverButton, TitleButtonDoesNotGrowButSymbolButtonSpringsTo112) {
    auto title = titleButton();
    enter(title.get());
    // A title button does not grow on hover.
    EXPECT_DOUBLE_EQ(title->scaleTarget(), 1.0);

    SymbolHoverButton symbol(QStringLiteral("folder"), 11, UiRole::icon, UiRole::accent, kNormalInk, kHoverInk,
                             kPressInk, 4);
    symbol.setGeometry(0, 0, 26, 20);
    symbol.show();
    enter(&symbol);
    EXPECT_DOUBLE_EQ(symbol.scaleTarget(), 1.12);
    // The spring overshoots: somewhere along the way the symbol is larger than where it settles.
    qreal peak = 0;
    // Finds the animation heading to 1.12 and steps it every 5 ms, recording the largest scale
    // shown; a peak above 1.12 shows the spring overshoots.
    const auto anim = symbol.findChildren<QVariantAnimation*>();
    for (QVariantAnimation* a : anim) {
        if (a->endValue().toReal() != 1.12) continue;
        for (int t = 0; t <= a->duration(); t += 5) {
            a->setCurrentTime(t);
            peak = std::max(peak, symbol.shownScale());
        }
    }
    EXPECT_GT(peak, 1.12);
    finishAnimations(&symbol);
    EXPECT_DOUBLE_EQ(symbol.shownScale(), 1.12);
    leave(&symbol);
    finishAnimations(&symbol);
    EXPECT_DOUBLE_EQ(symbol.shownScale(), 1.0);
}

TEST(SymbolHoverButton, SymbolsTintAndUnknownNamesShowNothing) {
    SymbolHoverButton b(QStringLiteral("mic"), 11, UiRole::icon, UiRole::blue, kNormalInk, kHoverInk,
                        kPressInk, 4);
    EXPECT_TRUE(b.hasImage());
    // An explicit ink tints the symbol; setSymbol without an ink returns to the button's normal
    // colour.
    b.setSymbol(QStringLiteral("mic.fill"), theme::Ink(UiRole::red));
    EXPECT_EQ(b.tint(), theme::color(UiRole::red));
    b.setSymbol(QStringLiteral("mic"));
    EXPECT_EQ(b.tint(), b.normalColor());
    // An unknown name leaves no image, yet the button still paints.
    b.setSymbol(QStringLiteral("no.such.symbol"));
    EXPECT_FALSE(b.hasImage());
    b.resize(26, 20);
    EXPECT_FALSE(b.grab().isNull()); // draws, without the image

    // Active sets the hover tint at once; the tooltip names the button.
    b.setActive(true);
    EXPECT_EQ(b.tint(), b.hoverColor());
    b.setToolTip(QStringLiteral("Open File"));
    EXPECT_EQ(b.accessibleName(), QStringLiteral("Open File"));
}

TEST(SymbolImage, EveryShippedSymbolRendersInItsTint) {
    // names() must include every symbol the chrome uses, and every listed name is rendered: size
    // 24 at scale 2 gives a 48 pixel wide image.
    const QStringList names = SymbolImage::names();
    for (const char* wanted : {"mic", "mic.fill", "mic.slash", "folder", "square.and.arrow.down",
                               "square.and.arrow.down.on.square", "eye", "printer", "curlybraces",
                               "exclamationmark.triangle.fill"})
        EXPECT_TRUE(names.contains(QLatin1String(wanted))) << wanted;
    for (const QString& name : names) {
        const QImage img = SymbolImage::render(name, 24, QColor(255, 0, 0), 2.0).toImage();
        ASSERT_FALSE(img.isNull()) << name.toStdString();
        EXPECT_EQ(img.width(), 48);
        int red = 0;
        int other = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                // Pixels under half alpha are skipped as edge fringe; each remaining pixel must be
                // strongly red, with more than 20 of them.
                if (c.alpha() < 128) continue;
                (c.red() > 200 && c.green() < 40 && c.blue() < 40) ? ++red : ++other;
            }
        EXPECT_GT(red, 20) << name.toStdString();
        EXPECT_EQ(other, 0) << name.toStdString();
    }
    // An unknown name and an empty name both render as a null pixmap.
    EXPECT_TRUE(SymbolImage::render(QStringLiteral("gearshape.9"), 24, Qt::white).isNull());
    EXPECT_TRUE(SymbolImage::render(QString(), 24, Qt::white).isNull());
}

TEST(BadgeButton, KeysAndLabelFaces) {
    BadgeButton plain(QStringLiteral("⌘⇧"), QStringLiteral("D"));
    // No accent: keys and label in the theme's accent.
    ASSERT_EQ(plain.keyRuns().size(), 2);
    EXPECT_EQ(plain.keyRuns()[0].color, theme::color(UiRole::accent));
    EXPECT_EQ(plain.labelRun().color, theme::color(UiRole::accent));
    // Command at 13, Shift at 12 raised by one.
    EXPECT_EQ(plain.keyRuns()[0].font, chrome::systemFont(13));
    EXPECT_EQ(plain.keyRuns()[1].font, chrome::systemFont(12));
    EXPECT_DOUBLE_EQ(plain.keyRuns()[1].baselineShift, 1.0);
    // A letter label is monospaced bold 10; a symbol label the proportional face at 13.5.
    EXPECT_EQ(plain.labelRun().font, chrome::monoFont(10, QFont::Bold));
    // With a green ink, the symbol label takes the proportional face at 13.5 medium, the key is
    // 11, and the badge is 22 high.
    BadgeButton tab(QStringLiteral("⌥"), QStringLiteral("⇥"), theme::Ink(UiRole::green));
    EXPECT_EQ(tab.labelRun().font, chrome::systemFont(13.5, QFont::Medium));
    EXPECT_EQ(tab.keyRuns()[0].font, chrome::systemFont(11));
    EXPECT_EQ(tab.sizeHint().height(), 22);

    // Hover strengthens the border; the whole badge grows and keeps room for it.
    plain.setHoverScale(1.08);
    plain.setFrame(QRect(10, 11, 30, 22));
    plain.show();
    EXPECT_EQ(plain.frame(), QRect(10, 11, 30, 22));
    enter(&plain);
    EXPECT_EQ(plain.borderColor(), theme::color(UiRole::outline));
    EXPECT_DOUBLE_EQ(plain.scaleTarget(), 1.08);
    leave(&plain);
    EXPECT_EQ(plain.borderColor(), theme::color(UiRole::separator));
}

TEST(TabCloseButton, FadesWhilePressedAndClicksOnlyInside) {
    TabCloseButton b;
    b.setGeometry(0, 0, 16, 16);
    b.show();
    Clicks clicks;
    clicks.attach(b);
    EXPECT_EQ(b.accessibleName(), QStringLiteral("Close Tab"));
    // Pressing fades the button to half alpha; releasing outside restores full alpha without a
    // click, and a click inside counts once.
    press(&b, {8, 8});
    finishAnimations(&b);
    EXPECT_DOUBLE_EQ(b.alpha(), 0.5);
    release(&b, {30, 8});
    finishAnimations(&b);
    EXPECT_DOUBLE_EQ(b.alpha(), 1.0);
    EXPECT_EQ(clicks.count, 0);
    click(&b, {8, 8});
    EXPECT_EQ(clicks.count, 1);
}

TEST(HoverButton, AnnouncesItselfAsAPressableButton) {
    auto b = titleButton();
    Clicks clicks;
    clicks.attach(*b);
    // The accessibility interface reports a Button role and the title as name, and its press
    // action runs onClick.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(b.get());
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::Button);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("GIT"));
    ASSERT_NE(face->actionInterface(), nullptr);
    face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks.count, 1);
}

// A button taken away while the pointer is on it (the reset row's question, answered with a click)
// gets a last leave from Qt while it is being destroyed, when only its QWidget part is left: the
// buttons ignore it instead of restyling what is already gone.
TEST(HoverButton, TakenAwayUnderThePointerItStaysQuiet) {
    QWidget window;
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* holder = new QWidget(&window);
    holder->setGeometry(0, 0, 200, 100);
    auto* button = new HoverButton(QStringLiteral("GIT"), 9, QFont::Bold, UiRole::secondaryText, UiRole::orange,
                                   kNormalInk, kHoverInk, kPressInk, 4);
    button->setParent(holder);
    button->setGeometry(20, 20, 60, 30);
    holder->show();
    // A real pointer move through the window handle lets Qt's own enter tracking mark the button
    // hovered, waited for up to the shared patience.
    QTest::mouseMove(window.windowHandle(), QPoint(40, 30));
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->isHovered(); }, testsupport::kPatienceMs));
    // The holder is deleted while the button is hovered; the check then needs only that nothing is
    // left under the point except possibly the window.
    delete holder;
    QWidget* under = QApplication::widgetAt(window.mapToGlobal(QPoint(40, 30)));
    EXPECT_TRUE(under == nullptr || under == &window);
}
