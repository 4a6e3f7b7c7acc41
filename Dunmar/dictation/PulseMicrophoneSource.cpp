#include "dictation/PulseMicrophoneSource.h"

#include "platform/OffThread.h"

#include <pulse/error.h>
#include <pulse/pulseaudio.h>
#include <pulse/simple.h>
#include <thread>
#include <vector>

namespace {

pa_sample_spec sampleSpec() {
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_S16LE;
    spec.rate = AudioSource::kSampleRate;
    spec.channels = 1;
    return spec;
}

// Fragments of one buffer keep the recogniser's partial results close behind the voice.
pa_buffer_attr bufferAttributes() {
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.fragsize = static_cast<std::uint32_t>(AudioSource::kBufferFrames * sizeof(std::int16_t));
    return attr;
}

} // namespace

struct PulseMicrophoneSource::Recording {
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    Tap tap;
    // Samples read but not yet a whole buffer: the tap takes buffers of the microphone's size.
    std::vector<std::int16_t> partial;
    // The recording's number, and what is told, once, from the loop's thread when it ends by itself.
    std::uint64_t number = 0;
    std::function<void(const QString& reason)> failed;
    bool failureTold = false;
    // Set once the stream records (under the loop's lock): from then on an end is a failure.
    bool recording = false;
    std::uint32_t deviceIndex = PA_INVALID_INDEX;

    ~Recording() {
        if (!loop) return;
        pa_threaded_mainloop_lock(loop);
        if (stream) {
            pa_stream_set_read_callback(stream, nullptr, nullptr);
            pa_stream_set_state_callback(stream, nullptr, nullptr);
            pa_stream_set_moved_callback(stream, nullptr, nullptr);
            pa_stream_disconnect(stream);
            pa_stream_unref(stream);
        }
        if (context) {
            pa_context_set_state_callback(context, nullptr, nullptr);
            pa_context_disconnect(context);
            pa_context_unref(context);
        }
        pa_threaded_mainloop_unlock(loop);
        // Joins the loop's thread: no callback, and so no tap call, comes after this.
        pa_threaded_mainloop_stop(loop);
        pa_threaded_mainloop_free(loop);
    }

    static void signal(void* self) { pa_threaded_mainloop_signal(static_cast<Recording*>(self)->loop, 0); }

    // On the loop's thread. A device that goes away mid-recording must end the session, not leave
    // it listening to nothing (or to whatever input the server moves the stream to).
    void fail(const QString& reason) {
        if (!recording || failureTold) return;
        failureTold = true;
        if (failed) failed(reason);
    }
    QString serverError() const { return QString::fromUtf8(pa_strerror(pa_context_errno(context))); }

