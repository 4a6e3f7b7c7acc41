// Which images stand on the screen: an image belongs to the screen it was drawn on, and goes with
// the text it covered when a program erases that text.
#include "engine/Terminal.h"

#include <algorithm>

ImageCells Terminal::imageCells(const SixelImage& image) const {
    ImageCells cells{image.row, image.col, image.row, image.col};
    if (!image.image) return cells;
    const std::int64_t cellW = std::max<std::int64_t>(cellPixelWidth_, 1);
    const std::int64_t cellH = std::max<std::int64_t>(cellPixelHeight_, 1);
    // The view scales an image down (never up) to end at the last column.
    const std::int64_t room = cellW * std::max<std::int64_t>(cols_ - image.col, 1);
    const std::int64_t width = std::max(image.image->width, 1);
    const std::int64_t shownWidth = std::min(width, room);
    const std::int64_t shownHeight = std::max<std::int64_t>(image.image->height * shownWidth / width, 1);
    cells.right = std::min(image.col + (shownWidth + cellW - 1) / cellW - 1, cols_ - 1);
    // Rows below the screen are not cells anything could erase.
    cells.bottom = std::min(image.row + (shownHeight + cellH - 1) / cellH - 1, rows_ - 1);
    return cells;
}

void Terminal::removeImagesInRow(std::int64_t y, std::int64_t from, std::int64_t to) {
    removeImagesErased(
        [&](const ImageCells& c) { return c.top == y && c.bottom == y && c.left >= from && c.right <= to; });
}

// The images held aside count against the same byte budget: the alternate screen's get what the
// main screen's leave (its newest image is kept whatever its size, as on one screen).
void Terminal::holdMainScreenImages() {
    heldImages_ = std::move(sixelImages_);
    const std::size_t held = heldImages_.totalBytes();
    sixelImages_ =
        SixelImageStore(held < SixelImageStore::kMaxTotalBytes ? SixelImageStore::kMaxTotalBytes - held : 0);
}

void Terminal::restoreMainScreenImages() {
    sixelImages_ = std::move(heldImages_);
    heldImages_.clear();
}
