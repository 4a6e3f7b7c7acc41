/*
 * Starts a private dbus-daemon and a python-dbusmock notification daemon on it, then reads and
 * steers the mock through its org.freedesktop.DBus.Mock methods: GetMethodCalls for the recorded
 * Notify calls, ClearCalls to empty them, EmitSignal to fake a click. shared() starts both once
 * per test program on first use and does not try again after a failure, whose message stays in
 * failure_. A global test environment stops both processes after the last test. The BellTest
 * fixture builds its BellManager on a connection to no bus, and useNotificationDaemon builds it
 * again on the private bus.
 */
#include "BellTestSupport.h"

#include "localisation/Loc.h"
#include "settings/SettingsOverlay.h"
#include "support/Waits.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QTest>
#include <csignal>
#include <sys/prctl.h>

namespace belltest {

namespace {

const QString kMockInterface = QStringLiteral("org.freedesktop.DBus.Mock");
// Name of the test's own connection to the private bus, opened in start and looked up again by
// connection().
const QString kConnectionName = QStringLiteral("bell-test-bus");

// The helpers die with the test program, also when it crashes.
void dieWithParent() {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
}

// Values the mock returns arrive wrapped in D-Bus variants; this gives the inner value, or the
// value itself when it is not wrapped.
QVariant unwrap(const QVariant& value) {
    if (value.canConvert<QDBusVariant>()) return value.value<QDBusVariant>().variant();
    return value;
}

// A string array still marshalled comes as a QDBusArgument and is read out; any other value goes
// through the plain string-list conversion.
QStringList stringList(const QVariant& value) {
    const QVariant inner = unwrap(value);
    if (inner.canConvert<QDBusArgument>()) {
        QStringList list;
        inner.value<QDBusArgument>() >> list;
        return list;
    }
    return inner.toStringList();
}

// Stops the helpers once every test has run, while the application still exists.
class DaemonEnvironment : public testing::Environment {
public:
    void TearDown() override { NotificationDaemon::instance().stop(); }
};
// Registered during static initialisation, before any test runs; GoogleTest takes ownership of the
// environment.
[[maybe_unused]] testing::Environment* const daemonEnvironment =
    testing::AddGlobalTestEnvironment(new DaemonEnvironment);

} // namespace

NotificationDaemon& NotificationDaemon::instance() {
    static NotificationDaemon daemon;
    return daemon;
}

NotificationDaemon& NotificationDaemon::shared() {
    NotificationDaemon& daemon = instance();
    // Starting only while nothing runs and no failure is recorded means one attempt per program:
    // after a failure every later test gets the same message at once.
    if (!daemon.running_ && daemon.failure_.isEmpty()) daemon.start();
    return daemon;
}

NotificationDaemon::NotificationDaemon() = default;

bool NotificationDaemon::start() {
    bus_.setChildProcessModifier(dieWithParent);
    // --nofork keeps dbus-daemon as this child, and --print-address=1 writes the bus address to
    // its standard output, which is read next.
    bus_.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
    if (!bus_.waitForStarted(10000)) {
        failure_ = QStringLiteral("dbus-daemon did not start: ") + bus_.errorString();
        return false;
    }
    QByteArray printed;
    // The output can come in pieces, so it is gathered until a whole line is there.
    if (!QTest::qWaitFor(
            [&] {
                printed += bus_.readAllStandardOutput();
                return printed.contains('\n');
            },
            10000)) {
        failure_ = QStringLiteral("dbus-daemon printed no address");
        return false;
    }
    address_ = QString::fromUtf8(printed.left(printed.indexOf('\n')).trimmed());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The mock finds the private bus through this variable and registers the notification service
    // there.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
    daemon_.setProcessEnvironment(environment);
    daemon_.setChildProcessModifier(dieWithParent);
    daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Debian's own interpreter, which has the module; another python on the PATH may not.
    daemon_.start(QStringLiteral("/usr/bin/python3"),
                  {"-m", "dbusmock", "--template", "notification_daemon", "-l", logPath()});
    if (!daemon_.waitForStarted(10000)) {
        failure_ = QStringLiteral("python3 -m dbusmock did not start: ") + daemon_.errorString();
        return false;
    }

    QDBusConnection bus = QDBusConnection::connectToBus(address_, kConnectionName);
    if (!bus.isConnected()) {
        failure_ = QStringLiteral("cannot connect to the private bus: ") + bus.lastError().message();
        return false;
    }
    // Polls for the service name for up to 30 s and stops early if the python process dies; the
    // check after the wait counts a dead process as failure even when the name was seen.
    if (!QTest::qWaitFor(
            [&] {
                return bus.interface()
                           ->isServiceRegistered(QLatin1String(DesktopNotifications::kService))
                           .value() ||
                       daemon_.state() == QProcess::NotRunning;
            },
            30000) ||
        daemon_.state() == QProcess::NotRunning) {
        failure_ = QStringLiteral("the notification daemon did not appear on the bus");
        return false;
    }
    running_ = true;
    return true;
}

QDBusConnection NotificationDaemon::connection() const {
    return QDBusConnection(kConnectionName);
}

QString NotificationDaemon::logPath() const {
    return dir_.filePath(QStringLiteral("notifications.log"));
}

QList<NotificationDaemon::Notify> NotificationDaemon::notifyCalls() const {
    QDBusMessage query = QDBusMessage::createMethodCall(QLatin1String(DesktopNotifications::kService),
                                                        QLatin1String(DesktopNotifications::kPath),
                                                        kMockInterface, QStringLiteral("GetMethodCalls"));
    query << QStringLiteral("Notify");
    const QDBusMessage reply = connection().call(query);
    QList<Notify> calls;
    // On an error reply or no arguments the list stays empty.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return calls;
    const QDBusArgument list = reply.arguments().first().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        quint64 time = 0;
        QVariantList args;
        list.beginStructure();
        list >> time >> args;
        list.endStructure();
        Notify call;
        // Notify has eight arguments: app name, replaced id, icon, summary, body, actions, hints
        // and timeout; a shorter call is kept with default fields.
        if (args.size() >= 8) {
            call.appName = unwrap(args[0]).toString();
            call.replacesId = unwrap(args[1]).toUInt();
            call.summary = unwrap(args[3]).toString();
            call.body = unwrap(args[4]).toString();
            call.actions = stringList(args[5]);
        }
        calls << call;
    }
    list.endArray();
    return calls;
}

