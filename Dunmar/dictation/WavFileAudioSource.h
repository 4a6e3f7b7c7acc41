#pragma once

#include "dictation/AudioSource.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

// Audio from a WAV file (16 kHz mono 16-bit PCM) in place of the microphone: the file's samples go
// to the tap from a thread of their own, in the microphone's buffer size, once; after the last
// one the source is silent until stopped. Paced in real time, or as fast as the tap takes them.
class WavFileAudioSource final : public AudioSource {
public:
    enum class Pace { realTime, asFastAsPossible };

    explicit WavFileAudioSource(QString path, Pace pace = Pace::realTime);
    ~WavFileAudioSource() override;

    void requestAccess(std::function<void(bool granted)> done) override;
    std::optional<QString> start(Tap tap) override;
    void stop() override;
    // The device goes away, as a microphone pulled out mid-recording: the samples stop at once and
    // `onFailure` follows on a later turn of the main thread. Nothing while not started.
    void unplug();

    // Reads the samples of a 16 kHz mono 16-bit PCM WAV file; the reason when it is not one.
    static std::optional<QString> readSamples(const QString& path, std::vector<std::int16_t>* samples);

private:
    QString path_;
    Pace pace_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    // Main thread: the running recording's number (0 while stopped), so that a failure reported
    // for one recording never reaches a later one.
    std::uint64_t recording_ = 0;
    std::uint64_t lastRecording_ = 0;
    bool unplugged_ = false;
    QObject context_;
};
