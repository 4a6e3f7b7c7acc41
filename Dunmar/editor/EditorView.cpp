#include "editor/EditorView.h"

#include "chrome/AlertSheetView.h"
#include "chrome/ChromeStyle.h"
#include "editor/EditorAlertOverlay.h"
#include "editor/FindReplaceBar.h"
#include "editor/LineGutterView.h"
#include "editor/LoadingKeys.h"
#include "editor/LongLines.h"
#include "editor/PasteInParts.h"
#include "editor/SyntaxTextStorage.h"
#include "localisation/Loc.h"
#include "platform/Defaults.h"
#include "platform/DesktopLinks.h"
#include "platform/MemoryTrim.h"
#include "platform/OffThread.h"
#include "platform/RegularFile.h"
#include "settings/SettingsKeys.h"
#include "theme/ThemeColors.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QUuid>
#include <utility>

namespace {

// An SVG drawing on a page: a 16 px margin, the drawing centred at the top with its proportions,
// never larger than it asks to be unless the page is smaller.
class SvgPage : public QWidget {
public:
    SvgPage(const QByteArray& svg, const QColor& background, QWidget* parent)
        : QWidget(parent), renderer_(svg), background_(background) {}
    bool isValid() const { return renderer_.isValid(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), background_);
        if (!renderer_.isValid()) return;
        const QRectF room = QRectF(rect()).adjusted(16, 16, -16, -16);
        QSizeF size = renderer_.defaultSize();
        if (size.isEmpty()) size = room.size();
        if (size.width() > room.width() || size.height() > room.height())
            size.scale(room.size(), Qt::KeepAspectRatio);
        renderer_.render(&p, QRectF(QPointF(room.center().x() - size.width() / 2, room.top()), size));
    }

private:
    QSvgRenderer renderer_;
    QColor background_;
};

QColor fromEngine(const ColorRGBA& c) {
    return QColor::fromRgbF(static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b),
                            static_cast<float>(c.a));
}

} // namespace

