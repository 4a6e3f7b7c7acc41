#include "dictation/DictationManager.h"

#include "dictation/DictationHost.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "platform/Defaults.h"
#include "platform/LateResult.h"
#include "settings/SettingsDefaults.h"
#include "settings/SettingsKeys.h"

#include <QLocale>
#include <QPointer>
#include <algorithm>
#include <utility>

using Kind = DictationState::Kind;

DictationManager::DictationManager(Defaults& defaults, std::unique_ptr<SpeechBackend> backend,
                                   std::unique_ptr<AudioSource> audio, DictationHost* host,
                                   std::unique_ptr<DictationClock> clock, QObject* parent)
    : QObject(parent), defaults_(defaults), backend_(std::move(backend)), audio_(std::move(audio)),
      host_(host), clock_(std::move(clock)) {
    const QPointer<DictationManager> self(this);
    backend_->onAvailabilityChanged = [self](bool available) {
        if (self) self->availabilityChanged(available);
    };
    audio_->onFailure = [self](const QString&) {
        if (self) self->endRecording(RecordingEnd::microphoneGone);
    };
    connect(&defaults_, &Defaults::valueChanged, this, [this](const QString& key) {
        if (key == settings::kDictationEnabled.name) enabledChanged();
    });
    // The model takes a moment and much memory to load: loaded ahead while dictation is on, so
    // that the first press does not wait for it, but not on the way to the first frame, and only
    // for someone who has dictated before (the push-to-talk tip is shown at the first recording):
    // a user who never dictates does not carry it. A press before it is in waits for it.
    clock_->schedule(kPrepareDelayMs, [this] {
        if (!isEnabled() || !defaults_.boolean(settings::kDictationFnConflictShown)) return;
        backend_->prepare();
        if (state_.kind == Kind::idle) scheduleModelRelease();
    });
}

void DictationManager::enabledChanged() {
    if (isEnabled()) {
        backend_->prepare();
        if (state_.kind == Kind::idle) scheduleModelRelease();
    } else if (state_.kind == Kind::idle && finishing_.empty()) {
        backend_->release();
    }
}

void DictationManager::scheduleModelRelease() {
    if (releaseTimer_) clock_->cancel(*releaseTimer_);
    releaseTimer_ = clock_->schedule(kReleaseModelAfterMs, [this] {
        releaseTimer_.reset();
        if (state_.kind == Kind::idle && finishing_.empty()) backend_->release();
    });
}

DictationManager::~DictationManager() {
    // No callback reaches a manager being destroyed.
    onStateChange = nullptr;
    onTranscriptionUpdate = nullptr;
    onUndelivered = nullptr;
    cleanupSession();
    if (backend_) backend_->onAvailabilityChanged = nullptr;
    if (audio_) audio_->onFailure = nullptr;
}

void DictationManager::setState(const DictationState& state) {
    state_ = state;
    if (state.kind == Kind::idle && finishing_.empty()) scheduleModelRelease();
    if (onStateChange) onStateChange(state);
    if (state.kind != Kind::error) return;
    // An error stays a while, then the button returns to idle. Every path that sets an error has
    // cleaned up already, so nothing more happens here.
    clock_->schedule(kErrorShownMs, [this] {
        if (state_.kind == Kind::error) setState(DictationState::idle());
    });
}

bool DictationManager::isEnabled() const {
    // Only a stored false switches dictation off; an absent key (or one of another type) is on.
    const QVariant value = defaults_.object(settings::kDictationEnabled.name);
    return !(value.typeId() == QMetaType::Bool && !value.toBool());
}

QString DictationManager::localeIdentifier() const {
    const QString stored = defaults_.object(settings::kDictationLocale).toString();
    return stored.isEmpty() ? QLocale::system().name() : stored;
}

DictationTarget DictationManager::chooseTarget() const {
    if (!host_) return DictationTarget::none();
    const std::optional<DictationHost::ActiveTab> tab = host_->activeTab();
    if (!tab) return DictationTarget::none();
    if (!tab->targetId || tab->targetId->isEmpty()) return DictationTarget::none();
    if (tab->isEditor)
        return tab->hasEditorView ? DictationTarget::editor(*tab->targetId) : DictationTarget::none();
    return DictationTarget::terminal(*tab->targetId, tab->shell, tab->program);
}

