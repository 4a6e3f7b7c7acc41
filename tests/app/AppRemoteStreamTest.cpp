// The remote streamer as the controller's service against a relay on 127.0.0.1: switched on at the
// last quit, it streams again from the launch, and it says where it stands for the switch's row.
#include "app/ssh/RemoteStreamServiceAdapter.h"
#include "platform/Defaults.h"
#include "settings/SettingsDefaults.h"
#include "ssh/RelayServer.h"
#include "support/Waits.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace relaytest;

TEST(RemoteStreamService, StartsWithTheLaunchWhenSwitchedOnAndSaysWhereItStands) {
    Relay relay;
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("defaults.json"));
    defaults.setValue(settings::kRemoteEnabled, true);
    defaults.setValue(settings::kRemotePairingCode, QStringLiteral("004217"));
    defaults.setValue(settings::kRemoteRelayHost, relay.host());

    std::unique_ptr<RemoteStreamService> service = makeRemoteStreamService(defaults, clientTls());
    QStringList shown;
    service->onStatusChanged = [&] { shown << service->statusText(); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return service->isConnected(); }, testsupport::kPatienceMs));
    ASSERT_EQ(relay.connections.size(), 1u);
    EXPECT_EQ(relay.connections[0]->messages.first().value("code"), "004217");
    EXPECT_EQ(service->statusText(), "Connected");
    EXPECT_EQ(shown.last(), "Connected");

    // The relay goes away: the row says so and when it tries again.
    relay.stopListening();
    relay.connections[0]->socket->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return service->statusText().startsWith("Relay unreachable"); },
                                testsupport::kPatienceMs));
    EXPECT_EQ(service->statusText(), QString::fromUtf8("Relay unreachable — retrying in 5 s"));

    defaults.setValue(settings::kRemoteEnabled, false);
    service->stop();
    EXPECT_EQ(service->statusText(), "Off");
    defaults.setValue(settings::kRemoteEnabled, true);
    defaults.removeObject(settings::kRemoteRelayHost);
    EXPECT_EQ(service->statusText(), "No relay configured");

    // Switched off at the last quit: nothing connects at the launch.
    Relay other;
    defaults.setValue(settings::kRemoteEnabled, false);
    defaults.setValue(settings::kRemoteRelayHost, other.host());
    std::unique_ptr<RemoteStreamService> off = makeRemoteStreamService(defaults, clientTls());
    EXPECT_EQ(off->statusText(), "Off");
    // A launch that is switched on, made after it, connects to the same relay: by the time that
    // one has registered, one from the switched-off launch would have been accepted before it.
    defaults.setValue(settings::kRemoteEnabled, true);
    std::unique_ptr<RemoteStreamService> on = makeRemoteStreamService(defaults, clientTls());
    ASSERT_TRUE(QTest::qWaitFor([&] { return on->isConnected(); }, testsupport::kPatienceMs));
    EXPECT_EQ(other.connections.size(), 1u) << "the switched-off launch connected too";
}
