#pragma once

#include "editor/DiskStamp.h"

#include <QPointer>
#include <QString>
#include <optional>

class EditorView;

// The files this program's editors wrote, each with what it looked like just after the write and
// the editor that wrote it. An editor that finds its file changed since it read it asks here before
// it blames another program: when the file still holds one of our own writes, the question names
// the tab that wrote it. A file is known by where it really is (every link resolved), whatever
// name each tab reached it by; never by a tab's position, which moves.
namespace ownwrites {

struct Writer {
    QPointer<EditorView> view; // null once the editor has gone
    QString nameAtWrite;       // its tab's name when it wrote, for when its tab has closed since
};

// Notes that `by` wrote the file at `path` and left it as `written`.
void note(const QString& path, const diskstamp::Stamp& written, EditorView* by, const QString& tabName);

// The editor other than `asking` whose write the file at `path` still holds; none when no editor of
// ours wrote it last (another program changed it since, or it was never ours).
std::optional<Writer> writerOf(const QString& path, const EditorView* asking);

} // namespace ownwrites