    static void contextChanged(pa_context* context, void* userdata) {
        auto* self = static_cast<Recording*>(userdata);
        if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) self->fail(self->serverError());
        signal(self);
    }
    static void streamChanged(pa_stream* stream, void* userdata) {
        auto* self = static_cast<Recording*>(userdata);
        if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) self->fail(self->serverError());
        signal(self);
    }
    // The server moves a stream whose source was removed to another one (the monitor of the
    // speakers, as likely as another microphone): that is not the input the user spoke into.
    static void moved(pa_stream* stream, void* userdata) {
        auto* self = static_cast<Recording*>(userdata);
        if (pa_stream_get_device_index(stream) != self->deviceIndex)
            self->fail(QStringLiteral("the recording was moved to another input"));
    }

    // On the loop's thread, whenever the server has audio for us.
    static void read(pa_stream* stream, size_t, void* userdata) {
        auto* self = static_cast<Recording*>(userdata);
        const void* data = nullptr;
        size_t bytes = 0;
        while (pa_stream_readable_size(stream) > 0 && pa_stream_peek(stream, &data, &bytes) == 0 &&
               bytes > 0) {
            // A hole (no data for a stretch) is silence to the recogniser.
            const std::size_t count = bytes / sizeof(std::int16_t);
            if (data) {
                const auto* samples = static_cast<const std::int16_t*>(data);
                self->partial.insert(self->partial.end(), samples, samples + count);
            } else {
                self->partial.insert(self->partial.end(), count, 0);
            }
            pa_stream_drop(stream);
        }
        std::size_t at = 0;
        for (; at + kBufferFrames <= self->partial.size(); at += kBufferFrames)
            self->tap(self->partial.data() + at, kBufferFrames);
        self->partial.erase(self->partial.begin(), self->partial.begin() + static_cast<std::ptrdiff_t>(at));
    }

    // Connects and starts the stream; the server's reason when it cannot. Called with the loop
    // running and locked.
    std::optional<QString> open(const QString& source) {
        context = pa_context_new(pa_threaded_mainloop_get_api(loop), "Dunmar");
        if (!context) return QStringLiteral("no connection to the sound server could be made");
        pa_context_set_state_callback(context, &Recording::contextChanged, this);
        if (pa_context_connect(context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0)
            return QString::fromUtf8(pa_strerror(pa_context_errno(context)));
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(context);
            if (state == PA_CONTEXT_READY) break;
            if (!PA_CONTEXT_IS_GOOD(state)) return QString::fromUtf8(pa_strerror(pa_context_errno(context)));
            pa_threaded_mainloop_wait(loop);
        }
        const pa_sample_spec spec = sampleSpec();
        stream = pa_stream_new(context, "Dictation", &spec, nullptr);
        if (!stream) return QString::fromUtf8(pa_strerror(pa_context_errno(context)));
        pa_stream_set_state_callback(stream, &Recording::streamChanged, this);
        pa_stream_set_moved_callback(stream, &Recording::moved, this);
        pa_stream_set_read_callback(stream, &Recording::read, this);
        const pa_buffer_attr attr = bufferAttributes();
        const QByteArray device = source.toUtf8();
        if (pa_stream_connect_record(stream, source.isEmpty() ? nullptr : device.constData(), &attr,
                                     PA_STREAM_ADJUST_LATENCY) < 0)
            return QString::fromUtf8(pa_strerror(pa_context_errno(context)));
        for (;;) {
            const pa_stream_state_t state = pa_stream_get_state(stream);
            if (state == PA_STREAM_READY) {
                deviceIndex = pa_stream_get_device_index(stream);
                recording = true;
                return std::nullopt;
            }
            if (!PA_STREAM_IS_GOOD(state)) return QString::fromUtf8(pa_strerror(pa_context_errno(context)));
            pa_threaded_mainloop_wait(loop);
        }
    }
};

PulseMicrophoneSource::PulseMicrophoneSource(QString source) : source_(std::move(source)) {}

PulseMicrophoneSource::~PulseMicrophoneSource() {
    *alive_ = false;
    stop();
}

pa_simple* PulseMicrophoneSource::open(const QString& source, QString* error) {
    const pa_sample_spec sampleFormat = sampleSpec();
    const pa_buffer_attr attr = bufferAttributes();
    const QByteArray device = source.toUtf8();
    int code = 0;
    pa_simple* stream =
        pa_simple_new(nullptr, "Dunmar", PA_STREAM_RECORD, source.isEmpty() ? nullptr : device.constData(),
                      "Dictation", &sampleFormat, nullptr, &attr, &code);
    if (!stream && error) *error = QString::fromUtf8(pa_strerror(code));
    return stream;
}

void PulseMicrophoneSource::requestAccess(std::function<void(bool granted)> done) {
    // Connecting may take a moment (a server starting on demand): off the main thread.
    std::thread([source = source_, alive = alive_, done = std::move(done)]() mutable {
        QString error;
        pa_simple* stream = open(source, &error);
        const bool granted = stream != nullptr;
        if (stream) pa_simple_free(stream);
        // The flag says whether the source still lives when the answer arrives.
        offthread::post([alive, done = std::move(done), granted] {
            if (*alive) done(granted);
        });
    }).detach();
}

std::optional<QString> PulseMicrophoneSource::start(Tap tap) {
    stop();
    auto recording = std::make_unique<Recording>();
    recording->tap = std::move(tap);
    recording->number = ++lastRecording_;
    // Told on the main thread, and only while that very recording is still the one running.
    recording->failed = [this, alive = alive_, number = recording->number](const QString& reason) {
        offthread::post([this, alive, number, reason] {
            if (*alive && recording_ && recording_->number == number && onFailure) onFailure(reason);
        });
    };
    recording->loop = pa_threaded_mainloop_new();
    if (!recording->loop) return QStringLiteral("no audio thread could be made");
    if (pa_threaded_mainloop_start(recording->loop) < 0) {
        pa_threaded_mainloop_free(recording->loop);
        recording->loop = nullptr;
        return QStringLiteral("no audio thread could be started");
    }
    pa_threaded_mainloop_lock(recording->loop);
    const std::optional<QString> failure = recording->open(source_);
    pa_threaded_mainloop_unlock(recording->loop);
    if (failure) return failure; // the recording's end releases what was made
    recording_ = std::move(recording);
    return std::nullopt;
}

void PulseMicrophoneSource::stop() {
    recording_.reset();
}
