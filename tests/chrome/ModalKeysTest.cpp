// The keyboard held by a modal: the window's other views get nothing while it is shown on its page,
// other windows keep their keys, and the focus goes back where it was unless the user moved it.
#include "chrome/ModalKeys.h"

#include <QApplication>
#include <QLineEdit>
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
    // Through the window, as the desktop delivers keys.
    void type(const char* text) {
        for (const char* c = text; *c; ++c) QTest::keyClick(top.windowHandle(), *c);
    }
};

} // namespace

TEST(ModalKeys, TheWindowsKeysAreTheModalsWhileItIsShownOnItsPage) {
    Window w;
    int escapes = 0;
    auto keys = std::make_unique<ModalKeys>(w.modal, w.field);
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
    ModalKeys keys(w.modal);
    elsewhere->setFocus(); // the user clicked there (a pane whose click closes the panel)
    keys.release();
    EXPECT_EQ(QApplication::focusWidget(), elsewhere);
}
