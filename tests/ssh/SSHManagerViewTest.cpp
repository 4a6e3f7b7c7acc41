// The SSH panel offscreen: its list, the add and edit form, delete, connect and the error flash.
#include "ssh/SSHManagerView.h"

#include "chrome/ElidedLabel.h"
#include "localisation/Loc.h"
#include "platform/Defaults.h"
#include "ssh/SSHProfileRowView.h"
#include "ssh/SSHProfileStore.h"
#include "support/Artifacts.h"
#include "support/HostileText.h"
#include "support/StoreCases.h"
#include "support/Waits.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

class SSHPanel : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<Defaults>(dir.filePath("defaults.json"));
    }
    void TearDown() override {
        panel.reset();
        testsupport::drainEvents();
    }
    void open() {
        panel = std::make_unique<SSHManagerView>(*defaults);
        panel->resize(260, 400);
        panel->show();
        testsupport::drainEvents();
    }
    // Fills the form and presses its save button.
    void fillAndSave(const QString& name, const QString& conn, const QString& key = {}) {
        panel->nameField()->setText(name);
        panel->connField()->setText(conn);
        panel->keyField()->setText(key);
        panel->findChild<QPushButton*>("save")->click();
        testsupport::drainEvents();
    }
    QString rowText(int row, const char* label) const {
        auto* l = panel->rows().at(row)->findChild<QLabel*>(label);
        return l ? l->text() : QString();
    }

    QTemporaryDir dir;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<SSHManagerView> panel;
};

} // namespace

TEST_F(SSHPanel, AddingTheFirstProfileReplacesTheEmptyListText) {
    open();
    EXPECT_TRUE(panel->rows().isEmpty());
    auto* empty = panel->listStack()->findChild<QWidget*>("emptyList");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->findChild<QLabel*>()->text(), "No saved connections");

    panel->addButton()->click();
    EXPECT_TRUE(panel->isFormVisible());
    EXPECT_EQ(panel->addButton()->text(), QString(QChar(0x2212)));
    EXPECT_EQ(panel->formTitle()->text(), "NEW CONNECTION");
    fillAndSave("", "ops@host:2200", "  ~/.ssh/id_ed25519\t");
    EXPECT_FALSE(panel->isFormVisible());
    EXPECT_EQ(panel->addButton()->text(), "+");
    ASSERT_EQ(panel->rows().size(), 1);
    EXPECT_EQ(rowText(0, "name"), "host") << "without a label the host names the row";
    EXPECT_EQ(rowText(0, "detail"), "ops@host:2200");
    EXPECT_EQ(rowText(0, "key"), QString::fromUtf8("⚿ id_ed25519"));
    EXPECT_EQ(panel->listStack()->findChild<QWidget*>("emptyList", Qt::FindDirectChildrenOnly), nullptr);
    const QList<SSHProfile> stored = storedrecords::values(sshprofiles::load(*defaults));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].keyFile, "~/.ssh/id_ed25519") << "trimmed, stored as written";
}

TEST_F(SSHPanel, EditKeepsIdAndPlaceDeleteRewritesTheList) {
    sshprofiles::save(*defaults, storecases::made<SSHProfile>({SSHProfile::make("A", "u", "a"),
                                                               SSHProfile::make("B", "u", "b", 2022),
                                                               SSHProfile::make("C", "u", "c")}));
    open();
    ASSERT_EQ(panel->rows().size(), 3);
    const QString idOfB = panel->profiles()[1].id;

    panel->rows()[1]->editButton()->click();
    EXPECT_EQ(panel->formTitle()->text(), "EDIT CONNECTION");
    EXPECT_EQ(panel->connField()->text(), "u@b:2022");
    EXPECT_EQ(panel->nameField()->text(), "B");
    fillAndSave("B2", "root@b2");
    ASSERT_EQ(panel->profiles().size(), 3);
    EXPECT_EQ(panel->profiles()[1].id, idOfB);
    EXPECT_EQ(panel->profiles()[1].label, "B2");
    EXPECT_EQ(panel->profiles()[1].port, 22);
    EXPECT_EQ(rowText(1, "detail"), "root@b2");

    panel->rows()[0]->deleteButton()->click();
    testsupport::drainEvents();
    ASSERT_EQ(panel->rows().size(), 2);
    EXPECT_EQ(rowText(0, "name"), "B2");
    EXPECT_EQ(storedrecords::values(sshprofiles::load(*defaults)), panel->profiles());

    // A row deleted while the form edits another: the save lands on the profile it was opened for.
    panel->rows()[1]->editButton()->click();   // C, now at 1
    panel->rows()[0]->deleteButton()->click(); // B2 goes; C moves to 0
    testsupport::drainEvents();
    fillAndSave("C2", "u@c");
    ASSERT_EQ(panel->profiles().size(), 1);
    EXPECT_EQ(panel->profiles()[0].label, "C2");
    // Opened for a profile that is gone by the save: the values make a new one.
    panel->rows()[0]->editButton()->click();
    panel->rows()[0]->deleteButton()->click();
    testsupport::drainEvents();
    fillAndSave("D", "u@d");
    ASSERT_EQ(panel->profiles().size(), 1);
    EXPECT_EQ(panel->profiles()[0].label, "D");
}

