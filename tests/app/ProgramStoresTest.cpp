// Every store of the program (programstores::all) met with a file damaged by hand: cut short, of
// the wrong types, with members it does not know, a list that is no list, bytes that are no UTF-8,
// empty, a FIFO or a folder in its place. Each store is started over it, makes one ordinary change
// and saves; what it could not read is still there afterwards, in its place or set aside where the
// user is told, and a FIFO or folder is left as it was. A store added to the list without a way to
// try it here fails its case.
#include "app/stores/ProgramStores.h"

#include "aiusage/AIUsageCache.h"
#include "aiusage/AIUsageLog.h"
#include "app/process/ProgramFolder.h"
#include "app/session/SessionStore.h"
#include "app/sidepanel/SidePanelStack.h"
#include "editor/EditorView.h"
#include "editor/RecoveryKeeper.h"
#include "editor/RecoveryStore.h"
#include "palette/CommandUsage.h"
#include "platform/AtomicFile.h"
#include "platform/Defaults.h"
#include "platform/PendingFile.h"
#include "platform/PrivateFolder.h"
#include "settings/Autostart.h"
#include "settings/SettingsKeys.h"
#include "ssh/SSHProfileStore.h"
#include "support/QtWarnings.h"
#include "support/StoreCases.h"
#include "webpicker/ChromeCDPClient.h"
#include "webpicker/PickListModel.h"
#include "webpicker/UrlHistory.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <algorithm>
#include <cctype>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <sys/stat.h>

using programstores::Form;
using programstores::Store;

namespace {

// The user's folders for one case.
struct Folders {
    QTemporaryDir root;
    QString config() const { return root.filePath("config"); }
    QString state() const { return root.filePath("state/dunmar"); }
    QString settingsFile() const { return QDir(config()).filePath("dunmar/defaults.json"); }
    Folders() {
        QDir().mkpath(QDir(config()).filePath("dunmar"));
        QDir().mkpath(state());
    }
};

// What the hand did to a store's file.
struct Damage {
    std::string name;
    QByteArray bytes;
    enum Kind { text, fifo, folder } kind = text;
    // The texts that must stay, where the store writes the file anew; empty: all of `bytes`.
    QList<QByteArray> kept = {};
    // Besides, the texts it could not read, which must be set aside beside the file with a word.
    QList<QByteArray> aside = {};
};

bool makeDamaged(const QString& path, const Damage& damage) {
    QDir().mkpath(QFileInfo(path).path());
    switch (damage.kind) {
    case Damage::fifo:
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    case Damage::folder:
        return QDir().mkpath(path) && storecases::writeFile(QDir(path).filePath("inside"), "kept\n");
    case Damage::text:
        break;
    }
    return storecases::writeFile(path, damage.bytes);
}

// Whether the FIFO or folder of `damage` is still at `path`, the folder with what it held.
bool stillInPlace(const QString& path, const Damage& damage) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return false;
    if (damage.kind == Damage::fifo) return S_ISFIFO(st.st_mode);
    return S_ISDIR(st.st_mode) && storecases::readFile(QDir(path).filePath("inside")) == "kept\n";
}

// The bytes of the files moved aside beside `path` ("<name>.<anything>").
QList<QByteArray> besideFiles(const QString& path) {
    QList<QByteArray> out;
    const QFileInfo info(path);
    for (const QFileInfo& beside :
         QDir(info.path()).entryInfoList({info.fileName() + ".*"}, QDir::Files | QDir::Hidden))
        out << storecases::readFile(beside.filePath());
    return out;
}

// --- Stores of one value in the settings file ----------------------------------------------------

struct ValueStore {
    // The value's text holding these records' texts.
    std::function<QByteArray(const QList<QByteArray>&)> list;
    QByteArray good;           // a record the store reads
    QByteArray unreadable;     // a record of the store's shape that it cannot read
    QByteArray unreadableKept; // its text that must stay (its value, in a store of named members)
    QByteArray unknownMember;  // `"name": value`, a member of `good` it does not know
    QList<QByteArray> noList;  // values that are no list of its records at all
    // Starts the store over `defaults`, makes one ordinary change and saves it; whether the change
    // is in the store afterwards.
    std::function<bool(Defaults&)> change;
};

QByteArray arrayOf(const QList<QByteArray>& records) {
    return "[ " + records.join(",\n  ") + " ]";
}
QByteArray arrayInText(const QList<QByteArray>& records) {
    return storecases::asJsonString(arrayOf(records));
}
QByteArray withMember(const QByteArray& record, const QByteArray& member) {
    return record.left(record.lastIndexOf('}')) + ",  " + member + " }";
}

const QByteArray kUnknownValue = R"({ "nested" : [1, 2.0, "\u00e9", null] })";

