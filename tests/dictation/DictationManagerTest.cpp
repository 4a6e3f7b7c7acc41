// The manager's state machine, stepped through time with a fake recogniser and clock.
#include "dictation/DictationManager.h"

#include "DictationFakes.h"
#include "platform/Defaults.h"
#include "settings/SettingsDefaults.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using Kind = DictationState::Kind;

// Each test drives a manager built over a fake backend, fake audio and a stepped clock. The
// fixture keeps raw pointers to these fakes so the test can answer permissions, feed results and
// move time. Tests that need a clean start call SetUp again.
class DictationManagerTest : public testing::Test {
public:
    void SetUp() override {
        // The old manager goes first, because it points at the host and the fakes that are
        // replaced below.
        manager.reset();
        host = RecordingHost{};
        states.clear();
        updates.clear();
        kindsAtUpdate.clear();
        defaults = std::make_unique<Defaults>(dir.filePath(QStringLiteral("defaults.json")));
        defaults->setValue(settings::kDictationLocale, QStringLiteral("en_US"));
        // The default active tab is a terminal with container "pane-a", which is why deliveries
        // read "pane pane-a: ...".
        host.tab = DictationHost::ActiveTab{0, false, false, QStringLiteral("pane-a")};
        auto b = std::make_unique<FakeBackend>();
        auto a = std::make_unique<FakeAudio>();
        auto c = std::make_unique<SteppedClock>();
        // The pointers are taken before ownership moves into the manager. They stay valid only
        // while that manager lives.
        backend = b.get();
        audio = a.get();
        clock = c.get();
        manager =
            std::make_unique<DictationManager>(*defaults, std::move(b), std::move(a), &host, std::move(c));
        // Every state change is recorded; kinds() reduces the record to the sequence of kinds.
        manager->onStateChange = [this](const DictationState& s) { states.push_back(s); };
        manager->onTranscriptionUpdate = [this](const QString& text) {
            updates << text;
            // The text is reported before the state moves on from `listening`.
            kindsAtUpdate.push_back(manager->state().kind);
        };
    }

    // Start, with both permissions granted: recording.
    void startRecording() {
        manager->start();
        // The order matters: the audio request is only made once speech permission is granted, so
        // answering audio first would find nothing pending.
        backend->answerAuth(true);
        audio->answer(true);
        ASSERT_EQ(manager->state().kind, Kind::listening);
    }
    std::vector<Kind> kinds() const {
        std::vector<Kind> out;
        for (const DictationState& s : states) out.push_back(s.kind);
        return out;
    }

    QTemporaryDir dir;
    std::unique_ptr<Defaults> defaults;
    RecordingHost host;
    FakeBackend* backend = nullptr;
    FakeAudio* audio = nullptr;
    SteppedClock* clock = nullptr;
    std::unique_ptr<DictationManager> manager;
    std::vector<DictationState> states;
    QStringList updates;
    std::vector<Kind> kindsAtUpdate;
};

TEST_F(DictationManagerTest, SessionRecordsTranscribesAndDeliversTheFinalTextOnce) {
    manager->start();
    EXPECT_EQ(manager->state().kind, Kind::requesting);
    backend->answerAuth(true);
    audio->answer(true);
    EXPECT_TRUE(audio->running);
    // Granting both permissions passes through starting to listening, three recorded states in
    // all.
    EXPECT_EQ(kinds(), (std::vector<Kind>{Kind::requesting, Kind::starting, Kind::listening}));

    backend->result(QStringLiteral("list"), false);
    EXPECT_EQ(kindsAtUpdate, std::vector<Kind>{Kind::listening});
    EXPECT_EQ(manager->state().kind, Kind::transcribing);
    // Because an empty partial is skipped, updates ends up with three entries, not four.
    backend->result(QString(), false); // an empty result reports nothing
    backend->result(QStringLiteral("list all"), false);
    manager->stopAndCommit();
    EXPECT_EQ(manager->state().kind, Kind::stopping);
    // Stopping both stops the audio source and ends the task's audio input, and the session then
    // waits in stopping for a final result.
    EXPECT_FALSE(audio->running);
    EXPECT_TRUE(backend->task->ended);

    auto task = backend->task;
    backend->result(QStringLiteral("list all files"), true);
    // The fake host records each delivery as "<kind> <id>: <text>".
    EXPECT_EQ(host.deliveries, QStringList{QStringLiteral("pane pane-a: list all files")});
    EXPECT_EQ(manager->state(), DictationState::idle());
    EXPECT_TRUE(task->cancelled);
    EXPECT_EQ(updates, (QStringList{QStringLiteral("list"), QStringLiteral("list all"),
                                    QStringLiteral("list all files")}));
    // A second final of the same session inserts nothing more, and the stop timers find the
    // session over.
    backend->result(QStringLiteral("list all files again"), true);
    clock->advance(5000);
    EXPECT_EQ(host.deliveries.size(), 1);
    EXPECT_EQ(manager->state(), DictationState::idle());
}

