// Writing an editor's text back to its file without losing anything on the way: the questions
// before a save that would overwrite another program's changes or could not spell the text in the
// file's encoding, and the question when a tab comes back on show over a file changed meanwhile.
#include "chrome/AlertSheetView.h"
#include "editor/DiskStamp.h"
#include "editor/EditorView.h"
#include "editor/LongLines.h"
#include "editor/OwnWrites.h"
#include "localisation/Loc.h"
#include "localisation/LocBinding.h"
#include "platform/AtomicFile.h"
#include "platform/OffThread.h"
#include "platform/PendingFile.h"
#include "platform/PlainText.h"
#include "platform/ReplaceAtName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

QString nameOf(const QString& path) {
    return QFileInfo(path).fileName();
}

// Whether the file's mode gives the user who runs the program no write permission, whatever root
// may do anyway: a file made read-only on purpose (0444) is one root is not to change unasked.
bool isReadOnlyFile(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (st.st_uid == ::geteuid()) return (st.st_mode & S_IWUSR) == 0;
    if (st.st_gid == ::getegid() || ::group_member(st.st_gid)) return (st.st_mode & S_IWGRP) == 0;
    return (st.st_mode & S_IWOTH) == 0;
}

// "doc.txt is now a link to …": the link as written (it is outside text: shown as the characters it
// is, and cut in the middle past a file name's length), and where the save will write instead.
LocText linkMessage(const QString& path, const QString& linkText, const QString& writtenTo) {
    constexpr qsizetype kLongest = 255;
    QString shown = plaintext::visibleEscapes(linkText);
    if (shown.size() > kLongest) shown = shown.left(kLongest / 2) + QChar(0x2026) + shown.right(kLongest / 2);
    const QString home = QDir::homePath();
    QString target = writtenTo;
    if (target.startsWith(home + u'/')) target = u'~' + target.mid(home.size());
    return [name = plaintext::visibleEscapes(nameOf(path)).toStdString(), link = shown.toStdString(),
            target = plaintext::visibleEscapes(target).toStdString()] {
        return Loc::editorNowALink(name, link, target);
    };
}

// The file a save of `absolute` replaces where the text was read from it (the file its name led to
// then); empty when the save writes another name.
QString fileReadFrom(const QString& absolute, const QString& diskPath,
                     const std::optional<diskstamp::Place>& place) {
    return absolute == diskPath && place ? place->realPath : QString();
}

// Whether `path` still holds the version `over` (none: whatever it holds). A file gone, or a link put
// in its place, holds no version of its own: the save replaces the name as it stands.
bool stillHolds(const QString& path, std::optional<diskstamp::Stamp> over) {
    struct stat st {};
    if (!over || ::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return true;
    return diskstamp::compare(path, *over) != diskstamp::Change::changed;
}

} // namespace

bool EditorView::isAsking() const {
    return question_ && !question_->isDismissing();
}

QWidget* EditorView::questionHost() {
    // Over the window's content, as the other questions about a tab are.
    return parentWidget() ? parentWidget() : this;
}

void EditorView::tell(const LocText& badge, const LocText& notice) {
    // Later, so that an owner that wires the callback after the load has begun still hears it.
    const QPointer<EditorView> self(this);
    QTimer::singleShot(0, this, [self, badge, notice] {
        if (self && self->onNotice) self->onNotice(badge, notice);
    });
}

void EditorView::noteRead(const QString& path, std::optional<diskstamp::Stamp> before, diskstamp::Place place,
                          const textfile::Decoded& decoded) {
    diskPath_ = QFileInfo(path).absoluteFilePath();
    // A save of this file that a kill cut short, in this run or an earlier one (the tab restored at
    // start), may have left its pending file beside it where the file system could not keep it
    // unnamed: removed now rather than at the next save.
    offthread::pool().start([folder = QFile::encodeName(QFileInfo(diskPath_).absolutePath())] {
        pendingfile::sweep(folder.constData());
    });
    diskStamp_ = std::move(before);
    diskPlace_ = std::move(place);
    if (diskStamp_) diskStamp_->digest = decoded.digest;
    acknowledged_.reset();
    if (decoded.latin1)
        tell(Loc::toastEncoding,
             [name = nameOf(path).toStdString()] { return Loc::editorOpenedAsLatin1(name); });
}