EditorView::EditorView(QWidget* parent) : QWidget(parent) {
    textView_ = new EditorTextView(this);
    // First among those that follow the text's changes: the others may ask where the joins are.
    longlines::track(textView_->document());
    storage_ = std::make_unique<SyntaxTextStorage>(textView_->document());
    // A colouring pass repaints only for the lines on screen.
    storage_->visibleBlocks = [view = QPointer<EditorTextView>(textView_)] {
        return view ? view->visibleBlockNumbers() : std::pair<int, int>{0, -1};
    };
    textView_->setFont(chrome::monoFont(13));
    textView_->setUndoRedoEnabled(true);
    textView_->useTabs = [] { return Defaults::standard().boolean(settings::kEditorUseTabs); };
    const QPointer<EditorView> self(this);
    // Text pasted into an empty, uncoloured editor names its language.
    textView_->onPaste = [self](bool wasEmpty, const QString& pasted) {
        if (!self || !wasEmpty || self->language() != SyntaxLanguage::none) return;
        const auto apply = [self](SyntaxLanguage detected) {
            if (self && detected != SyntaxLanguage::none && self->language() == SyntaxLanguage::none)
                self->setLanguage(detected);
        };
        // A large paste is looked through on a worker, so that its end does not hold the window.
        if (pasted.size() <= PasteInParts::kAtOnce)
            apply(syntaxlanguage::detectFromContent(pasted));
        else
            offthread::run(
                self, [pasted] { return syntaxlanguage::detectFromContent(pasted); }, apply);
    };
    // A lone carriage return pasted is written back as one: the document holds it as a line break.
    textView_->onPastedBreaks = [self](int firstLine, const std::vector<bool>& loneCarriageReturns) {
        if (self)
            self->fileFormat_ =
                textfile::withPastedBreaks(self->text(), self->fileFormat_, firstLine, loneCarriageReturns);
    };
    // A large paste shows its progress as a large file does; keys typed over the panel follow the
    // paste, and its Cancel (or Escape) takes out what went in.
    textView_->onPasteProgress = [self](std::optional<double> fraction, qint64 characters) {
        if (!self) return;
        if (!fraction) {
            if (self->pasteOverlay_ && !self->pasteOverlay_->isDismissing())
                self->pasteOverlay_->dismissAnimated();
            self->pasteOverlay_ = nullptr;
            return;
        }
        if (!self->pasteOverlay_) {
            const QPointer<EditorTextView> text = self->textView_;
            self->pasteOverlay_ = EditorAlertOverlay::pasting(
                characters,
                [text] {
                    if (text) text->stopPasteInParts();
                },
                self);
            self->pasteOverlay_->onKeyBehind = [text](const QEvent* key) {
                if (text) text->keepKeyBehindPaste(key);
                return text != nullptr;
            };
            self->pasteOverlay_->uncover();
            self->pasteOverlay_->setGeometry(self->rect());
            self->pasteOverlay_->show();
            self->pasteOverlay_->raise();
        }
        self->pasteOverlay_->updateProgress(*fraction);
    };
    textView_->onFileDropped = [self](const QString& path) {
        if (self && self->onOpenFile) self->onOpenFile(path);
    };
    connect(textView_->document(), &QTextDocument::modificationChanged, this, [self](bool modified) {
        // A file coming in is no change of the user's: its end says how the text stands.
        if (self && self->onDirtyChanged && !self->isLoading()) self->onDirtyChanged(modified);
    });
    recoveryId_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
    beginDocument();
    connect(textView_->document(), &QTextDocument::contentsChanged, this, [self] {
        if (self) ++self->editCount_;
    });
    connect(textView_->document(), &QTextDocument::contentsChange, this,
            [self](int position, int removed, int added) {
                if (self) self->logEdit(position, removed, added);
            });

    gutter_ = new LineGutterView(this);
    gutter_->setTextView(textView_);
    connect(gutter_, &LineGutterView::wantedWidthChanged, this, [this] { layoutChildren(); });

    modes_ = new EditorInputModes(*textView_, this);
    modes_->isLoading = [self] { return self && self->isLoading(); };
    // The keys typed for the editor while a file loads, its find bar's fields included.
    loadingKeys_ = new LoadingKeys(
        *textView_,
        [self](const QWidget* focus) {
            const QWidget* bar = self && self->find_ ? self->find_->bar() : nullptr;
            return bar && bar->isAncestorOf(focus);
        },
        this);
    // Named after the file they were typed for: the load under way, or the one a newer load
    // replaces (the name changes only once the keys kept for it are dropped).
    loadingKeys_->onNotApplied = [self](bool all, const QString& keys) {
        if (!self) return;
        self->tell(Loc::toastKey, [name = self->loadingName_.toStdString(), keys = keys.toStdString(), all] {
            return all ? Loc::editorKeysNotApplied(name, keys) : Loc::editorSomeKeysNotApplied(name, keys);
        });
    };
    modes_->hasUnsavedText = [self] { return self && self->hasUnsavedText(); };
    // A paste while vim's command line is open goes onto the line, not into the text.
    textView_->pasteElsewhere = [self](const QString& text) {
        return self && self->modes_->pasteIntoCommandLine(text);
    };
    find_ = new EditorFind(*textView_, this);
    // The mode bar stays on top of whatever else comes or goes.
    const auto relayout = [self] {
        if (!self) return;
        self->modes_->bar()->raise();
        self->layoutChildren();
    };
    modes_->onBarShownOrHidden = relayout;
    find_->onBarShownOrHidden = relayout;

    // The text takes the active theme's colours, now and after every change of theme (the window's
    // owner may give it others with applyColors).
    auto takeThemeColors = [this] {
        const QColor bg = fromEngine(kTerminalBackground);
        applyColors(bg, fromEngine(activePalette().defaultFG));
        setHighlightDark(bg.valueF() < 0.5f);
    };
    takeThemeColors();
    theme::follow(this, takeThemeColors);
    modes_->bar()->raise();
    layoutChildren();
}

EditorView::~EditorView() {
    // A question about this text (one up, or one waiting behind another) has no subject left.
    if (question_) question_->withdraw();
    // Before the text view goes: its destruction still sends events, which the modes must not see.
    modes_->stopWatching();
    if (loadTask_) loadTask_->cancelled = true;
    // A load still under way ends with the view: whoever waits for it hears so, once the view has
    // gone, as it would have heard of any other end.
    if (LoadDone done = std::exchange(loadDone_, nullptr))
        offthread::post([done = std::move(done)] { done(false, LocText()); });
    // The storage's highlighter belongs to the document, which the text view deletes with itself.
    storage_.reset();
    // A large document leaves its memory in the allocator's heaps; it is handed back once it and
    // the work on its copies have gone.
    if (loadTask_ || textView_->document()->characterCount() > kLargeDocumentCharacters) memorytrim::soon();
}

