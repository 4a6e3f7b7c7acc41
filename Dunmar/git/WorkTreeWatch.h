#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QSocketNotifier;

// Tells the git panel that a file in the work tree it shows was written, made, removed, renamed or
// had its mode changed, by whatever program: the kernel's notices for the tree's folders (inotify),
// so that nothing has to look at the tree while nothing changes. Reading a file is no change, so
// the reader's own look at the tree does not start another one. The folders are listed off the GUI
// thread, git's own folder left out; a folder made later is watched from then on. A tree with more
// folders than `kMaxFolders` is watched in its first ones only, and a folder the kernel refuses a
// watch for is left out: changes there show with the next change elsewhere, the shell's next
// command or a change of git's files.
class WorkTreeWatch : public QObject {
public:
    static constexpr int kMaxFolders = 2048;

    explicit WorkTreeWatch(QObject* parent = nullptr);
    ~WorkTreeWatch() override;

    // Watches the tree below `topLevel` from now on (nothing for an empty one); the same top level
    // again changes nothing.
    void watch(const QString& topLevel);
    void stop();

    const QString& topLevel() const { return topLevel_; }
    // Folders under watch now (the listing runs off the GUI thread: none until it is back).
    int watchedFolders() const { return static_cast<int>(folders_.size()); }

    // Something in the tree changed; may come in bursts (the owner settles them).
    std::function<void()> onChanged;
    // The folders are listed and watched (after `watch`).
    std::function<void()> onReady;

private:
    void addFolders(const QStringList& folders);
    void addFolder(const QString& folder);
    void readEvents();

    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QString topLevel_;
    int generation_ = 0;
    QHash<int, QString> folders_; // watch descriptor to folder
};
