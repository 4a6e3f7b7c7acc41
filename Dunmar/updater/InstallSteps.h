#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// The steps that change the folders beside an install (the swap of an update, its rollback, the
// clearing of what an interrupted one left), each one system call. Every step is said to a seam
// first, so that a test can end the process at any of them and show that what is left is whole.
namespace installsteps {

// Renames `from` to `to` (replacing nothing: a folder at `to` that is not empty makes it fail).
bool rename(const QString& from, const QString& to, QString* error = nullptr);

enum class Exchange {
    done,
    unsupported, // the file system cannot swap two names in one step
    failed,
};
// Swaps the two paths in one step: each name holds the other's folder afterwards, and at no moment
// does either name hold nothing.
Exchange exchange(const QString& a, const QString& b, QString* error = nullptr);

// Removes `path` and everything below it, links as links (never what they point at). True when
// nothing is left.
bool removeTree(const QString& path);

// Takes `path` out of sight in one step (a "Dunmar_discard_" name beside it), then removes it: a
// removal cut short leaves a folder that is plainly rubbish, never a half install under a name that
// means something. True when nothing is left.
bool discard(const QString& path);

// What was written below `folder` reaches the disk before the folder takes an install's name: after
// a power loss the install is whole, not a set of empty files.
void makeDurable(const QString& folder);

// Puts `bytes` at `path` in one step: written in full as a pending file beside it (PendingFile.h),
// on the disk, and then renamed over whatever `path` held. A kill at any moment leaves the old file
// or the new one, never a part, and nothing beside it.
bool writeFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Removes the file at `path` (never a folder). True when nothing is left there.
bool removeFile(const QString& path);

// Says a step that is none of the above (the extraction of an archive beside the install) to the
// seam, right before it is taken.
void step(const char* name, const QString& path);

// The names in `folder` (a rename, a new or removed file) reach the disk.
void makeFolderDurable(const QString& folder);

// For tests: called before every step with its name and path. None to remove it.
void setSeam(std::function<void(const char* step, const QString& path)> seam);

} // namespace installsteps