bool EditorView::saveFile(const QString& path, LocText* error) {
    const auto outcome = writeOver(path, diskStamp_, error);
    if (outcome == atomicfile::Outcome::changed && error) *error = changedByMessage(path);
    return outcome == atomicfile::Outcome::written;
}

atomicfile::Outcome EditorView::writeOver(const QString& path, const std::optional<diskstamp::Stamp>& over,
                                          LocText* error) {
    textfile::FileFormat format = fileFormat_;
    const std::optional<QByteArray> bytes = textfile::encode(text(), format);
    if (!bytes) {
        if (error) *error = Loc::editorLatin1CannotHold;
        return atomicfile::Outcome::failed;
    }
    QString writeError;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QString readFrom = fileReadFrom(absolute, diskPath_, diskPlace_);
    // The file the text was read from is written where it was read: whatever has been put at that
    // name since (a link to another file) is replaced, never written through.
    const atomicfile::Outcome outcome =
        !readFrom.isEmpty()
            ? atomicfile::replaceAtName(
                  readFrom, *bytes, [readFrom, over] { return stillHolds(readFrom, over); }, &writeError)
        : atomicfile::write(path, *bytes, &writeError) ? atomicfile::Outcome::written
                                                       : atomicfile::Outcome::failed;
    if (outcome != atomicfile::Outcome::written) {
        if (error) *error = writeError;
        return outcome;
    }
    fileFormat_ = format;
    diskPath_ = absolute;
    diskPlace_ = diskstamp::placeOf(absolute);
    diskStamp_ = diskstamp::take(diskPath_, diskstamp::digestOf(*bytes));
    if (diskStamp_) {
        const std::optional<TabPlace> place = tabPlaceOf ? tabPlaceOf(*this) : std::nullopt;
        ownwrites::note(diskPath_, *diskStamp_, this, place ? place->name : nameOf(path));
    }
    acknowledged_.reset();
    textView_->document()->setModified(false);
    return outcome;
}

LocText EditorView::changedByMessage(const QString& path) const {
    const std::string file = nameOf(path).toStdString();
    const std::optional<ownwrites::Writer> writer = ownwrites::writerOf(path, this);
    if (!writer) return [file] { return Loc::editorChangedByOther(file); };
    // Found again by its editor now: the tab may have moved, or closed, since it wrote.
    const std::optional<TabPlace> place =
        writer->view && tabPlaceOf ? tabPlaceOf(*writer->view) : std::optional<TabPlace>();
    if (!place) {
        return [tab = writer->nameAtWrite.toStdString(), file] {
            return Loc::editorChangedByClosedTab(tab, file);
        };
    }
    return [number = place->number, tab = place->name.toStdString(), file] {
        return Loc::editorChangedByOwnTab(number, tab, file);
    };
}

void EditorView::save(const QString& path, SaveDone done) {
    // Half a file must never be written over the whole one.
    if (isLoading()) {
        done(SaveResult::failed, Loc::editorStillLoading);
        return;
    }
    if (isAsking()) {
        question_->bringForward();
        done(SaveResult::cancelled, LocText());
        return;
    }
    overwriting_.reset();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (absolute == diskPath_ && diskPlace_) {
        // The name leads elsewhere now: said as it is, since the file it leads to is not the one read.
        const diskstamp::Place now = diskstamp::placeOf(absolute);
        if (diskstamp::ledElsewhere(*diskPlace_, now)) {
            askBeforeOverwriting(path, linkMessage(path, now.linkText, diskPlace_->realPath),
                                 std::move(done));
            return;
        }
    }
    if (diskStamp_ && absolute == diskPath_ &&
        diskstamp::compare(absolute, *diskStamp_) == diskstamp::Change::changed) {
        askBeforeOverwriting(path, changedByMessage(path), std::move(done));
        return;
    }
    saveOverReadOnly(path, std::move(done));
}

