// The address bar's history and suggestions, and the switcher between the browser's pages.
#include "ConnectedSidebar.h"
#include "WebPickerTestSupport.h"
#include "support/StoreCases.h"
#include "support/Waits.h"
#include "webpicker/UrlHistory.h"

#include <QApplication>
#include <QFocusEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>

namespace {

QList<QPushButton*> rowsOf(QWidget* box) {
    QList<QPushButton*> rows;
    for (QPushButton* row : box->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly))
        if (!row->isHidden()) rows << row;
    return rows;
}

QStringList history(Defaults& defaults) {
    return defaults.object("webPickerURLHistory").toStringList();
}

} // namespace

TEST(UrlHistory, SchemesOrderAndLimit) {
    struct Case {
        QString typed;
        std::optional<QString> stored;
    };
    for (const Case& c :
         {Case{"localhost:3000", "http://localhost:3000"}, Case{"127.0.0.1/x", "http://127.0.0.1/x"},
          Case{"0.0.0.0:8080", "http://0.0.0.0:8080"}, Case{" example.com\t", "https://example.com"},
          Case{"localhost.example.com", "http://localhost.example.com"},
          Case{"view-source:x://y", "view-source:x://y"}, Case{"ftp://host", "ftp://host"},
          Case{" \t ", std::nullopt}})
        EXPECT_EQ(urlhistory::historyEntry(c.typed), c.stored) << c.typed.toStdString();

    QStringList list;
    for (int i = 0; i < 16; ++i) list = urlhistory::visited(list, QStringLiteral("site%1.org").arg(i));
    ASSERT_EQ(list.size(), 15);
    EXPECT_EQ(list.front(), "https://site15.org");
    EXPECT_EQ(list.back(), "https://site1.org") << "the oldest dropped";
    list = urlhistory::visited(list, "https://site7.org");
    EXPECT_EQ(list.size(), 15);
    EXPECT_EQ(list.front(), "https://site7.org");
    EXPECT_EQ(list.count("https://site7.org"), 1);
    EXPECT_EQ(urlhistory::visited(list, "  "), list);

    const QStringList mixed{"https://a.org", "http://b.org",  "https://c.org/HTTPS", "https://d.org",
                            "https://e.org", "https://f.org", "https://g.org"};
    EXPECT_EQ(urlhistory::suggestions(mixed, ""), mixed.mid(0, 5));
    EXPECT_EQ(urlhistory::suggestions(mixed, " HTTPS "),
              QStringList({"https://a.org", "https://c.org/HTTPS", "https://d.org", "https://e.org",
                           "https://f.org"}));
    EXPECT_EQ(urlhistory::suggestions(mixed, "b.o"), QStringList({"http://b.org"}));
    EXPECT_TRUE(urlhistory::suggestions(mixed, "zzz").isEmpty());
}

