#pragma once

#include "engine/Utf8Encoder.h"

#include <string>
#include <string_view>
#include <vector>

namespace conformance {

std::string trimRight(std::string s); // trailing spaces removed
// Control bytes shown as text (ESC, ^M, \xNN), so that a stream excerpt reads in a failure.
std::string visible(std::string_view bytes);
// The canonical composition (NFC) of UTF-8 text: a base and its combining mark held apart by one
// terminal and as one precomposed character by another read the same.
std::string composed(const std::string& utf8);

// One row's background colours, cell by cell ("." the default, "pN" palette index N, "#rrggbb" a
// true colour), as runs ("p4*20 .*60"); the default run at the end is left out.
std::string backgroundRuns(const std::vector<std::string>& cells);

} // namespace conformance