TEST_F(SSHPanel, AnInvalidConnectionFlashesTheFieldAndKeepsTheForm) {
    open();
    panel->toggleForm();
    for (const QString text : {"   ", "@host", "ops@", ":"}) {
        fillAndSave("kept", text);
        EXPECT_TRUE(panel->isFormVisible()) << text.toStdString();
        EXPECT_TRUE(panel->isConnFieldFlashing()) << text.toStdString();
        EXPECT_EQ(panel->connField()->text(), text);
        EXPECT_TRUE(panel->profiles().isEmpty());
    }
    EXPECT_TRUE(testsupport::waitForTimerStartedBefore(SSHManagerView::kErrorFlashMs));
    EXPECT_FALSE(panel->isConnFieldFlashing()) << "the red border goes after its time";
    EXPECT_FALSE(defaults->hasStoredValue(sshprofiles::kSSHProfilesKey));
}

TEST_F(SSHPanel, FieldsRefuseControlCharactersTypedOrPasted) {
    open();
    panel->toggleForm();
    for (QLineEdit* field : {panel->nameField(), panel->connField(), panel->keyField()}) {
        field->setText("ok");
        field->end(false);
        // The paste of the report: the line editor would have run `touch F` on connect.
        QGuiApplication::clipboard()->setText("x\x15touch F\r@127.0.0.1:2222");
        field->paste();
        EXPECT_EQ(field->text(), "ok") << "a paste with a control in it is not taken";
        testsupport::drainEvents();
        EXPECT_EQ(panel->reasonText(), QString::fromStdString(Loc::sshRefusedPaste()))
            << "and the form says why";
        EXPECT_EQ(panel->flashingField(), field);
        for (const QString& bad : QStringList{"\x03", "\x1b[201~", "\x7f", "\t", QString(QChar(0x9b))}) {
            QGuiApplication::clipboard()->setText(bad);
            field->paste();
            EXPECT_EQ(field->text(), "ok") << bad.toUtf8().toHex().toStdString();
        }
        // Keys that make control characters do not type them either.
        QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Escape);
        QTest::keyClicks(field, "-1");
        EXPECT_EQ(field->text(), "ok-1");
        QGuiApplication::clipboard()->setText(QString::fromUtf8(" $(id) `id` 'q' ; café"));
        field->paste();
        EXPECT_EQ(field->text(), QString::fromUtf8("ok-1 $(id) `id` 'q' ; café")) << "other text is taken";
    }
}