// An element of the stored history that is no address (a hand edit, a newer version's record)
// stays in the file as it was written, after the addresses, through every visit; the addresses
// around it still load. A value that is no list at all is set aside.
TEST(UrlHistory, WhatIsNoAddressIsKeptAsWrittenAndTheRestLoads) {
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.json");
    for (const auto& [type, bad] : storecases::sampleValues()) {
        if (type == QJsonValue::String) continue;
        SCOPED_TRACE(bad.toStdString());
        ASSERT_TRUE(storecases::writeFile(
            path, storecases::defaultsFile("webPickerURLHistory",
                                           "[ \"https://a.org\",  " + bad + " , \"https://b.org\" ]")));
        {
            Defaults defaults(path);
            EXPECT_EQ(storedrecords::values(urlhistory::load(defaults)),
                      QStringList({"https://a.org", "https://b.org"}));
            for (int i = 0; i < 20; ++i)
                urlhistory::storeVisit(defaults, QStringLiteral("site%1.org").arg(i));
            ASSERT_TRUE(defaults.synchronize());
        }
        EXPECT_TRUE(storecases::readFile(path).contains(bad));
        Defaults reread(path);
        const QList<StoredRecord<QString>> records = urlhistory::load(reread);
        ASSERT_EQ(records.size(), 16);
        EXPECT_EQ(records.front().value, "https://site19.org");
        EXPECT_FALSE(records.back().isReadable());
        EXPECT_EQ(records.back().text, bad);
    }
    ASSERT_TRUE(
        storecases::writeFile(path, storecases::defaultsFile("webPickerURLHistory", R"("https://a.org")")));
    Defaults defaults(path);
    urlhistory::storeVisit(defaults, "b.org");
    EXPECT_EQ(defaults.jsonText("webPickerURLHistory.unreadable"), R"("https://a.org")");
    EXPECT_EQ(storedrecords::values(urlhistory::load(defaults)), QStringList({"https://b.org"}));
}

TEST(UrlBar, SuggestsFromTheHistoryAndNavigatesWithoutReordering) {
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("defaults.json"));
    defaults.setValue("webPickerURLHistory",
                      QStringList{"https://a.org", "http://localhost:3000", "https://c.org", "https://d.org",
                                  "https://e.org", "https://f.org"});
    WebPickerSidebarView sidebar(defaults);
    sidebar.resize(320, 520);
    sidebar.showConnectedState("example.com", false);
    QLineEdit* field = ui(sidebar).urlField();

    // Focusing the empty field lists the five newest; typing filters.
    QFocusEvent focusIn(QEvent::FocusIn);
    QApplication::sendEvent(field, &focusIn);
    EXPECT_FALSE(ui(sidebar).suggestBox()->isHidden());
    EXPECT_EQ(rowsOf(ui(sidebar).suggestBox()).size(), 5);
    QTest::keyClicks(field, "LOCAL");
    ASSERT_EQ(rowsOf(ui(sidebar).suggestBox()).size(), 1);
    EXPECT_EQ(rowsOf(ui(sidebar).suggestBox()).front()->objectName(), "http://localhost:3000");
    QTest::keyClicks(field, "zzz");
    EXPECT_TRUE(ui(sidebar).suggestBox()->isHidden());

    // A chosen suggestion goes into the field and keeps its place in the history.
    field->clear();
    QTest::keyClicks(field, "d.");
    rowsOf(ui(sidebar).suggestBox()).front()->click();
    EXPECT_EQ(field->text(), "https://d.org");
    EXPECT_TRUE(ui(sidebar).suggestBox()->isHidden());
    EXPECT_EQ(history(defaults)[3], "https://d.org");

    // Return stores what was typed, with its scheme, at the front.
    field->setText("  example.net ");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(history(defaults).front(), "https://example.net");
    EXPECT_EQ(history(defaults).size(), 7);
    field->setText(" \t");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(history(defaults).size(), 7);
}

using testsupport::ConnectedSidebarTest;
using TabSwitcher = ConnectedSidebarTest;

TEST_F(TabSwitcher, OffersEightPagesMarksTheCurrentAndSwitches) {
    pages().addPage("/tab", "<!doctype html><title>tab</title>");
    QStringList opened;
    for (int i = 0; i < 9; ++i) {
        const auto body =
            testsupport::devtoolsRequest(chromium().port(), "PUT", "/json/new?" + pages().url("/tab"));
        ASSERT_TRUE(body);
        opened << QJsonDocument::fromJson(*body).object().value("id").toString();
    }
    // The sidebar attaches to the first page the browser lists, so that it is among the rows.
    const auto list = testsupport::devtoolsRequest(chromium().port(), "GET", "/json/list");
    ASSERT_TRUE(list);
    for (const QJsonValue& target : QJsonDocument::fromJson(*list).array()) {
        if (target.toObject().value("type").toString() != "page") continue;
        defaults->setValue("webPickerLastTargetId", target.toObject().value("id").toString());
        break;
    }
    recreateSidebar();
    const QString connectedTo = sidebar->connection().currentTargetId().value_or(QString());
    EXPECT_EQ(QVariant(connectedTo), defaults->object("webPickerLastTargetId"));

    ui(*sidebar).tabSwitcherButton()->click();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !ui(*sidebar).tabBox()->isHidden(); }, testsupport::kPatienceMs));
    const QList<QPushButton*> rows = rowsOf(ui(*sidebar).tabBox());
    ASSERT_EQ(rows.size(), WebPickerSidebarView::kMaxTabRows);
    int marked = 0;
    for (QPushButton* row : rows) {
        const QString title = row->property("fullTitle").toString();
        if (title.startsWith("▶ ")) {
            ++marked;
            EXPECT_TRUE(row->objectName().endsWith(connectedTo));
        } else {
            // The title, or the address while the page has none yet.
            EXPECT_TRUE(title.startsWith("   ")) << title.toStdString();
        }
    }
    EXPECT_EQ(marked, 1);

    // The button closes the list again, and so do Escape (which goes no further) and a press
    // anywhere outside the list; a press inside it leaves it open.
    ui(*sidebar).tabSwitcherButton()->click();
    EXPECT_TRUE(ui(*sidebar).tabBox()->isHidden());
    sidebar->show();
    QWidget* box = ui(*sidebar).tabBox();
    const auto reopen = [&] {
        ui(*sidebar).tabSwitcherButton()->click();
        return QTest::qWaitFor([&] { return box->isVisible(); }, 20000);
    };
    ASSERT_TRUE(reopen());
    ui(*sidebar).urlField()->setText("typed");
    ui(*sidebar).urlField()->setFocus();
    QTest::keyClick(ui(*sidebar).urlField(), Qt::Key_Escape);
    EXPECT_TRUE(box->isHidden());
    EXPECT_EQ(ui(*sidebar).urlField()->text(), "typed");
    ASSERT_TRUE(reopen());
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 2, box->height() - 2));
    EXPECT_TRUE(box->isVisible());
    QTest::mouseClick(ui(*sidebar).statusLabel(), Qt::LeftButton);
    EXPECT_TRUE(box->isHidden());
    // A click in another program takes the focus from the window.
    ASSERT_TRUE(reopen());
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(box->window(), &deactivate);
    EXPECT_TRUE(box->isHidden());

    // Choosing a row connects to that page.
    ui(*sidebar).tabSwitcherButton()->click();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !ui(*sidebar).tabBox()->isHidden(); }, testsupport::kPatienceMs));
    QPushButton* other = nullptr;
    for (QPushButton* row : rowsOf(ui(*sidebar).tabBox()))
        if (!row->property("fullTitle").toString().startsWith("▶ ")) other = row;
    ASSERT_TRUE(other);
    const QString wanted = other->objectName();
    other->click();
    EXPECT_TRUE(ui(*sidebar).tabBox()->isHidden());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return sidebar->connection().isConnected(); }, testsupport::kPatienceMs));
    EXPECT_TRUE(wanted.endsWith(sidebar->connection().currentTargetId().value_or("none")));

    sidebar.reset();
    for (const QString& id : opened)
        testsupport::devtoolsRequest(chromium().port(), "GET", "/json/close/" + id);
}

