// The pick list without a browser: the stored format, what a damaged store does, the colours by id,
// and what a disconnect and a removal leave behind.
#include "platform/Defaults.h"
#include "support/StoreCases.h"
#include "support/WebPickerTestAccess.h"
#include "webpicker/PickEntry.h"
#include "webpicker/PickListModel.h"
#include "webpicker/PickRowView.h"
#include "webpicker/WebPickerSidebarView.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct PickListFixture : ::testing::Test {
    QTemporaryDir dir;
    Defaults defaults{dir.filePath("defaults.json")};
    std::unique_ptr<WebPickerSidebarView> sidebar;

    // The connected state restores the stored list; no page is needed for that.
    void showConnected() {
        sidebar = std::make_unique<WebPickerSidebarView>(defaults);
        sidebar->showConnectedState("example.com", false);
    }
};

} // namespace

TEST(PickRecords, WrittenInOrderAndReadBackWithColoursById) {
    std::vector<PickEntry> picks{{3, "<a>\n\"x\"</a>", "#96CEB4", {}, "a.b", "x", "/html/body/a"},
                                 {7, "<b></b>", "#F7DC6F", {}, "", "", ""}};
    const QByteArray json = encodePickRecords(picks);
    EXPECT_TRUE(json.startsWith(
        R"([{"id":3,"html":"<a>\n\"x\"</a>","hex":"#96CEB4","selector":"a.b","innerText":"x","xpath":"/html/body/a"},)"))
        << json.toStdString();
    const auto back = jsontext::elements(json);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 2u);
    const std::optional<PickEntry> first = pickRecordCodec().decode((*back)[0].value);
    const std::optional<PickEntry> second = pickRecordCodec().decode((*back)[1].value);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->html, picks[0].html);
    EXPECT_EQ(first->color, pickColors()[3].color);
    EXPECT_EQ(second->color, pickColors()[2].color);
    EXPECT_EQ(pickColorFor(5).hex, "#FF6B6B");
    EXPECT_EQ(pickColorFor(-1).hex, "#DE99DE");
    EXPECT_EQ(encodePickRecords({}), "[]");
    EXPECT_FALSE(pickRecordCodec().decode(
        *jsontext::parse(R"({"id":1.5,"html":"","hex":"","selector":"","innerText":"","xpath":""})")))
        << "an id with a fraction is no id";
}

// A stored pick that does not read (a member missing, one of another type, a record that is no
// object) stays in its place as written, shows as a red line, and the picks around it are restored;
// removing a pick writes it back byte for byte. A stored value that is no list at all is set aside.
TEST_F(PickListFixture, ARecordThatDoesNotReadIsKeptAsWrittenAndTheRestRestores) {
    const QList<std::pair<QByteArray, QByteArray>> good{{"id", "3"},
                                                        {"html", R"("<p>3</p>")"},
                                                        {"hex", R"("#96CEB4")"},
                                                        {"selector", R"("#a")"},
                                                        {"innerText", R"("3")"},
                                                        {"xpath", R"("")"}};
    const QByteArray last =
        R"({"id":7,"html":"<p>7</p>","hex":"#F7DC6F","selector":"","innerText":"7","xpath":""})";
    for (const storecases::Case& c : storecases::recordCases(good, pickRecordCodec().fields)) {
        SCOPED_TRACE(c.name);
        const QByteArray list = "[" + storecases::objectText(good) + ", " + c.record + "," + last + "]";
        defaults.setValue("webPickerPicks", QString::fromUtf8(list));
        showConnected();
        ASSERT_EQ(sidebar->pickList().picks().size(), c.broken ? 2u : 3u);
        EXPECT_EQ(ui(*sidebar).pickRows().size(), c.broken ? 2 : 3);
        EXPECT_EQ(sidebar->findChildren<QLabel*>("unreadablePick").size(), c.broken ? 1 : 0);
        EXPECT_TRUE(ui(*sidebar).pickListView().isHeaderShown());
        ui(*sidebar).pickRows().back()->removeButton()->click();
        const QString stored = defaults.string("webPickerPicks");
        EXPECT_TRUE(stored.contains(QString::fromUtf8(c.record))) << stored.toStdString();
        EXPECT_TRUE(stored.contains(QString::fromUtf8(storecases::objectText(good))));
        EXPECT_FALSE(stored.contains(QString::fromUtf8(last)));
        sidebar.reset();
    }

    const QString cut = R"([{"id":1,"html":"<p>)";
    defaults.setValue("webPickerPicks", cut);
    showConnected();
    EXPECT_TRUE(sidebar->pickList().picks().empty());
    EXPECT_EQ(defaults.object("webPickerPicks.unreadable").toString(), cut);
}

TEST_F(PickListFixture, RestoredListSurvivesADisconnectAndARemovalIsStored) {
    defaults.setValue("webPickerPicks",
                      QString::fromUtf8(encodePickRecords({{3, "<p>3</p>", "#96CEB4", {}, "#a", "3", ""},
                                                           {7, "<p>7</p>", "#F7DC6F", {}, "", "7", ""}})));
    showConnected();
    ASSERT_EQ(sidebar->pickList().picks().size(), 2u);
    EXPECT_EQ(sidebar->pickList().nextPickId(), 8);
    EXPECT_TRUE(ui(*sidebar).pickListView().isHeaderShown());
    EXPECT_EQ(ui(*sidebar).pickRows().size(), 2);

    // A disconnect empties what is shown, not what is stored; the next connection shows it again.
    sidebar->showDisconnectedState();
    EXPECT_TRUE(sidebar->pickList().picks().empty());
    EXPECT_EQ(sidebar->pickList().nextPickId(), 0);
    EXPECT_FALSE(ui(*sidebar).pickListView().isHeaderShown());
    sidebar->showConnectedState("example.com", false);
    ASSERT_EQ(sidebar->pickList().picks().size(), 2u);
    EXPECT_EQ(sidebar->pickList().picks()[1].id, 7);

    // Removing the rows stores an empty array; the header stays.
    ui(*sidebar).pickRows().front()->removeButton()->click();
    ui(*sidebar).pickRows().back()->removeButton()->click();
    EXPECT_TRUE(sidebar->pickList().picks().empty());
    EXPECT_EQ(defaults.object("webPickerPicks").toString(), "[]");
    EXPECT_TRUE(ui(*sidebar).pickListView().isHeaderShown());
}