const std::map<QString, ValueStore>& valueStores() {
    static const std::map<QString, ValueStore> stores{
        {sshprofiles::kSSHProfilesKey,
         {arrayInText,
          R"({"id":"G-1","label":"Prod","user":"ops","host":"prod","port":2222,"keyFile":""})",
          R"({"id":"G-2","label":"No port","user":"ops","host":"h","port":"22","keyFile":""})",
          {},
          R"("zzNewer" : )" + kUnknownValue,
          {"42", R"("[{\"id\": \"cut")", R"("{\"id\": \"G-1\"}")", "{ \"a\" : 1 }"},
          [](Defaults& d) {
              QList<sshprofiles::StoredProfile> profiles = sshprofiles::load(d);
              profiles.append(sshprofiles::StoredProfile::made(SSHProfile::make("Ordinary", "me", "host")));
              sshprofiles::save(d, profiles);
              const auto back = storedrecords::values(sshprofiles::load(d));
              return std::any_of(back.begin(), back.end(),
                                 [](const SSHProfile& p) { return p.label == "Ordinary"; });
          }}},
        {kPicksKey,
         // Every list holds pick 9 besides, the one the change removes.
         {[](QList<QByteArray> records) {
              records
                  << R"({"id":9,"html":"<i></i>","hex":"#F7DC6F","selector":"","innerText":"","xpath":""})";
              return arrayInText(records);
          },
          R"({"id":3,"html":"<p>3</p>","hex":"#96CEB4","selector":"#a","innerText":"3","xpath":""})",
          R"({"id":"4","html":"<p>4</p>","hex":"#96CEB4","selector":"#b","innerText":"4","xpath":""})",
          {},
          R"("zzNewer" : )" + kUnknownValue,
          {"42", R"("[{\"id\": 3, \"ht")", R"("{\"id\": 3}")", "[ 1 ]"},
          [](Defaults& d) {
              // A pick is removed: the one change the user makes to the stored list by hand.
              ChromeCDPClient cdp(d);
              PickListModel model(d, cdp);
              model.restore();
              const auto has9 = [](const PickListModel& m) {
                  return std::any_of(m.picks().begin(), m.picks().end(),
                                     [](const PickEntry& p) { return p.id == 9; });
              };
              if (!has9(model)) return true; // nothing readable to change: the list was set aside
              model.remove(9);
              PickListModel reread(d, cdp);
              reread.restore();
              return !has9(reread);
          }}},
        {urlhistory::kHistoryKey,
         {arrayOf,
          R"("https://good.example")",
          R"({ "url" : "https://no-text.example" })",
          {},
          {},
          {"42", R"("https://not-a-list.example")", R"({ "a" : "https://x.example" })"},
          [](Defaults& d) {
              urlhistory::storeVisit(d, "ordinary.example");
              return storedrecords::values(urlhistory::load(d)).contains("https://ordinary.example");
          }}},
        {session::kSessionTabs,
         {arrayOf,
          R"({ "shell" : "/bin/sh", "cwd" : "/srv", "tabId" : "T-1" })",
          R"([ "no", "entry" ])",
          {},
          R"("zzNewer" : )" + kUnknownValue,
          {"42", R"("[{\"shell\": ")", R"({ "shell" : "/bin/sh" })"},
          [](Defaults& d) {
              // The saved tabs come back, and a new one is opened beside them.
              SessionStore store(d);
              session::SessionSnapshot snapshot;
              if (const std::optional<session::RestorePlan> plan =
                      store.restorePlan([](const QString&) { return true; }))
                  for (const session::RestoreTab& restored : plan->tabs) {
                      session::SavedTab tab;
                      tab.primary = {restored.shell, restored.cwd.value_or("/"),
                                     restored.tabId.value_or("T-0")};
                      tab.keptMembers = restored.keptMembers;
                      snapshot.tabs.push_back(tab);
                  }
              session::SavedTab added;
              added.primary = {"/bin/sh", "/ordinary", "T-9"};
              snapshot.tabs.push_back(added);
              store.save([&] { return snapshot; });
              return d.jsonText(session::kSessionTabs).value_or("").contains("/ordinary");
          }}},
        {commandusage::kStoreKey,
         {[](const QList<QByteArray>& records) { return "{ " + records.join(",\n  ") + " }"; },
          R"("Good Command" : 3)",
          R"("Not Counted" : "th\u0072ee")",
          R"("th\u0072ee")",
          {},
          {"42", "[ 1, 2 ]", R"("{\"a\": 1}")"},
          [](Defaults& d) {
              commandusage::record(d, "Ordinary Change");
              return d.dictionary(commandusage::kStoreKey).value("Ordinary Change").toInt() == 1;
          }}},
        {aiusagecache::kKey,
         // One record, the last answer, held as text.
         {[](const QList<QByteArray>& records) { return storecases::asJsonString(records.join(",")); },
          R"({"fiveHour":{"utilization":12},"extraUsageEnabled":false,"fetchedAt":1000})",
          R"({"fiveHour":{"utilization":"twelve"},"extraUsageEnabled":false,"fetchedAt":1000})",
          {},
          R"("zzNewer" : )" + kUnknownValue,
          {"42", R"("{\"fiveHour\": {\"utili")", R"("[ 1 ]")", "{ \"a\" : 1 }"},
          [](Defaults& d) {
              aiusagecache::load(d);
              AIUsageData data;
              data.fiveHour = AIUsageCategory{42.5, std::nullopt};
              data.fetchedAt = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
              aiusagecache::store(d, data);
              const std::optional<AIUsageData> back = aiusagecache::load(d);
              return back && back->fiveHour && back->fiveHour->utilization == 42.5;
          }}},
        {session::kSidebarOrder,
         {arrayOf,
          R"("picker")",
          R"({ "id" : "newer" })",
          {},
          {},
          {R"("git,ssh")", R"({ "git" : 1 })"},
          [](Defaults& d) {
              // The order comes back and the user moves the SSH manager up.
              const std::optional<session::RestorePlan> plan = session::planRestore(
                  QVariantList{QVariantMap{}}, {}, {}, d.object(session::kSidebarOrder), {}, {}, {}, nullptr);
              const QStringList known{"git", "picker", "ssh"};
              QStringList live = sidepanels::restoredOrder(plan->sidebarOrder.value_or(known), known);
              sidepanels::movePanel(live, live, "ssh", -1);
              session::SessionSnapshot snapshot;
              snapshot.sidebarOrder = live;
              SessionStore(d).save([&] { return snapshot; });
              // Names it does not know stay in the store where they stand; the move is among the others.
              QStringList stored, moved;
              for (const QVariant& id : d.array(session::kSidebarOrder))
                  if (known.contains(id.toString())) stored << id.toString();
              for (const QString& id : live)
                  if (known.contains(id)) moved << id;
              return stored == moved;
          }}},
        {session::kSidebarPanelHeights,
         {[](const QList<QByteArray>& records) { return "{ " + records.join(",\n  ") + " }"; },
          R"("ssh" : 200)",
          R"("git" : "tall")",
          R"("tall")",
          {},
          {"[ 1, 2 ]", R"("tall")"},
          [](Defaults& d) {
              // The heights come back and the user drags the divider between two panels.
              const std::optional<session::RestorePlan> plan =
                  session::planRestore(QVariantList{QVariantMap{}}, {}, {}, {},
                                       d.object(session::kSidebarPanelHeights), {}, {}, nullptr);
              QMap<QString, double> live = plan->sidebarPanelHeights;
              for (const char* id : {"ssh", "picker"})
                  if (!live.contains(id)) live.insert(id, sidepanels::kDefaultPanelHeight);
              sidepanels::shareHeights(live, "ssh", "picker", -30);
              session::SessionSnapshot snapshot;
              snapshot.sidebarPanelHeights = live;
              SessionStore(d).save([&] { return snapshot; });
              const QVariantMap stored = d.dictionary(session::kSidebarPanelHeights);
              return stored.value("ssh").toDouble() == live.value("ssh") &&
                     stored.value("picker").toDouble() == live.value("picker");
          }}},
    };
    return stores;
}

// --- Stores of a file of their own --------------------------------------------------------------

struct FileStore {
    QList<Damage> damages;
    // Starts the store over the damaged file at `path`, makes one ordinary change and saves;
    // whether the user was told of what it could not read.
    std::function<bool(const QString& path, const Folders&)> run;
    // Only FIFOs and folders are tried: the store never reads the file, or the file is not ours to
    // read.
};

const Damage kFifo{"a FIFO in its place", {}, Damage::fifo};
const Damage kFolder{"a folder in its place", {}, Damage::folder};

const std::map<QString, FileStore>& fileStores() {
    static const std::map<QString, FileStore> stores{
        {"settings",
         {{{"cut short", R"({ "fontSize" : 14, "sshProfiles" : "[{\"id\")"},
           {"no UTF-8", "{ \"customName\" : \"caf\xe9\xff\" }"},
           {"no UTF-8 in one value among readable ones",
            "{ \"fontSize\" : \"lar\\u0067e\",  \"customName\" : \"caf\xe9\xff\",\n"
            "  \"zzNewer\" : { \"nested\" : [1, 2.0, null] },  \"t\xc3\xa9\xed\xa0\x80\" : 1 }",
            Damage::text,
            {R"("lar\u0067e")", R"({ "nested" : [1, 2.0, null] })"},
            {"\"caf\xe9\xff\"", "\"t\xc3\xa9\xed\xa0\x80\" : 1"}},
           {"no UTF-8 in one record of a list",
            "{ \"sessionTabs\" : [ {\"shell\": \"/bin/sh\", \"cwd\": \"/srv\"},\n"
            "    {\"shell\": \"/bin/sh\", \"cwd\": \"/caf\xe9\"} ],\n"
            "  \"commandCounts\" : { \"Good\" : 3, \"Caf\xe9\" : 1 } }",
            Damage::text,
            {R"({"shell": "/bin/sh", "cwd": "/srv"})", R"("Good" : 3)"},
            {"\"/caf\xe9\"", "\"Caf\xe9\" : 1"}},
           {"empty", ""},
           {"a list, no object", R"([ { "fontSize" : 14 } ])"},
           {"unknown keys and wrong types",
            R"({ "fontSize" : "lar\u0067e",
  "zzNewer" : { "nested" : [1, 2.0, null] },   "hideOnDeactivate" : 3.50e0 })",
            Damage::text,
            {R"("lar\u0067e")", R"({ "nested" : [1, 2.0, null] })", "3.50e0"}},
           kFifo,
           kFolder},
          [](const QString& path, const Folders&) {
              const QFileInfo info(path);
              std::optional<qtwarnings::Expected> refused;
              if (info.exists() && !info.isFile())
                  refused.emplace("not a regular file");
              else if (!storemerge::read(storecases::readFile(path)))
                  refused.emplace("not a JSON object");
              Defaults d(path);
              QSignalSpy setAside(&d, &Defaults::valueSetAside);
              d.setValue(settings::kBellEnabled.name, false);
              d.synchronize();
              return !d.refusedReason().isEmpty() || !setAside.isEmpty() || !d.unreadableValues().isEmpty();
          }}},
        {"Qt's settings",
         {{kFifo, kFolder, {"no UTF-8", "[General]\nx=\xff\xfe\n"}},
          [](const QString& path, const Folders&) {
              // Qt reads it at the first file dialog: that read must not wait on a FIFO.
              privatefolder::keepQtSettingsIn(QFileInfo(path).path());
              QSettings(QSettings::UserScope, "QtProject").value("FileDialog/lastVisited");
              return false;
          }}},
        {"launch at login",
         {{kFifo, kFolder},
          [](const QString&, const Folders&) {
              autostart::install("/opt/dunmar/Dunmar");
              return false;
          }}},
        {"unsaved text",
         {{{"cut short", R"({"name":"a","pa)"},
           {"a head that is no object", "[1]\nthe text\n"},
           {"no UTF-8", "{\"name\":\"a\"}\ncaf\xe9\xff\n"},
           {"empty", ""},
           // The tab that takes the text back gives it a title of its own.
           {"wrong types",
            "{\"name\":5,\"path\":7,\"disk\":\"x\"}\nthe text\n",
            Damage::text,
            {R"("path":7)", R"("disk":"x")", "the text"}},
           {"a member it does not know",
            "{\"name\":\"a\",\"zzNewer\":[1,{\"b\":null}]}\nthe text\n",
            Damage::text,
            {R"("zzNewer":[1,{"b":null}])"}},
           kFifo,
           kFolder},
          [](const QString& folder, const Folders&) {
              // Each record that reads is taken back into a tab as the user recovers it, typed
              // into and kept again; a new tab's text is kept beside them.
              QStringList unreadable;
              RecoveryKeeper keeper;
              keeper.setFolder(folder);
              std::vector<std::unique_ptr<EditorView>> views;
              for (const recovery::Record& record : recovery::readAll(folder, &unreadable)) {
                  auto& view = views.emplace_back(std::make_unique<EditorView>());
                  view->setRecoveryId(record.id);
                  ReplaceDoor::pass(
                      *view, {replacing::Path::recoveredText, QString()}, [&](const ReplaceConsent& consent) {
                          view->putRecoveredText(consent, record.text, record.path, record.disk);
                      });
                  keeper.adopt(*view, false, record.keptMembers);
                  view->textView()->insertPlainText("typed ");
              }
              auto& fresh = views.emplace_back(std::make_unique<EditorView>());
              fresh->setRecoveryId("ordinary");
              fresh->textView()->insertPlainText("new");
              keeper.tabs = [&] {
                  QList<RecoveryKeeper::Tab> tabs;
                  for (const auto& view : views) tabs.append({view.get(), std::nullopt, "a"});
                  return tabs;
              };
              EXPECT_TRUE(keeper.writeNow().names.isEmpty());
              return !unreadable.isEmpty();
          }}},
        {"crash log",
         // Written by a dying program; the program's own test sends it the signal (ProgramTest).
         {{}, [](const QString&, const Folders&) { return false; }}},
        {"usage log",
         {{{"no UTF-8", "[2026] caf\xe9\xff half a line"}, {"empty", ""}, kFifo, kFolder},
          [](const QString& path, const Folders&) {
              AIUsageLog(path).write("ordinary change");
              return false;
          }}},
        {"shell histories",
         {{kFifo, kFolder, {"no UTF-8", "ls caf\xe9\xff\n"}},
          [](const QString&, const Folders& folders) {
              programfolder::ensurePrivate(folders.state());
              return false;
          }}},
    };
    return stores;
}

// One case: a store and what was done to it.
struct Case {
    Store store;
    std::string damage;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.store.name.toStdString() << ": " << c.damage;
}

// A test's name from a case's words: letters and digits kept, every other character '_'.
std::string testName(const QString& words, size_t index) {
    std::string name = words.toStdString();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name + "_" + std::to_string(index);
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return testName(info.param.store.name + " " + QString::fromStdString(info.param.damage), info.index);
}

// The value cases of a store of one value: each is a value text and the texts it must keep.
struct ValueCase {
    std::string name;
    QByteArray value;
    QList<QByteArray> kept;
};

std::vector<ValueCase> valueCases(const ValueStore& s) {
    std::vector<ValueCase> cases;
    cases.push_back({"a record it cannot read among readable ones",
                     s.list({s.good, s.unreadable}),
                     {s.unreadableKept.isEmpty() ? s.unreadable : s.unreadableKept}});
    if (!s.unknownMember.isEmpty())
        cases.push_back(
            {"a member it does not know", s.list({withMember(s.good, s.unknownMember)}), {kUnknownValue}});
    for (const QByteArray& value : s.noList)
        cases.push_back({"no list: " + value.toStdString(), value, {value}});
    return cases;
}

std::vector<Case> allCases() {
    std::vector<Case> cases;
    for (const Store& store : programstores::all()) {
        if (store.form == Form::settingsValue) {
            const auto it = valueStores().find(store.key);
            if (it == valueStores().end()) {
                cases.push_back({store, "no way to try it"});
                continue;
            }
            for (const ValueCase& c : valueCases(it->second)) cases.push_back({store, c.name});
            continue;
        }
        const auto it = fileStores().find(store.name);
        if (it == fileStores().end()) {
            cases.push_back({store, "no way to try it"});
            continue;
        }
        for (const Damage& d : it->second.damages) cases.push_back({store, d.name});
        if (it->second.damages.isEmpty()) cases.push_back({store, "tried by the program's own test"});
    }
    return cases;
}

// Whether `text` is in the settings file: in place, in a value set aside, or in the file moved aside.
bool keptInSettings(const QString& path, const QString& key, const QByteArray& text, bool* inPlace) {
    const Defaults reread(path);
    for (const QString& k : reread.storedKeys()) {
        if (k != key && !k.startsWith(key + ".unreadable")) continue;
        const QByteArray raw = reread.jsonText(k).value_or("");
        if (raw.contains(text) || reread.string(k).toUtf8().contains(text)) {
            *inPlace = k == key;
            return true;
        }
    }
    *inPlace = false;
    for (const QByteArray& beside : besideFiles(path))
        if (beside.contains(text)) return true;
    return false;
}

class ProgramStores : public ::testing::TestWithParam<Case> {};

} // namespace

TEST_P(ProgramStores, WhatItCannotReadIsKeptOrSetAsideAndSaid) {
    const Case& c = GetParam();
    ASSERT_NE(c.damage, "no way to try it")
        << c.store.name.toStdString() << " is a store of the program: give it its way to be tried here";
    Folders folders;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folders.config()));
    const QString path = programstores::pathOf(c.store, folders.config(), folders.state());

    if (c.store.form == Form::settingsValue) {
        const ValueStore& store = valueStores().at(c.store.key);
        std::vector<ValueCase> cases = valueCases(store);
        const auto it =
            std::find_if(cases.begin(), cases.end(), [&](const ValueCase& v) { return v.name == c.damage; });
        ASSERT_NE(it, cases.end());
        ASSERT_TRUE(storecases::writeFile(path, "{\n  \"fontSize\" : 14,\n  " + jsontext::quote(c.store.key) +
                                                    " :   " + it->value + "\n}\n"));
        bool told = false;
        {
            Defaults defaults(path);
            QSignalSpy setAside(&defaults, &Defaults::valueSetAside);
            EXPECT_TRUE(store.change(defaults)) << "the ordinary change did not take";
            ASSERT_TRUE(defaults.synchronize());
            told = !setAside.isEmpty();
        }
        for (const QByteArray& kept : it->kept) {
            bool inPlace = false;
            EXPECT_TRUE(keptInSettings(path, c.store.key, kept, &inPlace))
                << kept.toStdString() << " is gone:\n"
                << storecases::readFile(path).toStdString();
            if (!inPlace) {
                EXPECT_TRUE(told) << "set aside without a word";
            }
        }
        EXPECT_EQ(Defaults(path).integer("fontSize"), 14) << "the values around it";
        return;
    }

    const FileStore& store = fileStores().at(c.store.name);
    if (store.damages.isEmpty()) return;
    const Damage& damage = *std::find_if(store.damages.begin(), store.damages.end(),
                                         [&](const Damage& d) { return d.name == c.damage; });
    // A record folder holds the damaged record among its records.
    const QString file = c.store.form == Form::recordFolder ? QDir(path).filePath("odd-1.recovery") : path;
    ASSERT_TRUE(makeDamaged(file, damage));
    const bool told = store.run(path, folders);
    if (damage.kind != Damage::text) {
        EXPECT_TRUE(stillInPlace(file, damage)) << "replaced or emptied";
        if (c.store.form == Form::recordFolder || c.store.form == Form::settingsFile) {
            EXPECT_TRUE(told) << "left alone without a word";
        }
        return;
    }
    const QByteArray now = storecases::readFile(file);
    if (!damage.kept.isEmpty()) {
        for (const QByteArray& kept : damage.kept)
            EXPECT_TRUE(now.contains(kept)) << kept.toStdString() << " is gone:\n" << now.toStdString();
        const QList<QByteArray> beside = besideFiles(file);
        for (const QByteArray& aside : damage.aside) {
            EXPECT_TRUE(std::any_of(beside.begin(), beside.end(),
                                    [&](const QByteArray& b) { return b.contains(aside); }))
                << aside.toStdString() << " is not set aside";
            EXPECT_FALSE(now.contains(aside)) << "written back unread";
            EXPECT_TRUE(told) << "set aside without a word";
        }
        return;
    }
    if (now.contains(damage.bytes)) return;
    bool aside = false;
    for (const QByteArray& beside : besideFiles(file)) aside = aside || beside == damage.bytes;
    EXPECT_TRUE(aside) << "what it could not read is gone; the file now holds:\n" << now.toStdString();
    EXPECT_TRUE(told) << "moved aside without a word";
}

INSTANTIATE_TEST_SUITE_P(EveryStore, ProgramStores, ::testing::ValuesIn(allCases()), caseName);

// The list names real places: the stores of one value share the settings file, and no two stores
// of a file of their own share a place.
TEST(ProgramStoresList, EveryFileOfTheProgramIsInIt) {
    const QString config = "/c", state = "/s/dunmar";
    QStringList own;
    for (const Store& store : programstores::all()) {
        const QString path = programstores::pathOf(store, config, state);
        EXPECT_TRUE(programstores::isListed(path, config, state));
        if (store.form == Form::settingsValue) {
            EXPECT_EQ(path, "/c/dunmar/defaults.json") << store.name.toStdString();
            EXPECT_FALSE(store.key.isEmpty());
            continue;
        }
        EXPECT_FALSE(own.contains(path)) << path.toStdString();
        own << path;
    }
    EXPECT_TRUE(programstores::isListed("/c/dunmar/defaults.json.broken-20260101-000000", config, state));
    EXPECT_TRUE(programstores::isListed("/s/dunmar/recovery/A-1.recovery", config, state));
    EXPECT_FALSE(programstores::isListed("/s/dunmar/unknown.json", config, state));
    EXPECT_FALSE(programstores::isListed("/c/dunmar/other", config, state));
    // A save cut short leaves a pending file in a store's folder until the next save or start.
    char pendingName[pendingfile::kNameSize];
    pendingfile::freshName(pendingName);
    const QString pending = QString::fromLatin1(pendingName);
    EXPECT_TRUE(programstores::isListed("/c/dunmar/" + pending, config, state));
    EXPECT_TRUE(programstores::isListed("/c/autostart/" + pending, config, state));
    EXPECT_TRUE(programstores::isListed("/s/dunmar/" + pending, config, state));
    EXPECT_FALSE(programstores::isListed("/c/other/" + pending, config, state));
    EXPECT_FALSE(programstores::isListed("/c/dunmar/.dunmar-pending-x.json", config, state));
}

// --- What another writer changed between the program's load and its save -----------------------
//
// Every store of the list meets a second writer: a hand edit of the file, or another instance on the
// same configuration, that adds, changes and removes a member between the program's load and its
// save. After the program's own ordinary change is saved, the other writer's change is still there,
// byte for byte where the program did not touch it. A store added to the list without its way to be
// tried here fails its case.

namespace {

enum class Outside { added, changed, removed, secondInstance };

const char* outsideName(Outside outside) {
    switch (outside) {
    case Outside::added:
        return "added";
    case Outside::changed:
        return "changed";
    case Outside::removed:
        return "removed";
    case Outside::secondInstance:
        return "a second instance";
    }
    return "";
}

// A record of a store of one value that another writer adds, and the same record as it changes it.
struct OutsideRecord {
    QByteArray other, changed;
};

const std::map<QString, OutsideRecord>& outsideRecords() {
    static const std::map<QString, OutsideRecord> records{
        {sshprofiles::kSSHProfilesKey,
         {R"({"id":"G-7","label":"Other","user":"me","host":"o","port":22,"keyFile":""})",
          R"({"id":"G-7","label":"Changed","user":"me","host":"o","port":22,"keyFile":""})"}},
        {kPicksKey,
         {R"({"id":5,"html":"<b></b>","hex":"#96CEB4","selector":"#o","innerText":"o","xpath":""})",
          R"({"id":5,"html":"<b></b>","hex":"#96CEB4","selector":"#o","innerText":"changed","xpath":""})"}},
        {urlhistory::kHistoryKey, {R"("https://other.example")", R"("https://changed.example")"}},
        // As the program writes a tab, so that taking it back and saving it again changes nothing.
        {session::kSessionTabs,
         {R"({"cwd":"/tmp","gitPosition":"none","gitRatio":0.3,"gitRatioH":0.3,"gitRatioV":0.35,"shell":"/bin/sh","tabId":"T-7"})",
          R"({"cwd":"/","gitPosition":"none","gitRatio":0.3,"gitRatioH":0.3,"gitRatioV":0.35,"shell":"/bin/sh","tabId":"T-7"})"}},
        {commandusage::kStoreKey, {R"("Other" : 5)", R"("Other" : 6)"}},
        // One record, the last answer: another writer's answer is a change of the whole value.
        {aiusagecache::kKey, {}},
        {session::kSidebarOrder, {R"("zzOther")", R"("zzChanged")"}},
        {session::kSidebarPanelHeights, {R"("zzOther" : 120)", R"("zzOther" : 130)"}},
    };
    return records;
}

// The text `record` has in the file: as it stands, or escaped inside a list kept as text.
QByteArray asInFile(const Store& store, const QByteArray& record) {
    if (!store.records || store.records->shape != storemerge::RecordRule::Shape::arrayInText) return record;
    const QByteArray quoted = jsontext::quote(QString::fromUtf8(record));
    return quoted.mid(1, quoted.size() - 2);
}

// The settings file a case starts from: members of the user's and the store's value.
QByteArray settingsFile(const Store& store, const QList<QByteArray>& records, bool withStoreValue) {
    QByteArray file = "{\n  \"fontSize\" : 14,\n  \"handValue\" : 1,\n  \"handGone\" : true";
    if (withStoreValue)
        file += ",\n  " + jsontext::quote(store.key) + " :   " + valueStores().at(store.key).list(records);
    return file + "\n}\n";
}

// What the other writer did to the settings file, to its own members and to the store's records.
QByteArray editedByHand(QByteArray file, Outside outside, const OutsideRecord& record, const Store& store) {
    switch (outside) {
    case Outside::added:
        file.replace("\"handValue\" : 1", "\"handEdit\" : \"KEEP-ME\",  \"handValue\" : 1");
        if (!record.other.isEmpty()) {
            const QByteArray good = asInFile(store, valueStores().at(store.key).good);
            file.replace(good, good + ",  " + asInFile(store, record.other));
        }
        break;
    case Outside::changed:
        file.replace("\"handValue\" : 1", "\"handValue\" :  2");
        if (!record.other.isEmpty())
            file.replace(asInFile(store, record.other), asInFile(store, record.changed));
        break;
    case Outside::removed:
        file.replace(",\n  \"handGone\" : true", "");
        if (!record.other.isEmpty()) file.replace(asInFile(store, ",\n  " + record.other), "");
        break;
    case Outside::secondInstance:
        break;
    }
    return file;
}

struct OutsideCase {
    Store store;
    Outside outside;
    // The other writer comes between the save's read and its replace (through the writer's seam),
    // not before the save.
    bool atReplace = false;
};

void PrintTo(const OutsideCase& c, std::ostream* out) {
    *out << c.store.name.toStdString() << ": " << outsideName(c.outside)
         << (c.atReplace ? " at the replace" : "");
}

// The stores whose files are replaced through the one door of writes, which checks what it
// replaces: the other writer's change can come at the very moment of the replace.
bool replacedThroughTheDoor(const Store& store) {
    return store.form == Form::settingsFile || store.form == Form::settingsValue ||
           store.form == Form::ownLines || store.form == Form::recordFolder;
}

// Runs `change` once, when the first replace of a file of the store at `path` (the file, or a
// record in its folder) is about to check what stands there.
void atFirstReplaceOf(const QString& path, std::function<void()> change) {
    auto done = std::make_shared<bool>(false);
    atomicfile::setBeforeReplaceSeam([path, change = std::move(change), done](const QString& at) {
        if ((at != path && !at.startsWith(path + '/')) || *done) return;
        *done = true;
        change();
    });
}

// The stores of a file of their own that another writer cannot change under the program, and why.
const std::map<QString, const char*>& notWrittenOver() {
    static const std::map<QString, const char*> stores{
        {"crash log", "a report of the last crash, written whole by the program as it dies"},
        {"Qt's settings", "written by Qt's own dialogs, never by the program"},
        {"shell histories", "written by the shells, never by the program"},
    };
    return stores;
}

// A store of a file of its own: its file as another writer leaves it, and the program's change.
struct FileOnDisk {
    std::function<void(const QString& path)> start;                    // the file before the load
    std::function<void(const QString& path, Outside outside)> edit;    // the other writer
    std::function<void(const QString& path, const QString& name)> own; // the program's change
    std::function<void(const QString& path, Outside outside)> check;   // after the program's save
};

QByteArray recoveryRecord(const QByteArray& text) {
    return "{\"name\":\"other\"}\n" + text + "\n";
}

void writeRecovery(const QString& folder, const QString& id) {
    RecoveryKeeper keeper;
    keeper.setFolder(folder);
    EditorView view;
    view.setRecoveryId(id);
    view.textView()->insertPlainText("own text");
    keeper.tabs = [&] { return QList<RecoveryKeeper::Tab>{{&view, std::nullopt, "a"}}; };
    EXPECT_TRUE(keeper.writeNow().names.isEmpty());
}

const std::map<QString, FileOnDisk>& filesOnDisk() {
    static const QByteArray kLog = "[2026] first line\n[2026] caf\xe9 second line\n";
    static const QByteArray kEntry = "[Desktop Entry]\r\nType=Application\r\nVersion=1.4\r\nName=Dunmar\r\n"
                                     "Comment=Drop-down terminal\r\nExec=/old/Dunmar\r\nTerminal=false\r\n"
                                     "X-GNOME-Autostart-enabled=true\r\n\r\n[Other Group]\r\nKeep=\xff\r\n";
    static const std::map<QString, FileOnDisk> stores{
        {"settings",
         {[](const QString& path) { storecases::writeFile(path, settingsFile({}, {}, false)); },
          [](const QString& path, Outside outside) {
              if (outside == Outside::secondInstance) {
                  Defaults other(path);
                  other.setValue("handEdit", QString("KEEP-ME"));
                  ASSERT_TRUE(other.synchronize());
                  return;
              }
              storecases::writeFile(path, editedByHand(storecases::readFile(path), outside, {}, {}));
          },
          {},
          [](const QString& path, Outside outside) {
              const QByteArray now = storecases::readFile(path);
              if (outside == Outside::added) {
                  EXPECT_TRUE(now.contains("\"handEdit\" : \"KEEP-ME\","));
              }
              if (outside == Outside::secondInstance) {
                  EXPECT_TRUE(now.contains("\"handEdit\": \"KEEP-ME\""));
              }
              if (outside == Outside::changed) {
                  EXPECT_TRUE(now.contains("\"handValue\" :  2"));
              }
              if (outside == Outside::removed) {
                  EXPECT_FALSE(now.contains("handGone"));
              }
              EXPECT_FALSE(Defaults(path).boolean(settings::kBellEnabled.name)) << "the program's change";
          }}},
        {"unsaved text",
         {[](const QString& folder) {
              QDir().mkpath(folder);
              storecases::writeFile(QDir(folder).filePath("o-2.recovery"), recoveryRecord("two"));
              storecases::writeFile(QDir(folder).filePath("o-3.recovery"), recoveryRecord("three"));
          },
          [](const QString& folder, Outside outside) {
              const QDir dir(folder);
              if (outside == Outside::added)
                  storecases::writeFile(dir.filePath("o-1.recovery"), recoveryRecord("one \xe9"));
              if (outside == Outside::changed)
                  storecases::writeFile(dir.filePath("o-2.recovery"), recoveryRecord("two changed"));
              if (outside == Outside::removed) QFile::remove(dir.filePath("o-3.recovery"));
              if (outside == Outside::secondInstance) writeRecovery(folder, "second");
          },
          [](const QString& folder, const QString& id) { writeRecovery(folder, id); },
          [](const QString& folder, Outside outside) {
              const QDir dir(folder);
              const auto text = [&](const char* name) { return storecases::readFile(dir.filePath(name)); };
              if (outside == Outside::added) {
                  EXPECT_EQ(text("o-1.recovery"), recoveryRecord("one \xe9"));
              }
              EXPECT_EQ(text("o-2.recovery"),
                        recoveryRecord(outside == Outside::changed ? "two changed" : "two"));
              EXPECT_EQ(QFile::exists(dir.filePath("o-3.recovery")), outside != Outside::removed);
              if (outside == Outside::secondInstance) {
                  EXPECT_TRUE(text("second.recovery").contains("own text"));
              }
              EXPECT_TRUE(text("ordinary.recovery").contains("own text")) << "the program's change";
          }}},
        {"usage log",
         {[](const QString& path) { storecases::writeFile(path, kLog); },
          [](const QString& path, Outside outside) {
              QByteArray log = storecases::readFile(path);
              if (outside == Outside::added) log += "[2026] added by hand\n";
              if (outside == Outside::changed) log.replace("first", "FIRST");
              if (outside == Outside::removed) log.replace("[2026] first line\n", "");
              if (outside == Outside::secondInstance) {
                  AIUsageLog(path).write("from the second instance");
                  return;
              }
              storecases::writeFile(path, log);
          },
          [](const QString& path, const QString&) { AIUsageLog(path).write("ordinary change"); },
          [](const QString& path, Outside outside) {
              const QByteArray now = storecases::readFile(path);
              QByteArray before = kLog;
              if (outside == Outside::added) before += "[2026] added by hand\n";
              if (outside == Outside::changed) before.replace("first", "FIRST");
              if (outside == Outside::removed) before.replace("[2026] first line\n", "");
              EXPECT_TRUE(now.startsWith(before)) << now.toStdString();
              if (outside == Outside::secondInstance) {
                  EXPECT_TRUE(now.contains("from the second instance"));
              }
              EXPECT_TRUE(now.endsWith("ordinary change\n")) << "the program's change";
          }}},
        {"launch at login",
         {[](const QString& path) {
              QDir().mkpath(QFileInfo(path).path());
              storecases::writeFile(path, kEntry);
          },
          [](const QString& path, Outside outside) {
              QByteArray entry = storecases::readFile(path);
              if (outside == Outside::added)
                  entry.replace("Terminal=false\r\n", "Terminal=false\r\nX-Delay=5\r\n");
              if (outside == Outside::changed) entry.replace("Comment=Drop-down terminal", "Comment=Mine");
              if (outside == Outside::removed) entry.replace("Version=1.4\r\n", "");
              // A second instance turns the switch on from another install.
              if (outside == Outside::secondInstance) entry.replace("Name=Dunmar\r\n", "Name=Mine\r\n");
              storecases::writeFile(path, entry);
          },
          [](const QString&, const QString&) { ASSERT_TRUE(autostart::install("/new/Dunmar")); },
          [](const QString& path, Outside outside) {
              QByteArray expected = QByteArray(kEntry).replace("Exec=/old/Dunmar", "Exec=\"/new/Dunmar\"");
              if (outside == Outside::added)
                  expected.replace("Terminal=false\r\n", "Terminal=false\r\nX-Delay=5\r\n");
              if (outside == Outside::changed) expected.replace("Comment=Drop-down terminal", "Comment=Mine");
              if (outside == Outside::removed) expected.replace("Version=1.4\r\n", "");
              if (outside == Outside::secondInstance) expected.replace("Name=Dunmar\r\n", "Name=Mine\r\n");
              EXPECT_EQ(storecases::readFile(path).toStdString(), expected.toStdString());
          }}},
    };
    return stores;
}

std::vector<OutsideCase> outsideCases() {
    std::vector<OutsideCase> cases;
    for (const Store& store : programstores::all()) {
        for (const Outside outside :
             {Outside::added, Outside::changed, Outside::removed, Outside::secondInstance})
            cases.push_back({store, outside});
        // A second instance takes its turn on the file (a lock): it never comes in between.
        if (replacedThroughTheDoor(store))
            for (const Outside outside : {Outside::added, Outside::changed, Outside::removed})
                cases.push_back({store, outside, true});
    }
    return cases;
}

std::string outsideCaseName(const ::testing::TestParamInfo<OutsideCase>& info) {
    return testName(info.param.store.name + " " + outsideName(info.param.outside) +
                        (info.param.atReplace ? " at the replace" : ""),
                    info.index);
}

class ProgramStoresOnDisk : public ::testing::TestWithParam<OutsideCase> {
protected:
    ~ProgramStoresOnDisk() override { atomicfile::setBeforeReplaceSeam({}); }
};

} // namespace

TEST_P(ProgramStoresOnDisk, AnotherWritersChangeIsKeptAtTheProgramsSave) {
    const OutsideCase& c = GetParam();
    Folders folders;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folders.config()));
    const QString path = programstores::pathOf(c.store, folders.config(), folders.state());
    if (notWrittenOver().count(c.store.name)) return;

    if (c.store.form != Form::settingsValue) {
        const auto it = filesOnDisk().find(c.store.name);
        ASSERT_NE(it, filesOnDisk().end())
            << c.store.name.toStdString() << " is a store of the program: give it its way to be tried here";
        const FileOnDisk& store = it->second;
        store.start(path);
        const auto edit = [&] { store.edit(path, c.outside); };
        if (c.store.form == Form::settingsFile) {
            Defaults defaults(path);
            programstores::applyRecordRules(defaults);
            c.atReplace ? atFirstReplaceOf(path, edit) : edit();
            defaults.setValue(settings::kBellEnabled.name, false);
            ASSERT_TRUE(defaults.synchronize());
        } else {
            c.atReplace ? atFirstReplaceOf(path, edit) : edit();
            store.own(path, QStringLiteral("ordinary"));
        }
        store.check(path, c.outside);
        return;
    }

    const auto record = outsideRecords().find(c.store.key);
    ASSERT_NE(record, outsideRecords().end())
        << c.store.name.toStdString() << " is a store of the program: give it its way to be tried here";
    const ValueStore& store = valueStores().at(c.store.key);
    const OutsideRecord& other = record->second;
    const bool hasRecords = !other.other.isEmpty();
    QList<QByteArray> records{store.good};
    if (hasRecords && c.outside != Outside::added && c.outside != Outside::secondInstance)
        records << other.other;
    ASSERT_TRUE(storecases::writeFile(path, settingsFile(c.store, records, true)));

    QStringList keptBeside;
    {
        Defaults defaults(path);
        programstores::applyRecordRules(defaults);
        QObject::connect(&defaults, &Defaults::valuesKeptBeside,
                         [&](const QStringList& keys, const QString&) { keptBeside << keys; });
        if (c.outside == Outside::secondInstance) {
            Defaults second(path);
            programstores::applyRecordRules(second);
            second.setValue("handEdit", QString("KEEP-ME"));
            if (hasRecords)
                second.setValue(c.store.key, QVariant::fromValue(
                                                 jsontext::RawJson{store.list({store.good, other.other})}));
            ASSERT_TRUE(second.synchronize());
        } else {
            const auto edit = [&] {
                ASSERT_TRUE(storecases::writeFile(
                    path, editedByHand(storecases::readFile(path), c.outside, other, c.store)));
            };
            c.atReplace ? atFirstReplaceOf(path, edit) : edit();
        }
        EXPECT_TRUE(store.change(defaults)) << "the ordinary change did not take";
        ASSERT_TRUE(defaults.synchronize());
    }
    const QByteArray now = storecases::readFile(path);
    const std::string file = now.toStdString();
    EXPECT_TRUE(keptBeside.isEmpty())
        << "no member was changed on both sides: " << keptBeside.join(", ").toStdString();
    switch (c.outside) {
    case Outside::added:
        EXPECT_TRUE(now.contains("\"handEdit\" : \"KEEP-ME\",")) << file;
        if (hasRecords) {
            EXPECT_TRUE(now.contains(asInFile(c.store, other.other))) << file;
        }
        break;
    case Outside::changed:
        EXPECT_TRUE(now.contains("\"handValue\" :  2")) << file;
        if (hasRecords) {
            EXPECT_TRUE(now.contains(asInFile(c.store, other.changed))) << file;
        }
        break;
    case Outside::removed:
        EXPECT_FALSE(now.contains("handGone")) << file;
        if (hasRecords) {
            EXPECT_FALSE(now.contains(asInFile(c.store, other.other))) << file;
        }
        break;
    case Outside::secondInstance:
        EXPECT_TRUE(now.contains("\"handEdit\": \"KEEP-ME\"")) << file;
        if (hasRecords) {
            EXPECT_TRUE(now.contains(asInFile(c.store, other.other))) << file;
        }
        break;
    }
    EXPECT_TRUE(now.contains("\"fontSize\" : 14,")) << "the members the program did not change, as written";
}

INSTANTIATE_TEST_SUITE_P(EveryStore, ProgramStoresOnDisk, ::testing::ValuesIn(outsideCases()),
                         outsideCaseName);

// --- A link put in a store's place between the save's read and its replace ----------------------
//
// Every store whose file the program replaces meets a link to another file (another user's, a
// precious one) renamed into its file's place at the very moment of the replace. The link is never
// written through: the file it points at keeps its bytes and mode, and the link stays. A store added
// to the list without its way to be tried here fails its case.

namespace {

class ProgramStoresLinkAtReplace : public ::testing::TestWithParam<Store> {
protected:
    ~ProgramStoresLinkAtReplace() override { atomicfile::setBeforeReplaceSeam({}); }
};

} // namespace

namespace programstores {
void PrintTo(const Store& store, std::ostream* out) {
    *out << store.name.toStdString();
}
} // namespace programstores

namespace {

std::string storeName(const ::testing::TestParamInfo<Store>& info) {
    return testName(info.param.name, info.index);
}

// The stores the program never replaces a file of, and why.
const std::map<QString, const char*>& neverReplaced() {
    static const std::map<QString, const char*> stores{
        {"crash log", "written whole by the program as it dies, with O_NOFOLLOW"},
        {"Qt's settings", "written by Qt's own dialogs, never by the program"},
        {"shell histories", "written by the shells, never by the program"},
        {"usage log", "appended to with O_NOFOLLOW; its trim goes through the same door as the settings"},
    };
    return stores;
}

} // namespace

TEST_P(ProgramStoresLinkAtReplace, ALinkPutInTheFilesPlaceIsNeverWrittenThrough) {
    const Store& store = GetParam();
    Folders folders;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folders.config()));
    const QString path = programstores::pathOf(store, folders.config(), folders.state());
    if (neverReplaced().count(store.name)) return;

    QString file; // the file the store's save replaces
    std::function<void()> save;
    switch (store.form) {
    case Form::settingsFile:
    case Form::settingsValue:
        file = path;
        ASSERT_TRUE(storecases::writeFile(path, "{\n  \"fontSize\" : 14\n}\n"));
        save = [&] {
            Defaults defaults(path);
            programstores::applyRecordRules(defaults);
            defaults.setValue(settings::kBellEnabled.name, false);
            EXPECT_FALSE(defaults.synchronize());
        };
        break;
    case Form::ownLines:
        file = path;
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_TRUE(storecases::writeFile(path, "[Desktop Entry]\nType=Application\nExec=/old/Dunmar\n"));
        save = [&] { EXPECT_FALSE(autostart::install("/new/Dunmar")); };
        break;
    case Form::recordFolder:
        file = QDir(path).filePath("ordinary.recovery");
        save = [&] {
            RecoveryKeeper keeper;
            keeper.setFolder(path);
            EditorView view;
            view.setRecoveryId("ordinary");
            view.textView()->insertPlainText("own text");
            keeper.tabs = [&] { return QList<RecoveryKeeper::Tab>{{&view, std::nullopt, "a"}}; };
            EXPECT_FALSE(keeper.writeNow().names.isEmpty()) << "the record was said not kept";
        };
        break;
    default:
        FAIL() << store.name.toStdString() << " is a store of the program: give it its way to be tried here";
    }

    const QString precious = folders.root.filePath("precious.txt");
    ASSERT_TRUE(storecases::writeFile(precious, "precious\n"));
    ASSERT_EQ(::chmod(QFile::encodeName(precious).constData(), 0640), 0);
    bool swapped = false;
    atomicfile::setBeforeReplaceSeam([&](const QString& at) {
        if (at != file || swapped) return;
        swapped = true;
        QDir().mkpath(QFileInfo(file).path());
        ASSERT_TRUE(QFile::link(precious, file + ".link"));
        ASSERT_EQ(
            ::rename(QFile::encodeName(file + ".link").constData(), QFile::encodeName(file).constData()), 0);
    });
    save();
    EXPECT_TRUE(swapped) << "the save did not go through the door";
    EXPECT_EQ(storecases::readFile(precious), "precious\n");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(precious).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(QFileInfo(file).symLinkTarget(), precious) << "the link is not the program's to remove";
}

INSTANTIATE_TEST_SUITE_P(EveryStore, ProgramStoresLinkAtReplace, ::testing::ValuesIn(programstores::all()),
                         storeName);

// --- The mode of a file the program replaces ---------------------------------------------------
//
// Every store whose file the program replaces keeps the mode the file has: a user who made their
// settings file readable by their group (0664) finds it so after the program's next save. Only a
// file the program makes anew gets its own private mode. A store added to the list without its way
// to be tried here fails its case.

namespace {

class ProgramStoresMode : public ::testing::TestWithParam<Store> {};

mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

} // namespace

TEST_P(ProgramStoresMode, AFileItReplacesKeepsItsModeAndANewOneIsPrivate) {
    const Store& store = GetParam();
    Folders folders;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folders.config()));
    const QString path = programstores::pathOf(store, folders.config(), folders.state());
    if (neverReplaced().count(store.name)) return;

    QString file;                  // the file the store's save replaces
    std::function<void(int)> save; // the n-th ordinary change, saved
    std::optional<mode_t> ownMode; // what a new file of the store gets; none: any new file's mode
    mode_t given = 0;              // the mode the user gives the file
    switch (store.form) {
    case Form::settingsFile:
    case Form::settingsValue:
        file = path;
        ownMode = 0600;
        save = [&](int n) {
            Defaults defaults(path);
            programstores::applyRecordRules(defaults);
            // Given while the program runs (a load makes an earlier run's file private): the save is
            // what must keep it.
            if (given) {
                ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), given), 0);
            }
            defaults.setValue(settings::kBellEnabled.name, n % 2 == 0);
            EXPECT_TRUE(defaults.synchronize());
        };
        break;
    case Form::ownLines:
        file = path;
        save = [&](int n) { EXPECT_TRUE(autostart::install(QStringLiteral("/new/Dunmar%1").arg(n))); };
        break;
    case Form::recordFolder:
        file = QDir(path).filePath("ordinary.recovery");
        ownMode = 0600;
        save = [&](int n) {
            RecoveryKeeper keeper;
            keeper.setFolder(path);
            EditorView view;
            view.setRecoveryId("ordinary");
            view.textView()->insertPlainText(QStringLiteral("own text %1").arg(n));
            keeper.tabs = [&] { return QList<RecoveryKeeper::Tab>{{&view, std::nullopt, "a"}}; };
            EXPECT_TRUE(keeper.writeNow().names.isEmpty()) << "the record was said not kept";
        };
        break;
    default:
        FAIL() << store.name.toStdString() << " is a store of the program: give it its way to be tried here";
    }

    save(0);
    ASSERT_TRUE(QFileInfo::exists(file));
    if (ownMode) {
        EXPECT_EQ(modeOf(file), *ownMode & ~mode_t(::umask(::umask(0)))) << "a new file is private";
    }
    for (const mode_t mode : {mode_t(0664), mode_t(0640)}) {
        given = mode;
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), mode), 0);
        save(int(mode));
        EXPECT_EQ(modeOf(file), mode) << "the mode the user gave it";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryStore, ProgramStoresMode, ::testing::ValuesIn(programstores::all()), storeName);