// ---- Text and file -------------------------------------------------------------------------------

QString EditorView::text() const {
    return SyntaxTextStorage::textOf(textView_->document());
}

void EditorView::beginDocument() {
    // Every new document in the view starts here: a paste asked for the one before ends with it.
    textView_->abandonPaste();
    documentId_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
}

bool EditorView::setContent(const QString& text) {
    if (hasUnsavedText() || isLoading()) return false;
    beginDocument();
    showContent(text);
    return true;
}

void EditorView::showContent(const QString& text) {
    replaceText(text);
    textView_->document()->setModified(false);
    // Replacing the whole text clears the modified state without always saying so.
    if (onDirtyChanged) onDirtyChanged(false);
}

void EditorView::replaceText(const QString& text) {
    QTextDocument* document = textView_->document();
    if (!longlines::hasLongLine(text)) {
        textView_->setPlainText(text);
        return;
    }
    textView_->setPlainText(QString());
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    longlines::insert(cursor, text);
    // Enabled again with an empty history, as the view's own replacing leaves it.
    document->setUndoRedoEnabled(true);
    textView_->setTextCursor(QTextCursor(document));
}

bool EditorView::loadFile(const ReplaceConsent& consent, const QString& path, LocText* error, LoadDone done) {
    if (!consent.isFor(*this)) return false;
    if (const std::optional<LocText> reason = textfile::refusalReason(path)) {
        if (error) *error = *reason;
        return false;
    }
    const QFileInfo info(path);
    if (info.isFile() && info.size() > textfile::kReadAtOnceLimit) {
        startBackgroundLoad(path, info.size(), std::move(done));
        return true;
    }
    std::optional<diskstamp::Stamp> before = diskstamp::take(path, QByteArray());
    diskstamp::Place place = diskstamp::placeOf(path);
    regularfile::Facts facts;
    QString readError;
    const std::optional<QByteArray> bytes = regularfile::read(path, &readError, textfile::kOpenLimit, &facts);
    if (!bytes) {
        if (error) *error = readError;
        if (facts.overLimit && error) *error = textfile::grewPastLimitReason(info.fileName());
        return false;
    }
    // A small file read over a background load under way takes its place.
    if (loadTask_) {
        loadTask_->cancelled = true;
        loadTask_.reset();
        loadDone_ = nullptr;
        stopLoading();
        if (loadingOverlay_) loadingOverlay_->dismissAnimated();
        loadingOverlay_ = nullptr;
        textBeforeLoad_.clear();
        documentIdBeforeLoad_.clear();
    }
    // Keys still waiting for the text they were typed into, which this one replaces.
    loadingKeys_->drop();
    textfile::Decoded decoded = textfile::decode(*bytes);
    fileFormat_ = decoded.format;
    beginDocument();
    showContent(decoded.text);
    noteRead(path, std::move(before), std::move(place), decoded);
    return true;
}