void DictationManager::start() {
    if (!isEnabled()) return;
    // A press right after a release: the released session finishes on its own.
    if (state_.kind == Kind::stopping) setAside();
    if (state_.kind != Kind::idle) return;
    if (releaseTimer_) clock_->cancel(*releaseTimer_);
    releaseTimer_.reset();
    ++session_;
    captured_ = std::make_shared<std::atomic<std::uint64_t>>(0);
    currentTarget_ = chooseTarget();
    committedThisSession_ = false;
    lastTranscription_.clear();
    setState(DictationState::of(Kind::requesting));
    requestPermissions();
}

bool DictationManager::isBeforeRelease() const {
    const Kind kind = state_.kind;
    return kind == Kind::requesting || kind == Kind::starting || kind == Kind::listening ||
           kind == Kind::transcribing;
}

void DictationManager::pushToTalkPressed() {
    start();
    // The press began a session, or found one the button began: either way it is the key's now,
    // and the end of the hold ends it.
    keySession_ = isBeforeRelease() ? session_ : 0;
}

void DictationManager::endRecording(RecordingEnd end) {
    const RecordingEndRule& rule = recordingEndRule(end);
    if (rule.onlyTheKeysSession) {
        const std::uint64_t held = std::exchange(keySession_, 0);
        // A hold spent already (by a chord, or a session that ended on its own) ends nothing more.
        if (held == 0) return;
        if (held != session_) {
            // Set aside meanwhile (the window hid, and a click began another session): it finishes
            // on its own, unless this end throws its text away.
            if (!rule.keepsText) dropFinishing(held);
            return;
        }
    }
    switch (end) {
    case RecordingEnd::quit:
        cancel();
        return;
    case RecordingEnd::microphoneGone:
        // Only a recording that runs can fail; the source tells nothing after it was stopped.
        if (!audioRunning_) return;
        keySession_ = 0;
        // What was heard before the device went is cut off at an unknown word: it is not typed.
        cleanupSession();
        setState(DictationState::error(microphoneLost()));
        return;
    default:
        break;
    }
    keySession_ = 0;
    if (rule.keepsText)
        stopKeepingText();
    else if (state_.kind != Kind::idle && state_.kind != Kind::error)
        cancelCurrent();
}

void DictationManager::dropFinishing(std::uint64_t session) {
    if (auto it = finishing_.find(session); it != finishing_.end()) {
        if (it->second.task) it->second.task->cancel();
        finishing_.erase(it);
    }
}

void DictationManager::cancelCurrent() {
    cleanupSession();
    setState(DictationState::idle());
}

void DictationManager::requestPermissions() {
    const QPointer<DictationManager> self(this);
    const std::uint64_t session = session_;
    // An answer counts only for the session that asked, and only while it still waits for it: a
    // release while asking followed by a late answer must not start recording with nobody holding
    // the trigger.
    backend_->requestAuthorization([self, session](bool authorised) {
        if (!self || !self->isCurrent(session) || self->state_.kind != Kind::requesting) return;
        if (!authorised) {
            self->setState(DictationState::error(permissionDeniedSpeech()));
            if (self->host_) self->host_->showPermissionAlert();
            return;
        }
        self->requestMicPermission(session);
    });
}

void DictationManager::requestMicPermission(std::uint64_t session) {
    const QPointer<DictationManager> self(this);
    audio_->requestAccess([self, session](bool granted) {
        if (!self || !self->isCurrent(session) || self->state_.kind != Kind::requesting) return;
        if (!granted) {
            self->setState(DictationState::error(microphoneUnavailable()));
            if (self->host_) self->host_->showPermissionAlert();
            return;
        }
        self->beginRecording();
    });
}

void DictationManager::beginRecording() {
    setState(DictationState::of(Kind::starting));
    const QString locale = localeIdentifier();
    if (!backend_->isAvailable(locale)) {
        cleanupSession();
        setState(DictationState::error(recognizerUnavailable()));
        return;
    }

    const QPointer<DictationManager> self(this);
    const std::uint64_t session = session_;
    recognitionTask_ = backend_->startTask(
        locale,
        [self, session](const QString& text, bool isFinal) {
            if (self) self->handleResult(session, text, isFinal);
        },
        [self, session](const QString& description) {
            if (self) self->handleError(session, description);
        });

    // The tap runs on the audio thread and holds the task itself, not the manager: the task is
    // safe to feed from there, and a tap outliving the session feeds a cancelled task.
    const std::weak_ptr<SpeechRecognitionTask> task = recognitionTask_;
    const std::shared_ptr<std::atomic<std::uint64_t>> captured = captured_;
    const std::optional<QString> failure =
        audio_->start([task, captured](const std::int16_t* samples, std::size_t count) {
            if (const auto t = task.lock()) {
                t->appendAudio(samples, count);
                captured->fetch_add(count, std::memory_order_relaxed);
            }
        });
    if (failure) {
        cleanupSession();
        setState(DictationState::error(audioEngineFailed(*failure)));
        return;
    }
    audioRunning_ = true;
    setState(DictationState::of(Kind::listening));
    scheduleTargetCheck();
    showFnConflictAlertIfNeeded();
}

