#pragma once

#include "chrome/AlertSheetView.h"
#include "editor/DiskStamp.h"
#include "editor/EditorAlertOverlay.h"
#include "editor/EditorFind.h"
#include "editor/EditorInputModes.h"
#include "editor/EditorTextView.h"
#include "editor/FileLoadTask.h"
#include "editor/RecoveryEdit.h"
#include "editor/ReplaceDoor.h"
#include "editor/SyntaxLanguage.h"
#include "localisation/LocText.h"
#include "platform/AtomicFile.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class LineGutterView;
class LoadingKeys;
class QTextBrowser;
class SyntaxTextStorage;

// The page of an editor tab: from the top, the mode bar of the nano and vim input modes (when one
// is on), the find-and-replace bar (while it is open), then the line gutter beside the text view.
// It owns the tab's text with its colours and its file, and places the parts that find in it
// (finder()) and that give its keys the input modes' meaning (modes()).
class EditorView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kModeBarHeight = 26;
    static constexpr int kFindBarHeight = 62;
    // From this size on (about 2 MB of text in memory) closing the view hands freed memory back.
    static constexpr int kLargeDocumentCharacters = 1 << 20;

    explicit EditorView(QWidget* parent = nullptr);
    ~EditorView() override;

    EditorTextView* textView() const { return textView_; }
    SyntaxTextStorage* syntaxStorage() const { return storage_.get(); }
    LineGutterView* lineGutter() const { return gutter_; }
    EditorFind& finder() const { return *find_; }
    EditorInputModes& modes() const { return *modes_; }

    // ---- Text and file ------------------------------------------------------------------------
    // The user's text, exactly as typed (see SyntaxTextStorage::text).
    QString text() const;
    // Shows `text` as the unmodified content of a new document, in a view that holds nothing
    // unsaved and loads nothing; false, and the view as it was, otherwise (a text the user has not
    // saved is replaced only through the ReplaceDoor).
    bool setContent(const QString& text);
    // The document on show. Every text that takes the place of another gets a new one: a new
    // document, a file loaded into the view (another file, or the same one reloaded), text of an
    // earlier run put back. A load that fails or is cancelled gives the document from before it
    // back, with its identity. Edits keep it. Work started for a document (dictated words, a
    // formatter's answer, keys held while a file loads) is keyed to it: when the identity differs,
    // the document it was meant for is gone.
    const QString& documentId() const { return documentId_; }
    // Opens a file: false, with `error` saying why, when it is refused (too large, binary, not a
    // regular file) or cannot be read; the text is then left as it was. A small file is read at
    // once; a larger one in the background under a progress panel, which steps aside as soon as
    // its first lines are on show, the text read-only meanwhile, and `done` runs when that load
    // ends: true once the whole text is shown; false when the read failed (`error` says why) or the
    // user cancelled (no error), and the previous text is back; false too, a moment after, when the
    // view goes before the load ends. A load replaced by a newer one ends silently.
    // The document it replaces goes only with the door's consent (see ReplaceDoor), given for the
    // document on show: false, and nothing read, with one given for another.
    using LoadDone = std::function<void(bool loaded, const LocText& error)>;
    bool loadFile(const ReplaceConsent& consent, const QString& path, LocText* error = nullptr,
                  LoadDone done = {});
    // Asked by the ReplaceDoor before a way that asks replaces unsaved text: `agreed` once the user
    // saved or let the text go, `cancelled` otherwise. Unset: nobody can be asked, and such a
    // replace is refused.
    std::function<void(const replacing::Request& request, std::function<void()> agreed,
                       std::function<void()> cancelled)>
        askBeforeReplacing;
    // Replaces the whole text with `text` as one edit, which Undo takes back (a formatter's answer).
    void replaceAsOneEdit(const ReplaceConsent& consent, const QString& text);
    // Keys typed while a file loads, kept until its text is whole.
    LoadingKeys& loadingKeys() const { return *loadingKeys_; }
    bool isLoading() const { return loadTask_ != nullptr; }
    // How the last file read spelled its text; a save writes it the same way.
    textfile::FileFormat fileFormat() const { return fileFormat_; }
    void setFileFormat(textfile::FileFormat format) { fileFormat_ = format; }
    bool loadedAsLatin1() const { return fileFormat_.encoding == textfile::Encoding::latin1; }
    EditorAlertOverlay* loadingOverlay() const { return loadingOverlay_; }
    // Writes the text in the file's format, replacing the file as a whole, and marks it
    // unmodified. False, with the file and the modified mark untouched, when the write failed or
    // the file's encoding cannot spell the text. Asks nothing: see save.
    bool saveFile(const QString& path, LocText* error = nullptr);
    // Saves as saveFile does, after asking where a plain write would lose something: when another
    // program changed the file since this view read or wrote it (cancel, reload or overwrite), when
    // the file is read-only (refused; root is asked: cancel or save anyway, keeping it read-only),
    // and when the file's encoding cannot spell the text (save as UTF-8 or cancel). `done` runs once,
    // at once or after the answer; `reloaded` means the file's text replaced the tab's.
    enum class SaveResult { saved, failed, cancelled, reloaded };
    using SaveDone = std::function<void(SaveResult result, const LocText& error)>;
    void save(const QString& path, SaveDone done);
    // Asks whether to reload the file when another program changed it since this view read or
    // wrote it (once per version of the file). Runs when the view is shown again.
    void checkDiskOnShow();
    // What the view has to tell, for the owner to show under `badge`, the notice's kind: a file it
    // opened was read as ISO Latin-1 (an encoding), keys typed while a file loaded went nowhere
    // (a key). Runs just after the event.
    std::function<void(const LocText& badge, const LocText& notice)> onNotice;
    // Where an editor of this window stands among the tabs: its number from 1 and its name; none
    // when it is in no tab. Set by the owner: a question about a file changed on disk names the
    // tab that wrote it, when that was one of ours.
    struct TabPlace {
        int number = 0;
        QString name;
    };
    std::function<std::optional<TabPlace>(const EditorView& view)> tabPlaceOf;
    // The question on show, if any.
    AlertSheetView* question() const { return question_; }

    // ---- Recovery (EditorViewRecovery.cpp) -----------------------------------------------------
    // Names the recovery record of this view's unsaved text: new for each view, or an earlier
    // run's record that the view took the text of.
    QString recoveryId() const { return recoveryId_; }
    void setRecoveryId(const QString& id) { recoveryId_ = id; }
    // Counts the changes of the text, to tell whether it changed since it was last kept.
    quint64 editCount() const { return editCount_; }
    // Unsaved changes, or recovered text still waiting for its file to load.
    bool hasUnsavedText() const { return isDirty() || pendingRecovered_.has_value(); }
    // Puts the text of an earlier run in place of the tab's as one edit, which Undo takes back to
    // the file's text. A load under way takes it when it ends, whether or not the file came in.
    // `path` and `base` say which file the text was made over and how that file looked then (none:
    // not known): the file as read now counts as changed by another program when it differs from
    // that version, so that saving the text over it asks first, as it would in the earlier run.
    void putRecoveredText(const ReplaceConsent& consent, const QString& text,
                          const std::optional<QString>& path = std::nullopt,
                          const std::optional<diskstamp::Stamp>& base = std::nullopt);
    // How the file at `path` looked when this view last read or wrote it; none when the view's
    // text does not come from that file or its look is not known.
    std::optional<diskstamp::Stamp> diskStampOf(const QString& path) const;
    // The changes of the text since the log was last taken, oldest first, so that a large text
    // need not be kept whole after every letter; the log starts anew. None when the log could not
    // follow the text since (a load, a whole new text, more changed than is worth logging): then
    // only the whole text will do.
    std::optional<std::vector<recovery::Edit>> takeEdits();

    // Unsaved changes; while a file loads, those of the text from before it.
    bool isDirty() const;
    // Runs when the text becomes modified or unmodified.
    std::function<void(bool dirty)> onDirtyChanged;

    // ---- Colours, language, preview -----------------------------------------------------------
    void applyColors(const QColor& bg, const QColor& fg);
    SyntaxLanguage language() const;
    void setLanguage(SyntaxLanguage language);
    void setHighlightDark(bool dark);
    // A page in place of the text. `textColor`, when given, is the page's own text colour, which
    // Qt also needs for what the page's style cannot reach (list bullets).
    void showPreview(const QString& html, const QUrl& baseUrl = {}, const QColor& textColor = {});
    // An SVG drawing in place of the text, centred and as large as fits, on a dark or light page.
    void showSvgPreview(const QByteArray& svg, bool dark);
    void hidePreview();
    bool isPreviewActive() const;
    // What takes the keyboard when the tab is shown: the preview while one stands in for the text
    // (keys typed there must not change the text out of sight), else the text.
    QWidget* keyboardTarget() const;

    // A file dropped on the text, to open in a tab of its own.
    std::function<void(const QString& path)> onOpenFile;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void layoutChildren();
    // `page` stands in for the text and takes the keyboard from it.
    void takeKeyboardFromText(QWidget* page);
    void startBackgroundLoad(const QString& path, qint64 size, LoadDone done);
    // Stops the slices of a load under way and makes the text editable.
    void stopLoading();
    // Puts `text` in place of the whole text, as no edit to undo.
    void replaceText(const QString& text);
    // `text` as the unmodified content, in the document on show (a load's own steps).
    void showContent(const QString& text);
    // Another document takes the place of the one on show: it gets an identity of its own.
    void beginDocument();
    // Ends the load under way: with `loaded` false the text from before it comes back.
    void endLoad(bool loaded, const LocText& error);
    // Shows a large loaded text a slice per turn of the event loop, so that building its lines
    // never holds the window for long; `done` runs once all of it is in.
    void insertInSlices(std::shared_ptr<const QString> text, qsizetype from, quint64 generation,
                        std::function<void()> done);
    // The start of a text being loaded is in: shown from its top, no longer under the panel.
    void showLoadedStart();
    // putRecoveredText once the door let it in (or a load that was under way has ended).
    void putRecoveredIntoView(const QString& text, const std::optional<QString>& path,
                              const std::optional<diskstamp::Stamp>& base);

    // Saving with its questions (EditorViewSave.cpp).
    bool isAsking() const;
    QWidget* questionHost();
    void tell(const LocText& badge, const LocText& notice);
    // Remembers the file a text was read from: its look before the read and the read bytes.
    void noteRead(const QString& path, std::optional<diskstamp::Stamp> before, diskstamp::Place place,
                  const textfile::Decoded& decoded);
    // "File changed on disk" before a save: `message` says what changed.
    void askBeforeOverwriting(const QString& path, const LocText& message, SaveDone done);
    // Who changed the file at `path` since this view read it: a tab of ours that wrote it, else
    // another program.
    LocText changedByMessage(const QString& path) const;
    // A file whose mode forbids writing it: refused, or for root asked about first.
    void saveOverReadOnly(const QString& path, SaveDone done);
    void saveInItsEncoding(const QString& path, SaveDone done);
    void write(const QString& path, const SaveDone& done);
    // Writes as saveFile does, but only over the version `over` of the file it was read from (none:
    // whatever it holds): Outcome::changed, with nothing written, when another program saved it
    // meanwhile.
    atomicfile::Outcome writeOver(const QString& path, const std::optional<diskstamp::Stamp>& over,
                                  LocText* error);
    void reloadFromDisk(const QString& path, replacing::Path way, const SaveDone& done);
    // The text as UTF-8 reads the bytes it was read from (see textfile::reinterpretAsUtf8).
    void convertToUtf8(const ReplaceConsent& consent);

    EditorTextView* textView_ = nullptr;
    std::unique_ptr<SyntaxTextStorage> storage_;
    LineGutterView* gutter_ = nullptr;
    EditorFind* find_ = nullptr;
    EditorInputModes* modes_ = nullptr;
    LoadingKeys* loadingKeys_ = nullptr;
    QTextBrowser* preview_ = nullptr;
    QWidget* svgPreview_ = nullptr;

    std::shared_ptr<FileLoadTask> loadTask_;
    QPointer<EditorAlertOverlay> loadingOverlay_;
    // The progress of a large paste going in.
    QPointer<EditorAlertOverlay> pasteOverlay_;
    textfile::FileFormat fileFormat_;
    LoadDone loadDone_;
    QString textBeforeLoad_;
    bool dirtyBeforeLoad_ = false;
    QString loadingName_;           // the name of the file the load under way reads
    diskstamp::Place loadingPlace_; // where that name led as the load began
    quint64 loadGeneration_ = 0;    // a newer load or a cancel stops the slices of an older one
    QString firstLines_;            // the text on show before the whole file is read

    // The file the text was last read from or written to, as it looked then.
    QString diskPath_;
    std::optional<diskstamp::Stamp> diskStamp_;
    // Where the name led when the text was read or written: a save writes there, and asks first
    // when the name has come to lead elsewhere since (a link put in its place).
    std::optional<diskstamp::Place> diskPlace_;
    std::optional<diskstamp::Stamp>
        acknowledged_; // a version of the file the user chose to keep the text over
    std::optional<diskstamp::Stamp> overwriting_; // the version the user chose to overwrite
    QPointer<AlertSheetView> question_;

    QString recoveryId_;
    QString documentId_;
    QString documentIdBeforeLoad_; // the document a failed or cancelled load gives back
    quint64 editCount_ = 0;
    struct Recovered {
        QString text;
        std::optional<QString> path;
        std::optional<diskstamp::Stamp> base;
    };
    std::optional<Recovered> pendingRecovered_;
    // The changes since the log was last taken (see takeEdits), and the text's length after the
    // last of them; editLogValid_ false once a change could not be logged.
    void logEdit(int position, int removed, int added);
    std::vector<recovery::Edit> edits_;
    qsizetype editLogChars_ = 0;
    int loggedLength_ = 0;     // of the document, the joins of a long line's pieces included
    int loggedTextLength_ = 0; // of the text
    bool editLogValid_ = true;
};
