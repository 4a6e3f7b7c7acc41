#pragma once

// The microphone and the recogniser as timed tests watch them: the spoken WAV file handed over as
// fast as it is taken, with the moments (on the manager's stepped clock) at which it recorded; and
// the real recogniser, counting the utterances that still wait for their final text, and able to
// hold those final texts back until the test lets them go.

#include "DictationFakes.h"
#include "dictation/PocketSphinxBackend.h"
#include "dictation/WavFileAudioSource.h"

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

namespace recordingfixtures {

class LoggedMicrophone final : public AudioSource {
public:
    LoggedMicrophone(const QString& wav, const SteppedClock& clock)
        : source_(wav, WavFileAudioSource::Pace::asFastAsPossible), clock_(clock) {
        source_.onFailure = [this](const QString& reason) {
            if (onFailure) onFailure(reason);
        };
    }
    void requestAccess(std::function<void(bool)> done) override { source_.requestAccess(std::move(done)); }
    std::optional<QString> start(Tap tap) override {
        *handed_ = 0;
        std::optional<QString> failure =
            source_.start([tap = std::move(tap), handed = handed_](const std::int16_t* s, std::size_t n) {
                tap(s, n);
                *handed += n;
            });
        if (!failure) intervals.push_back({clock_.now(), -1});
        return failure;
    }
    void stop() override {
        source_.stop();
        if (!intervals.empty() && intervals.back().second < 0) intervals.back().second = clock_.now();
    }
    void unplug() { source_.unplug(); }
    std::size_t handed() const { return *handed_; }

    // [start, stop) per recording; a stop of -1 is a recording still open.
    std::vector<std::pair<long long, long long>> intervals;

private:
    WavFileAudioSource source_;
    const SteppedClock& clock_;
    std::shared_ptr<std::atomic<std::size_t>> handed_ = std::make_shared<std::atomic<std::size_t>>(0);
};

class WatchedRecogniser final : public SpeechBackend {
public:
    explicit WatchedRecogniser(PocketSphinxBackend::Config config) : real_(std::move(config)) {}

    void requestAuthorization(std::function<void(bool)> done) override {
        real_.requestAuthorization(std::move(done));
    }
    bool isAvailable(const QString& locale) const override { return real_.isAvailable(locale); }
    std::shared_ptr<SpeechRecognitionTask> startTask(const QString& locale, ResultHandler onResult,
                                                     ErrorHandler onError) override {
        auto watch = std::make_shared<Watch>();
        watches_.push_back(watch);
        auto task = real_.startTask(
            locale,
            [this, watch, onResult = std::move(onResult)](const QString& text, bool isFinal) {
                if (isFinal) watch->done = true;
                if (isFinal && holdFinals_)
                    held_.push_back([onResult, text] { onResult(text, true); });
                else
                    onResult(text, isFinal);
            },
            [watch, onError = std::move(onError)](const QString& description) {
                watch->done = true;
                onError(description);
            });
        return std::make_shared<WatchedTask>(std::move(task), watch);
    }
    void prepare() override { real_.prepare(); }
    void release() override { real_.release(); }
    bool isReady() const override { return real_.isReady(); }

    // Utterances whose audio has ended and whose final text (or end without one) has not come.
    int awaitingFinal() const {
        int n = 0;
        for (const auto& w : watches_) n += w->ended && !w->done ? 1 : 0;
        return n;
    }
    // From now on the final texts wait until `releaseFinals`.
    void holdFinals() { holdFinals_ = true; }
    void releaseFinals() {
        holdFinals_ = false;
        auto held = std::move(held_);
        held_.clear();
        for (auto& deliver : held) deliver();
    }
    std::size_t heldFinals() const { return held_.size(); }

private:
    struct Watch {
        bool ended = false;
        bool done = false;
    };
    class WatchedTask final : public SpeechRecognitionTask {
    public:
        WatchedTask(std::shared_ptr<SpeechRecognitionTask> real, std::shared_ptr<Watch> watch)
            : real_(std::move(real)), watch_(std::move(watch)) {}
        void appendAudio(const std::int16_t* samples, std::size_t count) override {
            real_->appendAudio(samples, count);
        }
        void endAudio() override {
            watch_->ended = true;
            real_->endAudio();
        }
        void cancel() override {
            watch_->done = true;
            real_->cancel();
        }

    private:
        std::shared_ptr<SpeechRecognitionTask> real_;
        std::shared_ptr<Watch> watch_;
    };

    PocketSphinxBackend real_;
    std::vector<std::shared_ptr<Watch>> watches_;
    bool holdFinals_ = false;
    std::vector<std::function<void()>> held_;
};

} // namespace recordingfixtures