// A line copied from a terminal or a table comes with a line end or a tab around it: the paste
// is taken without them. What the form refuses, it says why, until the user edits again.
TEST_F(SSHPanel, APasteLosesTheWhiteSpaceAroundItAndARefusalSaysWhy) {
    open();
    panel->toggleForm();
    QLineEdit* conn = panel->connField();
    for (const QString pasted :
         {"root@127.0.0.1:2222\n", "\troot@127.0.0.1:2222", " \r\nroot@127.0.0.1:2222\r\n "}) {
        conn->clear();
        QGuiApplication::clipboard()->setText(pasted);
        conn->paste();
        EXPECT_EQ(conn->text(), "root@127.0.0.1:2222") << pasted.toUtf8().toHex().toStdString();
    }
    testsupport::drainEvents();
    EXPECT_TRUE(panel->reasonText().isEmpty());

    const int closedHeight = panel->findChild<QWidget*>("formInner")->height();
    const struct {
        QString text;
        SSHRefusal refusal;
    } cases[] = {{"ops@host:70000", SSHRefusal::badPort},
                 {"ops@host:0", SSHRefusal::badPort},
                 {"ops@host:-5", SSHRefusal::badPort},
                 {"@host", SSHRefusal::emptyUser},
                 {"root@[::1]2222", SSHRefusal::badBrackets},
                 {"   ", SSHRefusal::noHost},
                 {"-l@h", SSHRefusal::optionLike}};
    for (const auto& c : cases) {
        fillAndSave("", c.text);
        EXPECT_TRUE(panel->isFormVisible()) << c.text.toStdString();
        EXPECT_TRUE(panel->isConnFieldFlashing()) << c.text.toStdString();
        EXPECT_EQ(panel->reasonText(), refusalText(c.refusal)) << c.text.toStdString();
        EXPECT_TRUE(panel->profiles().isEmpty());
    }
    // The form grows for the reason, so that all of it shows.
    auto* reason = panel->findChild<QLabel*>("reason");
    ASSERT_TRUE(reason);
    EXPECT_TRUE(reason->isVisible());
    EXPECT_GT(panel->findChild<QWidget*>("formInner")->height(), closedHeight);
    EXPECT_GE(reason->height(), reason->heightForWidth(reason->width()));
    QTest::keyClicks(conn, "x");
    EXPECT_TRUE(panel->reasonText().isEmpty()) << "editing takes the reason away";
    fillAndSave("v6", "root@[::1]:2222");
    ASSERT_EQ(panel->profiles().size(), 1);
    EXPECT_EQ(panel->profiles()[0].host, "::1");
    EXPECT_EQ(panel->profiles()[0].port, 2222);
    EXPECT_EQ(rowText(0, "detail"), "root@[::1]:2222");
}

// Stored by hand or by an older version: ports ssh refuses and an empty user show as invalid, say
// why, and never connect.
TEST_F(SSHPanel, AStoredProfileWithABadPortOrNoUserIsShownInvalidWithItsReason) {
    sshprofiles::save(*defaults, storecases::made<SSHProfile>(
                                     {SSHProfile::make("", "u", "h", 0), SSHProfile::make("", "u", "h", -5),
                                      SSHProfile::make("", "u", "h", 70000), SSHProfile::make("", "", "h"),
                                      SSHProfile::make("", "u", "::1", 2222)}));
    open();
    ASSERT_EQ(panel->rows().size(), 5);
    const SSHRefusal expected[] = {SSHRefusal::badPort, SSHRefusal::badPort, SSHRefusal::badPort,
                                   SSHRefusal::emptyUser};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(panel->rows()[i]->connectButton()->isEnabled()) << i;
        EXPECT_EQ(panel->rows()[i]->toolTip(), refusalText(expected[i])) << i;
    }
    EXPECT_TRUE(panel->rows()[4]->connectButton()->isEnabled());
    // Opened for editing, it says why at once; the port can be mended there.
    panel->rows()[2]->editButton()->click();
    EXPECT_EQ(panel->reasonText(), refusalText(SSHRefusal::badPort));
    EXPECT_EQ(panel->connField()->text(), "u@h:70000");
    panel->connField()->setText("u@h:7000");
    panel->findChild<QPushButton*>("save")->click();
    EXPECT_FALSE(panel->isFormVisible());
    EXPECT_EQ(panel->profiles()[2].port, 7000);
    EXPECT_TRUE(panel->rows()[2]->connectButton()->isEnabled());
}

