/*
 * Checks and unpacks an archive with libarchive. checkArchiveEntries reads the headers only. It
 * refuses paths or links that leave the folder, unsupported entry types, and declared sizes above
 * a limit, and can also sum the unpacked size. extractArchive opens the archive to report an open
 * failure, runs that check, creates the folder, then reads the archive again. It writes each entry
 * under the folder's canonical path, counting the real data against the same limit. Failures come
 * back as an ExtractFailure whose leading flag is true only when the archive could not be opened.
 */
#include "updater/ArchiveExtractor.h"

#include "localisation/Loc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <memory>

namespace {

using ArchiveReader = std::unique_ptr<archive, decltype(&archive_read_free)>;
using ArchiveWriter = std::unique_ptr<archive, decltype(&archive_write_free)>;

ArchiveReader openArchive(const QString& path, QString* error) {
    // The unique_ptr frees the reader through archive_read_free on every return path.
    ArchiveReader reader(archive_read_new(), &archive_read_free);
    archive_read_support_filter_all(reader.get());
    archive_read_support_format_all(reader.get());
    if (archive_read_open_filename(reader.get(), QFile::encodeName(path).constData(), 1 << 16) !=
        ARCHIVE_OK) {
        *error = QString::fromLocal8Bit(archive_error_string(reader.get()));
        // The error text is copied before the reader is freed; the null result is what callers
        // test with !reader.
        return ArchiveReader(nullptr, &archive_read_free);
    }
    return reader;
}

QString entryPath(archive_entry* entry) {
    const char* path = archive_entry_pathname(entry);
    // A missing pathname becomes an empty string, which staysInside refuses.
    return path ? QFile::decodeName(path) : QString();
}

// A path inside the folder: relative, and no ".." anywhere in it.
bool staysInside(const QString& path) {
    if (path.isEmpty() || path.startsWith(u'/')) return false;
    // Only a whole ".." piece is refused: "a/../b" fails, while "a..b" and "./x" pass.
    return !path.split(u'/').contains(QStringLiteral(".."));
}

std::optional<QString> entryProblem(archive_entry* entry) {
    const QString path = entryPath(entry);
    if (!staysInside(path)) return QString::fromStdString(Loc::updEntryLeaves(path.toStdString()));
    // A hard link is judged by its target alone and returns before the type switch; its own path
    // was already checked above.
    if (const char* hardlink = archive_entry_hardlink(entry)) {
        if (!staysInside(QFile::decodeName(hardlink)))
            return QString::fromStdString(Loc::updLinkLeaves(path.toStdString()));
        return std::nullopt;
    }
    switch (archive_entry_filetype(entry)) {
    case AE_IFREG:
    case AE_IFDIR:
        return std::nullopt;
    case AE_IFLNK: {
        const char* target = archive_entry_symlink(entry);
        // A symlink with no target is refused as well.
        if (!target || !linkStaysInside(path, QFile::decodeName(target)))
            return QString::fromStdString(Loc::updLinkLeaves(path.toStdString()));
        return std::nullopt;
    }
    default:
        // Every other type (devices, fifos, sockets) is refused.
        return QString::fromStdString(Loc::updUnsupportedEntry(path.toStdString()));
    }
}

// The limit as it is: a small archive's is a few hundred kilobytes, which whole megabytes called 0.
std::string sizeText(qint64 bytes) {
    constexpr double kKilobyte = 1024.0, kMegabyte = 1024.0 * 1024.0;
    const auto number = [](double value) {
        QString text = QString::number(value, 'f', 1);
        // 300 KiB gives "300", and 1.5 MiB gives "1.5".
        if (text.endsWith(QLatin1String(".0"))) text.chop(2);
        return text.toStdString();
    };
    if (bytes >= kMegabyte) return Loc::sizeMegabytes(number(double(bytes) / kMegabyte));
    return Loc::sizeKilobytes(number(double(bytes) / kKilobyte));
}

// A write refused: a full file system is said as such, whatever the library's words for it.
ExtractFailure writeFailed(archive* writer) {
    ExtractFailure failure{false, QString::fromLocal8Bit(archive_error_string(writer))};
    failure.noSpace = archive_errno(writer) == ENOSPC;
    return failure;
}

QString tooLarge(qint64 limit) {
    return QString::fromStdString(Loc::updArchiveTooBig(sizeText(limit)));
}

} // namespace

bool linkStaysInside(const QString& linkPath, const QString& target) {
    if (target.isEmpty() || target.startsWith(u'/')) return false;
    // depth counts the folders above the link: "a/b/l" gives 3 pieces, minus 1, so 2; "../../x"
    // uses both, and one more ".." fails. A ".." after a named piece is refused even if it stays
    // inside, e.g. "x/../y".
    qsizetype depth = linkPath.split(u'/', Qt::SkipEmptyParts).size() - 1;
    bool named = false;
    for (const QString& piece : target.split(u'/', Qt::SkipEmptyParts)) {
        if (piece == QStringLiteral(".")) continue;
        if (piece != QStringLiteral("..")) {
            named = true;
            continue;
        }
        if (named || depth == 0) return false;
        --depth;
    }
    return true;
}

qint64 unpackedLimitFor(const QString& archivePath) {
    const qint64 size = QFileInfo(archivePath).size();
    // The archive's size times the ratio, clamped to 0..kMaxUnpackedBytes; a missing file has size
    // 0, so its limit is 0.
    return std::clamp<qint64>(size * kMaxUnpackRatio, 0, kMaxUnpackedBytes);
}