void NotificationDaemon::clearCalls() {
    connection().call(QDBusMessage::createMethodCall(QLatin1String(DesktopNotifications::kService),
                                                     QLatin1String(DesktopNotifications::kPath),
                                                     kMockInterface, QStringLiteral("ClearCalls")));
}

void NotificationDaemon::emitActionInvoked(quint32 id, const QString& action) {
    QDBusMessage emit_ = QDBusMessage::createMethodCall(QLatin1String(DesktopNotifications::kService),
                                                        QLatin1String(DesktopNotifications::kPath),
                                                        kMockInterface, QStringLiteral("EmitSignal"));
    // EmitSignal takes interface, signal name, signature "us" and the arguments, each wrapped as a
    // variant, and makes the mock send ActionInvoked as the server would.
    emit_ << QLatin1String(DesktopNotifications::kInterface) << QStringLiteral("ActionInvoked")
          << QStringLiteral("us")
          << QVariantList{QVariant::fromValue(QDBusVariant(id)), QVariant::fromValue(QDBusVariant(action))};
    connection().call(emit_);
}

void NotificationDaemon::stop() {
    // Nothing to do when nothing runs, so a second call returns at once.
    if (!running_ && bus_.state() == QProcess::NotRunning) return;
    running_ = false;
    // The test's connection closes before the bus process it uses goes away.
    QDBusConnection::disconnectFromBus(kConnectionName);
    for (QProcess* process : {&daemon_, &bus_}) {
        if (process->state() == QProcess::NotRunning) continue;
        process->terminate();
        // SIGTERM first; a process still alive after 5 s is killed.
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
}

// ---- BellTest ---------------------------------------------------------------------------------

void BellTest::SetUp() {
    ASSERT_TRUE(dir.isValid());
    // The settings file lives in the fixture's directory, which must exist.
    defaults = std::make_unique<Defaults>(dir.filePath(QStringLiteral("defaults.json")));
    SettingsOverlay::registerDefaultSettings(*defaults);
    // English texts, so the expected strings match.
    Loc::setEnvironment({[] { return std::string("en"); }, [](const std::string&) {},
                         [] { return std::vector<std::string>{"en"}; }});
    // A name that was never connected gives a connection without a bus; tests that need one call
    // useNotificationDaemon.
    makeManager(QDBusConnection(QStringLiteral("no bus")));
}

void BellTest::TearDown() {
    // The manager was built with a reference to notifications, so it goes first.
    bell.reset();
    notifications.reset();
    Loc::setEnvironment({});
}

void BellTest::makeManager(const QDBusConnection& bus) {
    // The old manager goes before its notifications object is replaced.
    bell.reset();
    notifications = std::make_unique<DesktopNotifications>(bus);
    bell = std::make_unique<BellManager>(*defaults, *notifications, soundDirectory());
    bell->setHost(&host);
    // The manager reads the fixture's now, so time moves only when a test moves it.
    bell->setClock([this] { return now; });
}

void BellTest::useNotificationDaemon() {
    NotificationDaemon& daemon = NotificationDaemon::shared();
    ASSERT_TRUE(daemon.isRunning()) << daemon.failure().toStdString();
    daemon.clearCalls();
    makeManager(daemon.connection());
}

bool BellTest::waitForNotifies(int count) {
    // Up to 10 s for at least count recorded calls; more than count also counts as reached.
    return QTest::qWaitFor([&] { return NotificationDaemon::shared().notifyCalls().size() >= count; }, 10000);
}

QList<NotificationDaemon::Notify> BellTest::settledNotifies() {
    EXPECT_TRUE(QTest::qWaitFor([&] { return !notifications->isBusy(); }, testsupport::kPatienceMs));
    return NotificationDaemon::shared().notifyCalls();
}

QString BellTest::soundDirectory() {
    // Sounds are looked up under the build directory given in DUNMAR_BUILD_DIR.
    return qEnvironmentVariable("DUNMAR_BUILD_DIR") + QStringLiteral("/Dunmar/sounds");
}

} // namespace belltest