// With an empty final, the text of the last partial is delivered; with no partial at all, nothing
// is.
TEST_F(DictationManagerTest, EmptyFinalDeliversTheLastPartialAndAFinalWithoutAnyTextNothing) {
    startRecording();
    backend->result(QStringLiteral("hello there"), false);
    manager->stopAndCommit();
    backend->result(QString(), true);
    EXPECT_EQ(host.deliveries, QStringList{QStringLiteral("pane pane-a: hello there")});

    host.deliveries.clear();
    startRecording();
    backend->result(QString(), true); // a final without release, with nothing recognised
    EXPECT_TRUE(host.deliveries.isEmpty());
    EXPECT_EQ(manager->state(), DictationState::idle());
}

TEST_F(DictationManagerTest, FailuresShowTheirMessageForThreeSecondsThenIdle) {
    struct Case {
        const char* name;
        std::function<void(DictationManagerTest&)> provoke;
        QString message;
        int alerts;
    };
    // Only the two permission refusals raise a permission alert. The other failures come after
    // both grants or during recording, so they show an error and no alert.
    const std::vector<Case> cases = {
        {"speech refused",
         [](DictationManagerTest& t) {
             t.manager->start();
             t.backend->answerAuth(false);
         },
         DictationManager::permissionDeniedSpeech(), 1},
        {"no microphone",
         [](DictationManagerTest& t) {
             t.manager->start();
             t.backend->answerAuth(true);
             t.audio->answer(false);
         },
         DictationManager::microphoneUnavailable(), 1},
        {"recogniser unavailable",
         [](DictationManagerTest& t) {
             // Availability is checked only after both permissions are granted, which is why this
             // case still answers both.
             t.backend->available = false;
             t.manager->start();
             t.backend->answerAuth(true);
             t.audio->answer(true);
         },
         DictationManager::recognizerUnavailable(), 0},
        {"audio does not start",
         [](DictationManagerTest& t) {
             t.audio->failWith = QStringLiteral("Connection refused");
             t.manager->start();
             t.backend->answerAuth(true);
             t.audio->answer(true);
         },
         DictationManager::audioEngineFailed(QStringLiteral("Connection refused")), 0},
        {"recognition error",
         [](DictationManagerTest& t) {
             t.startRecording();
             t.backend->onError(QStringLiteral("decoder broke"));
         },
         DictationManager::recognitionError(QStringLiteral("decoder broke")), 0},
        {"recogniser went away",
         [](DictationManagerTest& t) {
             t.startRecording();
             t.backend->result(QStringLiteral("half"), false);
             t.backend->onAvailabilityChanged(false);
         },
         DictationManager::recognizerBecameUnavailable(), 0},
        {"microphone went away",
         [](DictationManagerTest& t) {
             t.startRecording();
             t.backend->result(QStringLiteral("half"), false);
             t.audio->onFailure(QStringLiteral("Entity killed"));
         },
         DictationManager::microphoneLost(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp gives each case fresh fakes, a new host and a new manager, so counts such as
        // permissionAlerts start at zero.
        SetUp();
        c.provoke(*this);
        EXPECT_EQ(manager->state(), DictationState::error(c.message));
        EXPECT_EQ(host.permissionAlerts, c.alerts);
        EXPECT_FALSE(audio->running);
        if (backend->task) {
            EXPECT_TRUE(backend->task->cancelled);
        }
        // Neither trigger acts on an error.
        manager->start();
        manager->stopAndCommit();
        EXPECT_EQ(manager->state(), DictationState::error(c.message));
        // The error stays for 3000 ms: at 2999 ms it still shows, and one more millisecond brings
        // idle.
        clock->advance(2999);
        EXPECT_EQ(manager->state().kind, Kind::error);
        clock->advance(1);
        EXPECT_EQ(manager->state(), DictationState::idle());
        EXPECT_TRUE(host.deliveries.isEmpty());
    }
}

// An error after the release leaves the session in stopping, and only the stop timeout ends it.
TEST_F(DictationManagerTest, ErrorWhileStoppingIsLeftToTheStopTimer) {
    startRecording();
    manager->stopAndCommit();
    backend->onError(QStringLiteral("no speech"));
    EXPECT_EQ(manager->state().kind, Kind::stopping);
    clock->advance(DictationManager::kStopTimeoutMs);
    EXPECT_EQ(manager->state(), DictationState::idle());
}

TEST_F(DictationManagerTest, StartAndStopActOnlyInTheirStates) {
    // A stop while idle changes nothing, so no state is recorded.
    manager->stopAndCommit();
    EXPECT_TRUE(states.empty());
    startRecording();
    // A second start while listening starts no second task.
    manager->start();
    EXPECT_EQ(backend->tasksStarted, 1);
    manager->stopAndCommit();
    manager->stopAndCommit();
    const std::vector<Kind> seen = kinds();
    EXPECT_EQ(seen.back(), Kind::stopping);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), Kind::stopping), 1);
    // A press while stopping begins the next session; the stopping one finishes aside.
    const std::shared_ptr<FakeTask> first = backend->task;
    // A start during stopping moves the stopping session to the finishing list and opens a new
    // session. cancel then drops both and cancels the first task.
    manager->start();
    EXPECT_EQ(manager->state().kind, Kind::requesting);
    EXPECT_EQ(manager->finishingCount(), 1);
    manager->cancel();
    EXPECT_EQ(manager->state(), DictationState::idle());
    EXPECT_TRUE(first->cancelled);
    EXPECT_EQ(manager->finishingCount(), 0);
}

