#pragma once

#include <QString>
#include <vector>

namespace recovery {

// One change of a text: `removed` characters at `position` replaced with `inserted`. Positions
// count UTF-16 code units of the text with "\n" line breaks, as the editor's do.
struct Edit {
    int position = 0;
    int removed = 0;
    QString inserted;
    bool operator==(const Edit&) const = default;
};

// Applies `edits` to `text` in order; false, with the edits before it applied, at the first one
// that does not fit the text.
bool applyEdits(QString& text, const std::vector<Edit>& edits);

} // namespace recovery
