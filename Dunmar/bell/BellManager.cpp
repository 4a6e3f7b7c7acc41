/*
 * Handles each terminal bell. `ring` drops the bell while suppressed, while the bell setting is
 * off, or within the cooldown of the last counted bell. A counted bell plays the sound and flashes
 * the tray, may post a desktop notification, and marks a background tab and queues its preview.
 * Every step that reads the window checks for a host first, so until `setHost` runs a bell only
 * plays its sound. The constructor routes the flash's dim state to the host and loads the sound
 * before the first bell.
 */
#include "bell/BellManager.h"

#include "bell/BellHost.h"
#include "bell/BellPane.h"
#include "bell/DesktopNotifications.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "platform/Defaults.h"
#include "settings/SettingsKeys.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QPointer>
#include <QTimer>

namespace {

const QString& kBellEnabled = settings::kBellEnabled;
const QString& kBellOSNotification = settings::kBellOSNotification;
const QString& kBellSoundName = settings::kBellSoundName;

// A Boolean setting that counts as on when it was never written.
bool onUnlessOff(const Defaults& defaults, const QString& key) {
    // A key that was never written gives an invalid QVariant and counts as on; only a stored false
    // turns the feature off.
    const QVariant value = defaults.object(key);
    return !value.isValid() || value.toBool();
}

} // namespace

QString BellManager::defaultSoundDirectory() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("sounds"));
}

BellManager& BellManager::shared() {
    // Both statics are made on the first call. The notifier is made before the manager, so it
    // outlives the manager that holds a reference to it.
    static DesktopNotifications notifications(QDBusConnection::sessionBus());
    static BellManager instance(Defaults::standard(), notifications, defaultSoundDirectory());
    return instance;
}

BellManager::BellManager(Defaults& defaults, DesktopNotifications& notifications,
                         const QString& soundDirectory, QObject* parent)
    : QObject(parent), defaults_(defaults), notifications_(notifications),
      clock_([] { return std::chrono::steady_clock::now(); }), sound_(soundDirectory),
      previews_(notifications) {
    // The host is checked on each toggle, so a flash that runs while no host is installed leaves
    // the tray alone.
    flash_.onDimmedChanged = [this](bool dimmed) {
        if (host_) host_->setStatusItemDimmed(dimmed);
    };
    reloadSound();
}

BellManager::~BellManager() = default;

void BellManager::setHost(BellHost* host) {
    host_ = host;
    previews_.setHost(host);
}

void BellManager::setClock(Clock clock) {
    clock_ = std::move(clock);
}

bool BellManager::bellEnabled() const {
    return onUnlessOff(defaults_, kBellEnabled);
}

bool BellManager::notificationsEnabled() const {
    return onUnlessOff(defaults_, kBellOSNotification);
}

bool BellManager::isWindowInFront() const {
    // A hidden window, a window at half opacity or less, or a window without the keyboard counts
    // as not in front; so does having no host.
    return host_ && host_->isWindowVisible() && host_->windowAlpha() > 0.5 && host_->isWindowKey();
}

void BellManager::ring(BellPane* pane) {
    if (suppressed_ || !bellEnabled()) return;
    const auto now = clock_();
    // The cutoff is inclusive, and dropped bells leave the stored time alone. With a bell every
    // 300 ms, the bells at 0, 600 and 1200 ms count, and those at 300 and 900 ms are dropped.
    if (lastRingTime_ && now - *lastRingTime_ <= kCooldown) return;
    lastRingTime_ = now;

    playAndFlash();
    sendOSNotificationIfNeeded(pane);
    markBellTabIfNeeded(pane);
}

void BellManager::ringQueued(BellPane* pane) {
    const BellPaneRef ref(pane);
    // The timer uses this manager as its context, so a queued bell is discarded if the manager is
    // destroyed first.
    QTimer::singleShot(0, this, [this, ref] { ring(ref.get()); });
}

void BellManager::ringForTest() {
    // The test bell skips suppression and the cooldown and never sets the last ring time, so it
    // does not delay the next real bell.
    if (!bellEnabled()) return;
    playAndFlash();
}

void BellManager::reloadSound() {
    QString name = defaults_.string(kBellSoundName);
    if (name.isEmpty()) name = settings::kBellSoundName.defaultValue.toString();
    sound_.load(name);
}

void BellManager::playAndFlash() {
    sound_.play();
    // The flash tells a user who cannot see the window; one who looks at it needs none.
    if (host_ && !isWindowInFront()) flash_.start();
}

void BellManager::sendOSNotificationIfNeeded(BellPane* source) {
    if (!notificationsEnabled()) return;
    const bool inFront = isWindowInFront();
    const QString general = qs(Loc::bellNotifBodyGeneral());

    // With no pane, no host, or a pane on show, the body is the general text, and it is posted
    // only while the window is not in front.
    if (!source || !host_ || host_->isPaneOnShow(*source)) {
        if (!inFront) postBellNotification(general, source);
        return;
    }
    // A background tab's own pane: named, and told even while the window is in front, since the
    // user is looking at another tab.
    if (const std::optional<int> index = host_->tabIndexOfPrimaryPane(*source)) {
        const QString name = BellPreviewQueue::tabName(*host_, *index);
        postBellNotification(qs(Loc::bellNotifBodyTab(name.toStdString())), source);
        return;
    }
    // A pane that is not on show and is not a tab's primary pane, such as the second pane of a
    // background tab, gets the general text even while the window is in front.
    postBellNotification(general, source);
}

void BellManager::postBellNotification(const QString& body, BellPane* source) {
    // If the manager is gone when the user answers, the callback does nothing.
    QPointer<BellManager> self(this);
    const BellPaneRef ref(source);
    notifications_.post(QStringLiteral("Dunmar"), body, QString(), [self, ref] {
        if (self && self->host_) self->host_->showWindowForNotification(ref.get());
    });
}

void BellManager::markBellTabIfNeeded(BellPane* source) {
    if (!source || !host_ || host_->isPaneOnShow(*source)) return;
    const std::optional<int> index = host_->tabIndexOfPrimaryPane(*source);
    // A tab the host can no longer mark gets no preview.
    if (!index || !host_->markTabBell(*index)) return;
    previews_.enqueue(*index, *source);
}
