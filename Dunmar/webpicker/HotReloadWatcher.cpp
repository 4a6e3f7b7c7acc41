/*
 * Tells its owner through onChange when a watched file or folder changes, and through onFileLost
 * when a watched file is gone for good. A file is watched by QFileSystemWatcher and added again
 * after each event. A folder is polled on a timer: modification times are scanned off the main
 * thread and compared with the last snapshot. stop(), which each watch call runs first, bumps
 * generation_, so a wait or scan begun for an earlier target drops its result.
 */
#include "webpicker/HotReloadWatcher.h"

#include "platform/OffThread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

namespace {

// Records each entry's modification time under its absolute path, hidden and system entries
// included. Recursion stops at maxDepth and never enters a symlinked folder, so a link loop cannot
// recurse. Starting at depth 1 with maxDepth 1 records only the top-level entries.
void scanInto(HotReloadWatcher::Snapshot& out, const QString& folder, int depth, int maxDepth) {
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QDateTime modified = entry.lastModified();
        if (modified.isValid()) out.insert(entry.absoluteFilePath(), modified);
        if (depth < maxDepth && entry.isDir() && !entry.isSymLink())
            scanInto(out, entry.absoluteFilePath(), depth + 1, maxDepth);
    }
}

} // namespace

HotReloadWatcher::HotReloadWatcher(QObject* parent) : QObject(parent) {
    pollTimer_.setInterval(kPollMs);
    QObject::connect(&pollTimer_, &QTimer::timeout, this, &HotReloadWatcher::pollTick);
    QObject::connect(&files_, &QFileSystemWatcher::fileChanged, this, &HotReloadWatcher::fileChanged);
}

HotReloadWatcher::~HotReloadWatcher() {
    stop();
}

HotReloadWatcher::Snapshot HotReloadWatcher::scanMtimes(const QString& directory, int maxDepth) {
    Snapshot out;
    // A missing path, or one that is not a folder, gives an empty snapshot, so a folder that
    // appears later shows up as a change.
    if (QFileInfo(directory).isDir()) scanInto(out, QDir(directory).absolutePath(), 1, maxDepth);
    return out;
}

void HotReloadWatcher::stop() {
    ++generation_;
    if (!files_.files().isEmpty()) files_.removePaths(files_.files());
    pollTimer_.stop();
    filePath_.clear();
    watchedPath_.clear();
    watchedFileMtimes_.clear();
    rearming_ = false;
}

bool HotReloadWatcher::watchFile(const QString& path) {
    stop();
    watchedPath_ = path;
    QFile file(path);
    // watchedPath_ is set even on failure, but filePath_ only on success, so fileChanged ignores
    // every event until a watch has succeeded. The open checks that the file can be read.
    if (!file.open(QIODevice::ReadOnly) || !files_.addPath(path)) return false;
    filePath_ = path;
    return true;
}

void HotReloadWatcher::fileChanged(const QString& path) {
    // Events for another path, and further events while a replacement is awaited, are dropped.
    if (path != filePath_ || rearming_) return;
    // The watch is made afresh after every event: an editor that saves by rename, or by delete and
    // create, leaves the old watch on a file that is no longer at the path. A replaced file is
    // waited for briefly; either way the save is reported once.
    files_.removePath(path);
    rearming_ = true;
    waitForReplacement(generation_, replaceWaitMs_);
}

void HotReloadWatcher::waitForReplacement(quint64 generation, int remainingMs) {
    // A stop() or a new watch since the wait began ends it without any callback.
    if (generation != generation_) return;
    if (QFileInfo::exists(filePath_) && files_.addPath(filePath_)) {
        rearming_ = false;
        if (onChange) onChange();
        return;
    }
    // The wait is spent in steps of kReplaceCheckMs. Once it is used up, filePath_ is cleared, so
    // later events for that path are ignored until the next watchFile.
    if (remainingMs <= 0) {
        rearming_ = false;
        filePath_.clear();
        if (onFileLost) onFileLost();
        return;
    }
    QTimer::singleShot(kReplaceCheckMs, this, [this, generation, remainingMs] {
        waitForReplacement(generation, remainingMs - kReplaceCheckMs);
    });
}

void HotReloadWatcher::watchFolder(const QString& directory) {
    stop();
    watchedPath_ = directory;
    watchedFileMtimes_ = scanMtimes(directory);
    pollTimer_.start();
}

void HotReloadWatcher::pollTick() {
    // A tick while a scan still runs is skipped: scans of a large folder never pile up.
    if (scanRunning_ || watchedPath_.isEmpty()) return;
    scanRunning_ = true;
    const quint64 generation = generation_;
    const QString directory = watchedPath_;
    offthread::run(
        this, [directory] { return scanMtimes(directory); },
        [this, generation](Snapshot fresh) {
            // Cleared before the generation check, so a stale scan still lets the next tick scan
            // the new folder.
            scanRunning_ = false;
            ++scansCompleted_;
            if (generation != generation_) return;
            // Whole maps are compared, so an added, removed or retouched entry are all one change
            // per tick.
            if (fresh == watchedFileMtimes_) return;
            watchedFileMtimes_ = std::move(fresh);
            if (onChange) onChange();
        });
}
