// The keyboard held by a modal: the window's other views get nothing while it is shown on its page,
// other windows keep their keys, and the focus goes back where it was unless the user moved it.
#include "chrome/ModalKeys.h"

#include "chrome/KeyStops.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

struct Window {
    QWidget top;
    QWidget* page = new QWidget(&top); // a tab's page, which another tab's showing hides
    QLineEdit* behind = new QLineEdit(&top);
    QWidget* modal = new QWidget(page);
    QLineEdit* field = new QLineEdit(modal); // a field of the modal's own
    Window() {
        top.resize(400, 300);
        page->setGeometry(0, 0, 400, 200);
        behind->setGeometry(0, 220, 400, 30);
        modal->setGeometry(0, 0, 400, 200);
        top.show();
        QApplication::setActiveWindow(&top);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&top));
        behind->setFocus();
    }
    // What the modal says it is.
    static ModalAnnouncement says() {
        return {.role = ModalAnnouncement::Role::dialog, .title = [] { return QStringLiteral("Modal"); }};
    }
    // Through the window, as the desktop delivers keys.
    void type(const char* text) {
        for (const char* c = text; *c; ++c) QTest::keyClick(top.windowHandle(), *c);
    }
};

} // namespace

TEST(ModalKeys, TheWindowsKeysAreTheModalsWhileItIsShownOnItsPage) {
    Window w;
    int escapes = 0;
    auto keys = std::make_unique<ModalKeys>(w.modal, Window::says(), w.field);
    keys->onEscape = [&] { ++escapes; };
    EXPECT_EQ(QApplication::focusWidget(), w.field) << "the modal takes the keyboard";

    w.type("ab");
    EXPECT_EQ(w.field->text(), "ab") << "its own field types";
    w.behind->setFocus();
    w.type("cd");
    QTest::keyClicks(w.behind, QStringLiteral("ef")); // straight to the view, past the window
    EXPECT_EQ(w.behind->text(), "") << "nothing reaches the view behind";
    QTest::keyClick(w.top.windowHandle(), Qt::Key_Escape);
    EXPECT_EQ(escapes, 1);

    // Another window's keys are its own.
    QLineEdit other;
    other.show();
    QTest::keyClicks(&other, QStringLiteral("gh"));
    EXPECT_EQ(other.text(), "gh");

    // A modal on a page put away leaves the keys to the page on show.
    w.page->hide();
    QTest::keyClicks(w.behind, QStringLiteral("ij"));
    EXPECT_EQ(w.behind->text(), "ij");
    QTest::keyClick(w.behind, Qt::Key_Escape);
    EXPECT_EQ(escapes, 1);
    w.page->show();
    QTest::keyClicks(w.behind, QStringLiteral("kl"));
    EXPECT_EQ(w.behind->text(), "ij");

    // Released with the focus inside, the keyboard goes back to the view that had it before.
    w.field->setFocus();
    keys->release();
    EXPECT_EQ(QApplication::focusWidget(), w.behind);
    QTest::keyClicks(w.behind, QStringLiteral("mn"));
    EXPECT_EQ(w.behind->text(), "ijmn");
}

TEST(ModalKeys, TheFocusTheUserMovedStaysWhereItIs) {
    Window w;
    QLineEdit* elsewhere = new QLineEdit(&w.top);
    elsewhere->setGeometry(0, 260, 400, 30);
    elsewhere->show();
    ModalKeys keys(w.modal, Window::says());
    elsewhere->setFocus(); // the user clicked there (a pane whose click closes the panel)
    keys.release();
    EXPECT_EQ(QApplication::focusWidget(), elsewhere);
}

// A modal that takes the keyboard says what it is to assistive technology: its role, its title as
// its name and its text as its description, read as they are when asked. It says so even when a
// screen reader met it as a plain box before it took the keyboard (its showing is announced at
// once), and the focus a reader follows lies inside it.
TEST(ModalKeys, TheModalSaysWhatItIsToAssistiveTechnology) {
    Window w;
    QAccessibleInterface* before = QAccessible::queryAccessibleInterface(w.modal);
    ASSERT_NE(before, nullptr);
    EXPECT_NE(before->role(), QAccessible::AlertMessage);
    QString message = QStringLiteral("The file is gone.");
    ModalKeys keys(w.modal,
                   {.role = ModalAnnouncement::Role::alert,
                    .title = [] { return QStringLiteral("Cannot save"); },
                    .message = [&message] { return message; }},
                   w.field);
    QAccessibleInterface* said = QAccessible::queryAccessibleInterface(w.modal);
    ASSERT_NE(said, nullptr);
    EXPECT_EQ(said->role(), QAccessible::AlertMessage);
    EXPECT_EQ(said->text(QAccessible::Name), QStringLiteral("Cannot save"));
    EXPECT_EQ(said->text(QAccessible::Description), message);
    message = QStringLiteral("Die Datei ist weg.");
    EXPECT_EQ(said->text(QAccessible::Description), message) << "the text is read as it is now";
    QAccessibleInterface* focus = said->focusChild();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->object(), w.field);
    EXPECT_TRUE(focus->state().focused);
    EXPECT_EQ(focus->parent()->object(), w.modal);
}

