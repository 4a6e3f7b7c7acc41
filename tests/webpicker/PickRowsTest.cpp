// Pick rows against a real headless Chromium: hovering tints the element, a click copies the
// markup and opens the computed style, the menu copies each part or a screenshot.
#include "ConnectedSidebar.h"
#include "support/Waits.h"
#include "webpicker/PickRowView.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace {

using testsupport::ConnectedSidebarTest;

const QByteArray kRowsPage = R"(<!doctype html><html><head><title>Rows</title></head><body style="margin:0">
<div id="box" style="width:120px;height:40px;background:#00f;color:rgb(255, 255, 255);font:16px Helvetica, sans-serif">
boxed
text</div>
<div id="round" style="width:50px;height:20px;border-radius:4px;background:#0f0"></div>
<img id="empty" style="width:10px;height:10px">
</body></html>)";

class PickRows : public ConnectedSidebarTest {
protected:
    void SetUp() override {
        ConnectedSidebarTest::SetUp();
        pages().addPage("/rows", kRowsPage);
    }

    QAction* menuItem(const QString& title) {
        for (QAction* action : ui(*sidebar).pickMenu()->actions())
            if (action->text() == title) return action;
        ADD_FAILURE() << "no item " << title.toStdString();
        return nullptr;
    }
};

} // namespace

TEST_F(PickRows, HoverClickStyleAndMenu) {
    connectTo("/rows");
    ASSERT_NO_FATAL_FAILURE(pick("#box"));
    ASSERT_NO_FATAL_FAILURE(pick("#round"));
    ASSERT_NO_FATAL_FAILURE(pick("#empty"));
    ASSERT_EQ(ui(*sidebar).pickRows().size(), 3);
    PickRowView* box = ui(*sidebar).pickRows()[0];
    EXPECT_FALSE(box->markupLine().contains('\n')) << "one line";
    sidebar->show();

    // Hovering tints the element in the pick's colour; leaving clears it.
    QEnterEvent enter(QPointF(40, 9), QPointF(40, 9), QPointF(40, 9));
    QApplication::sendEvent(box, &enter);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return eval("document.getElementById('box').style.boxShadow") ==
                   QJsonValue("rgba(255, 107, 107, 0.22) 0px 0px 0px 9999px inset");
        },
        testsupport::kPatienceMs))
        << eval("document.getElementById('box').style.boxShadow").toString().toStdString();
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(box, &leave);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return eval("document.getElementById('box').style.boxShadow").toString().isEmpty(); },
        testsupport::kPatienceMs));

    // A click copies the whole markup, line feeds included, and opens the computed style.
    QApplication::clipboard()->clear();
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(40, 9));
    EXPECT_EQ(QApplication::clipboard()->text(), sidebar->pickList().picks()[0].html);
    EXPECT_TRUE(sidebar->pickList().picks()[0].html.contains('\n'));
    EXPECT_EQ(ui(*sidebar).feedbackLabel()->text(), "✓ Copied!");
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->isStylesExpanded(); }, testsupport::kPatienceMs));
    EXPECT_EQ(box->stylesText(), "16px Helvetica | rgb(255, 255, 255) bg:rgb(0, 0, 255)");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return box->height() == box->openHeight(); }, testsupport::kPatienceMs));
    // A click on the open row closes it without copying.
    QApplication::clipboard()->clear();
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(40, 9));
    EXPECT_FALSE(box->isStylesExpanded());
    EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return box->height() == box->closedHeight(); }, testsupport::kPatienceMs));

    PickRowView* round = ui(*sidebar).pickRows()[1];
    QTest::mouseClick(round, Qt::LeftButton, {}, QPoint(40, 9));
    ASSERT_TRUE(QTest::qWaitFor([&] { return round->isStylesExpanded(); }, testsupport::kPatienceMs));
    EXPECT_TRUE(round->stylesText().endsWith(" r:4px")) << round->stylesText().toStdString();

    // The menu: four things to copy and a screenshot.
    QTest::mouseClick(box, Qt::RightButton, {}, QPoint(40, 9));
    ASSERT_TRUE(ui(*sidebar).pickMenu());
    QStringList titles;
    for (QAction* action : ui(*sidebar).pickMenu()->actions())
        titles << (action->isSeparator() ? "-" : action->text());
    EXPECT_EQ(titles,
              QStringList({"outerHTML", "innerText", "CSS Selector", "XPath", "-", "Copy Screenshot"}));
    EXPECT_TRUE(menuItem("outerHTML")->isChecked());
    menuItem("CSS Selector")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "#box");
    menuItem("XPath")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "/html/body/div[1]");
    menuItem("innerText")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "boxed text");

    menuItem("Copy Screenshot")->trigger();
    EXPECT_EQ(ui(*sidebar).feedbackLabel()->text(), "📷 capturing…");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return ui(*sidebar).feedbackLabel()->text() == "✓ Screenshot copied!"; },
                        testsupport::kPatienceMs));
    const QImage shot = QApplication::clipboard()->image();
    EXPECT_EQ(shot.size(), QSize(120, 40));
    EXPECT_EQ(shot.pixelColor(60, 20), QColor(0, 0, 255));

    // An element without text has nothing to copy; one that is gone has no screenshot.
    PickRowView* empty = ui(*sidebar).pickRows()[2];
    QTest::mouseClick(empty, Qt::RightButton, {}, QPoint(40, 9));
    menuItem("innerText")->trigger();
    EXPECT_EQ(ui(*sidebar).feedbackLabel()->text(), "–– not available");
    eval("document.getElementById('round').remove()");
    QTest::mouseClick(round, Qt::RightButton, {}, QPoint(40, 9));
    menuItem("Copy Screenshot")->trigger();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return ui(*sidebar).feedbackLabel()->text() == "⚠ Element not visible"; },
                        testsupport::kPatienceMs));
}