void EditorView::startBackgroundLoad(const QString& path, qint64 size, LoadDone done) {
    // Before the text is kept to come back to: a paste going in is taken out again first.
    textView_->abandonPaste();
    if (loadTask_) {
        // The load it replaces ends without a word: its caller has moved on.
        loadTask_->cancelled = true;
        loadDone_ = nullptr;
        stopLoading();
    } else {
        textBeforeLoad_ = text();
        dirtyBeforeLoad_ = isDirty();
        documentIdBeforeLoad_ = documentId_;
    }
    // Keys kept for a load this one replaces, or waiting for a text this one replaces.
    loadingKeys_->drop();
    loadingKeys_->start();
    // The file's text is what the view shows from now on (its first lines, read-only), until the
    // load ends or gives the earlier document back.
    beginDocument();
    loadingName_ = QFileInfo(path).fileName();
    loadTask_ = FileLoadTask::create();
    loadDone_ = std::move(done);
    if (loadingOverlay_) loadingOverlay_->dismissAnimated();
    const QPointer<EditorView> self(this);
    const std::weak_ptr<FileLoadTask> task = loadTask_;
    loadingOverlay_ = EditorAlertOverlay::loading(
        QFileInfo(path).fileName(), size,
        [self, task] {
            // Only the load this panel was shown for may be cancelled by it.
            if (!self || !self->loadTask_ || task.lock() != self->loadTask_) return;
            self->endLoad(false, LocText());
        },
        this);
    // Every key typed while the file comes in is kept for it (see LoadingKeys), the program's
    // chords too; Escape is the panel's Cancel.
    loadingOverlay_->onKeyBehind = [keys = QPointer<LoadingKeys>(loadingKeys_)](const QEvent* key) {
        return keys && keys->keep(key);
    };
    loadingOverlay_->setGeometry(rect());
    loadingOverlay_->show();
    loadingOverlay_->raise();
    textView_->setReadOnly(true);
    const QPointer<EditorAlertOverlay> overlay = loadingOverlay_;
    // Taken before the read: a write while it runs shows as a change.
    const std::optional<diskstamp::Stamp> before = diskstamp::take(path, QByteArray());
    loadingPlace_ = diskstamp::placeOf(path);
    loadTask_->onFirstLines = [self, task](const QString& lines) {
        const std::shared_ptr<FileLoadTask> current = task.lock();
        if (!self || !current || current != self->loadTask_ || current->cancelled) return;
        if (self->loadingOverlay_ && self->loadingOverlay_->isDismissing()) return;
        self->showContent(QString());
        self->textView_->setUndoRedoEnabled(false);
        QTextCursor cursor(self->textView_->document());
        longlines::insert(cursor, lines);
        self->firstLines_ = lines;
        self->showLoadedStart();
    };
    loadTask_->load(
        path, size, this,
        [overlay](double fraction) {
            if (overlay) overlay->updateProgress(fraction);
        },
        [self, task, path, before](std::optional<textfile::Decoded> decoded) {
            // A newer load, or a cancel, has taken over.
            const std::shared_ptr<FileLoadTask> current = task.lock();
            if (!self || !current || current != self->loadTask_ || current->cancelled) return;
            // Text that arrives while the panel fades out after a cancel is not wanted any more.
            if (self->loadingOverlay_ && self->loadingOverlay_->isDismissing()) return;
            if (!decoded) {
                const QString name = QFileInfo(path).fileName();
                self->endLoad(false, current->overLimit ? textfile::grewPastLimitReason(name)
                                                        : LocText([name = name.toStdString()] {
                                                              return Loc::editorCouldNotRead(name);
                                                          }));
                return;
            }
            const textfile::FileFormat format = decoded->format;
            auto read = std::make_shared<textfile::Decoded>(std::move(*decoded));
            auto text = std::make_shared<const QString>(std::exchange(read->text, QString()));
            // The first lines on show stay when the whole text begins with them; otherwise (the
            // rest proved not to be UTF-8) the text goes in again from its start.
            qsizetype from = 0;
            if (!self->firstLines_.isEmpty() && text->startsWith(self->firstLines_)) {
                from = self->firstLines_.size();
            } else {
                self->showContent(QString());
                // Loading is no edit to undo.
                self->textView_->setUndoRedoEnabled(false);
            }
            self->firstLines_.clear();
            self->insertInSlices(text, from, self->loadGeneration_, [self, format, path, before, read] {
                if (!self) return;
                self->textView_->setUndoRedoEnabled(true);
                self->fileFormat_ = format;
                self->noteRead(path, before, self->loadingPlace_, *read);
                self->endLoad(true, LocText());
            });
        });
}

void EditorView::endLoad(bool loaded, const LocText& error) {
    if (loadTask_) loadTask_->cancelled = !loaded;
    loadTask_.reset();
    stopLoading();
    if (loadingOverlay_ && !loadingOverlay_->isDismissing()) loadingOverlay_->dismissAnimated();
    loadingOverlay_ = nullptr;
    if (loaded) {
        textView_->document()->setModified(false);
    } else {
        // What the tab showed before stays: a failed or cancelled load must leave nothing that a
        // save could write over the file.
        showContent(textBeforeLoad_);
        documentId_ = documentIdBeforeLoad_;
        textView_->document()->setModified(dirtyBeforeLoad_);
        if (onDirtyChanged) onDirtyChanged(dirtyBeforeLoad_);
    }
    textBeforeLoad_.clear();
    documentIdBeforeLoad_.clear();
    // The keys typed meanwhile were meant for the file; the text from before did not get them.
    if (!loaded) loadingKeys_->drop();
    if (LoadDone done = std::exchange(loadDone_, nullptr)) done(loaded, error);
    // After the owner has bound the file: the recovered text is an unsaved change of it.
    if (std::optional<Recovered> recovered = std::exchange(pendingRecovered_, std::nullopt))
        putRecoveredIntoView(recovered->text, recovered->path, recovered->base);
    // Last: the keys go on the text as the user will find it.
    if (loaded) loadingKeys_->release();
}