TEST_F(SSHPanel, AStoredProfileWithControlsOrOptionsIsShownInvalidAndNeverConnects) {
    sshprofiles::save(*defaults,
                      storecases::made<SSHProfile>({SSHProfile::make("Ctrl-C", "u\x03touch F", "h"),
                                                    SSHProfile::make("", "-oProxyCommand=touch F", "h"),
                                                    SSHProfile::make("", "u", "-oProxyCommand=touch F"),
                                                    SSHProfile::make("Key", "u", "h", 22, "k\rtouch F\r"),
                                                    SSHProfile::make("Good", "u", "h")}));
    open();
    ASSERT_EQ(panel->rows().size(), 5);
    QList<SSHProfile> connected;
    panel->onConnect = [&](const SSHProfile& p) { connected << p; };
    for (int i = 0; i < 5; ++i) {
        SSHProfileRowView* row = panel->rows()[i];
        const bool valid = i == 4;
        EXPECT_EQ(row->connectButton()->isEnabled(), valid) << i;
        EXPECT_EQ(row->toolTip().isEmpty(), valid) << i;
        // Even a click that reaches the row's callback does not connect.
        row->onConnect(i);
    }
    ASSERT_EQ(connected.size(), 1);
    EXPECT_EQ(connected[0].label, "Good");

    // Editing one keeps what it holds in the form, and saving it back is refused.
    panel->rows()[3]->editButton()->click();
    panel->findChild<QPushButton*>("save")->click();
    EXPECT_EQ(panel->flashingField(), panel->keyField());
    panel->rows()[1]->editButton()->click();
    panel->findChild<QPushButton*>("save")->click();
    EXPECT_TRUE(panel->isConnFieldFlashing());
    EXPECT_TRUE(panel->isFormVisible());
    EXPECT_EQ(panel->profiles()[1].user, "-oProxyCommand=touch F") << "nothing was written over it";

    // A new profile whose user or host would be an option is refused as the connection's fault.
    panel->toggleForm();
    panel->toggleForm();
    for (const QString text : {"-oProxyCommand=touch F@h", "u@-h", "-l@h:22"}) {
        fillAndSave("", text);
        EXPECT_TRUE(panel->isConnFieldFlashing()) << text.toStdString();
        EXPECT_EQ(panel->profiles().size(), 5) << text.toStdString();
    }
    fillAndSave("", "u-1@h-2");
    EXPECT_EQ(panel->profiles().size(), 6) << "a dash inside is fine";
}

// Nineteen profiles and one the loader cannot read (written by hand with the port as text and no
// key file): all twenty rows show, the unreadable one red with its label and never connecting, and
// the next save keeps it byte for byte. Editing it makes it whole and keeps what the panel does not
// know.
TEST_F(SSHPanel, AnUnreadableProfileIsShownInvalidAndKeptThroughSaves) {
    QList<SSHProfile> good;
    for (int i = 0; i < 19; ++i)
        good << SSHProfile::make(QString("Host %1").arg(i), "u", QString("h%1").arg(i));
    const QByteArray broken =
        R"({ "id": "HAND", "label" : "Broken db", "user":"ops", "host":"db", "port":"2200",
        "jumpHost": {"via": "bastion"} })";
    QByteArray list = storedrecords::write(storecases::made(good), sshprofiles::codec());
    list.insert(list.indexOf(",{") + 1, broken + ",");
    defaults->setValue(sshprofiles::kSSHProfilesKey, QString::fromUtf8(list));
    open();
    ASSERT_EQ(panel->rows().size(), 20);
    SSHProfileRowView* row = panel->rows()[1];
    EXPECT_EQ(rowText(1, "name"), "Broken db");
    EXPECT_EQ(rowText(1, "detail"), "Cannot be read: kept as written");
    EXPECT_FALSE(row->connectButton()->isEnabled());
    EXPECT_FALSE(row->toolTip().isEmpty());
    QList<SSHProfile> connected;
    panel->onConnect = [&](const SSHProfile& p) { connected << p; };
    row->onConnect(1);
    EXPECT_TRUE(connected.isEmpty());

    // Adding a profile writes every record back, the unreadable one as it was.
    panel->addButton()->click();
    fillAndSave("New", "n@new");
    ASSERT_EQ(panel->rows().size(), 21);
    ASSERT_TRUE(defaults->synchronize());
    Defaults reread(dir.filePath("defaults.json"));
    EXPECT_TRUE(reread.string(sshprofiles::kSSHProfilesKey).contains(QString::fromUtf8(broken)));
    EXPECT_EQ(sshprofiles::load(reread).size(), 21);

    // Its edit form holds what could be read of it; saving makes it a whole profile in its place.
    row = panel->rows()[1];
    row->editButton()->click();
    EXPECT_EQ(panel->nameField()->text(), "Broken db");
    EXPECT_EQ(panel->connField()->text(), "ops@db");
    fillAndSave("Broken db", "ops@db:2200");
    ASSERT_EQ(panel->rows().size(), 21);
    ASSERT_TRUE(panel->records()[1].isReadable());
    EXPECT_EQ(panel->records()[1].value->id, "HAND");
    EXPECT_EQ(panel->records()[1].value->port, 2200);
    EXPECT_TRUE(panel->rows()[1]->connectButton()->isEnabled());
    const QString stored = defaults->string(sshprofiles::kSSHProfilesKey);
    EXPECT_TRUE(stored.contains(R"("jumpHost":{"via": "bastion"})")) << stored.toStdString();
    EXPECT_FALSE(stored.contains(R"("2200")"));
}