// The row's menu closed with the pointer elsewhere (an item chosen, a click outside) takes the tint
// off: the row gets no leave event of its own then, and the page would keep the picker's shadow.
TEST_F(PickRows, AMenuClosedAwayFromTheRowTakesTheTintOff) {
    connectTo("/rows");
    ASSERT_NO_FATAL_FAILURE(pick("#box"));
    PickRowView* box = ui(*sidebar).pickRows()[0];
    sidebar->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sidebar.get()));
    // The pointer away from the sidebar, so that it is not on the row when the menu closes.
    const QPoint away = sidebar->mapToGlobal(QPoint(sidebar->width() + 40, sidebar->height() + 40));
    QCursor::setPos(away);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QCursor::pos() == away; }, testsupport::kPatienceMs));

    QEnterEvent enter(QPointF(40, 9), QPointF(40, 9), QPointF(40, 9));
    QApplication::sendEvent(box, &enter);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return eval("document.getElementById('box').style.boxShadow").toString().contains("inset"); },
        20000));
    QTest::mouseClick(box, Qt::RightButton, {}, QPoint(40, 9));
    ASSERT_TRUE(ui(*sidebar).pickMenu());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return ui(*sidebar).pickMenu()->isVisible(); }, testsupport::kPatienceMs));
    ui(*sidebar).pickMenu()->hide();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return eval("document.getElementById('box').getAttribute('style')")
                       .toString()
                       .indexOf("box-shadow") < 0;
        },
        20000))
        << eval("document.getElementById('box').getAttribute('style')").toString().toStdString();
}

// Leaving a row takes off the tint and nothing else: what the page did to the element while the row
// was hovered stays, a shadow the page had inline comes back, a shadow it set meanwhile stays, and
// an element without a style attribute gets none.
TEST_F(PickRows, LeavingARowTakesOffOnlyTheTint) {
    pages().addPage("/styled", R"(<!doctype html><html><head><title>Styled</title></head><body>
<p id="styled" style="font-weight: bold; color: purple;">styled</p>
<p id="shadowed" style="box-shadow: red 1px 1px 0px;">shadowed</p>
<p id="plain">plain</p>
<p id="restyled">restyled</p>
</body></html>)");
    connectTo("/styled");
    struct Case {
        QString id;
        QString whileHovered; // what the page does meanwhile, to `el`
        QJsonValue style;     // the style attribute after leaving
    };
    const Case cases[] = {
        {"styled", "el.style.display = 'none'; el.style.color = 'orange';",
         "font-weight: bold; color: orange; display: none;"},
        {"shadowed", "", "box-shadow: red 1px 1px 0px;"},
        {"plain", "", QJsonValue(QJsonValue::Null)},
        {"restyled", "el.style.boxShadow = 'blue 2px 2px 0px';", "box-shadow: blue 2px 2px 0px;"},
    };
    for (const Case& c : cases) ASSERT_NO_FATAL_FAILURE(pick("#" + c.id));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.id.toStdString());
        const PickEntry entry = sidebar->pickList().picks()[i];
        const QString el = QStringLiteral("document.getElementById('%1')").arg(c.id);
        sidebar->pickList().highlight(entry.id, entry.hex, entry.selector);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return eval(el + ".style.boxShadow").toString().contains("inset"); },
                            testsupport::kPatienceMs));
        eval(QStringLiteral("(function(el){%1})(%2)").arg(c.whileHovered, el));
        sidebar->pickList().unhighlight(entry.id);
        // Scripts run in the order sent: once a later one has answered, the tint is off.
        run(pagescripts::pixelRatioScript());
        EXPECT_EQ(eval(el + ".getAttribute('style')"), c.style);
    }
}