void EditorView::replaceAsOneEdit(const ReplaceConsent& consent, const QString& text) {
    if (!consent.isFor(*this) || isLoading()) return;
    QTextCursor cursor(textView_->document());
    cursor.select(QTextCursor::Document);
    // One edit block: a single undo brings the old text back.
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    longlines::insert(cursor, text);
    cursor.endEditBlock();
}

void EditorView::stopLoading() {
    const bool slicing = !textView_->isUndoRedoEnabled();
    ++loadGeneration_;
    firstLines_.clear();
    if (slicing) textView_->setUndoRedoEnabled(true);
    textView_->setReadOnly(false);
}

void EditorView::insertInSlices(std::shared_ptr<const QString> text, qsizetype from, quint64 generation,
                                std::function<void()> done) {
    if (generation != loadGeneration_) return;
    // The user cancelled: the panel fades out and its cancel puts the earlier text back.
    if (loadingOverlay_ && loadingOverlay_->isDismissing()) return;
    constexpr qsizetype kSlice = 64 * 1024;
    // Slices go in one after another for this long before the window gets its turn: long enough
    // that the turns (each with its repaint) are few, short enough that a key waits little.
    constexpr qint64 kTurnNs = 12'000'000;
    QElapsedTimer turn;
    turn.start();
    const bool firstTurn = from == 0;
    qsizetype end = from;
    QTextCursor cursor(textView_->document());
    do {
        from = end;
        end = std::min(from + kSlice, text->size());
        // Cut after a line break where there is one, so no line is laid out twice; a slice of one
        // long line ends with a piece of it, and the next goes on from there.
        if (end < text->size()) {
            // (Looked for in the slice only: a search from its end back to the text's start would
            // cross the whole of a long line every time.)
            const qsizetype lineEnd = QStringView(*text).mid(from, end - from).lastIndexOf(u'\n');
            if (lineEnd >= 0)
                end = from + lineEnd + 1;
            else if (text->at(end - 1).isHighSurrogate())
                --end;
        }
        cursor.movePosition(QTextCursor::End);
        longlines::insert(cursor, QStringView(*text).mid(from, end - from),
                          from > 0 && text->at(from - 1) != u'\n');
    } while (end < text->size() && turn.nsecsElapsed() < kTurnNs);
    if (firstTurn) showLoadedStart();
    if (end >= text->size()) {
        done();
        return;
    }
    const QPointer<EditorView> self(this);
    QTimer::singleShot(0, this, [self, text, end, generation, done = std::move(done)] {
        if (self) self->insertInSlices(text, end, generation, done);
    });
}

void EditorView::showLoadedStart() {
    // More than a screen is in: it shows at once, from its top, and can be read and scrolled while
    // the rest comes in below it. The caret stays at the start (or wherever the user clicks).
    textView_->setTextCursor(QTextCursor(textView_->document()));
    if (loadingOverlay_) loadingOverlay_->uncover();
}

bool EditorView::isDirty() const {
    // While a file comes in, the text that counts is the one from before, which a cancel brings back.
    if (isLoading()) return dirtyBeforeLoad_;
    return textView_->document()->isModified();
}

// ---- Colours, language, preview -----------------------------------------------------------------

void EditorView::applyColors(const QColor& bg, const QColor& fg) {
    QPalette palette = textView_->palette();
    palette.setColor(QPalette::Base, bg);
    palette.setColor(QPalette::Text, fg);
    textView_->setPalette(palette);
    const bool dark = bg.valueF() < 0.5f;
    storage_->setBaseFG(fg);
    gutter_->applyColors(dark);
}

SyntaxLanguage EditorView::language() const {
    return storage_->language();
}

void EditorView::setLanguage(SyntaxLanguage language) {
    storage_->setLanguage(language);
}

void EditorView::setHighlightDark(bool dark) {
    storage_->setDark(dark);
}

