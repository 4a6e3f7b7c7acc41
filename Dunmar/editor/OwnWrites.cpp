#include "editor/OwnWrites.h"

#include "editor/EditorView.h"

#include <QFileInfo>
#include <map>

namespace ownwrites {

namespace {

struct Entry {
    diskstamp::Stamp written;
    Writer writer;
    quint64 order = 0;
};

// Main thread only, as the editors are.
std::map<QString, Entry>& entries() {
    static std::map<QString, Entry> files;
    return files;
}

// Where the file really is; the name itself when it leads nowhere.
QString identity(const QString& path) {
    const QString real = QFileInfo(path).canonicalFilePath();
    return real.isEmpty() ? QFileInfo(path).absoluteFilePath() : real;
}

// A session may save many files; the oldest notes go first, their files long since read again.
constexpr std::size_t kMostKept = 512;

} // namespace

void note(const QString& path, const diskstamp::Stamp& written, EditorView* by, const QString& tabName) {
    static quint64 next = 0;
    auto& files = entries();
    files[identity(path)] = Entry{written, Writer{by, tabName}, ++next};
    if (files.size() <= kMostKept) return;
    auto oldest = files.begin();
    for (auto it = files.begin(); it != files.end(); ++it)
        if (it->second.order < oldest->second.order) oldest = it;
    files.erase(oldest);
}

std::optional<Writer> writerOf(const QString& path, const EditorView* asking) {
    auto& files = entries();
    const auto it = files.find(identity(path));
    if (it == files.end() || it->second.writer.view.data() == asking) return std::nullopt;
    // The file must still hold that write: a change since is another program's.
    diskstamp::Stamp written = it->second.written;
    if (diskstamp::compare(path, written) != diskstamp::Change::same) return std::nullopt;
    return it->second.writer;
}

} // namespace ownwrites