TEST_F(DictationManagerTest, ReleaseWithoutFinalDeliversWhatWasRecognisedOnceTheStopTimeRunsOut) {
    startRecording();
    backend->result(QStringLiteral("list all"), false);
    manager->stopAndCommit();
    // The stopping session lasts exactly kStopTimeoutMs: one millisecond short it still waits, and
    // at the full time it delivers the last partial.
    clock->advance(DictationManager::kStopTimeoutMs - 1);
    EXPECT_EQ(manager->state().kind, Kind::stopping);
    clock->advance(1);
    EXPECT_EQ(manager->state(), DictationState::idle());
    EXPECT_EQ(host.deliveries, QStringList{QStringLiteral("pane pane-a: list all")});
    // The later check and a late final find the session over.
    backend->result(QStringLiteral("list all files"), true);
    clock->advance(1000);
    EXPECT_EQ(host.deliveries.size(), 1);

    // With nothing recognised the session ends empty.
    host.deliveries.clear();
    startRecording();
    manager->stopAndCommit();
    clock->advance(DictationManager::kStopTimeoutMs);
    EXPECT_EQ(manager->state(), DictationState::idle());
    EXPECT_TRUE(host.deliveries.isEmpty());
}

TEST_F(DictationManagerTest, PermissionAnswerAfterReleaseDoesNotStartRecording) {
    // A stop while permissions are still being asked also goes to stopping and ends on the timer.
    manager->start();
    manager->stopAndCommit();
    EXPECT_EQ(manager->state().kind, Kind::stopping);
    clock->advance(DictationManager::kStopTimeoutMs);
    EXPECT_EQ(manager->state(), DictationState::idle());
    backend->answerAuth(true);
    audio->answer(true);
    EXPECT_EQ(manager->state(), DictationState::idle());
    EXPECT_EQ(backend->tasksStarted, 0);
    EXPECT_FALSE(audio->running);

    // An answer of the first session cannot start the second one's recording either.
    manager->start();
    // Both sessions' speech callbacks fire here, but only the current session goes on to ask for
    // audio, so one audio request is pending.
    backend->answerAuth(true); // both sessions' answers arrive now
    EXPECT_EQ(audio->pending.size(), 1u);
    audio->answer(true);
    EXPECT_EQ(manager->state().kind, Kind::listening);
    EXPECT_EQ(backend->tasksStarted, 1);
}

