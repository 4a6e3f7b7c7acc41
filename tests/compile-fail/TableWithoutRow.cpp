// An enumeration whose values each have a row in a table ends in `count`, and the table's size is
// checked against it: a value added without its row must not build. Each case includes a copy of
// one header with a value appended to its enumeration and no row added
// (tests/support/AppendEnumValue.cmake); the control case includes the headers as they are, and
// must build.
#include "dictation/RecordingEnd.h"
#include "editor/ReplaceDoor.h"
#include "engine/TerminalModes.h"
#include "platform/LateResult.h"

// Something to compile: each table's rule of its last value.
static_assert(recordingEndRule(RecordingEnd::quit).end == RecordingEnd::quit);
static_assert(late::rule(late::Path::paletteCommand).path == late::Path::paletteCommand);
static_assert(kModeTable.back().mode == Mode::appKeypad);
static_assert(replacing::rule(replacing::Path::formatterAnswer).path == replacing::Path::formatterAnswer);
