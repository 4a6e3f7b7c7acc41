#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// Every way a recording can end. The microphone records only while someone asks: between a press
// of the push-to-talk key and whatever ends that hold, or between the microphone button's two
// clicks. Whoever sees one of these ends says so to the manager (`DictationManager::endRecording`),
// the one place that stops the microphone; the table below says what each end means.
enum class RecordingEnd {
    // The push-to-talk key came up: what was said is typed.
    keyReleased,
    // Another key that is not a modifier, or a mouse button, went down while the key was held
    // (Right Ctrl+C, Right Ctrl+click): a shortcut, not dictation.
    chord,
    // The window lost the keyboard while the key, which counts only there, was held.
    focusLost,
    // The window went off the screen (hidden with the hot key, the tray, or by the desktop).
    windowHidden,
    // The key's release can no longer be seen: the desktop says the key is up or cannot say (the
    // release went to a program that took the keyboard, the keyboard map changed, the keyboard went
    // away), or the program stopped watching the keys.
    keyLost,
    // The microphone button's second click.
    buttonClicked,
    // The microphone went away (unplugged, its sound server gone): nothing is typed, and the
    // overlay says so.
    microphoneGone,
    // The place the text was meant for went (its tab closed or replaced, its pane closed, its
    // shell ended): what was said until then is worked out but typed nowhere else; the overlay
    // shows it, to be copied.
    targetGone,
    // The program quits: nothing is typed.
    quit,
    // Not an end: how many there are. New ends go above it, and each needs its row below.
    count
};

struct RecordingEndRule {
    RecordingEnd end;
    std::string_view name;
    // Whether it ends only the session the held key holds (a session the button began goes on), or
    // whichever session records.
    bool onlyTheKeysSession;
    // Whether what was said until then is still typed (when the final text comes).
    bool keepsText;
};

// One row per end, in the enumeration's order.
inline constexpr auto kRecordingEnds = std::to_array<RecordingEndRule>({
    {RecordingEnd::keyReleased, "key released", true, true},
    {RecordingEnd::chord, "chord with the key", true, false},
    {RecordingEnd::focusLost, "window lost the keyboard", true, true},
    {RecordingEnd::windowHidden, "window hidden", false, true},
    {RecordingEnd::keyLost, "key lost", true, true},
    {RecordingEnd::buttonClicked, "microphone button", false, true},
    {RecordingEnd::microphoneGone, "microphone gone", false, false},
    {RecordingEnd::targetGone, "target gone", false, true},
    {RecordingEnd::quit, "program quits", false, false},
});

// A new end without its row, or a row out of place, does not build.
static_assert(kRecordingEnds.size() == static_cast<std::size_t>(RecordingEnd::count),
              "every recording end has its row in kRecordingEnds, and every row its end");
constexpr bool recordingEndRowsInOrder() {
    for (std::size_t i = 0; i < kRecordingEnds.size(); ++i)
        if (static_cast<std::size_t>(kRecordingEnds[i].end) != i) return false;
    return true;
}
static_assert(recordingEndRowsInOrder(), "the rows of kRecordingEnds follow the enumeration's order");

constexpr const RecordingEndRule& recordingEndRule(RecordingEnd end) {
    return kRecordingEnds[static_cast<std::size_t>(end)];
}