TEST_F(SSHPanel, TabGoesRoundTheFormsFieldsAndNeverLeavesIt) {
    open();
    // Something else that takes the keyboard, as the terminal beside the panel does.
    auto* outside = new QLineEdit(panel.get());
    outside->show();
    panel->toggleForm();
    panel->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    panel->nameField()->setFocus();
    const QList<QWidget*> forward{panel->connField(), panel->keyField(), panel->nameField()};
    for (QWidget* expected : forward) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), panel->keyField()) << "Shift+Tab goes round the other way";
    EXPECT_FALSE(outside->hasFocus());
}

TEST_F(SSHPanel, TheAddButtonTogglesAnEmptyFormAndConnectReportsTheProfile) {
    sshprofiles::save(*defaults, storecases::made<SSHProfile>({SSHProfile::make("A", "u", "a", 2200)}));
    open();
    panel->rows()[0]->editButton()->click();
    ASSERT_TRUE(panel->isFormVisible());
    panel->addButton()->click();
    EXPECT_FALSE(panel->isFormVisible());
    EXPECT_EQ(panel->nameField()->text(), "A") << "closing keeps the fields";
    panel->addButton()->click();
    EXPECT_TRUE(panel->isFormVisible());
    EXPECT_EQ(panel->formTitle()->text(), "NEW CONNECTION");
    EXPECT_TRUE(panel->nameField()->text().isEmpty());
    EXPECT_FALSE(panel->editingIndex().has_value());

    QList<SSHProfile> connected;
    panel->onConnect = [&](const SSHProfile& p) { connected << p; };
    panel->rows()[0]->connectButton()->click();
    ASSERT_EQ(connected.size(), 1);
    EXPECT_EQ(connected[0].connectCommand("/h"), "ssh -p 2200 -- u@a");

    EXPECT_EQ(panel->rows()[0]->hoverButtonsOpacity(), 0.0) << "edit and delete wait for the pointer";
    panel->setMoveButtonsEnabled(false, false);
    EXPECT_TRUE(panel->moveUpButton()->isHidden());
    panel->setMoveButtonsEnabled(true, false);
    EXPECT_FALSE(panel->moveUpButton()->isHidden());
    EXPECT_TRUE(panel->isMoveUpEnabled());
    EXPECT_FALSE(panel->isMoveDownEnabled());
}

TEST_F(SSHPanel, ArtifactPanelWithProfilesAndTheForm) {
    sshprofiles::save(
        *defaults,
        storecases::made<SSHProfile>(
            {SSHProfile::make("Production", "deploy", "prod.example.net", 2222, "~/.ssh/id_ed25519"),
             SSHProfile::make("", "root", "build-box"),
             SSHProfile::make("A rather long label that does not fit", "o'neil", "10.0.0.7")}));
    open();
    testsupport::snapshot(panel.get()).save(testsupport::artifactsDir() + "/ssh-panel-list.png");
    panel->rows()[0]->editButton()->click();
    ASSERT_TRUE(testsupport::waitForAnimationsToEnd({panel.get()}));
    testsupport::snapshot(panel.get()).save(testsupport::artifactsDir() + "/ssh-panel-form.png");
    EXPECT_EQ(panel->findChild<QWidget*>("formInner")->parentWidget()->height(), SSHManagerView::kFormHeight);
}

