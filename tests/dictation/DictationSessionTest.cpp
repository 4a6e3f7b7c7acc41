// When the microphone records, as timed sequences of the push-to-talk key, other keys, clicks, the
// header's button and the microphone going away: each fed to the real key monitor and manager,
// with the real recogniser hearing a spoken WAV file as the microphone. Time is the manager's own
// clock, stepped by the test; between two moments the program settles (answers arrive, the file is
// heard, the recogniser gives its final text), so that a moment is what the user sees at a point
// in time. Steps at the same moment happen in one turn of the event loop, as keys typed at once.
#include "DictationFakes.h"
#include "RecordingFixtures.h"
#include "SpeechFixtures.h"
#include "chrome/DictationControl.h"
#include "chrome/HeaderBarView.h"
#include "chrome/SymbolHoverButton.h"
#include "dictation/DictationManager.h"
#include "dictation/FnKeyMonitor.h"
#include "dictation/PocketSphinxBackend.h"
#include "dictation/WavFileAudioSource.h"
#include "platform/Defaults.h"
#include "settings/SettingsDefaults.h"
#include "settings/SettingsKeys.h"
#include "support/HeaderBarViewTestAccess.h"
#include "support/Waits.h"

#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>

namespace {

using Kind = DictationState::Kind;

using recordingfixtures::LoggedMicrophone;
using recordingfixtures::WatchedRecogniser;

// Key symbols handed to the monitor's keyChanged; down and up use kControlR unless told otherwise,
// so it is the key every row holds to record.
constexpr std::uint32_t kControlR = 0xffe4;
constexpr std::uint32_t kShiftL = 0xffe1;
constexpr std::uint32_t kC = 0x63;
constexpr std::uint32_t kL = 0x6c;
constexpr std::uint32_t kU = 0x75;
// kWords is what the WAV file speaks, and kShell is how the host logs that text when it is
// delivered to pane-a, the active tab's pane that make sets up.
const QString kWords = QStringLiteral("list all files");
const QString kShell = QStringLiteral("pane pane-a: list all files");

// A step happens at `at` on the stepped clock, in milliseconds. Only keyDown and keyUp read
// keysym, and one row passes 0 to stand for a key with no symbol.
struct Step {
    enum class What { keyDown, keyUp, click, micButton, unplug, chooseF13, hideWindow, paneGoes };
    long long at;
    What what;
    std::uint32_t keysym = 0;
};
// Defaults to the push-to-talk key, so down(0) and up(2000) are a press and release of it.
Step down(long long at, std::uint32_t keysym = kControlR) {
    return {at, Step::What::keyDown, keysym};
}
Step up(long long at, std::uint32_t keysym = kControlR) {
    return {at, Step::What::keyUp, keysym};
}
Step click(long long at) {
    return {at, Step::What::click};
}
Step mic(long long at) {
    return {at, Step::What::micButton};
}
Step unplug(long long at) {
    return {at, Step::What::unplug};
}

using Intervals = std::vector<std::pair<long long, long long>>;

// The expected outcome of one row. recorded lists the microphone's on/off spans, shell lists the
// host's deliveries, kept is the manager's keptCount, and saysMicrophoneLost expects exactly one
// error message. Fields a row leaves out keep these defaults.
struct Row {
    const char* name;
    std::vector<Step> steps;
    Intervals recorded;
    QStringList shell;
    bool saysMicrophoneLost = false;
    int kept = 0;
    // Texts whose pane went before they could be typed: shown instead.
    QStringList undelivered = {};
};

class DictationSession : public testing::Test {
protected:
    // Builds fresh objects for each row. clock, microphone and recogniser are raw pointers taken
    // before ownership moves into the manager, so they stay valid only until manager.reset() in
    // TearDown.
    void make() {
        defaults = std::make_unique<Defaults>(dir.filePath(QStringLiteral("defaults.json")));
        defaults->registerDefaults(settings::defaultSettingsMap());
        defaults->setValue(settings::kDictationLocale, QStringLiteral("en_US"));
        defaults->setValue(settings::kDictationFnConflictShown, true);
        defaults->setValue(settings::kDictationPushToTalkKey, 0);
        // The window's keyboard is the X11 test's business: here the key counts anywhere.
        defaults->setValue(settings::kDictationPushToTalkGlobal, true);
        host = RecordingHost{};
        host.tab = DictationHost::ActiveTab{0, false, false, QStringLiteral("pane-a")};
        auto c = std::make_unique<SteppedClock>();
        clock = c.get();
        auto m = std::make_unique<LoggedMicrophone>(wav, *clock);
        microphone = m.get();
        auto b = std::make_unique<WatchedRecogniser>(PocketSphinxBackend::Config{
            QStringLiteral("/usr/share/pocketsphinx/model/en-us"), speechfixtures::commandGrammar()});
        recogniser = b.get();
        manager =
            std::make_unique<DictationManager>(*defaults, std::move(b), std::move(m), &host, std::move(c));
        errors.clear();
        undelivered.clear();
        // Undelivered texts are collected whatever TargetGone says. Only error states are kept, so
        // run can check there was either no error or exactly the microphone-lost one.
        manager->onUndelivered = [this](const QString& text, TargetGone) { undelivered << text; };
        manager->onStateChange = [this](const DictationState& s) {
            if (s.kind == Kind::error) errors << s.message;
        };
        // The monitor is given the manager and defaults. TearDown resets it before the manager.
        monitor = std::make_unique<FnKeyMonitor>(*manager, *defaults);
        // Makes the manager the one the header's mic button reaches. TearDown installs nullptr
        // before the manager is destroyed.
        DictationControl::install(manager.get());
    }

