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

inline constexpr std::array<RecordingEndRule, 9> kRecordingEnds = {{
    {RecordingEnd::keyReleased, "key released", true, true},
    {RecordingEnd::chord, "chord with the key", true, false},
    {RecordingEnd::focusLost, "window lost the keyboard", true, true},
    {RecordingEnd::windowHidden, "window hidden", false, true},
    {RecordingEnd::keyLost, "key lost", true, true},
    {RecordingEnd::buttonClicked, "microphone button", false, true},
    {RecordingEnd::microphoneGone, "microphone gone", false, false},
    {RecordingEnd::targetGone, "target gone", false, true},
    {RecordingEnd::quit, "program quits", false, false},
}};

constexpr const RecordingEndRule& recordingEndRule(RecordingEnd end) {
    for (const RecordingEndRule& rule : kRecordingEnds)
        if (rule.end == end) return rule;
    return kRecordingEnds.back();
}

// Every end has its rule (the enumeration's last value is `quit`): a new end without one does not
// build.
constexpr bool everyRecordingEndHasARule() {
    for (int i = 0; i <= static_cast<int>(RecordingEnd::quit); ++i) {
        int found = 0;
        for (const RecordingEndRule& rule : kRecordingEnds) found += static_cast<int>(rule.end) == i ? 1 : 0;
        if (found != 1) return false;
    }
    return kRecordingEnds.size() == static_cast<std::size_t>(RecordingEnd::quit) + 1;
}
static_assert(everyRecordingEndHasARule());
