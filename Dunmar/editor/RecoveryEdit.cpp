#include "editor/RecoveryEdit.h"

#include <algorithm>
#include <cstring>

namespace recovery {
namespace {

// The text with a gap at the place of the last change: each change moves the gap by the distance
// from the last one and fills or widens it, so that a journal of many small changes typed near
// each other costs about the text's length once, not once per change.
class GapText {
public:
    explicit GapText(const QString& text)
        : buffer_(text.begin(), text.end()), gapStart_(text.size()), gapEnd_(text.size()) {}

    qsizetype size() const { return qsizetype(buffer_.size()) - (gapEnd_ - gapStart_); }

    void replace(qsizetype position, qsizetype removed, const QString& inserted) {
        moveGap(position);
        gapEnd_ += removed;
        const qsizetype gap = gapEnd_ - gapStart_;
        if (gap < inserted.size()) grow(inserted.size() - gap);
        std::copy(inserted.begin(), inserted.end(), buffer_.begin() + gapStart_);
        gapStart_ += inserted.size();
    }

    QString text() const {
        QString out;
        out.reserve(size());
        out.append(buffer_.data(), gapStart_);
        out.append(buffer_.data() + gapEnd_, qsizetype(buffer_.size()) - gapEnd_);
        return out;
    }

private:
    void moveGap(qsizetype position) {
        if (position < gapStart_) {
            const qsizetype count = gapStart_ - position;
            std::memmove(buffer_.data() + gapEnd_ - count, buffer_.data() + position,
                         size_t(count) * sizeof(QChar));
            gapStart_ -= count;
            gapEnd_ -= count;
        } else if (position > gapStart_) {
            const qsizetype count = position - gapStart_;
            std::memmove(buffer_.data() + gapStart_, buffer_.data() + gapEnd_, size_t(count) * sizeof(QChar));
            gapStart_ += count;
            gapEnd_ += count;
        }
    }
    void grow(qsizetype needed) {
        const qsizetype extra = std::max<qsizetype>(needed, qsizetype(buffer_.size()) / 8 + 4096);
        buffer_.insert(buffer_.begin() + gapEnd_, size_t(extra), QChar());
        gapEnd_ += extra;
    }

    std::vector<QChar> buffer_;
    qsizetype gapStart_;
    qsizetype gapEnd_;
};

} // namespace

bool applyEdits(QString& text, const std::vector<Edit>& edits) {
    GapText gapText(text);
    bool fits = true;
    for (const Edit& edit : edits) {
        const qsizetype size = gapText.size();
        if (edit.position < 0 || edit.removed < 0 || edit.position > size ||
            edit.removed > size - edit.position) {
            fits = false;
            break;
        }
        gapText.replace(edit.position, edit.removed, edit.inserted);
    }
    text = gapText.text();
    return fits;
}

} // namespace recovery
