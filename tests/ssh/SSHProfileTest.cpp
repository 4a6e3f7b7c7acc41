// The profile's command line, its quoting as a real shell and the real ssh client read it, the
// connection text and the stored list.
#include "ssh/SSHProfile.h"

#include "platform/Defaults.h"
#include "ssh/SSHConnectionText.h"
#include "ssh/SSHProfileStore.h"
#include "support/StoreCases.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Home folder handed to connectCommand, so expected command lines do not depend on the machine; a
// key "~/.ssh/id_ed25519" becomes "/Users/ops/.ssh/id_ed25519".
const QString kHome = QStringLiteral("/Users/ops");

// Leaves the label empty and the key file empty unless given, so each case varies only the fields
// that reach the command line; the port defaults to 22, which the command leaves out.
SSHProfile profile(const QString& user, const QString& host, qint64 port = 22, const QString& key = {}) {
    return SSHProfile::make(QString(), user, host, port, key);
}

// Runs the command line through sh with a fake `ssh` first on PATH that prints each argument it
// got on a line of its own, NUL-separated so that line breaks inside an argument survive.
QStringList argvThroughShell(const QString& commandLine, const QString& fakeBin) {
    // Runs the line through /bin/sh -c rather than splitting it here, so the quoting is read by a
    // real shell.
    QProcess sh;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Prepending puts the fixture's script ahead of any installed client when sh looks up `ssh`.
    env.insert("PATH", fakeBin + ":" + env.value("PATH"));
    sh.setProcessEnvironment(env);
    sh.start("/bin/sh", {"-c", commandLine});
    // EXPECT rather than ASSERT, since ASSERT cannot return a value from a non-void helper; on a
    // timeout the caller still compares whatever was printed.
    EXPECT_TRUE(sh.waitForFinished(20000));
    // Each argument ends in NUL, so the split leaves one empty piece after the last one:
    // "--\0u@h\0" gives ["--", "u@h", ""], and the next line drops that piece.
    QStringList args = QString::fromUtf8(sh.readAllStandardOutput()).split(QChar(0));
    if (!args.isEmpty() && args.last().isEmpty()) args.removeLast();
    return args;
}

class FakeSsh : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(dir.filePath("bin"));
        QFile script(dir.filePath("bin/ssh"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // printf '%s\0' writes each argument exactly, with a NUL after it, so spaces, quotes and
        // line breaks inside an argument come back unchanged.
        script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done\n");
        script.close();
        // Without the owner execute bit, sh would find the file on PATH but could not run it.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The real client resolving the same arguments, with no configuration and no connection.
        QFile resolve(dir.filePath("resolve/ssh"));
        // The folder must exist before the open below, which would otherwise fail; the QFile above
        // only holds the path.
        QDir().mkpath(dir.filePath("resolve"));
        ASSERT_TRUE(resolve.open(QIODevice::WriteOnly));
        // -G prints the configuration the client resolved and exits without connecting, and -F
        // /dev/null keeps the user's own config out of it; the absolute /usr/bin/ssh keeps the
        // wrapper, itself named ssh and first on PATH, from calling itself.
        resolve.write("#!/bin/sh\nexec /usr/bin/ssh -G -F /dev/null \"$@\"\n");
        resolve.close();
        resolve.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QTemporaryDir dir;
};

} // namespace

