#pragma once

#include "chrome/DictationControl.h"
#include "dictation/AudioSource.h"
#include "dictation/DictationClock.h"
#include "dictation/DictationTarget.h"
#include "dictation/RecordingEnd.h"
#include "dictation/SpeechBackend.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class Defaults;
class DictationHost;

// Push-to-talk dictation: records while a trigger is held, reports the live transcription, and
// when the trigger is released inserts the final text once into the place that was active when
// the session started. It owns the session's state machine, the recogniser's task, the audio
// source and the alerts; it draws nothing itself (the controller listens to `onStateChange` and
// `onTranscriptionUpdate`). Everything runs on the main thread but the audio tap.
class DictationManager : public QObject, public DictationControl {
    Q_OBJECT
public:
    // The stop time after a release, the later stop check, and how long an error stays. The stop
    // times grow with the audio the session captured: the recogniser may still be working through
    // it when the key comes up, and the final text must wait for the last word.
    static constexpr int kStopTimeoutMs = 1500;
    static constexpr int kStopCheckMs = 2000;
    static constexpr int kErrorShownMs = 3000;
    // How much longer than the audio itself the recogniser may take to work through it.
    static constexpr int kRecogniserPaceFactor = 2;
    // Extra room for a model that is still loading when the key comes up.
    static constexpr int kModelLoadAllowanceMs = 30000;
    // The model is loaded this long after the manager starts (kept off the way to the first frame)
    // and let go after this long without dictation.
    static constexpr int kPrepareDelayMs = 2000;
    static constexpr int kReleaseModelAfterMs = 5 * 60 * 1000;
    // While a session records, this often it looks whether its target is still there: a tab
    // closed, a pane closed or a shell ended meanwhile ends the recording within this time.
    static constexpr int kTargetCheckMs = 100;

    // What the overlay says of a failure, in the interface's language.
    static QString permissionDeniedSpeech();
    static QString microphoneUnavailable();
    static QString recognizerUnavailable();
    static QString recognizerBecameUnavailable();
    static QString audioEngineFailed(const QString& reason);
    static QString recognitionError(const QString& description);
    static QString microphoneLost();

    // `host` may be null (no controller: every target is `none`).
    DictationManager(Defaults& defaults, std::unique_ptr<SpeechBackend> backend,
                     std::unique_ptr<AudioSource> audio, DictationHost* host,
                     std::unique_ptr<DictationClock> clock = std::make_unique<QtDictationClock>(),
                     QObject* parent = nullptr);
    ~DictationManager() override;

    DictationState state() const override { return state_; }
    // Begins a session; from `idle`, or from `stopping` (the session that is stopping finishes on
    // its own and still delivers its text), and only while dictation is enabled.
    void start() override;
    // The microphone button's second click: ends recording and lets the final text be inserted;
    // only while requesting, starting, listening or transcribing.
    void stopAndCommit() override;
    // Ends any session at once without inserting anything, those still finishing included.
    void cancel();

    // The push-to-talk key (or another held trigger) went down: it begins a session, or takes hold
    // of the one recording (the button's), so that whatever ends the hold ends that recording.
    void pushToTalkPressed();
    // The one way a recording ends: every watcher (the key, the window, the microphone, the quit)
    // says what happened, and the rule of that end (RecordingEnd.h) decides. An end that belongs to
    // the held key touches only the session the key holds: one released before it still finishes
    // and delivers, and one begun after it (by the button) is not the key's to end.
    void endRecording(RecordingEnd end);
    // Whether the microphone is recording now (a session between its press and its release, or
    // between the button's two clicks).
    bool isRecording() const { return audioRunning_; }
    // The window is on the screen again: text that a session finished while it was hidden goes to
    // its place now, in the order it was said.
    void deliverKept();
    int keptCount() const { return static_cast<int>(kept_.size()); }
    // Sessions released earlier whose final text has not come yet.
    int finishingCount() const { return static_cast<int>(finishing_.size()); }

    std::function<void(const DictationState&)> onStateChange;
    std::function<void(const QString&)> onTranscriptionUpdate;
    // A session's text whose target went before it could be typed, with what of it went: it is
    // typed nowhere else, and the controller shows it to the user, to be copied.
    std::function<void(const QString&, TargetGone)> onUndelivered;

    DictationTarget currentTarget() const { return currentTarget_; }
    SpeechBackend& backend() { return *backend_; }
    AudioSource& audio() { return *audio_; }

private:
    void setState(const DictationState& state);
    DictationTarget chooseTarget() const;
    bool isEnabled() const;
    QString localeIdentifier() const;
    void requestPermissions();
    void requestMicPermission(std::uint64_t session);
    void beginRecording();
    void handleResult(std::uint64_t session, const QString& text, bool isFinal);
    void finishingResult(std::uint64_t session, const QString& text, bool isFinal);
    void finishingTimedOut(std::uint64_t session);
    void setAside();
    int stopAllowanceMs() const;
    void enabledChanged();
    void scheduleModelRelease();
    void handleError(std::uint64_t session, const QString& description);
    void availabilityChanged(bool available);
    void stopCheck(std::uint64_t session);
    void deliver(const QString& text);
    void deliver(const DictationTarget& target, bool& committed, const QString& text);
    void deliverTo(const DictationTarget& target, const QString& text);
    void scheduleTargetCheck();
    void checkTarget(std::uint64_t session);
    void cleanupSession();
    void stopKeepingText();
    void cancelCurrent();
    void dropFinishing(std::uint64_t session);
    bool isBeforeRelease() const;
    void cancelTimeoutTimer();
    void showFnConflictAlertIfNeeded();
    bool isCurrent(std::uint64_t session) const { return session == session_; }

    Defaults& defaults_;
    std::unique_ptr<SpeechBackend> backend_;
    std::unique_ptr<AudioSource> audio_;
    DictationHost* host_ = nullptr;
    std::unique_ptr<DictationClock> clock_;

    DictationState state_;
    DictationTarget currentTarget_;
    bool committedThisSession_ = false;
    bool audioRunning_ = false;
    std::shared_ptr<SpeechRecognitionTask> recognitionTask_;
    QString lastTranscription_;
    std::optional<DictationClock::TimerId> timeoutTimer_;
    // Text finished while the window was hidden, with its place; the oldest goes first when more
    // than a few sessions end unseen.
    static constexpr std::size_t kMaxKept = 16;
    std::vector<std::pair<DictationTarget, QString>> kept_;
    // Audio samples the current session captured, counted on the audio thread.
    std::shared_ptr<std::atomic<std::uint64_t>> captured_ = std::make_shared<std::atomic<std::uint64_t>>(0);
    // Sessions set aside by a new press while they were stopping: each still waits for its final
    // text and delivers it to its own place.
    struct Finishing {
        DictationTarget target;
        QString lastTranscription;
        std::shared_ptr<SpeechRecognitionTask> task;
        bool committed = false;
    };
    std::map<std::uint64_t, Finishing> finishing_;
    std::optional<DictationClock::TimerId> releaseTimer_;
    // Every session has its own number: answers, results and timers of an earlier session find a
    // later number and do nothing.
    std::uint64_t session_ = 0;
    // The session the held push-to-talk key holds; 0 while it holds none.
    std::uint64_t keySession_ = 0;
};