using UrlField = ConnectedSidebarTest;

// The address field shows the page's address when the sidebar connects and follows the page when it
// goes elsewhere by itself (a script, the history, a fragment), not when a frame inside it does;
// what the user is typing stays.
TEST_F(UrlField, FollowsThePageWhereverItGoes) {
    pages().addPage("/here", "<!doctype html><title>here</title><iframe src=\"/there\"></iframe>");
    pages().addPage("/there", "<!doctype html><title>there</title>");
    connectTo("/here");
    QLineEdit* field = ui(*sidebar).urlField();
    EXPECT_TRUE(QTest::qWaitFor([&] { return field->text() == pages().url("/here"); }, testsupport::kPatienceMs))
        << field->text().toStdString();

    eval(QStringLiteral("location.href = '%1'").arg(pages().url("/there?x=1")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return field->text() == pages().url("/there?x=1"); }, testsupport::kPatienceMs))
        << field->text().toStdString();
    eval("history.pushState(null, '', '/pushed')");
    EXPECT_TRUE(QTest::qWaitFor([&] { return field->text() == pages().url("/pushed"); }, testsupport::kPatienceMs));
    eval("location.hash = 'part'");
    EXPECT_TRUE(QTest::qWaitFor([&] { return field->text() == pages().url("/pushed#part"); }, testsupport::kPatienceMs));

    // A frame of the page navigating leaves the page's address.
    open("/here");
    EXPECT_TRUE(QTest::qWaitFor([&] { return field->text() == pages().url("/here"); }, testsupport::kPatienceMs));
    eval("document.querySelector('iframe').src = '/there?frame'");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return eval("document.querySelector('iframe').contentWindow.location.search").toString() ==
                   "?frame";
        },
        testsupport::kPatienceMs));
    run(pagescripts::pixelRatioScript());
    EXPECT_EQ(field->text(), pages().url("/here"));

    // Typing in the field: the page's next address waits for the typing to end.
    sidebar->show();
    sidebar->activateWindow();
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, testsupport::kPatienceMs));
    field->selectAll();
    QTest::keyClicks(field, "typed");
    eval(QStringLiteral("location.href = '%1'").arg(pages().url("/there")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return eval("location.pathname").toString() == "/there"; }, testsupport::kPatienceMs));
    run(pagescripts::pixelRatioScript());
    EXPECT_EQ(field->text(), "typed");
    // Left with the typing in it, it keeps it; Escape takes it back to the page's address.
    field->clearFocus();
    eval("history.pushState(null, '', '/after')");
    run(pagescripts::pixelRatioScript());
    EXPECT_EQ(field->text(), "typed");
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, testsupport::kPatienceMs));
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(field->text(), pages().url("/after"));
    EXPECT_EQ(field->selectedText(), field->text()) << "ready to be typed over";
    EXPECT_TRUE(field->hasFocus());
}

