#include "editor/FileLoadTask.h"

#include "platform/BoundedBuffer.h"
#include "platform/OffThread.h"

#include <QFile>
#include <QPointer>
#include <algorithm>

namespace {

// How much of the first chunk shows before the rest is read: its whole lines or, when it holds no
// line break (the start of a long line), all of it but a character its end may cut in two.
qsizetype firstLinesEnd(const QByteArray& chunk) {
    const qsizetype lineEnd = chunk.lastIndexOf('\n');
    if (lineEnd >= 0) return lineEnd + 1;
    // Up to the last byte that begins a character (no UTF-8 continuation byte).
    qsizetype end = chunk.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(chunk[end]) & 0xc0) == 0x80) --end;
    return end;
}

} // namespace

void FileLoadTask::load(const QString& path, qint64 totalSize, QObject* context,
                        std::function<void(double)> progress,
                        std::function<void(std::optional<textfile::Decoded>)> completion) {
    const QPointer<QObject> target(context);
    auto post = [target](std::function<void()> call) { offthread::post(target, std::move(call)); };
    auto file = std::make_shared<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) {
        post([completion] { completion(std::nullopt); });
        return;
    }
    const std::weak_ptr<FileLoadTask> weak = weak_from_this();
    offthread::pool().start(
        [weak, file, totalSize, limit = maxBytes, post, progress, completion, firstLines = onFirstLines] {
            // The size seen before the read is no bound: the file may grow while it is read.
            BoundedBuffer buffer(limit);
            buffer.reserve(std::min(totalSize, kReserveLimit));
            qint64 bytesRead = 0;
            bool failed = false;
            auto alive = [&weak] {
                const std::shared_ptr<FileLoadTask> task = weak.lock();
                return task && !task->cancelled;
            };
            while (alive()) {
                // One byte past the limit is all it takes to know.
                const QByteArray chunk = file->read(std::min(kChunkSize, limit - buffer.size() + 1));
                if (chunk.isEmpty()) {
                    failed = file->error() != QFileDevice::NoError;
                    break;
                }
                if (!buffer.append(chunk)) {
                    if (const std::shared_ptr<FileLoadTask> task = weak.lock()) task->overLimit = true;
                    failed = true;
                    break;
                }
                if (firstLines && bytesRead == 0 && chunk.size() == kChunkSize) {
                    const qsizetype end = firstLinesEnd(chunk);
                    if (end > 0) {
                        auto lines = std::make_shared<QString>(textfile::decode(chunk.left(end)).text);
                        post([firstLines, lines] { firstLines(*lines); });
                    }
                }
                bytesRead += chunk.size();
                const double fraction =
                    totalSize > 0 ? std::min(double(bytesRead) / double(totalSize), 1.0) : 1.0;
                post([progress, fraction] { progress(fraction); });
            }
            file->close();
            if (alive() && !failed) {
                auto decoded = std::make_shared<textfile::Decoded>(textfile::decode(buffer.take()));
                post([completion, decoded] { completion(std::move(*decoded)); });
            } else {
                post([completion] { completion(std::nullopt); });
            }
        });
}