    void TearDown() override {
        DictationControl::install(nullptr);
        monitor.reset();
        manager.reset();
    }

    // What happens between two moments: answers arrive, a running recording hands over the whole
    // file, and every released utterance gets its final text.
    void settle() {
        // Events are drained first so the steps just performed are seen before the wait begins.
        testsupport::drainEvents();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const Kind kind = manager->state().kind;
                // While a request or start is pending, the moment is not over yet.
                if (kind == Kind::requesting || kind == Kind::starting) return false;
                // A running recording must have handed over every sample of the file, which the
                // test body counted into samples. Otherwise the recogniser would not yet have
                // heard what the user said.
                if (manager->isRecording() && microphone->handed() < samples) return false;
                return recogniser->awaitingFinal() == 0;
            },
            120000))
            << "state " << int(manager->state().kind) << ", awaiting " << recogniser->awaitingFinal();
        testsupport::drainEvents();
    }

    // Performs a step at once, with no settling. Steps sharing a time therefore land in one turn
    // of the event loop.
    void perform(const Step& step) {
        switch (step.what) {
        case Step::What::keyDown:
            monitor->keyChanged(step.keysym, true);
            break;
        case Step::What::keyUp:
            monitor->keyChanged(step.keysym, false);
            break;
        case Step::What::click:
            monitor->buttonPressed(1);
            break;
        case Step::What::micButton:
            QTest::mouseClick(HeaderBarViewTestAccess(header).micButton(), Qt::LeftButton);
            break;
        case Step::What::unplug:
            microphone->unplug();
            break;
        case Step::What::chooseF13:
            // Changes the chosen push-to-talk key mid-hold. The row expects the held key's release
            // to still end the recording.
            defaults->setValue(settings::kDictationPushToTalkKey, 2);
            break;
        case Step::What::hideWindow:
            host.shown = false;
            break;
        case Step::What::paneGoes:
            // Marks pane-a gone in the host, which the manager only notices at its next check.
            // That is why the row expects the recording to end at 1000 + kTargetCheckMs.
            host.gone.insert(QStringLiteral("pane-a"), TargetGone::pane);
            break;
        }
    }

    void run(const Row& row) {
        make();
        for (const Step& step : row.steps) {
            // Only a later time settles and steps the clock. For example, down(2000) right after
            // up(2000) runs in the same turn, while up(2100) first settles and then advances by
            // 100.
            if (step.at > clock->now()) {
                settle();
                clock->advance(int(step.at - clock->now()));
            }
            perform(step);
        }
        settle();
        // Every stop time and error runs out.
        clock->advance(60000);
        settle();
        // The message is printed so a failure shows why the manager is not idle.
        EXPECT_EQ(manager->state().kind, Kind::idle) << manager->state().message.toStdString();
        EXPECT_EQ(manager->finishingCount(), 0);
        EXPECT_FALSE(manager->isRecording());
        EXPECT_EQ(microphone->intervals, row.recorded);
        EXPECT_EQ(host.deliveries, row.shell);
        EXPECT_EQ(manager->keptCount(), row.kept);
        EXPECT_EQ(undelivered, row.undelivered);
        EXPECT_EQ(errors,
                  row.saysMicrophoneLost ? QStringList{DictationManager::microphoneLost()} : QStringList{});
    }

    // These members live for the whole test, across rows. dir holds defaults.json, wav and samples
    // are set once in the test body, and header is shown once and reused.
    QTemporaryDir dir;
    QString wav;
    std::size_t samples = 0;
    std::unique_ptr<Defaults> defaults;
    RecordingHost host;
    SteppedClock* clock = nullptr;
    LoggedMicrophone* microphone = nullptr;
    WatchedRecogniser* recogniser = nullptr;
    std::unique_ptr<DictationManager> manager;
    std::unique_ptr<FnKeyMonitor> monitor;
    HeaderBarView header;
    QStringList errors;
    QStringList undelivered;
};