void EditorView::askBeforeOverwriting(const QString& path, const LocText& message, SaveDone done) {
    const QPointer<EditorView> self(this);
    auto finish = std::make_shared<SaveDone>(std::move(done));
    // Cancel keeps the text over the version on disk now, as Keep does when the tab is shown again:
    // that version is not asked about a second time (the next save still asks).
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const std::optional<diskstamp::Stamp> seen = diskstamp::takeWithContent(absolute);
    // Overwrite means the version on disk now, in the file the save replaces: one saved after the
    // question was put is asked about again.
    const QString readFrom = fileReadFrom(absolute, diskPath_, diskPlace_);
    const std::optional<diskstamp::Stamp> shown =
        readFrom.isEmpty() || readFrom == absolute ? seen : diskstamp::takeWithContent(readFrom);
    // Both other answers throw one version away: only a deliberate click or Tab choice does that.
    question_ = AlertSheetView::show(
        questionHost(), Question::changedOnDiskSave, Loc::editorChangedOnDiskTitle, message,
        {{Loc::cancel, true,
          [self, seen, finish] {
              if (self) self->acknowledged_ = seen;
              (*finish)(SaveResult::cancelled, LocText());
          },
          true, true},
         {Loc::editorReload, false,
          [self, path, finish] {
              if (self) self->reloadFromDisk(path, replacing::Path::reloadBeforeSave, *finish);
          }},
         {Loc::editorOverwrite, false, [self, path, shown, finish] {
              if (!self) return;
              self->overwriting_ = shown;
              self->saveOverReadOnly(path, *finish);
          }}});
}

void EditorView::saveOverReadOnly(const QString& path, SaveDone done) {
    if (!isReadOnlyFile(path)) {
        saveInItsEncoding(path, std::move(done));
        return;
    }
    const LocText readOnly = [name = nameOf(path).toStdString()] { return Loc::editorReadOnly(name); };
    // Anyone else could not replace it anyway (the write would fail); root could, unasked.
    if (::geteuid() != 0) {
        done(SaveResult::failed, readOnly);
        return;
    }
    const QPointer<EditorView> self(this);
    auto finish = std::make_shared<SaveDone>(std::move(done));
    // The file stays read-only when it is written (see atomicfile::write).
    question_ = AlertSheetView::show(
        questionHost(), Question::readOnlySave, Loc::editorReadOnlyTitle, readOnly,
        {{Loc::cancel, true, [finish] { (*finish)(SaveResult::cancelled, LocText()); }, true, true},
         {Loc::editorSaveAnyway, false, [self, path, finish] {
              if (self) self->saveInItsEncoding(path, *finish);
          }}});
}

void EditorView::saveInItsEncoding(const QString& path, SaveDone done) {
    if (textfile::canHold(text(), fileFormat_.encoding)) {
        write(path, std::move(done));
        return;
    }
    const QPointer<EditorView> self(this);
    auto finish = std::make_shared<SaveDone>(std::move(done));
    question_ = AlertSheetView::show(
        questionHost(), Question::encodingCannotHold, Loc::editorOutsideLatin1Title,
        [name = nameOf(path).toStdString()] { return Loc::editorReadAsLatin1(name); },
        {{Loc::cancel, false, [finish] { (*finish)(SaveResult::cancelled, LocText()); }, false, true},
         {Loc::editorSaveAsUtf8, true,
          [self, path, finish] {
              if (!self) return;
              ReplaceDoor::pass(
                  *self, {replacing::Path::utf8Conversion, nameOf(path)},
                  [self, path, finish](const ReplaceConsent& consent) {
                      self->convertToUtf8(consent);
                      self->write(path, *finish);
                  },
                  [finish] { (*finish)(SaveResult::cancelled, LocText()); });
          },
          true}});
}

void EditorView::write(const QString& path, const SaveDone& done) {
    LocText error;
    const std::optional<diskstamp::Stamp> over =
        overwriting_ ? std::exchange(overwriting_, std::nullopt) : diskStamp_;
    switch (writeOver(path, over, &error)) {
    case atomicfile::Outcome::written:
        done(SaveResult::saved, LocText());
        return;
    case atomicfile::Outcome::failed:
        done(SaveResult::failed, error);
        return;
    case atomicfile::Outcome::changed:
        // Saved by another program while this save was written: asked about as before a save.
        askBeforeOverwriting(path, changedByMessage(path), done);
        return;
    }
}