std::optional<ExtractFailure> checkArchiveEntries(const QString& archivePath, qint64 maxUnpackedBytes,
                                                  UnpackedSize* size, qint64 blockSize) {
    QString error;
    ArchiveReader reader = openArchive(archivePath, &error);
    // An archive that cannot be opened is not reported here; extractArchive opens it first and
    // reports that itself.
    if (!reader) return std::nullopt;
    archive_entry* entry = nullptr;
    int status = ARCHIVE_OK;
    qint64 total = 0;
    while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
        if (const std::optional<QString> problem = entryProblem(entry))
            return ExtractFailure{false, *problem};
        // The sizes the entries declare: refused here, before a byte is written.
        const qint64 bytes =
            archive_entry_size_is_set(entry) ? std::max<la_int64_t>(0, archive_entry_size(entry)) : 0;
        total += bytes;
        // The total is compared after each entry is added, so reaching exactly the limit passes.
        if (total > maxUnpackedBytes) return ExtractFailure{false, tooLarge(maxUnpackedBytes)};
        if (size) {
            // A block size below 1 is taken as 1, which keeps the rounding from dividing by zero.
            const qint64 block = std::max<qint64>(1, blockSize);
            size->bytes += bytes;
            switch (archive_entry_filetype(entry)) {
            case AE_IFDIR:
                size->onDisk += block;
                break;
            case AE_IFREG:
                // A hard link's entry declares no data of its own.
                if (!archive_entry_hardlink(entry)) size->onDisk += (bytes + block - 1) / block * block;
                break;
            default:
                break;
            }
        }
        // The data is skipped so that the next header can be read.
        archive_read_data_skip(reader.get());
    }
    // The loop ends normally at EOF; any other status, warnings included, becomes a failure with
    // the library's message.
    if (status != ARCHIVE_EOF)
        return ExtractFailure{false, QString::fromLocal8Bit(archive_error_string(reader.get()))};
    return std::nullopt;
}

std::optional<ExtractFailure> extractArchive(const QString& archivePath, const QString& destination,
                                             qint64 maxUnpackedBytes) {
    QString error;
    // This reader is freed at once; it only tells an unreadable archive (flag true) apart from a
    // refused one.
    if (!openArchive(archivePath, &error)) return ExtractFailure{true, error};
    if (std::optional<ExtractFailure> refused = checkArchiveEntries(archivePath, maxUnpackedBytes))
        return refused;
    if (!QDir().mkpath(destination)) {
        const bool full = errno == ENOSPC;
        ExtractFailure failure{false,
                               QString::fromStdString(Loc::updCannotCreate(destination.toStdString()))};
        failure.noSpace = full;
        return failure;
    }

    // The archive is opened again, because the check's pass has already consumed its stream.
    ArchiveReader reader = openArchive(archivePath, &error);
    if (!reader) return ExtractFailure{true, error};
    ArchiveWriter writer(archive_write_disk_new(), &archive_write_free);
    // The checks above refuse what these flags guard against; libarchive's own guards stay on as
    // well, notably against a path that runs through a link made by an earlier entry. Entries are
    // written under the folder's resolved path, so that a link in the folder's own path (a home
    // folder on another disk) is not taken for one.
    archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME |
                                                     ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                     ARCHIVE_EXTRACT_SECURE_NODOTDOT);
    // The canonical path is taken after mkpath, since canonicalFilePath is empty for a folder that
    // does not exist.
    const QString base = QFileInfo(destination).canonicalFilePath() + u'/';
    archive_entry* entry = nullptr;
    int status = ARCHIVE_OK;
    // Counted again while writing: what the data really amounts to (a sparse entry's holes
    // included), whatever the headers said.
    qint64 written = 0;
    while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
        const QByteArray target = QFile::encodeName(base + entryPath(entry));
        archive_entry_set_pathname(entry, target.constData());
        QByteArray linkTarget;
        if (const char* hardlink = archive_entry_hardlink(entry)) {
            // The hard link's target is rebased onto the same base, so it resolves to the entry
            // written there.
            linkTarget = QFile::encodeName(base + QFile::decodeName(hardlink));
            archive_entry_set_hardlink(entry, linkTarget.constData());
        }
        if (archive_write_header(writer.get(), entry) != ARCHIVE_OK) return writeFailed(writer.get());
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        int data = ARCHIVE_OK;
        qint64 entryEnd = 0;
        while ((data = archive_read_data_block(reader.get(), &block, &size, &offset)) == ARCHIVE_OK) {
            // entryEnd is the farthest byte reached, so holes count: a 10-byte block at offset
            // 1000000 makes it 1000010.
            entryEnd = std::max<qint64>(entryEnd, offset + static_cast<qint64>(size));
            // Earlier entries' totals count too, and the check runs before the block is written.
            if (written + entryEnd > maxUnpackedBytes)
                return ExtractFailure{false, tooLarge(maxUnpackedBytes)};
            if (archive_write_data_block(writer.get(), block, size, offset) != ARCHIVE_OK)
                return writeFailed(writer.get());
        }
        if (data != ARCHIVE_EOF)
            return ExtractFailure{false, QString::fromLocal8Bit(archive_error_string(reader.get()))};
        // Each entry is finished before the next header is read.
        if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK) return writeFailed(writer.get());
        written += entryEnd;
    }
    if (status != ARCHIVE_EOF)
        return ExtractFailure{false, QString::fromLocal8Bit(archive_error_string(reader.get()))};
    // Closing the writer can still fail, and that is reported like any other write failure.
    if (archive_write_close(writer.get()) != ARCHIVE_OK) return writeFailed(writer.get());
    return std::nullopt;
}