TEST_F(DictationManagerTest, EarlierSessionsStopCheckDoesNotEndALaterSession) {
    startRecording();
    manager->stopAndCommit();
    // Timeline: the first session is released at t=0 and its final arrives at t=200.
    clock->advance(200);
    backend->result(QStringLiteral("first"), true);
    EXPECT_EQ(manager->state(), DictationState::idle());

    // The second session is released 1.9 s after the first: the first one's 2.0 s check falls
    // 0.1 s later, while the second waits for its final result.
    startRecording();
    backend->result(QStringLiteral("second"), false);
    clock->advance(1700);
    manager->stopAndCommit();
    // The second release is at t=1900 and the clock now reads t=2100, yet the second session is
    // still stopping, waiting for its own final.
    clock->advance(200);
    EXPECT_EQ(manager->state().kind, Kind::stopping);
    backend->result(QStringLiteral("second words"), true);
    EXPECT_EQ(host.deliveries, (QStringList{QStringLiteral("pane pane-a: first"),
                                            QStringLiteral("pane pane-a: second words")}));
}

// With the key absent, dictation runs. Stored false makes start do nothing, not even a state
// change, and stored true allows it again.
TEST_F(DictationManagerTest, DictationEnabledAbsentRunsStoredFalseDoesNot) {
    defaults->removeObject(QStringLiteral("dictationEnabled"));
    manager->start();
    EXPECT_EQ(manager->state().kind, Kind::requesting);
    manager->cancel();
    defaults->setValue(QStringLiteral("dictationEnabled"), false);
    states.clear();
    manager->start();
    EXPECT_TRUE(states.empty());
    defaults->setValue(QStringLiteral("dictationEnabled"), true);
    manager->start();
    EXPECT_EQ(manager->state().kind, Kind::requesting);
}

