#pragma once

#include "dictation/AudioSource.h"

#include <QString>
#include <cstdint>
#include <memory>

struct pa_simple;

// The microphone through PulseAudio (PipeWire desktops serve it too): the default source, or
// `source` when given, recorded at 16 kHz mono 16-bit on a thread of its own. Linux asks no
// permission; access means that a sound server answers and has a source to record from.
class PulseMicrophoneSource final : public AudioSource {
public:
    explicit PulseMicrophoneSource(QString source = {});
    ~PulseMicrophoneSource() override;

    void requestAccess(std::function<void(bool granted)> done) override;
    std::optional<QString> start(Tap tap) override;
    void stop() override;

private:
    // Opens a recording stream from `source` (empty: the default) with the simple API, to ask
    // whether there is one; the server's reason when it cannot.
    static pa_simple* open(const QString& source, QString* error);

    // One session's recording: a main loop of its own on its own thread, a connection and a stream
    // whose reads come as callbacks. A stalled source simply sends none, and the stop ends the
    // thread and the stream whatever the source does: no read ever blocks.
    struct Recording;
    std::unique_ptr<Recording> recording_;
    std::uint64_t lastRecording_ = 0;

    QString source_;
    // Cleared when the source goes, so that an access answer still on its way is dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