// Each case is the exact text connectCommand gives: options first, then "--", then user@host, with
// only the parts that need it quoted, as in 'o'\''neil' for a user holding a quote.
TEST(SSHProfile, CommandLinePutsPortAndKeyBeforeTheEndOfOptionsAndTheDestination) {
    const struct {
        SSHProfile p;
        QString command;
    } cases[] = {
        {profile("deploy", "build-box"), "ssh -- deploy@build-box"},
        {profile("my user", "build-box", 2222, "~/.ssh/id_ed25519"),
         "ssh -p 2222 -i /Users/ops/.ssh/id_ed25519 -- 'my user'@build-box"},
        {profile("root", "build-box", 22, "~/keys/work key"),
         "ssh -i '/Users/ops/keys/work key' -- root@build-box"},
        {profile("o'neil", "h\\x"), "ssh -- 'o'\\''neil'@'h'\\\\'x'"},
        // Only a leading "~/" is the home folder; a "~" anywhere else is part of the name.
        {profile("u", "h", 22, "/keys/a~b"), "ssh -i '/keys/a~b' -- u@h"},
        {profile("u", "h", 22, "/Users/ops/k~1"), "ssh -i '/Users/ops/k~1' -- u@h"},
        {profile("u", "h", 22, "~"), "ssh -i /Users/ops -- u@h"},
        {profile("u", "h", 22, "~/k~1"), "ssh -i '/Users/ops/k~1' -- u@h"},
        {profile("u", "h", 22, "~ops/k"), "ssh -i '~ops/k' -- u@h"},
        {profile("u", "h", 22, "k~/x"), "ssh -i 'k~/x' -- u@h"},
        {profile("root", "::1", 2222), "ssh -p 2222 -- root@::1"},
        // A stored host in brackets is the address in them: ssh could not resolve "[::1]".
        {profile("root", "[::1]", 2222), "ssh -p 2222 -- root@::1"},
        {profile("root", "[fe80::1%eth0]"), "ssh -- root@'fe80::1%eth0'"},
    };
    // Every case expands "~/" against the fixed kHome.
    for (const auto& c : cases) EXPECT_EQ(c.p.connectCommand(kHome), c.command) << c.command.toStdString();
    // Joining "/home/ops/" and "k" must give "/home/ops/k", not "/home/ops//k".
    EXPECT_EQ(profile("u", "h", 22, "~/k").connectCommand("/home/ops/"), "ssh -i /home/ops/k -- u@h")
        << "the home folder is written without its trailing slash";
    // With "/" as home, the trailing slash goes and "~/k" gives "/k" rather than "//k".
    EXPECT_EQ(profile("u", "h", 22, "~/k").connectCommand("/"), "ssh -i /k -- u@h");
}

// A profile is invalid when any field holds a control character or when the user or host starts
// with "-", which ssh would take as an option.
TEST(SSHProfile, ControlCharactersAndOptionLikeUsersOrHostsMakeAProfileInvalid) {
    EXPECT_TRUE(profile("deploy", "build-box", 22, "~/k").isValid());
    // Only a leading dash on the user or host counts; a key file follows -i, so "-k" there is its
    // value.
    EXPECT_TRUE(profile("a-b", "h-", 22, "-k").isValid()) << "a dash inside, or a key file's, is no option";
    // C0 controls, DEL, and both ends of the C1 range 0x80 to 0x9f.
    for (const QString& bad : {QString("\x01"), QString("\t"), QString("\n"), QString("\r"), QString("\x1b"),
                               QString("\x7f"), QString(QChar(0x80)), QString(QChar(0x9f))}) {
        const std::string what = bad.toUtf8().toHex().toStdString();
        EXPECT_TRUE(hasControlCharacters("a" + bad + "b")) << what;
        EXPECT_FALSE(profile("u" + bad, "h").isValid()) << what;
        EXPECT_FALSE(profile("u", "h" + bad).isValid()) << what;
        EXPECT_FALSE(profile("u", "h", 22, bad).isValid()) << what;
        // The label is checked as well, although it never reaches the command line.
        EXPECT_FALSE(SSHProfile::make(bad, "u", "h").isValid()) << what;
    }
    // A no-break space, the right-to-left override U+202E and an emoji are not counted as control
    // characters.
    EXPECT_FALSE(hasControlCharacters(QString::fromUtf8("café \u00a0 \u202e 😀")));
    EXPECT_FALSE(profile("-l", "h").isValid());
    EXPECT_FALSE(profile("u", "-oProxyCommand=x").isValid());
}

