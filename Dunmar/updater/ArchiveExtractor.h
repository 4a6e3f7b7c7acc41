#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// Unpacks a release archive (.tar.gz, through libarchive) into a folder, keeping the executable
// bits. Before anything is written, every entry is checked: absolute paths, ".." components, links
// whose target leaves the folder, and entries other than files, folders and links are refused.
struct ExtractFailure {
    bool cannotOpen = false; // the archive could not be read at all
    QString reason;
    bool noSpace = false; // a write found the file system full
};

// What an archive unpacks to: the bytes its entries declare, and the room they take on a file system
// that gives each file whole blocks of the given size (a folder one block, a link none).
struct UnpackedSize {
    qint64 bytes = 0;
    qint64 onDisk = 0;
};

// Whether a link at `linkPath` (a path inside a folder) pointing at `target` leads to a place inside
// that folder, whatever the other links there are: the target is relative, and its ".." steps all
// come first and climb no higher than the folder itself. A ".." after a name could climb back out
// through a link of that name, so it is refused.
bool linkStaysInside(const QString& linkPath, const QString& target);

// How much a release archive may unpack to: a compressed program and its resources grow a few
// times, never by this ratio; a few kilobytes of zeros that unpack to gigabytes would fill the disk.
inline constexpr qint64 kMaxUnpackRatio = 10;
inline constexpr qint64 kMaxUnpackedBytes = 1024LL * 1024 * 1024;
// The limit for the archive at `archivePath`: the ratio to its size, never above the ceiling.
qint64 unpackedLimitFor(const QString& archivePath);

// The first entry the archive may not hold, or none when all are fine (or the archive cannot be
// read: extracting it then says so). Entries whose sizes add up past `maxUnpackedBytes` are refused.
// With `size`, what the entries add up to, counted in blocks of `blockSize` bytes.
std::optional<ExtractFailure> checkArchiveEntries(const QString& archivePath,
                                                  qint64 maxUnpackedBytes = kMaxUnpackedBytes,
                                                  UnpackedSize* size = nullptr, qint64 blockSize = 4096);

// Checks the entries, then writes them below `destination` (created when missing), stopping as
// soon as what was written passes `maxUnpackedBytes`. None on success; a write that finds the file
// system full says so (`noSpace`).
std::optional<ExtractFailure> extractArchive(const QString& archivePath, const QString& destination,
                                             qint64 maxUnpackedBytes = kMaxUnpackedBytes);
