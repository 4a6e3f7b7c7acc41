// The remote viewer's rows: the switch with the pairing code and the connection's state, and the
// relay the viewer meets the program at.
#include "chrome/KeyStops.h"
#include "chrome/ChromeStyle.h"
#include "chrome/VertCenteredTextField.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "platform/Defaults.h"
#include "settings/SettingsDefaults.h"
#include "settings/SettingsHost.h"
#include "settings/SettingsOverlay.h"
#include "settings/SettingsRowView.h"
#include "settings/SettingsStyle.h"
#include "settings/SettingsToggle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QVBoxLayout>

using namespace settingsui;

namespace {

// A host name or address with an optional port: "relay.example.com", "relay.example.com:8443",
// "[::1]:8443". Nothing else goes into the address the streamer builds.
bool isRelayHost(const QString& text) {
    static const QRegularExpression form(QStringLiteral(
        R"(^(?:[A-Za-z0-9](?:[A-Za-z0-9-]{0,62})(?:\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,62}))*|\[[0-9A-Fa-f:.]{2,45}\])(?::[0-9]{1,5})?$)"));
    return text.size() <= settings::kMaxRelayHostChars && form.match(text).hasMatch();
}

} // namespace

QString SettingsOverlay::storedPairingCode() {
    const QVariant stored = defaults_.object(settings::kRemotePairingCode);
    if (stored.typeId() == QMetaType::QString && !stored.toString().isEmpty()) return stored.toString();
    // The code admits a viewer to the terminal's output, so it comes from the system's
    // cryptographic generator, never from a predictable one.
    const quint32 n = QRandomGenerator::system()->bounded(1000000u);
    const QString code = QString::asprintf("%06u", n);
    defaults_.setValue(settings::kRemotePairingCode, code);
    return code;
}

QString SettingsOverlay::remotePairingCodeToUse() const {
    const QVariant stored = defaults_.object(settings::kRemotePairingCode);
    const bool hasStored = stored.typeId() == QMetaType::QString && !stored.toString().isEmpty();
    return hasStored ? stored.toString() : pairingCode_;
}

QWidget* SettingsOverlay::makeRemoteRow() {
    pairingCode_ = storedPairingCode();
    auto* row = new SettingsRowView;
    QLabel* title = makeTitle(qs(Loc::remoteTitle()), titleColor(), row);
    QLabel* code = makeLabel(qs(Loc::remoteCode(pairingCode_.toStdString())), chrome::monoFont(9),
                             UiRole::secondaryText, row);
    code->setObjectName(QStringLiteral("code"));
    // Where the connection stands, beside the switch: the switch alone cannot say whether a viewer
    // can see anything.
    QLabel* status = makeLabel(host_ ? host_->remoteStreamingStatus() : QString(), chrome::monoFont(9),
                               UiRole::secondaryText, row);
    status->setObjectName(QStringLiteral("status"));
    status->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* toggle = new SettingsToggle(defaults_.boolean(settings::kRemoteEnabled), row);
    toggle->setAccessibleName(qs(Loc::remoteTitle()));
    // Two lines in one row: the title above the middle, the code below it, the switch centred.
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(kEdge, 0, kEdge - SettingsToggle::kMargin, 0);
    layout->setSpacing(6);
    auto* lines = new QVBoxLayout;
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(0);
    title->setFixedHeight(14);
    code->setFixedHeight(14);
    lines->addWidget(title);
    lines->addWidget(code);
    layout->addLayout(lines, 1);
    layout->addWidget(status, 0, Qt::AlignVCenter);
    layout->addWidget(toggle, 0, Qt::AlignVCenter);

    if (host_) {
        const QPointer<QLabel> shown(status);
        host_->watchRemoteStreaming(status, [this, shown] {
            if (shown && host_) shown->setText(host_->remoteStreamingStatus());
        });
    }
    toggle->onChange = [this, status](bool on) {
        defaults_.setValue(settings::kRemoteEnabled, on);
        if (!host_) return;
        if (on)
            host_->startRemoteStreaming(remotePairingCodeToUse());
        else
            host_->stopRemoteStreaming();
        status->setText(host_->remoteStreamingStatus());
    };
    return row;
}

QWidget* SettingsOverlay::makeRelayRow() {
    auto* row = new SettingsRowView;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(kEdge, 0, kEdge, 0);
    layout->setSpacing(8);
    layout->addWidget(makeTitle(qs(Loc::relayTitle()), titleColor(), row), 0, Qt::AlignVCenter);
    auto* field = new VertCenteredTextField(defaults_.string(settings::kRemoteRelayHost), row);
    field->setObjectName(QStringLiteral("relayHost"));
    field->setAccessibleName(qs(Loc::relayTitle()));
    keystops::markControl(field, 5);
    field->setPlaceholderText(QStringLiteral("relay.example.com:443"));
    field->setMaxLength(settings::kMaxRelayHostChars);
    field->setFont(chrome::monoFont(10));
    field->setLeftPad(6);
    field->setFixedHeight(22);
    field->setFrame(false);
    // The theme's field, as the panel's other fields, not the desktop's white box.
    theme::setFieldStyle(field, 5);
    layout->addWidget(field, 1, Qt::AlignVCenter);

    const QPointer<VertCenteredTextField> guard(field);
    QObject::connect(field, &QLineEdit::editingFinished, field, [this, guard] {
        if (!guard) return;
        const QString text = guard->text().trimmed();
        const QString stored = defaults_.string(settings::kRemoteRelayHost);
        if (text == stored) return;
        if (!text.isEmpty() && !isRelayHost(text)) {
            guard->setText(stored);
            if (host_) host_->showSettingsMessage(Loc::relayRefused);
            return;
        }
        guard->setText(text);
        if (text.isEmpty())
            defaults_.removeObject(settings::kRemoteRelayHost);
        else
            defaults_.setValue(settings::kRemoteRelayHost, text);
        // Streaming on: it moves to the new relay at once.
        if (host_ && defaults_.boolean(settings::kRemoteEnabled))
            host_->startRemoteStreaming(remotePairingCodeToUse());
    });
    return row;
}
