// The microphone through a real PulseAudio server of the test's own: a null sink, and a pipe source
// that plays the spoken WAV file as if it were heard.
#include "SpeechFixtures.h"
#include "dictation/PocketSphinxBackend.h"
#include "dictation/PulseMicrophoneSource.h"
#include "dictation/WavFileAudioSource.h"
#include "support/SocketFolder.h"
#include "support/TestPrograms.h"
#include "support/Waits.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>

namespace {

// Where PipeWire's PulseAudio server is installed, scripts/install-deps leaves the desktop's sound
// server alone and installs no PulseAudio beside it: only there do these tests stand aside. Anywhere
// else PulseAudio is a program the tests start like any other, and its absence fails them.
bool pipeWireServesPulse() {
    // Asks dpkg-query for the status of the pipewire-pulse package and returns true only when the
    // output contains "install ok installed"; if dpkg-query cannot be started or reports anything
    // else, the answer is false and the tests run.
    QProcess query;
    query.start(testProgram(QStringLiteral("dpkg-query")),
                {QStringLiteral("-W"), QStringLiteral("-f=${Status}"), QStringLiteral("pipewire-pulse")});
    return query.waitForFinished(-1) && query.readAllStandardOutput().contains("install ok installed");
}

constexpr const char* kPipeWireStandsIn = "PipeWire's PulseAudio server is installed here, and "
                                          "scripts/install-deps installs no PulseAudio beside it";

// PULSE_SERVER for the length of a test: the client library then neither looks for the user's
// server nor starts one.
class PulseServerVariable {
public:
    // qgetenv gives a null QByteArray when the variable is unset, so the destructor can tell an
    // unset variable, which it removes again, from one set to an empty value, which it puts back.
    explicit PulseServerVariable(const QString& address) : old_(qgetenv("PULSE_SERVER")) {
        qputenv("PULSE_SERVER", address.toLocal8Bit());
    }
    ~PulseServerVariable() {
        if (old_.isNull())
            qunsetenv("PULSE_SERVER");
        else
            qputenv("PULSE_SERVER", old_);
    }

private:
    QByteArray old_;
};

class PrivatePulseServer {
public:
    ~PrivatePulseServer() { stop(); }
    // Returns at once when no server is running, so the destructor's call after an explicit stop
    // (the "sound server gone" case) does nothing. Otherwise it terminates, waits up to 5 s, and
    // kills and waits again only if the server is still there.
    void stop() {
        if (server_.state() == QProcess::NotRunning) return;
        server_.terminate();
        if (!server_.waitForFinished(5000)) server_.kill();
        server_.waitForFinished(5000);
    }
    bool start() {
        // The startup script opens the native socket with anonymous auth, adds a null sink named
        // silence (whose monitor, silence.monitor, a case below moves a stream to) and a pipe
        // source named spoken that reads 16 kHz mono s16le samples from the fifo.
        QFile script(QString::fromStdString(dir_.filePath("server.pa")));
        if (!script.open(QIODevice::WriteOnly)) return false;
        script.write(QStringLiteral("load-module module-native-protocol-unix socket=%1 auth-anonymous=1\n"
                                    "load-module module-null-sink sink_name=silence\n"
                                    "load-module module-pipe-source source_name=spoken file=%2 format=s16le "
                                    "rate=16000 channels=1\n")
                         .arg(socket(), fifo())
                         .toLocal8Bit());
        script.close();
        // The server's home, runtime, config and temp folders all point into the socket folder,
        // and the session bus and display are removed, so the server has nothing of the user's
        // desktop to reach.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString folder = QString::fromStdString(dir_.path());
        env.insert(QStringLiteral("HOME"), folder);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder);
        env.insert(QStringLiteral("TMPDIR"), folder);
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        env.remove(QStringLiteral("DISPLAY"));
        server_.setProcessEnvironment(env);
        server_.setProcessChannelMode(QProcess::MergedChannels);
        const QString pulseaudio = testProgram(QStringLiteral("pulseaudio"));
        if (pulseaudio.isEmpty()) return false;
        // -n skips the default script and -F loads ours; without daemonizing it stays this
        // QProcess's child, and an idle time of -1 keeps it running while no client is connected.
        server_.start(pulseaudio,
                      {QStringLiteral("-n"), QStringLiteral("-F"), script.fileName(),
                       QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                       QStringLiteral("--use-pid-file=no"), QStringLiteral("--log-target=stderr")});
        // Waits up to 20 s for both the socket and the fifo to exist, or for the process to exit;
        // the check below tells the two apart and reports the merged server output on failure.
        const bool up = QTest::qWaitFor(
            [&] {
                return (QFile::exists(socket()) && QFile::exists(fifo())) ||
                       server_.state() == QProcess::NotRunning;
            },
            20000);
        if (!up || server_.state() == QProcess::NotRunning) {
            ADD_FAILURE() << "pulseaudio did not start: " << server_.readAll().toStdString();
            return false;
        }
        return true;
    }
    // The "unix:" form PULSE_SERVER takes for a local socket.
    QString address() const { return QStringLiteral("unix:") + socket(); }
    QString socket() const { return QString::fromStdString(dir_.filePath("native")); }
    QString fifo() const { return QString::fromStdString(dir_.filePath("spoken.fifo")); }

private:
    // The server's socket lies in it: a folder short enough for one whatever TMPDIR is.
    testsupport::SocketFolder dir_;
    QProcess server_;
};

