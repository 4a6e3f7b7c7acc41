#pragma once

#include <cstdint>
#include <optional>
#include <vector>

class Terminal;

// The visual order of the live screen's rows that hold right-to-left text, worked out once per row
// and kept until the screen changes: drawing and hit-testing read it for every row of every frame.
// Main thread only.
class BidiRows {
public:
    // The logical column shown at each visual column of a grid row of `terminal` (always the same
    // one); none when the row reads left to right as stored.
    const std::optional<std::vector<std::int64_t>>& order(const Terminal& terminal, std::int64_t row) const;
    // The screen changed: every row is worked out again when next asked for.
    void invalidate();

private:
    mutable std::vector<std::optional<std::vector<std::int64_t>>> orders_;
    mutable std::vector<bool> valid_;
};