void DictationManager::scheduleTargetCheck() {
    if (currentTarget_.kind == DictationTarget::Kind::none || !host_) return;
    const std::uint64_t session = session_;
    clock_->schedule(kTargetCheckMs, [this, session] { checkTarget(session); });
}

void DictationManager::checkTarget(std::uint64_t session) {
    // Only the session that scheduled it, and only while its microphone records: once released,
    // the final text finds out at its delivery.
    if (!isCurrent(session) || !audioRunning_) return;
    if (host_->isThere(currentTarget_)) return scheduleTargetCheck();
    endRecording(RecordingEnd::targetGone);
}

void DictationManager::handleResult(std::uint64_t session, const QString& text, bool isFinal) {
    if (finishing_.count(session)) return finishingResult(session, text, isFinal);
    if (!isCurrent(session) || !recognitionTask_) return;
    if (!text.isEmpty()) {
        lastTranscription_ = text;
        if (onTranscriptionUpdate) onTranscriptionUpdate(text);
    }
    if (state_.kind == Kind::listening) setState(DictationState::of(Kind::transcribing));
    if (!isFinal) return;
    cancelTimeoutTimer();
    deliver(lastTranscription_);
    cleanupSession();
    setState(DictationState::idle());
}

void DictationManager::handleError(std::uint64_t session, const QString& description) {
    if (!isCurrent(session) || !recognitionTask_) return;
    // While stopping the stop timer ends the session.
    if (state_.kind == Kind::stopping) return;
    cleanupSession();
    setState(DictationState::error(recognitionError(description)));
}

void DictationManager::availabilityChanged(bool available) {
    if (available) return;
    if (state_.kind != Kind::listening && state_.kind != Kind::transcribing) return;
    setState(DictationState::error(recognizerBecameUnavailable()));
    cleanupSession();
}

void DictationManager::deliver(const QString& text) {
    deliver(currentTarget_, committedThisSession_, text);
}

void DictationManager::deliver(const DictationTarget& target, bool& committed, const QString& text) {
    // One insertion per session, and only of text: an empty final result still delivers the last
    // partial one, which the caller passes.
    if (committed || text.isEmpty()) return;
    committed = true;
    if (!host_) return;
    if (!host_->isShown()) {
        // The window went away during the session (or a key held anywhere began it while hidden):
        // the words wait for the window instead of being typed where nobody sees them.
        if (target.kind == DictationTarget::Kind::none) return;
        if (kept_.size() == kMaxKept) kept_.erase(kept_.begin());
        kept_.emplace_back(target, text);
        return;
    }
    deliverTo(target, text);
}

void DictationManager::setAside() {
    Finishing finishing;
    finishing.target = currentTarget_;
    finishing.lastTranscription = lastTranscription_;
    finishing.task = std::move(recognitionTask_);
    finishing.committed = committedThisSession_;
    recognitionTask_.reset();
    // Its stop checks stay scheduled under its number and find it here.
    timeoutTimer_.reset();
    finishing_.emplace(session_, std::move(finishing));
    state_ = DictationState::idle();
}

void DictationManager::finishingResult(std::uint64_t session, const QString& text, bool isFinal) {
    Finishing& finishing = finishing_.at(session);
    if (!text.isEmpty()) finishing.lastTranscription = text;
    if (isFinal) finishingTimedOut(session);
}

void DictationManager::finishingTimedOut(std::uint64_t session) {
    auto it = finishing_.find(session);
    if (it == finishing_.end()) return;
    Finishing finishing = std::move(it->second);
    finishing_.erase(it);
    deliver(finishing.target, finishing.committed, finishing.lastTranscription);
    if (finishing.task) finishing.task->cancel();
    if (state_.kind == Kind::idle && finishing_.empty()) scheduleModelRelease();
}

int DictationManager::stopAllowanceMs() const {
    const std::uint64_t audioMs = captured_->load() * 1000 / AudioSource::kSampleRate;
    const std::uint64_t allowance =
        audioMs * kRecogniserPaceFactor +
        (backend_->isReady() ? 0 : static_cast<std::uint64_t>(kModelLoadAllowanceMs));
    // An hour of speech is far beyond any press; the bound only keeps the sum an int.
    return static_cast<int>(std::min<std::uint64_t>(allowance, 3600 * 1000));
}