TEST_F(DictationManagerTest, TargetIsFixedWhenTheSessionStarts) {
    struct Case {
        const char* name;
        std::optional<DictationHost::ActiveTab> tab;
        DictationTarget target;
        QStringList deliveries;
    };
    // Only a terminal with a container, or an editor with a view, gives a target. The other tabs
    // give none and deliver nothing.
    const std::vector<Case> cases = {
        {"terminal pane",
         DictationHost::ActiveTab{2, false, false, QStringLiteral("pane-b"), 4242, QStringLiteral("vim")},
         DictationTarget::terminal(QStringLiteral("pane-b"), 4242, QStringLiteral("vim")),
         {QStringLiteral("pane pane-b: words")}},
        {"editor",
         DictationHost::ActiveTab{1, true, true, QStringLiteral("doc-1")},
         DictationTarget::editor(QStringLiteral("doc-1")),
         {QStringLiteral("editor doc-1: words")}},
        {"editor without view",
         DictationHost::ActiveTab{1, true, false, QStringLiteral("doc-1")},
         DictationTarget::none(),
         {}},
        {"terminal without container",
         DictationHost::ActiveTab{0, false, false, std::nullopt},
         DictationTarget::none(),
         {}},
        {"index out of range", std::nullopt, DictationTarget::none(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.deliveries.clear();
        // The tab is set before the session starts, because the target is taken from it then.
        host.tab = c.tab;
        startRecording();
        EXPECT_EQ(manager->currentTarget(), c.target);
        // Another tab comes to the front during the session: the text still goes where it began.
        host.tab = DictationHost::ActiveTab{5, false, false, QStringLiteral("elsewhere")};
        backend->result(QStringLiteral("words"), true);
        EXPECT_EQ(host.deliveries, c.deliveries);
    }
}

TEST_F(DictationManagerTest, TextFinishedWhileTheWindowIsHiddenWaitsForTheWindow) {
    // Hidden before the final result (the hide ended the session), hidden from the start (a key
    // held anywhere began it), and a session without a place: only the first two are kept.
    startRecording();
    backend->result(QStringLiteral("first words"), false);
    // The window is hidden before the release, so the final text is kept instead of delivered.
    host.shown = false;
    manager->stopAndCommit();
    backend->result(QString(), true);
    host.tab = DictationHost::ActiveTab{1, true, true, QStringLiteral("doc-1")};
    startRecording();
    backend->result(QStringLiteral("second words"), true);
    host.tab = std::nullopt;
    startRecording();
    backend->result(QStringLiteral("nowhere"), true);
    EXPECT_TRUE(host.deliveries.isEmpty());
    // Two texts are kept; the session without a target keeps nothing.
    EXPECT_EQ(manager->keptCount(), 2);
    EXPECT_EQ(manager->state(), DictationState::idle());

    manager->deliverKept(); // still hidden: nothing moves
    EXPECT_TRUE(host.deliveries.isEmpty());
    host.shown = true;
    manager->deliverKept();
    EXPECT_EQ(host.deliveries, (QStringList{QStringLiteral("pane pane-a: first words"),
                                            QStringLiteral("editor doc-1: second words")}));
    manager->deliverKept();
    // The kept texts are cleared once delivered, so a further call sends nothing.
    EXPECT_EQ(host.deliveries.size(), 2) << "each text goes once";
}

TEST_F(DictationManagerTest, PushToTalkTipShowsOnceAtTheFirstRecording) {
    startRecording();
    EXPECT_EQ(host.tips, 1);
    // The tip's flag is stored in the defaults, so it does not show again after a cancel.
    EXPECT_TRUE(defaults->boolean(settings::kDictationFnConflictShown));
    manager->cancel();
    startRecording();
    EXPECT_EQ(host.tips, 1);
}

} // namespace

TEST_F(DictationManagerTest, TheModelLoadsAheadWhileEnabledAndGoesAfterMinutesWithoutDictation) {
    // Someone who never dictated does not carry the model.
    clock->advance(DictationManager::kPrepareDelayMs);
    EXPECT_EQ(backend->prepares, 0);
    SetUp();
    // Setting the tip flag stands for someone who has dictated before. The load then waits
    // kPrepareDelayMs and does not run at once.
    defaults->setValue(settings::kDictationFnConflictShown, true);
    EXPECT_EQ(backend->prepares, 0) << "not on the way to the first frame";
    clock->advance(DictationManager::kPrepareDelayMs);
    EXPECT_EQ(backend->prepares, 1);
    clock->advance(DictationManager::kReleaseModelAfterMs);
    EXPECT_EQ(backend->releases, 1) << "unused since the launch";

    // A session keeps it, however long; minutes after the session ends it goes.
    startRecording();
    // A session twice as long as the release interval still keeps the model.
    clock->advance(2 * DictationManager::kReleaseModelAfterMs);
    manager->stopAndCommit();
    backend->result(QStringLiteral("hello"), true);
    EXPECT_EQ(backend->releases, 1);
    // The release comes kReleaseModelAfterMs after the session ends, counted from its final
    // result.
    clock->advance(DictationManager::kReleaseModelAfterMs - 1);
    EXPECT_EQ(backend->releases, 1);
    clock->advance(1);
    EXPECT_EQ(backend->releases, 2);

    // Switching dictation on loads it, switching it off lets it go.
    defaults->setValue(settings::kDictationEnabled.name, false);
    EXPECT_EQ(backend->releases, 3);
    defaults->setValue(settings::kDictationEnabled.name, true);
    EXPECT_EQ(backend->prepares, 2);
}

TEST_F(DictationManagerTest, APressWhileTheLastSessionStopsStartsANewOneAndBothDeliver) {
    startRecording();
    backend->result(QStringLiteral("first words"), false);
    // The first session's handler is copied because the second startTask overwrites onResult.
    auto firstResult = backend->onResult;
    manager->stopAndCommit();
    ASSERT_EQ(manager->state().kind, Kind::stopping);

    host.tab = DictationHost::ActiveTab{1, false, false, QStringLiteral("pane-b")};
    manager->start();
    EXPECT_EQ(manager->state().kind, Kind::requesting);
    EXPECT_EQ(manager->finishingCount(), 1);
    backend->answerAuth(true);
    audio->answer(true);
    ASSERT_EQ(manager->state().kind, Kind::listening);
    EXPECT_EQ(backend->tasksStarted, 2);

    // The first session's final text comes while the second records: it goes to its own place.
    firstResult(QStringLiteral("first words final"), true);
    EXPECT_EQ(host.deliveries, QStringList{QStringLiteral("pane pane-a: first words final")});
    EXPECT_EQ(manager->finishingCount(), 0);
    EXPECT_EQ(manager->state().kind, Kind::listening);

    manager->stopAndCommit();
    backend->result(QStringLiteral("second words"), true);
    EXPECT_EQ(host.deliveries, (QStringList{QStringLiteral("pane pane-a: first words final"),
                                            QStringLiteral("pane pane-b: second words")}));

    // One that never gets its final result still delivers what it heard, at its stop time.
    startRecording();
    backend->result(QStringLiteral("third"), false);
    manager->stopAndCommit();
    manager->start();
    backend->answerAuth(true);
    audio->answer(true);
    // The third session, stopped and then pushed aside by a new start, delivers its partial to
    // pane-b once kStopCheckMs has passed, while the new session keeps listening.
    clock->advance(DictationManager::kStopCheckMs);
    EXPECT_EQ(host.deliveries.last(), QStringLiteral("pane pane-b: third"));
    EXPECT_EQ(manager->state().kind, Kind::listening);
}