// A profile's fields come from a file anyone may have edited: each row shows its name, connection
// and key file as the characters they are: one line each, in their own order.
TEST(SSHProfileRowPlainText, NameConnectionAndKeyFileShowAsTheirCharacters) {
    for (const auto& [name, raw] : testsupport::hostileTexts()) {
        SCOPED_TRACE(name);
        const SSHProfile hostile = SSHProfile::make(raw, "u" + raw, "h" + raw, 22, "/keys/k" + raw);
        SSHProfileRowView row(hostile, true, 0, UiRole::green);
        row.resize(260, row.height());
        row.show();
        const QString keyName = QFileInfo(QDir::cleanPath(hostile.keyFile)).fileName();
        for (const auto& [label, shown] :
             {std::pair{"name", raw}, std::pair{"detail", hostile.connectionText()},
              std::pair{"key", QStringLiteral("\u26BF ") + keyName}}) {
            SCOPED_TRACE(label);
            auto* elided = row.findChild<chrome::ElidedLabel*>(QLatin1String(label));
            ASSERT_NE(elided, nullptr);
            EXPECT_EQ(elided->textFormat(), Qt::PlainText);
            // What the label paints (its drawing is compared with the escaped form's in the
            // chrome's own test).
            testsupport::expectShownAsText(elided->shownText(), shown);
        }
        testsupport::expectPlainToolTip(row.findChild<chrome::ElidedLabel*>("key")->toolTip(),
                                        hostile.keyFile);
    }
}

// A row is as tall as its lines need at the desktop's font size (a fixed 44 cut the key line and
// the descenders), and its texts end before the connect button.
TEST(SSHRow, HasRoomForItsLines) {
    const SSHProfile profile = SSHProfile::make(
        QStringLiteral("Production server with a long name"), QStringLiteral("deploy"),
        QStringLiteral("prod.example.internal.company.net"), 2222, QStringLiteral("~/.ssh/id_ed25519"));
    SSHProfileRowView row(profile, true, 0, theme::Ink(UiRole::green));
    row.resize(260, row.height());
    row.show();
    QCoreApplication::processEvents();
    int bottom = 0;
    for (const char* name : {"name", "detail", "key"}) {
        auto* label = row.findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_NE(label, nullptr) << name;
        EXPECT_GE(label->height(), label->fontMetrics().height()) << name << " is cut";
        EXPECT_GE(label->y(), bottom) << name << " overlaps the line above";
        bottom = label->geometry().bottom() + 1;
        EXPECT_LT(label->geometry().right(), row.connectButton()->x()) << name;
    }
    EXPECT_LE(bottom, row.height()) << "the last line is inside the row";
}

// A connection typed as "root@::1:2222" reads as the address ::1:2222 on port 22: the form says so
// while it stands there, with the way to write a port, and takes the note away once the text reads
// one way only.
TEST_F(SSHPanel, TheFormSaysHowAnAddressWithAPortLikeEndWasRead) {
    open();
    panel->toggleForm();
    auto* reason = panel->findChild<QLabel*>("reason");
    ASSERT_TRUE(reason);
    panel->connField()->setFocus();
    QTest::keyClicks(panel->connField(), "root@::1:2222");
    EXPECT_FALSE(reason->isHidden());
    EXPECT_EQ(reason->text(),
              "Read as the address ::1:2222 on port 22; for another port write root@[::1]:2222");
    panel->connField()->clear();
    QTest::keyClicks(panel->connField(), "root@[::1]:2222");
    EXPECT_TRUE(reason->isHidden());

    // Saved as it was read, the note comes back when the profile is edited.
    panel->connField()->setText("root@::1:2222");
    EXPECT_FALSE(reason->isHidden());
    fillAndSave("v6", "root@::1:2222");
    ASSERT_EQ(panel->profiles().size(), 1);
    EXPECT_EQ(panel->profiles()[0].host, "::1:2222");
    EXPECT_EQ(panel->profiles()[0].port, 22);
    panel->startEditing(0);
    EXPECT_FALSE(reason->isHidden());
    EXPECT_TRUE(reason->text().contains("root@[::1]:2222"));
}