void EditorView::reloadFromDisk(const QString& path, replacing::Path way, const SaveDone& done) {
    // The question that offered Reload said what goes with the text on show.
    ReplaceDoor::pass(
        *this, {way, nameOf(path)},
        [this, path, done](const ReplaceConsent& consent) {
            LocText error;
            const bool started = loadFile(consent, path, &error, [done](bool loaded, const LocText& why) {
                done(loaded ? SaveResult::reloaded : SaveResult::failed, why);
            });
            if (!started)
                done(SaveResult::failed, error);
            else if (!isLoading())
                done(SaveResult::reloaded, LocText());
        },
        [done] { done(SaveResult::cancelled, LocText()); });
}

void EditorView::convertToUtf8(const ReplaceConsent& consent) {
    if (!consent.isFor(*this)) return;
    const QString before = text();
    const QString after = textfile::reinterpretAsUtf8(before);
    fileFormat_.encoding = textfile::Encoding::utf8;
    if (after == before) return;
    // The caret's place in the text, not in the document with the joins of its long lines.
    const int caretBefore = longlines::textOffset(textView_->document(), textView_->textCursor().position());
    const int scroll = textView_->verticalScrollBar()->value();
    // No undo leads back to the misread text: written as UTF-8 it would be encoded twice.
    replaceText(after);
    textView_->document()->setModified(true);
    QTextCursor cursor(textView_->document());
    cursor.setPosition(
        std::min<int>(longlines::position(textView_->document(),
                                          int(textfile::reinterpretAsUtf8(before.left(caretBefore)).size())),
                      textView_->document()->characterCount() - 1));
    textView_->setTextCursor(cursor);
    textView_->verticalScrollBar()->setValue(scroll);
}

void EditorView::checkDiskOnShow() {
    // A question still fading out has been answered, and its answer (keep, reload, overwrite) is
    // still to run: it settles which version the tab holds, so nothing is asked meanwhile.
    if (!diskStamp_ || isLoading() || question_ || !isVisible()) return;
    if (diskstamp::compare(diskPath_, *diskStamp_) != diskstamp::Change::changed) return;
    // Once the user has kept the text over a version of the file, that version is not asked about
    // again; the next save still asks before it overwrites it.
    if (acknowledged_ && diskstamp::compare(diskPath_, *acknowledged_) == diskstamp::Change::same) return;
    const std::optional<diskstamp::Stamp> seen = diskstamp::takeWithContent(diskPath_);
    const QPointer<EditorView> self(this);
    const QString path = diskPath_;
    // With nothing unsaved, reloading loses nothing and is the answer Return gives.
    const bool dirty = isDirty();
    const quint64 edits = editCount();
    // Asked again about the text as it is now: the question it was is taken away unanswered.
    const auto askAgain = [self] {
        if (!self) return;
        if (AlertSheetView* asked = std::exchange(self->question_, nullptr)) asked->withdraw();
        self->checkDiskOnShow();
    };
    question_ = AlertSheetView::show(
        questionHost(), Question::changedOnDiskShow, Loc::editorChangedOnDiskTitle,
        dirty ? LocText(Loc::editorReloadDiscards) : changedByMessage(path),
        {{Loc::editorKeep, dirty,
          [self, seen] {
              if (self) self->acknowledged_ = seen;
          },
          dirty, true},
         {Loc::editorReload, !dirty,
          [self, path, edits, askAgain] {
              if (!self) return;
              // Text that came in while the question was up (dictated words, a paste) was not
              // what it offered to throw away.
              if (self->editCount() != edits && self->isDirty()) return askAgain();
              self->reloadFromDisk(path, replacing::Path::reloadOnShow, [](SaveResult, const LocText&) {});
          },
          !dirty}});
    // Asked as the tab comes back: the keys typed next were meant for its text.
    if (question_) question_->comesUnasked();
    if (!question_) return;
    // The question says what reloading costs: text that becomes unsaved while it is up (or waits
    // behind another question) turns it into the question about unsaved text, Keep the default.
    connect(textView_->document(), &QTextDocument::contentsChanged, question_, [self, dirty, askAgain] {
        if (!self || !self->question_ || self->question_->isDismissing()) return;
        if (self->isDirty() != dirty) askAgain();
    });
}