// What ssh would refuse or read otherwise is no profile to connect, and says why.
TEST(SSHProfile, PortsOutsideTheRangeAnEmptyUserOrAnAtInTheHostAreRefusedWithAReason) {
    // Each case pairs a profile with the refusal problem() must give, or nullopt when ssh would
    // take it: ports 1 and 65535 pass, while 0 and 65536 fail.
    const struct {
        SSHProfile p;
        std::optional<SSHRefusal> problem;
    } cases[] = {
        {profile("u", "h", 0), SSHRefusal::badPort},     {profile("u", "h", -5), SSHRefusal::badPort},
        {profile("u", "h", 70000), SSHRefusal::badPort}, {profile("u", "h", 65536), SSHRefusal::badPort},
        {profile("", "h"), SSHRefusal::emptyUser},       {profile("u", ""), SSHRefusal::noHost},
        {profile("u", "b@c"), SSHRefusal::hostHoldsAt},  {profile("u", "h", 1), std::nullopt},
        {profile("u", "h", 65535), std::nullopt},        {profile("a@corp", "h"), std::nullopt},
        {profile("u", "[::1]"), std::nullopt},           {profile("u", "[host]"), SSHRefusal::badBrackets},
        {profile("u", "[::1"), SSHRefusal::badBrackets}, {profile("u", "::1]"), SSHRefusal::badBrackets},
        {profile("u", "[]"), SSHRefusal::badBrackets},
    };
    for (const auto& c : cases) {
        const std::string what = (c.p.connectionText()).toStdString();
        // The case text is printed from connectionText so a failure shows which profile it was.
        EXPECT_EQ(c.p.problem(), c.problem) << what;
        // A command exists exactly when there is no problem, so a refused profile cannot be
        // connected through connectCommand.
        EXPECT_EQ(c.p.connectCommand(kHome).has_value(), !c.problem) << what;
        if (c.problem) {
            // Each refusal has a text the form and rows can show.
            EXPECT_FALSE(refusalText(*c.problem).isEmpty()) << what;
        }
    }
}

// Users and hosts full of shell syntax (;, $(), backticks, *, spaces) must reach ssh as one
// literal argument each, not be run or expanded.
TEST_F(FakeSsh, TheShellHandsSshExactlyTheProfilesArguments) {
    const QString bin = dir.filePath("bin");
    const struct {
        SSHProfile p;
        QStringList argv;
    } cases[] = {
        {profile("o'neil", "build-box"), {"--", "o'neil@build-box"}},
        {profile("my user", "host; touch pwned", 2222), {"-p", "2222", "--", "my user@host; touch pwned"}},
        {profile("$(id)", "`id`", 2200, "~/keys/$x key"),
         {"-p", "2200", "-i", kHome + "/keys/$x key", "--", "$(id)@`id`"}},
        {profile("a b", "h*"), {"--", "a b@h*"}},
    };
    for (const auto& c : cases) {
        // value() is safe to call here because every case is a valid profile; an empty optional
        // would throw.
        const QString command = c.p.connectCommand(kHome).value();
        EXPECT_EQ(argvThroughShell(command, bin), c.argv) << command.toStdString();
    }
    // The child shell inherits this process's working folder, so "host; touch pwned" would have
    // left a file here if the ";" had split the command.
    EXPECT_FALSE(QFile::exists("pwned"));
}

