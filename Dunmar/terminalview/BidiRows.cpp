/*
 * Computes a row's visual order on its first request and keeps it until invalidate marks every row
 * stale; both vectors are mutable so that a const lookup can fill the cache.
 */
#include "terminalview/BidiRows.h"

#include "engine/Bidi.h"
#include "engine/Terminal.h"

#include <algorithm>

const std::optional<std::vector<std::int64_t>>& BidiRows::order(const Terminal& terminal,
                                                                std::int64_t row) const {
    const auto rows = std::size_t(terminal.rows());
    // A change in the screen's row count drops every cached row.
    if (orders_.size() != rows) {
        orders_.assign(rows, std::nullopt);
        valid_.assign(rows, false);
    }
    const auto r = std::size_t(row);
    if (!valid_[r]) {
        orders_[r] =
            bidiVisualOrder(terminal.gridRow(row), terminal.effectiveCols(row), &terminal.clusters());
        valid_[r] = true;
    }
    return orders_[r];
}

void BidiRows::invalidate() {
    std::fill(valid_.begin(), valid_.end(), false);
}