TEST(PulseMicrophoneSource, RecordsWhatTheServersSourceHears) {
    if (pipeWireServesPulse()) GTEST_SKIP() << kPipeWireStandsIn;
    PrivatePulseServer server;
    ASSERT_TRUE(server.start());
    PulseServerVariable variable(server.address());

    PulseMicrophoneSource microphone(QStringLiteral("spoken"));
    std::optional<bool> granted;
    microphone.requestAccess([&](bool ok) { granted = ok; });
    // The answer comes through the callback, so the test waits up to 10 s for it to be set.
    QTRY_VERIFY_WITH_TIMEOUT(granted.has_value(), 10000);
    ASSERT_TRUE(*granted);

    PocketSphinxBackend backend(
        {QStringLiteral("/usr/share/pocketsphinx/model/en-us"), speechfixtures::commandGrammar()});
    QStringList partials;
    QStringList finals;
    auto task = backend.startTask(
        QStringLiteral("en_US"),
        [&](const QString& text, bool isFinal) { (isFinal ? finals : partials) << text; },
        [](const QString&) {});
    // The tap holds only a weak pointer, so audio arriving once the task has been released is
    // dropped rather than appended to a destroyed task.
    const std::weak_ptr<SpeechRecognitionTask> weak = task;
    // Atomic because the tap adds to it while the test reads it below.
    std::atomic<std::size_t> heard{0};
    ASSERT_EQ(microphone.start([weak, &heard](const std::int16_t* samples, std::size_t count) {
        heard += count;
        if (auto t = weak.lock()) t->appendAudio(samples, count);
    }),
              std::nullopt);

    // The words, then a moment of silence that carries them through the server's buffers.
    std::vector<std::int16_t> samples;
    ASSERT_EQ(WavFileAudioSource::readSamples(speechfixtures::spokenWav(QStringLiteral("list all files")),
                                              &samples),
              std::nullopt);
    // Adds half a second of zeros, AudioSource::kSampleRate / 2 samples, after the words.
    samples.resize(samples.size() + AudioSource::kSampleRate / 2, 0);
    QFile fifo(server.fifo());
    ASSERT_TRUE(fifo.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    // The byte count is the sample count times two, the size of one s16le sample.
    fifo.write(reinterpret_cast<const char*>(samples.data()), qint64(samples.size() * sizeof(std::int16_t)));

    QTRY_VERIFY_WITH_TIMEOUT(partials.contains(QStringLiteral("list all files")), 20000);
    // At least half the written samples must have reached the tap; on failure the partial results
    // heard so far are printed.
    EXPECT_GE(heard.load(), samples.size() / 2) << partials.join(QStringLiteral(" | ")).toStdString();
    // The microphone stops before endAudio, so no appendAudio call follows the end of the audio.
    microphone.stop();
    task->endAudio();
    QTRY_COMPARE_WITH_TIMEOUT(finals, QStringList{QStringLiteral("list all files")}, 20000);
}

// Each entry in /proc/self/task is one thread of this process.
int threadsOfThisProcess() {
    return static_cast<int>(
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// The recording streams the server has open, as its own tool lists them.
int recordingStreams() {
    // One line of "pactl list short source-outputs" per recording stream; -1 when pactl does not
    // finish within 10 s.
    QProcess pactl;
    pactl.start(testProgram(QStringLiteral("pactl")),
                {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")});
    if (!pactl.waitForFinished(10000)) return -1;
    return static_cast<int>(pactl.readAllStandardOutput().count('\n'));
}

// Four start and stop rounds on a pipe nobody writes to: each stop must bring the thread count
// back to its starting figure and the server's stream count back to 0, though no audio ever
// arrived.
TEST(PulseMicrophoneSource, AStalledSourceLeavesNoThreadOrStreamBehind) {
    if (pipeWireServesPulse()) GTEST_SKIP() << kPipeWireStandsIn;
    PrivatePulseServer server;
    ASSERT_TRUE(server.start());
    PulseServerVariable variable(server.address());
    // Nobody writes to the pipe: the source sends nothing, and a read of it would wait for ever.
    PulseMicrophoneSource microphone(QStringLiteral("spoken"));
    const int threadsBefore = threadsOfThisProcess();
    for (int session = 0; session < 4; ++session) {
        std::atomic<int> taps{0};
        ASSERT_EQ(microphone.start([&taps](const std::int16_t*, std::size_t) { ++taps; }), std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(recordingStreams(), 1, 10000);
        microphone.stop();
        EXPECT_EQ(taps.load(), 0);
        EXPECT_EQ(threadsOfThisProcess(), threadsBefore) << "session " << session;
        QTRY_COMPARE_WITH_TIMEOUT(recordingStreams(), 0, 10000);
    }
}

// True only for a normal exit with code 0 within 10 s.
bool pactl(const QStringList& args) {
    QProcess p;
    p.start(testProgram(QStringLiteral("pactl")), args);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

TEST(PulseMicrophoneSource, AMicrophoneThatGoesAwayMidRecordingIsToldOnce) {
    if (pipeWireServesPulse()) GTEST_SKIP() << kPipeWireStandsIn;
    // Each case takes the microphone away in a different way while a stream is open.
    struct Case {
        const char* name;
        std::function<void(PrivatePulseServer&)> takeAway;
    };
    const std::vector<Case> cases = {
        {"its source unloaded",
         [](PrivatePulseServer&) {
             ASSERT_TRUE(pactl({QStringLiteral("unload-module"), QStringLiteral("module-pipe-source")}));
         }},
        // What the server does with a stream whose source was pulled out, when it can.
        {"the stream moved to the speakers' monitor",
         [](PrivatePulseServer&) {
             QProcess list;
             list.start(testProgram(QStringLiteral("pactl")),
                        {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")});
             ASSERT_TRUE(list.waitForFinished(10000));
             // The text before the first tab is the index of the first listed source-output, the
             // only stream the server has open here.
             const QString index =
                 QString::fromUtf8(list.readAllStandardOutput()).section(QLatin1Char('\t'), 0, 0);
             ASSERT_TRUE(
                 pactl({QStringLiteral("move-source-output"), index, QStringLiteral("silence.monitor")}));
         }},
        {"the sound server gone", [](PrivatePulseServer& server) { server.stop(); }},
    };
    // Every case gets a fresh server and microphone, so one case's removed module or stopped
    // server does not carry over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrivatePulseServer server;
        ASSERT_TRUE(server.start());
        PulseServerVariable variable(server.address());
        PulseMicrophoneSource microphone(QStringLiteral("spoken"));
        QStringList failures;
        microphone.onFailure = [&failures](const QString& reason) { failures << reason; };
        ASSERT_EQ(microphone.start([](const std::int16_t*, std::size_t) {}), std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(recordingStreams(), 1, 10000);
        c.takeAway(server);
        // Exactly one failure must arrive, and after stop and a drained event loop it must still
        // be one: stopping adds no second report.
        QTRY_COMPARE_WITH_TIMEOUT(failures.size(), 1, 10000);
        EXPECT_FALSE(failures.front().isEmpty());
        microphone.stop();
        testsupport::drainEvents();
        EXPECT_EQ(failures.size(), 1);
    }
}

// Needs no server of its own, so it is not skipped where PipeWire serves PulseAudio. The socket
// path lies in an empty temporary folder where nothing listens.
TEST(PulseMicrophoneSource, NoServerMeansNoMicrophone) {
    QTemporaryDir dir;
    PulseServerVariable variable(QStringLiteral("unix:") + dir.filePath(QStringLiteral("nobody-here")));
    PulseMicrophoneSource microphone;
    std::optional<bool> granted;
    microphone.requestAccess([&](bool ok) { granted = ok; });
    QTRY_VERIFY_WITH_TIMEOUT(granted.has_value(), 10000);
    EXPECT_FALSE(*granted);
    // With no server, start returns a reason instead of std::nullopt, and the reason must not be
    // empty.
    const std::optional<QString> failure = microphone.start([](const std::int16_t*, std::size_t) {});
    ASSERT_TRUE(failure.has_value());
    EXPECT_FALSE(failure->isEmpty());
}

} // namespace