void EditorView::showPreview(const QString& html, const QUrl& baseUrl, const QColor& textColor) {
    delete svgPreview_;
    svgPreview_ = nullptr;
    if (!preview_) {
        preview_ = new QTextBrowser(this);
        // A link to the web or to mail goes to the desktop through the one door every outside link
        // takes (a mail link without its files to attach); the document's own links (relative,
        // file) open in the preview, as the browser would open them itself.
        preview_->setOpenLinks(false);
        QObject::connect(
            preview_, &QTextBrowser::anchorClicked, preview_, [browser = preview_](const QUrl& link) {
                const QString scheme = link.scheme().toLower();
                if (!link.isRelative() && scheme != QLatin1String("file") && scheme != QLatin1String("qrc"))
                    desktoplinks::open(link);
                else
                    browser->setSource(link);
            });
        preview_->setFrameShape(QFrame::NoFrame);
        preview_->stackUnder(modes_->bar());
    }
    QPalette palette = preview_->palette();
    palette.setColor(QPalette::Text,
                     textColor.isValid() ? textColor : QApplication::palette().color(QPalette::Text));
    preview_->setPalette(palette);
    preview_->document()->setBaseUrl(baseUrl);
    // The browser looks for relative images and style sheets in its search paths, not beside the
    // document's base: the file's folder is the one place to look.
    preview_->setSearchPaths(baseUrl.isLocalFile() ? QStringList{baseUrl.toLocalFile()} : QStringList());
    preview_->setHtml(html);
    preview_->setGeometry(rect());
    preview_->show();
    takeKeyboardFromText(preview_);
}

void EditorView::showSvgPreview(const QByteArray& svg, bool dark) {
    if (preview_) preview_->hide();
    delete svgPreview_;
    auto* page = new SvgPage(svg, dark ? QColor(0x0d, 0x0d, 0x10) : QColor(0xf0, 0xf0, 0xf0), this);
    svgPreview_ = page;
    page->stackUnder(modes_->bar());
    page->setGeometry(rect());
    page->show();
    takeKeyboardFromText(page);
}

void EditorView::takeKeyboardFromText(QWidget* page) {
    page->setFocusPolicy(Qt::StrongFocus);
    // Before the text hides: hiding the widget with the keyboard hands it on to whatever comes next
    // in the window, or leaves it with the hidden text.
    page->setFocus(Qt::OtherFocusReason);
    textView_->hide();
}

void EditorView::hidePreview() {
    const QWidget* focus = QApplication::focusWidget();
    const bool pageHadKeyboard =
        focus && ((preview_ && (focus == preview_ || preview_->isAncestorOf(focus))) || focus == svgPreview_);
    textView_->show();
    if (pageHadKeyboard) textView_->setFocus(Qt::OtherFocusReason);
    if (preview_) preview_->hide();
    delete svgPreview_;
    svgPreview_ = nullptr;
}

bool EditorView::isPreviewActive() const {
    return (preview_ && !preview_->isHidden()) || svgPreview_;
}

QWidget* EditorView::keyboardTarget() const {
    if (svgPreview_) return svgPreview_;
    if (preview_ && !preview_->isHidden()) return preview_;
    return textView_;
}

// ---- Layout ----------------------------------------------------------------------------------

void EditorView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // After the tab switch or the window's showing has finished.
    const QPointer<EditorView> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->checkDiskOnShow();
    });
}

void EditorView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutChildren();
}

void EditorView::layoutChildren() {
    QWidget* modeBar = modes_->bar();
    QWidget* findBar = find_->bar();
    const int top = modeBar->isHidden() ? 0 : kModeBarHeight;
    const int findH = findBar ? kFindBarHeight : 0;
    const int avail = std::max(height() - top - findH, 0);
    const int gutterWidth = gutter_->wantedWidth();
    gutter_->setGeometry(0, top + findH, gutterWidth, avail);
    textView_->setGeometry(gutterWidth, top + findH, std::max(width() - gutterWidth, 0), avail);
    modeBar->setGeometry(0, 0, width(), kModeBarHeight);
    if (findBar) findBar->setGeometry(0, top, width(), kFindBarHeight);
    if (preview_) preview_->setGeometry(rect());
    if (svgPreview_) svgPreview_->setGeometry(rect());
    if (loadingOverlay_) loadingOverlay_->setGeometry(loadingOverlay_->placeIn(rect()));
}
