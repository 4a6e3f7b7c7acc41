// The manager with the real recogniser on spoken WAV files, handed over as fast as the source can:
// the recogniser is still working through the audio when the key comes up, as it is after a long
// utterance on a busy machine, or on the first press while the model still loads.
#include "DictationFakes.h"
#include "SpeechFixtures.h"
#include "dictation/DictationManager.h"
#include "dictation/PocketSphinxBackend.h"
#include "dictation/WavFileAudioSource.h"
#include "platform/Defaults.h"
#include "settings/SettingsDefaults.h"
#include "support/Waits.h"

#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>

namespace {

using Kind = DictationState::Kind;

// How long a test waits for the recogniser to work through a file: on a busy machine it runs far
// slower than on a user's, and nothing here waits longer than it must.
constexpr int kRecogniserMs = 240000;

// What the recogniser makes of the whole file when nobody hurries it.
QString reference(const QString& wav) {
    std::vector<std::int16_t> samples;
    EXPECT_EQ(WavFileAudioSource::readSamples(wav, &samples), std::nullopt);
    PocketSphinxBackend backend;
    QStringList finals;
    auto task = backend.startTask(
        QStringLiteral("en_US"),
        [&finals](const QString& text, bool isFinal) {
            if (isFinal) finals << text;
        },
        [](const QString&) {});
    for (std::size_t at = 0; at < samples.size(); at += AudioSource::kBufferFrames)
        task->appendAudio(samples.data() + at, std::min(AudioSource::kBufferFrames, samples.size() - at));
    task->endAudio();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !finals.isEmpty(); }, kRecogniserMs));
    return finals.value(0);
}

// The WAV file as the microphone, counting what it has handed over, so that a test can release the
// key once every sample is with the recogniser.
class CountedWav final : public AudioSource {
public:
    CountedWav(const QString& wav, std::shared_ptr<std::atomic<std::size_t>> count)
        : source_(wav, WavFileAudioSource::Pace::asFastAsPossible), count_(std::move(count)) {}
    void requestAccess(std::function<void(bool)> done) override { source_.requestAccess(std::move(done)); }
    std::optional<QString> start(Tap tap) override {
        *count_ = 0;
        return source_.start([tap = std::move(tap), count = count_](const std::int16_t* s, std::size_t n) {
            tap(s, n);
            *count += n;
        });
    }
    void stop() override { source_.stop(); }

private:
    WavFileAudioSource source_;
    std::shared_ptr<std::atomic<std::size_t>> count_;
};

class DictationRecogniser : public testing::Test {
public:
    void make(const QString& wav, PocketSphinxBackend::Config config = {}) {
        defaults = std::make_unique<Defaults>(dir.filePath(QStringLiteral("defaults.json")));
        defaults->setValue(settings::kDictationLocale, QStringLiteral("en_US"));
        defaults->setValue(settings::kDictationFnConflictShown, true);
        host.tab = DictationHost::ActiveTab{0, false, false, QStringLiteral("pane-a")};
        auto b = std::make_unique<PocketSphinxBackend>(config);
        backend = b.get();
        std::vector<std::int16_t> samples;
        ASSERT_EQ(WavFileAudioSource::readSamples(wav, &samples), std::nullopt);
        total = samples.size();
        auto c = std::make_unique<SteppedClock>();
        clock = c.get();
        manager = std::make_unique<DictationManager>(
            *defaults, std::move(b), std::make_unique<CountedWav>(wav, handedOver), &host, std::move(c));
    }
    // The stop times run on a clock that moves only when the test says. The recogniser here runs
    // as fast as the machine lets it, on a busy machine slower than the stop time allows for: the
    // clock is moved to the last moment before the stop time-out that the captured audio alone
    // earns, and the final text is then waited for however long the recogniser takes.
    void untilJustBeforeTheStopTimeOut() {
        const auto audioMs = static_cast<int>(total * 1000 / AudioSource::kSampleRate);
        clock->advance(DictationManager::kStopTimeoutMs + audioMs * DictationManager::kRecogniserPaceFactor -
                       1);
    }
    // One press: recording starts, every sample reaches the recogniser at once, the key comes up.
    // The first words may already be heard (listening turns to transcribing) by the time a wait
    // here looks, so both count as recording.
    void pressAndRelease() {
        manager->start();
        const auto recording = [&] {
            const Kind kind = manager->state().kind;
            return kind == Kind::listening || kind == Kind::transcribing;
        };
        ASSERT_TRUE(QTest::qWaitFor(recording, testsupport::kPatienceMs));
        ASSERT_TRUE(QTest::qWaitFor([&] { return *handedOver == total; }, testsupport::kPatienceMs));
        ASSERT_TRUE(recording()) << "the recording ended before the key came up";
        manager->stopAndCommit();
    }