// Checks the command against the real client, which must read the same user, host, port and
// identity file the profile holds.
TEST_F(FakeSsh, TheRealClientResolvesUserHostPortAndIdentity) {
    const QString bin = dir.filePath("resolve");
    // A home folder of the test's own, with the key files in it: the client lists only identity
    // files that exist.
    const QString home = dir.filePath("home");
    // Empty files are enough: the client lists an identity file only if it exists.
    for (const char* key : {"/.ssh/id_ed25519", "/keys/work key", "/keys/k~1"}) {
        QDir().mkpath(QFileInfo(home + key).absolutePath());
        QFile f(home + key);
        // Opening for writing creates the file; it closes when f goes out of scope.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QByteArray realHome = qgetenv("HOME");
    // The cases call connectCommand() with no home and expect "~/" expanded under this folder, so
    // HOME is pointed here; the real value is put back at the end.
    qputenv("HOME", home.toUtf8());
    const struct {
        SSHProfile p;
        QString user, host, port, identity;
    } cases[] = {
        {profile("deploy", "build-box"), "deploy", "build-box", "22", ""},
        // (The client itself refuses user names with quotes: those are checked through the shell above.)
        {profile("a*b", "10.0.0.7", 2200, "~/.ssh/id_ed25519"), "a*b", "10.0.0.7", "2200",
         home + "/.ssh/id_ed25519"},
        {profile("my user", "build-box", 22, "~/keys/work key"), "my user", "build-box", "22",
         home + "/keys/work key"},
        {profile(QString::fromUtf8("café"), "build-box"), QString::fromUtf8("café"), "build-box", "22", ""},
        {profile("root", "[::1]", 2222, "~/keys/k~1"), "root", "::1", "2222", home + "/keys/k~1"},
    };
    for (const auto& c : cases) {
        const QString command = c.p.connectCommand().value();
        const std::string what = command.toStdString();
        EXPECT_FALSE(command.contains("~/")) << what;
        QProcess sh;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PATH", bin + ":" + env.value("PATH"));
        sh.setProcessEnvironment(env);
        sh.start("/bin/sh", {"-c", command});
        ASSERT_TRUE(sh.waitForFinished(20000));
        // A non-zero exit means the client rejected the arguments; its stderr says why.
        ASSERT_EQ(sh.exitCode(), 0) << sh.readAllStandardError().toStdString();
        // -G prints one "keyword value" per line, and a keyword such as identityfile can appear
        // more than once, so each keeps a list and value(0) reads the first.
        QMap<QString, QStringList> resolved;
        for (const QString& line : QString::fromUtf8(sh.readAllStandardOutput()).split('\n')) {
            const qsizetype space = line.indexOf(' ');
            // space > 0 skips blank lines and lines without a keyword.
            if (space > 0) resolved[line.left(space)] << line.mid(space + 1);
        }
        EXPECT_EQ(resolved.value("user").value(0), c.user) << what;
        EXPECT_EQ(resolved.value("hostname").value(0), c.host) << what;
        EXPECT_EQ(resolved.value("port").value(0), c.port) << what;
        // Cases without -i leave the identity unchecked, since which files the client lists then
        // depends on what exists.
        if (!c.identity.isEmpty()) {
            EXPECT_EQ(resolved.value("identityfile").value(0), c.identity) << what;
        }
    }
    qputenv("HOME", realHome);
}

// An empty user reads as root and a missing or empty port as 22; ":2200" reads as the host "2200".
TEST(SSHConnectionText, ParsesUserHostAndPort) {
    const struct {
        QString text;
        std::optional<SSHConnectionTarget> target;
    } cases[] = {
        {"host", SSHConnectionTarget{"root", "host", 22}},
        {"ops@host:2200", SSHConnectionTarget{"ops", "host", 2200}},
        {"  ops@host:2200\t", SSHConnectionTarget{"ops", "host", 2200}},
        {"ops@host:", SSHConnectionTarget{"ops", "host", 22}},
        {":2200", SSHConnectionTarget{"root", "2200", 22}},
        {"ops@host:65535", SSHConnectionTarget{"ops", "host", 65535}},
        // As ssh reads a destination: the user runs to the last "@".
        {"a@b@c", SSHConnectionTarget{"a@b", "c", 22}},
        {"@@ops@host", SSHConnectionTarget{"ops", "host", 22}},
        // IPv6 addresses, bare or in brackets, with a port only after the brackets.
        {"root@::1", SSHConnectionTarget{"root", "::1", 22}},
        {"root@[::1]:2222", SSHConnectionTarget{"root", "::1", 2222}},
        {"root@[::1]", SSHConnectionTarget{"root", "::1", 22}},
        {"root@[::1]:", SSHConnectionTarget{"root", "::1", 22}},
        {"[fe80::1%eth0]", SSHConnectionTarget{"root", "fe80::1%eth0", 22}},
        {"ops@fe80::1%eth0", SSHConnectionTarget{"ops", "fe80::1%eth0", 22}},
        {"ops@2001:db8::7:22", SSHConnectionTarget{"ops", "2001:db8::7:22", 22}},
        {"::ffff:10.0.0.1", SSHConnectionTarget{"root", "::ffff:10.0.0.1", 22}},
    };
    // Only the target is compared here; notes are tested below.
    for (const auto& c : cases) {
        const SSHConnectionReading read = readConnectionText(c.text);
        EXPECT_EQ(read.target, c.target) << c.text.toStdString();
    }
    // Each refused text must give no target and the given refusal, so the form can say why.
    const struct {
        QString text;
        SSHRefusal refusal;
    } refused[] = {
        {"ops@host:abc", SSHRefusal::badPort},
        {"ops@host:-5", SSHRefusal::badPort},
        {"ops@host:0", SSHRefusal::badPort},
        {"ops@host:70000", SSHRefusal::badPort},
        {"ops@host:99999999999999999999", SSHRefusal::badPort},
        {"a@b:1:2", SSHRefusal::badPort},
        {"@host", SSHRefusal::emptyUser},
        {"ops@", SSHRefusal::noHost},
        {"@", SSHRefusal::noHost},
        {":", SSHRefusal::noHost},
        {"", SSHRefusal::noHost},
        {" \t ", SSHRefusal::noHost},
        {"root@[::1", SSHRefusal::badBrackets},
        {"root@[::1]2222", SSHRefusal::badBrackets},
        {"root@[]:22", SSHRefusal::badBrackets},
        {"root@[host]:22", SSHRefusal::badBrackets},
        {"root@[fe80::1%]:22", SSHRefusal::badBrackets},
        {"root@[::1]:0", SSHRefusal::badPort},
    };
    // "a@b:1:2" counts as a bad port, while the bare IPv6 cases above keep every group in the
    // host.
    for (const auto& c : refused) {
        const SSHConnectionReading read = readConnectionText(c.text);
        EXPECT_FALSE(read.target.has_value()) << c.text.toStdString();
        EXPECT_EQ(read.refusal, c.refusal) << c.text.toStdString();
    }
    // connectionText leaves out port 22, brackets an IPv6 host only when a port must follow, and
    // drops stored brackets otherwise.
    EXPECT_EQ(profile("deploy", "build-box", 2200).connectionText(), "deploy@build-box:2200");
    EXPECT_EQ(profile("deploy", "build-box").connectionText(), "deploy@build-box");
    EXPECT_EQ(profile("root", "::1", 2222).connectionText(), "root@[::1]:2222");
    EXPECT_EQ(profile("root", "::1").connectionText(), "root@::1");
    EXPECT_EQ(profile("root", "[::1]").connectionText(), "root@::1");
    EXPECT_EQ(profile("root", "[::1]", 2222).connectionText(), "root@[::1]:2222");
}

// A bare IPv6 address whose last group could be a port is the address, whole, and the reading says
// so, with the way to write the port.
TEST(SSHConnectionText, AnAddressWhoseLastGroupCouldBeAPortSaysHowItWasRead) {
    // A note is given only when the text parses as a bare IPv6 address whose last group is all
    // digits; "root@::1:ff" has a hex last group and "host:2200" is a host with a port, so neither
    // gets one.
    const struct {
        QString text;
        QString note;
    } cases[] = {
        {"root@::1:2222", "Read as the address ::1:2222 on port 22; for another port write root@[::1]:2222"},
        {"ops@2001:db8::7:22",
         "Read as the address 2001:db8::7:22 on port 22; for another port write ops@[2001:db8::7]:22"},
        {"::5:80", "Read as the address ::5:80 on port 22; for another port write root@[::5]:80"},
        {"root@::1", ""},
        {"root@[::1]:2222", ""},
        {"root@fe80::1%eth0", ""},
        {"::ffff:10.0.0.1", ""},
        {"root@::1:ff", ""},
        {"host:2200", ""},
    };
    for (const auto& c : cases) {
        const SSHConnectionReading read = readConnectionText(c.text);
        // The note belongs to a reading that was taken, so every case must parse.
        ASSERT_TRUE(read.target) << c.text.toStdString();
        // An empty note means the text reads only one way.
        EXPECT_EQ(read.note(), c.note) << c.text.toStdString();
    }
}

// Each text the form takes reaches the real client as the user, host and port it was read as, and
// the form shows it again as a text that reads back the same.
TEST_F(FakeSsh, ConnectionTextsReachTheRealClientAsTheyWereRead) {
    // Uses the wrapper around the real client, as the identity test does.
    const QString bin = dir.filePath("resolve");
    for (const QString text :
         {"root@::1", "root@[::1]:2222", "[fe80::1%eth0]", "ops@[2001:db8::7]:2200", "ops@2001:db8::7",
          "a@corp@build-box:2200", "deploy@build-box", "10.0.0.7:22"}) {
        const std::string what = text.toStdString();
        const std::optional<SSHConnectionTarget> target = parseConnectionText(text);
        ASSERT_TRUE(target) << what;
        const SSHProfile p = profile(target->user, target->host, target->port);
        EXPECT_EQ(parseConnectionText(p.connectionText()), target) << what;
        const std::optional<QString> command = p.connectCommand(kHome);
        ASSERT_TRUE(command) << what;
        QProcess sh;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PATH", bin + ":" + env.value("PATH"));
        sh.setProcessEnvironment(env);
        sh.start("/bin/sh", {"-c", *command});
        ASSERT_TRUE(sh.waitForFinished(20000));
        ASSERT_EQ(sh.exitCode(), 0) << what << ": " << sh.readAllStandardError().toStdString();
        // The leading line break lets the first line match too, and the line breaks around each
        // expected line keep "port 22" from matching "port 2222".
        const QString resolved = "\n" + QString::fromUtf8(sh.readAllStandardOutput());
        EXPECT_TRUE(resolved.contains("\nuser " + target->user + "\n")) << what;
        EXPECT_TRUE(resolved.contains("\nhostname " + target->host + "\n")) << what;
        EXPECT_TRUE(resolved.contains("\nport " + QString::number(target->port) + "\n")) << what;
    }
}

// A saved list must come back equal after a new Defaults reads the file again.
TEST(SSHProfileStore, KeepsTheListThroughTheFile) {
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("defaults.json"));
    // Port -1 is kept as stored, even though such a profile would be refused.
    const QList<SSHProfile> list{SSHProfile::make("Prod", "ops", "prod", 2222, "~/.ssh/k"),
                                 SSHProfile::make("", "o'neil", QString::fromUtf8("café"), -1)};
    // The generated id is an uppercase UUID in 8-4-4-4-12 groups.
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
                    .match(list[0].id)
                    .hasMatch())
        << list[0].id.toStdString();
    // Two profiles made one after another get different ids.
    EXPECT_NE(list[0].id, list[1].id);
    sshprofiles::save(defaults,
                      {sshprofiles::StoredProfile::made(list[0]), sshprofiles::StoredProfile::made(list[1])});
    // synchronize writes to disk; the reread below proves the file, not memory, holds the list.
    ASSERT_TRUE(defaults.synchronize());
    Defaults reread(dir.filePath("defaults.json"));
    EXPECT_EQ(storedrecords::values(sshprofiles::load(reread)), list) << "through the file";
}