// A question that comes up unasked, while the user types for what lies behind it, takes no answer
// from the keys already on their way: Space and Return press nothing until it has been in sight a
// moment, again when it comes back into sight (its page shown again), and a key held down since
// before never answers with its repeats. Escape cancels at once; the screen reader's press is not a
// key. A question the user's own key brought up takes the keys typed after it at once.
TEST(ModalKeys, KeysTypedBeforeAnUnaskedQuestionWasSeenAnswerNothing) {
    struct Delay {
        explicit Delay(int ms) { qApp->setProperty(ModalKeys::kAnswerDelayProperty, ms); }
        ~Delay() { qApp->setProperty(ModalKeys::kAnswerDelayProperty, 0); }
    };
    Window w;
    auto* answer = new QPushButton(QStringLiteral("End"), w.modal);
    answer->show();
    int pressed = 0;
    int returns = 0;
    int escapes = 0;
    keystops::markButton(answer, [&] { ++pressed; });
    const auto key = [&](int code, bool repeat = false) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier,
                        code == Qt::Key_Space ? QStringLiteral(" ") : QString(), repeat);
        QApplication::sendEvent(w.top.windowHandle(), &press);
    };
    {
        Delay longerThanTheTest(3600 * 1000);
        {
            ModalKeys asked(w.modal, Window::says(), answer);
            asked.onReturn = [&] { ++returns; };
            key(Qt::Key_Return);
            EXPECT_EQ(pressed, 1) << "Return typed after the key that asked did not answer";
            w.field->setFocus();
            key(Qt::Key_Return);
            EXPECT_EQ(returns, 1);
            pressed = returns = 0;
        }
        ModalKeys keys(w.modal, Window::says(), answer);
        keys.answerOnlyOnceSeen();
        keys.onReturn = [&] { ++returns; };
        keys.onEscape = [&] { ++escapes; };
        ASSERT_EQ(QApplication::focusWidget(), answer);
        EXPECT_FALSE(keys.takesAnswers());
        for (const int code : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) key(code);
        w.field->setFocus(); // Return with no answer focused: the question's default
        key(Qt::Key_Return);
        EXPECT_EQ(pressed, 0) << "a key typed as the question came pressed its answer";
        EXPECT_EQ(returns, 0) << "a Return typed as the question came answered it";
        EXPECT_EQ(w.behind->text(), "") << "the keys went behind the question";
        key(Qt::Key_Escape);
        EXPECT_EQ(escapes, 1);
        EXPECT_TRUE(keystops::press(answer)) << "a screen reader's press waits for nothing";
        EXPECT_EQ(pressed, 1);
    }
    {
        Delay moment(150);
        ModalKeys keys(w.modal, Window::says(), answer);
        keys.answerOnlyOnceSeen();
        keys.onReturn = [&] { ++returns; };
        ASSERT_TRUE(QTest::qWaitFor([&] { return keys.takesAnswers(); }));
        answer->setFocus();
        key(Qt::Key_Space, true);
        key(Qt::Key_Return, true);
        EXPECT_EQ(pressed, 1) << "the repeat of a key held from before pressed the answer";
        key(Qt::Key_Space);
        EXPECT_EQ(pressed, 2) << "Space on the answer in sight did not press it";
        w.field->setFocus();
        key(Qt::Key_Return);
        EXPECT_EQ(returns, 1) << "Return on the question in sight did not answer it";
        // Out of sight behind another tab's page and back: new to the user again.
        w.page->hide();
        w.page->show();
        EXPECT_FALSE(keys.takesAnswers());
        key(Qt::Key_Return);
        EXPECT_EQ(returns, 1) << "a Return typed as the question came back answered it";
        ASSERT_TRUE(QTest::qWaitFor([&] { return keys.takesAnswers(); }));
        key(Qt::Key_Return);
        EXPECT_EQ(returns, 2);
    }
}
