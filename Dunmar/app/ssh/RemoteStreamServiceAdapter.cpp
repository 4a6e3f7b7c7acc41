/*
 * Adapts a RemoteStreamer to the RemoteStreamService interface. The relay host, pairing code and
 * on/off switch are read from Defaults each time the streamer asks for them.
 * makeRemoteStreamService builds the adapter and starts streaming at once if streaming is enabled
 * and a stored code exists. Status text checks the settings first and the streamer's state second,
 * and each state change is forwarded to onStatusChanged.
 */
#include "app/ssh/RemoteStreamServiceAdapter.h"

#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "platform/Defaults.h"
#include "settings/SettingsDefaults.h"
#include "ssh/RemoteStreamer.h"

namespace {

class RemoteStreamServiceAdapter final : public RemoteStreamService {
public:
    RemoteStreamServiceAdapter(Defaults& defaults, const TlsTrust& tls) : defaults_(defaults) {
        streamer_.setTlsTrust(tls);
        // The streamer is the context object, so the connection ends with it; onStatusChanged may
        // be unset, so it is checked each time.
        QObject::connect(&streamer_, &RemoteStreamer::stateChanged, &streamer_, [this] {
            if (onStatusChanged) onStatusChanged();
        });
        streamer_.relayHost = [&defaults] { return defaults.string(settings::kRemoteRelayHost); };
        // Returns nullopt unless streaming is on and the stored code is a non-empty string; a code
        // stored as any other type is ignored.
        streamer_.storedCodeIfEnabled = [&defaults]() -> std::optional<QString> {
            const QVariant code = defaults.object(settings::kRemotePairingCode);
            if (!defaults.boolean(settings::kRemoteEnabled)) return std::nullopt;
            if (code.typeId() != QMetaType::QString || code.toString().isEmpty()) return std::nullopt;
            return code.toString();
        };
    }

    // Switched on at the last quit: streaming resumes with the launch.
    void startIfEnabled() {
        if (const std::optional<QString> code = streamer_.storedCodeIfEnabled()) streamer_.start(*code);
    }

    void start(const QString& pairingCode) override { streamer_.start(pairingCode); }
    void stop() override { streamer_.stop(); }
    // The panes decode their output for the streamer only while it has room for it: a full queue
    // (a stalled relay) costs the read loop nothing.
    bool isConnected() const override { return streamer_.hasRoom(); }
    void send(const QString& output) override { streamer_.send(output); }

    QString statusText() const override {
        // Settings are checked before state: streaming switched off, or a blank relay host, wins
        // over any streamer state.
        if (!defaults_.boolean(settings::kRemoteEnabled)) return qs(Loc::remoteOff());
        if (defaults_.string(settings::kRemoteRelayHost).trimmed().isEmpty()) return qs(Loc::remoteNoRelay());
        switch (streamer_.state()) {
        case RemoteStreamer::State::connected:
            return qs(Loc::connected());
        case RemoteStreamer::State::dropping:
            return qs(Loc::remoteDropping());
        case RemoteStreamer::State::connecting:
            return qs(Loc::connecting());
        case RemoteStreamer::State::waitingToRetry: {
            // Rounds milliseconds up to whole seconds: 1 ms and 1000 ms give 1, and 1001 ms gives
            // 2.
            const int seconds = (streamer_.retryDelayMs() + 999) / 1000;
            return qs(streamer_.lastFailure() == RemoteStreamer::Failure::noAnswer
                          ? Loc::remoteNoAnswer(seconds)
                          : Loc::remoteRetrying(seconds));
        }
        case RemoteStreamer::State::off:
            // The off state falls through to the not-connected text.
            break;
        }
        return qs(Loc::notConnected());
    }

private:
    Defaults& defaults_;
    RemoteStreamer streamer_;
};

} // namespace

std::unique_ptr<RemoteStreamService> makeRemoteStreamService(Defaults& defaults, const TlsTrust& tls) {
    auto service = std::make_unique<RemoteStreamServiceAdapter>(defaults, tls);
    // Started after construction, so the state-change connection is already in place when the
    // first state change happens.
    service->startIfEnabled();
    return service;
}