// One profile the loader cannot read (written by hand without a member, a port as text, a member
// a newer version added) used to empty the whole list, and the next save kept only the new profile.
TEST(SSHProfileStore, ARecordThatDoesNotReadIsKeptAsWrittenAndTheRestLoads) {
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.json");
    // The fields of one well-formed record; recordCases turns them into variants, some marked
    // broken.
    const QList<std::pair<QByteArray, QByteArray>> good{{"id", R"("G-1")"},   {"label", R"("Prod")"},
                                                        {"user", R"("ops")"}, {"host", R"("prod")"},
                                                        {"port", "2222"},     {"keyFile", R"("~/.ssh/k")"}};
    const QByteArray first = storecases::objectText(good);
    const QByteArray last = R"({"id":"G-2","label":"","user":"u","host":"h","port":22,"keyFile":""})";
    for (const storecases::Case& c : storecases::recordCases(good, sshprofiles::codec().fields)) {
        SCOPED_TRACE(c.name);
        // The variant sits between two good records, so loading must go on past it and keep both.
        const QByteArray list = "[" + first + ",\n  " + c.record + " ,\n" + last + "]";
        ASSERT_TRUE(storecases::writeFile(
            path, storecases::defaultsFile("sshProfiles", storecases::asJsonString(list))));
        Defaults defaults(path);
        QList<sshprofiles::StoredProfile> profiles = sshprofiles::load(defaults);
        // A broken record still takes its place, so the list always has three entries.
        ASSERT_EQ(profiles.size(), 3);
        EXPECT_EQ(profiles[0].value->label, "Prod");
        EXPECT_EQ(profiles[2].value->id, "G-2");
        // Only the middle record's readability depends on the case.
        EXPECT_EQ(profiles[1].isReadable(), !c.broken);
        profiles.append(sshprofiles::StoredProfile::made(SSHProfile::make("New", "n", "new")));
        sshprofiles::save(defaults, profiles);
        ASSERT_TRUE(defaults.synchronize());

        Defaults reread(path);
        const QString stored = reread.string("sshProfiles");
        // After a save, each of the three original record texts must still appear byte for byte
        // beside the new one.
        for (const QByteArray& record : {first, c.record, last})
            EXPECT_TRUE(stored.contains(QString::fromUtf8(record))) << record.toStdString() << " not in\n"
                                                                    << stored.toStdString();
        // The three kept records and the new one all load back.
        EXPECT_EQ(sshprofiles::load(reread).size(), 4);
    }

    // A value that is no list at all (cut short, not JSON, another shape) is set aside as it was;
    // the list starts empty and a save does not write over it.
    for (const QByteArray& value :
         {storecases::asJsonString(R"([{"id":"A","label":"cut)"), storecases::asJsonString("nope"),
          QByteArray(R"([ {"id": "A"} ])"), QByteArray("17")}) {
        // Covers a cut-short string, a string that is not JSON, a list of the wrong shape and a
        // number.
        SCOPED_TRACE(value.toStdString());
        ASSERT_TRUE(storecases::writeFile(path, storecases::defaultsFile("sshProfiles", value)));
        Defaults defaults(path);
        EXPECT_TRUE(sshprofiles::load(defaults).isEmpty());
        // The value that could not be read is set aside once rather than dropped.
        EXPECT_EQ(defaults.setAsideValues().size(), 1);
        sshprofiles::save(defaults, {sshprofiles::StoredProfile::made(SSHProfile::make("New", "n", "new"))});
        ASSERT_TRUE(defaults.synchronize());
        Defaults reread(path);
        // The set-aside value stays exactly as written under "sshProfiles.unreadable", while
        // "sshProfiles" now holds the new one-profile list.
        EXPECT_EQ(reread.jsonText("sshProfiles.unreadable"), value);
        EXPECT_EQ(sshprofiles::load(reread).size(), 1);
    }
}