void DictationManager::deliverKept() {
    if (!host_ || !host_->isShown()) return;
    const auto kept = std::move(kept_);
    kept_.clear();
    for (const auto& [target, text] : kept) deliverTo(target, text);
}

void DictationManager::deliverTo(const DictationTarget& target, const QString& text) {
    // A session without a place drops its text, as it did from its start; one whose place went
    // meanwhile shows it instead of typing it into whatever stands there now.
    if (target.kind == DictationTarget::Kind::none) return;
    DictationHost* host = host_;
    // Told with what went: the user learns why nothing was typed, and where not to look for it.
    const auto shown = [this, &text](TargetGone why) {
        if (onUndelivered) onUndelivered(text, why);
    };
    const late::Target place(this, target.id, [host, target]() -> std::optional<QString> {
        if (!host->isThere(target)) return std::nullopt;
        return target.id;
    });
    late::land(
        late::Path::dictatedText, place,
        [&] {
            if (const std::optional<TargetGone> why = host->deliver(target, text)) shown(*why);
        },
        [&] { shown(host->whatWent(target).value_or(TargetGone::tab)); });
}

void DictationManager::stopAndCommit() {
    endRecording(RecordingEnd::buttonClicked);
}

void DictationManager::stopKeepingText() {
    if (!isBeforeRelease()) return;
    setState(DictationState::of(Kind::stopping));
    if (audioRunning_) {
        audio_->stop();
        audioRunning_ = false;
    }
    if (recognitionTask_) recognitionTask_->endAudio();

    // Both checks belong to this session: a quick second session reaching `stopping` before they
    // fire is not ended by them.
    cancelTimeoutTimer();
    const std::uint64_t session = session_;
    // The final result comes once the recogniser has worked through every captured sample; a
    // long utterance (or a model still loading) needs that much longer.
    const int allowance = stopAllowanceMs();
    timeoutTimer_ = clock_->schedule(kStopTimeoutMs + allowance, [this, session] {
        if (isCurrent(session)) timeoutTimer_.reset();
        stopCheck(session);
    });
    clock_->schedule(kStopCheckMs + allowance, [this, session] { stopCheck(session); });
}

void DictationManager::stopCheck(std::uint64_t session) {
    if (finishing_.count(session)) return finishingTimedOut(session);
    if (!isCurrent(session) || state_.kind != Kind::stopping) return;
    // No final result in time: what was recognised so far is still the user's text.
    deliver(lastTranscription_);
    cleanupSession();
    setState(DictationState::idle());
}

void DictationManager::cancel() {
    for (auto& [id, finishing] : finishing_)
        if (finishing.task) finishing.task->cancel();
    finishing_.clear();
    keySession_ = 0;
    cancelTimeoutTimer();
    cleanupSession();
    setState(DictationState::idle());
}

void DictationManager::cancelTimeoutTimer() {
    if (timeoutTimer_) clock_->cancel(*timeoutTimer_);
    timeoutTimer_.reset();
}

void DictationManager::cleanupSession() {
    cancelTimeoutTimer();
    if (audioRunning_) {
        audio_->stop();
        audioRunning_ = false;
    }
    if (recognitionTask_) {
        recognitionTask_->cancel();
        recognitionTask_.reset();
    }
}

void DictationManager::showFnConflictAlertIfNeeded() {
    if (defaults_.boolean(settings::kDictationFnConflictShown)) return;
    defaults_.setValue(settings::kDictationFnConflictShown, true);
    if (host_) host_->showPushToTalkTip();
}

QString DictationManager::permissionDeniedSpeech() {
    return qs(Loc::dictSpeechNotPermitted());
}

QString DictationManager::microphoneUnavailable() {
    return qs(Loc::dictNoMicrophone());
}

QString DictationManager::recognizerUnavailable() {
    return qs(Loc::dictRecognizerUnavailable());
}

QString DictationManager::recognizerBecameUnavailable() {
    return qs(Loc::dictRecognizerGone());
}

QString DictationManager::audioEngineFailed(const QString& reason) {
    return qs(Loc::dictAudioFailed(reason.toStdString()));
}

QString DictationManager::recognitionError(const QString& description) {
    return qs(Loc::dictRecognitionError(description.toStdString()));
}

QString DictationManager::microphoneLost() {
    return qs(Loc::dictMicrophoneLost());
}