TEST_F(DictationSession, RecordsOnlyBetweenAPressAndWhatEndsIt) {
    // An empty path means the spoken WAV could not be made, and the test stops.
    wav = speechfixtures::spokenWav(kWords);
    ASSERT_FALSE(wav.isEmpty());
    std::vector<std::int16_t> all;
    // readSamples returns no error on success. The count is what settle waits for the microphone
    // to hand over.
    ASSERT_EQ(WavFileAudioSource::readSamples(wav, &all), std::nullopt);
    samples = all.size();
    header.show();

    // For example, a click at the same time as the press expects no recording at all, while a
    // click at 1000 cuts the recording to 0..1000 and delivers nothing.
    const std::vector<Row> rows = {
        {"held, then released: the words reach the shell", {down(0), up(2000)}, {{0, 2000}}, {kShell}},
        {"released, then at once Right Ctrl+C: that press is a chord; the released words still come",
         {down(0), up(2000), down(2000), down(2000, kC), up(2000, kC), up(2100)},
         {{0, 2000}},
         {kShell}},
        {"released, pressed at once, +L 50 ms later: the second recording ends at the chord",
         {down(0), up(2000), down(2000), down(2050, kL), up(2050, kL), up(2200)},
         {{0, 2000}, {2000, 2050}},
         {kShell}},
        {"released, pressed at once, +U 150 ms later",
         {down(0), up(2000), down(2000), down(2150, kU), up(2150, kU), up(2300)},
         {{0, 2000}, {2000, 2150}},
         {kShell}},
        {"a press right after a release is a new session: both reach the shell",
         {down(0), up(2000), down(2000), up(4000)},
         {{0, 2000}, {2000, 4000}},
         {kShell, kShell}},
        {"a click with the key held is a chord", {down(0), click(1000), up(2000)}, {{0, 1000}}, {}},
        {"a click in the same turn as the press", {down(0), click(0), up(2000)}, {}, {}},
        {"a key the keyboard map names no symbol for is a chord too",
         {down(0), down(500, 0), up(2000)},
         {{0, 500}},
         {}},
        {"Shift with the key is no chord",
         {down(0), down(500, kShiftL), up(600, kShiftL), up(2000)},
         {{0, 2000}},
         {kShell}},
        {"the held key's repeats change nothing",
         {down(0), down(100), down(200), up(2000)},
         {{0, 2000}},
         {kShell}},
        {"pressed and released in one turn: nothing recorded", {down(0), up(0)}, {}, {}},
        {"after a chord the still held key records nothing; the next press does",
         {down(0), down(500, kC), up(600, kC), up(2000), down(3000), up(5000)},
         {{0, 500}, {3000, 5000}},
         {kShell}},
        {"another key chosen while held: its release still ends the recording",
         {down(0), {500, Step::What::chooseF13}, up(2000)},
         {{0, 2000}},
         {kShell}},
        {"the microphone goes: the session ends without text and says so; the next press records",
         {down(0), unplug(1000), up(2000), down(5000), up(7000)},
         {{0, 1000}, {5000, 7000}},
         {kShell},
         true},
        {"the button's two clicks", {mic(0), mic(3000)}, {{0, 3000}}, {kShell}},
        {"the key's release ends what the button began",
         {mic(0), down(1000), up(1500)},
         {{0, 1500}},
         {kShell}},
        {"a chord ends what the button began once the key held it",
         {mic(0), down(1000), down(1200, kC), up(1300, kC), up(1500)},
         {{0, 1200}},
         {}},
        {"the window hidden, the key working anywhere: recorded while held, kept for the window",
         {{0, Step::What::hideWindow}, down(0), up(2000)},
         {{0, 2000}},
         {},
         false,
         1},
        {"the pane goes while the key is held: the recording ends at the next look, the words are "
         "typed nowhere and shown instead",
         {down(0), {1000, Step::What::paneGoes}, up(2000)},
         {{0, 1000 + DictationManager::kTargetCheckMs}},
         {},
         false,
         0,
         {kWords}},
        {"the pane goes after the release: the words are typed nowhere and shown instead",
         {down(0), up(2000), {2000, Step::What::paneGoes}},
         {{0, 2000}},
         {},
         false,
         0,
         {kWords}},
    };
    // SCOPED_TRACE names the failing row, because all rows share one test.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        run(row);
        // Each row is run on a fresh make, so the previous row's objects are torn down here. The
        // fixture's own TearDown still runs once after the body.
        TearDown();
    }
}

} // namespace
