#include "git/WorkTreeWatch.h"

#include "platform/NativePath.h"
#include "platform/OffThread.h"

#include <QSocketNotifier>
#include <cerrno>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// What counts as a change of the tree. A write counts when the file is closed (a program appending
// a line at a time is one change per close, not one per write); opening and reading never count.
constexpr uint32_t kChangeMask = IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                 IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

constexpr int kMaxFoldersMadeAtOnce = 64;

bool isGitFolder(const QString& path) {
    return path.endsWith(QLatin1String("/.git"));
}

// The folders of the tree, git's own left out and symbolic links not followed (one may point
// anywhere, or back up the tree), at most `limit`.
QStringList listFolders(const QString& topLevel, int limit) {
    QStringList folders{topLevel};
    // Breadth first, so that a tree over the limit is watched near its top, where people work.
    // By their bytes: a folder whose name is not UTF-8 is watched, and so is what is inside it.
    for (int next = 0; next < folders.size() && folders.size() < limit; ++next) {
        for (const QString& child : nativepath::subfolders(folders[next], limit))
            if (!isGitFolder(child) && folders.size() < limit) folders << child;
    }
    return folders;
}

} // namespace

WorkTreeWatch::WorkTreeWatch(QObject* parent) : QObject(parent) {}

WorkTreeWatch::~WorkTreeWatch() {
    stop();
}

void WorkTreeWatch::watch(const QString& topLevel) {
    if (topLevel == topLevel_ && (fd_ >= 0 || topLevel.isEmpty())) return;
    stop();
    topLevel_ = topLevel;
    if (topLevel.isEmpty()) return;
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) return; // no watch: the other triggers still refresh
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &WorkTreeWatch::readEvents);
    const int generation = ++generation_;
    offthread::run(
        this, [topLevel] { return listFolders(topLevel, kMaxFolders); },
        [this, generation](QStringList folders) {
            if (generation != generation_ || fd_ < 0) return; // stopped or moved on meanwhile
            addFolders(folders);
            if (onReady) onReady();
        });
}

void WorkTreeWatch::stop() {
    ++generation_;
    delete notifier_;
    notifier_ = nullptr;
    if (fd_ >= 0) ::close(fd_); // ends every watch on it
    fd_ = -1;
    folders_.clear();
    topLevel_.clear();
}

void WorkTreeWatch::addFolders(const QStringList& folders) {
    for (const QString& folder : folders) addFolder(folder);
}

void WorkTreeWatch::addFolder(const QString& folder) {
    if (fd_ < 0 || folders_.size() >= kMaxFolders || isGitFolder(folder)) return;
    const int wd = inotify_add_watch(fd_, nativepath::encode(folder).constData(),
                                     kChangeMask | IN_ONLYDIR | IN_DONT_FOLLOW);
    if (wd >= 0) folders_.insert(wd, folder);
}

void WorkTreeWatch::readEvents() {
    alignas(inotify_event) char buffer[16384];
    bool changed = false;
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0) break; // EAGAIN: all read
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                changed = true;
                continue;
            }
            if (event->mask & IN_IGNORED) {
                folders_.remove(event->wd);
                continue;
            }
            const QString folder = folders_.value(event->wd);
            if (folder.isEmpty()) continue;
            const QString name =
                event->len > 0 ? nativepath::decode(QByteArrayView(static_cast<const char*>(event->name)))
                               : QString();
            // git's own folder has its own watch (the model's); its many writes are not the tree's.
            if (name == QLatin1String(".git")) continue;
            changed = true;
            if ((event->mask & IN_ISDIR) && (event->mask & (IN_CREATE | IN_MOVED_TO)) && !name.isEmpty()) {
                // A folder made (or moved in) with files already in it: it and what it holds.
                // Listed here on the GUI thread, so only the first few of a large tree copied in.
                const QString made = folder + QLatin1Char('/') + name;
                for (const QString& sub : listFolders(made, kMaxFoldersMadeAtOnce)) addFolder(sub);
            }
        }
    }
    if (changed && onChanged) onChanged();
}
