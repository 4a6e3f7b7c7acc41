#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

namespace pendingfile {
class PendingFile;
}

// The release's archive while it is downloaded, checked and unpacked. It is a pending file in the
// temporary folder (PendingFile.h) that never takes a name: where the file system has unnamed
// files it has no name at all, so a kill at any moment of the download or the installation leaves
// nothing; elsewhere its pending name is locked by this process and removed by the next download
// or the next start once this process is gone. Either way it goes with this object.
class DownloadedArchive {
public:
    explicit DownloadedArchive(const QString& folder);
    ~DownloadedArchive();
    DownloadedArchive(const DownloadedArchive&) = delete;
    DownloadedArchive& operator=(const DownloadedArchive&) = delete;

    bool ok() const { return error_ == 0; }
    // Why the file could not be made or written, in the system's words.
    QString errorString() const;

    // Adds `piece` at the end; false (errorString() says why) when not all of it could be written.
    bool append(const QByteArray& piece);

    // Where the archive is read while this object lives: its pending name, or the process's own
    // name for the open file where it has none.
    QString path() const;

private:
    int folder_ = -1;
    std::unique_ptr<pendingfile::PendingFile> pending_;
    int error_ = 0;
    QString folderPath_;
};

// Removes from `folder` what downloads of this user's that are gone left there: pending files
// nobody holds, and the archives earlier versions named "Dunmar_update_<id>.tar.gz" that nothing
// has written to for a long while (those versions locked nothing). A live download's file, and
// another user's, stays. The number removed.
int clearDownloadLeftovers(const QString& folder);