// A page that goes elsewhere by itself all the time (here: a new fragment every 150 ms) never takes
// the field from the user: not while it has the keyboard with the page's address selected to be
// typed over, not while it holds typed text. Return opens what was typed, and only that goes into the
// history; the field shows the page's address again when it is left unedited.
TEST_F(UrlField, APageThatKeepsNavigatingNeverTypesIntoTheField) {
    pages().addPage("/ticking", "<!doctype html><title>ticking</title><script>var n = 0;"
                                "setInterval(function () { location.hash = String(++n); }, 150);</script>");
    pages().addPage("/landing", "<!doctype html><title>landing</title>");
    connectTo("/ticking");
    QLineEdit* field = ui(*sidebar).urlField();
    const QString ticking = pages().url("/ticking");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return field->text().startsWith(ticking + "#"); }, testsupport::kPatienceMs))
        << field->text().toStdString();
    // Some more of the page's own navigations have come through the channel (their events arrive
    // before the answer to a later evaluation).
    const auto navigationsLater = [&](int more) {
        const int from = eval("n").toInt();
        return QTest::qWaitFor([&] { return eval("n").toInt() >= from + more; }, testsupport::kPatienceMs);
    };

    sidebar->show();
    sidebar->activateWindow();
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, testsupport::kPatienceMs));
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    const QString selected = field->text();
    ASSERT_EQ(field->selectedText(), selected);
    ASSERT_TRUE(navigationsLater(3));
    EXPECT_EQ(field->text(), selected);
    EXPECT_EQ(field->selectedText(), selected);
    const QString landing = pages().url("/landing");
    QTest::keyClicks(field, landing);
    ASSERT_TRUE(navigationsLater(2));
    EXPECT_EQ(field->text(), landing);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return eval("location.href").toString() == landing; },
                                testsupport::kPatienceMs))
        << eval("location.href").toString().toStdString();
    EXPECT_EQ(history(*defaults).value(0), landing);
    EXPECT_EQ(field->text(), landing);

    // Focused and left without an edit: the address the page has come to meanwhile.
    open("/ticking");
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, testsupport::kPatienceMs));
    const QString whenFocused = field->text();
    ASSERT_TRUE(navigationsLater(3));
    EXPECT_EQ(field->text(), whenFocused);
    field->clearFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return field->text() == eval("location.href").toString(); },
                                testsupport::kPatienceMs))
        << field->text().toStdString();
}
