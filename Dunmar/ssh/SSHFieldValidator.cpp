/*
 * Finds what one edit put into the field and screens it: the constructor and every textChanged
 * keep a copy of the field's last text, validate compares the new input with that copy to cut out
 * the inserted span, and setTextQuietly lets program-set text through unchecked.
 */
#include "ssh/SSHFieldValidator.h"

#include "ssh/SSHProfile.h"

#include <QLineEdit>

namespace {

// White space around a paste: blanks, tabs, line ends.
bool isEdge(QChar c) {
    return c.isSpace();
}

} // namespace

SSHFieldValidator::SSHFieldValidator(QLineEdit* field) : QValidator(field), field_(field) {
    before_ = field->text();
    connect(field, &QLineEdit::textChanged, this, [this](const QString& text) { before_ = text; });
}

void SSHFieldValidator::setTextQuietly(const QString& text) {
    if (!field_) return;
    quiet_ = true;
    field_->setText(text);
    quiet_ = false;
}

QValidator::State SSHFieldValidator::validate(QString& input, int& pos) const {
    if (quiet_) return Acceptable;
    // What the change put in: the text between the part before it and the part after it that stayed.
    qsizetype head = 0;
    while (head < before_.size() && head < input.size() && before_[head] == input[head]) ++head;
    qsizetype tail = 0;
    // The tail search stops where the head ended, so the two never overlap: "aa" becoming "aaa"
    // gives head 2, tail 0, and the addition "a".
    while (tail < before_.size() - head && tail < input.size() - head &&
           before_[before_.size() - 1 - tail] == input[input.size() - 1 - tail])
        ++tail;
    const QString added = input.mid(head, input.size() - head - tail);
    if (!hasControlCharacters(added)) return Acceptable;
    qsizetype from = 0, to = added.size();
    while (from < to && isEdge(added[from])) ++from;
    while (to > from && isEdge(added[to - 1])) --to;
    const QString kept = added.mid(from, to - from);
    if (hasControlCharacters(kept)) {
        if (onRefused) onRefused();
        return Invalid;
    }
    if (kept.size() == added.size()) return Acceptable;
    // Only the inserted span is swapped for its trimmed form, and the cursor goes just after it.
    input = input.left(head) + kept + input.right(tail);
    pos = int(head + kept.size());
    return Acceptable;
}