    std::shared_ptr<std::atomic<std::size_t>> handedOver = std::make_shared<std::atomic<std::size_t>>(0);
    std::size_t total = 0;

    QTemporaryDir dir;
    std::unique_ptr<Defaults> defaults;
    RecordingHost host;
    SteppedClock* clock = nullptr;
    PocketSphinxBackend* backend = nullptr;
    std::unique_ptr<DictationManager> manager;
};

} // namespace

TEST_F(DictationRecogniser, TheFirstPressAfterStartWaitsForTheModelAndDeliversWhatWasSaid) {
    const QString wav = speechfixtures::spokenWav(QStringLiteral("open the door please"));
    ASSERT_FALSE(wav.isEmpty());
    const QString expected = reference(wav);
    ASSERT_FALSE(expected.isEmpty());
    make(wav);
    ASSERT_FALSE(backend->isReady()) << "the press comes before the model is in";
    pressAndRelease();
    untilJustBeforeTheStopTimeOut();
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->state().kind == Kind::idle; }, kRecogniserMs));
    EXPECT_EQ(host.deliveries, QStringList{QStringLiteral("pane pane-a: ") + expected});
}

TEST_F(DictationRecogniser, TheFinalTextOfALongUtteranceWaitsForItsLastWords) {
    const QString wav = speechfixtures::spokenWav(QStringLiteral(
        "the quick brown fox jumps over the lazy dog while the farmer sleeps in the warm afternoon sun. "
        "later that evening the children walked along the river and counted the boats that passed by. "
        "their mother called them home for dinner when the lights of the town began to shine. "
        "after dinner everyone sat by the fire and told stories until it was very late at night. "
        "finally the last candle went out and the house was quiet until the morning came again."));
    ASSERT_FALSE(wav.isEmpty());
    const QString expected = reference(wav);
    ASSERT_FALSE(expected.isEmpty());
    make(wav);
    backend->prepare();
    ASSERT_TRUE(QTest::qWaitFor([&] { return backend->isReady(); }, testsupport::kPatienceMs));
    pressAndRelease();
    untilJustBeforeTheStopTimeOut();
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager->state().kind == Kind::idle; }, kRecogniserMs));
    EXPECT_EQ(host.deliveries, QStringList{QStringLiteral("pane pane-a: ") + expected});
}

TEST_F(DictationRecogniser, ASecondPressRightAfterAReleaseIsANewSessionAndBothDeliver) {
    // The command grammar: the general model hears a second utterance a little differently after
    // adapting to the first, which would say nothing about lost audio.
    const QString wav = speechfixtures::spokenWav(QStringLiteral("close all tabs"));
    ASSERT_FALSE(wav.isEmpty());
    const QString expected = QStringLiteral("close all tabs");
    make(wav, {QStringLiteral("/usr/share/pocketsphinx/model/en-us"), speechfixtures::commandGrammar()});
    pressAndRelease();
    ASSERT_EQ(manager->state().kind, Kind::stopping);
    host.tab = DictationHost::ActiveTab{1, false, false, QStringLiteral("pane-b")};
    pressAndRelease();
    untilJustBeforeTheStopTimeOut();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return manager->state().kind == Kind::idle && manager->finishingCount() == 0; },
                        kRecogniserMs));
    EXPECT_EQ(host.deliveries, (QStringList{QStringLiteral("pane pane-a: ") + expected,
                                            QStringLiteral("pane pane-b: ") + expected}));
}

TEST(PocketSphinxBackend, TheModelIsLetGoAndLoadedAgainOnDemand) {
    PocketSphinxBackend backend;
    EXPECT_FALSE(backend.isReady());
    backend.prepare();
    ASSERT_TRUE(QTest::qWaitFor([&] { return backend.isReady(); }, testsupport::kPatienceMs));
    backend.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !backend.isReady(); }, testsupport::kPatienceMs));
    const QString wav = speechfixtures::spokenWav(QStringLiteral("open the door please"));
    ASSERT_FALSE(wav.isEmpty());
    std::vector<std::int16_t> samples;
    ASSERT_EQ(WavFileAudioSource::readSamples(wav, &samples), std::nullopt);
    QStringList finals;
    auto task = backend.startTask(
        QStringLiteral("en_US"),
        [&finals](const QString& text, bool isFinal) {
            if (isFinal) finals << text;
        },
        [](const QString&) {});
    task->appendAudio(samples.data(), samples.size());
    task->endAudio();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !finals.isEmpty(); }, testsupport::kPatienceMs));
    EXPECT_FALSE(finals.front().isEmpty());
    EXPECT_TRUE(backend.isReady());
}
