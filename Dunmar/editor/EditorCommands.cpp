/*
 * Carries out the header's editor commands for the active tab through the host, which answers for
 * the tabs, their URLs, the preview button and the toasts. Previewing, and printing a rendered
 * page, both build their page with buildPreviewHTML from the view's current text, and the file's
 * extension picks the kind of page. Formatting reindents JSON in-process; any other language runs
 * an external formatter whose answer is applied later through late::land, and only while the view
 * still holds the same document and text. Printing goes through choosePrinter, which the
 * constructor sets to the printing backend's dialog and which may be replaced.
 */
#include "editor/EditorCommands.h"

#include "editor/EditorCommandsHost.h"
#include "editor/EditorTextView.h"
#include "editor/EditorView.h"
#include "editor/Formatters.h"
#include "editor/JsonReindent.h"
#include "editor/LongLines.h"
#include "editor/MarkdownToHtml.h"
#include "editor/PreviewPages.h"
#include "editor/PrintModal.h"
#include "editor/SyntaxTextStorage.h"
#include "localisation/Loc.h"
#include "localisation/PlatformTexts.h"
#include "platform/DialogFocus.h"
#include "platform/LateResult.h"
#include "platform/PrintingBackend.h"
#include "theme/ThemeColors.h"

#include <QFileInfo>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Its own: a formatter's word must never take the place of a found update, which the user would
// then not hear of again until the next check, days later.
const QString kToastId = QStringLiteral("editorFormatToast");
const QColor kGrey = QColor::fromRgbF(0.35f, 0.35f, 0.35f);
const QColor kRed = QColor::fromRgbF(0.6f, 0.2f, 0.18f);
const QColor kGreen = QColor::fromRgbF(0.18f, 0.55f, 0.34f);

// The path's suffix, lower-cased, so "Notes.MD" gives "md"; an empty URL gives an empty string.
QString extensionOf(const QUrl& url) {
    return url.isEmpty() ? QString() : QFileInfo(url.path()).suffix().toLower();
}

} // namespace

// searchDirs starts from the formatters' default directories and can be changed before a format
// runs.
EditorCommands::EditorCommands(EditorCommandsHost& host, QObject* parent)
    : QObject(parent), searchDirs(formatters::defaultSearchDirs()), host_(host) {
    // Default printer choice: when the printing backend is missing, it shows a red toast with the
    // module's fault for 8 seconds and returns none, which print() treats as a cancel.
    choosePrinter = [this](QWidget* parent) -> std::unique_ptr<QPagedPaintDevice> {
        const LoadedModule<PrintingBackend>& module = printingModule();
        PrintingBackend* printing = module.backend;
        if (!printing) {
            host_.showToast(
                Loc::toastError,
                [fault = *module.fault] { return Loc::printUnavailable(moduleFaultText(fault)); }, kRed, 8,
                kToastId);
            return nullptr;
        }
        // Held for the length of the dialog call.
        const KeyboardReturn keyboardReturn(parent);
        return printing->choosePrinter(parent);
    };
}

EditorCommands::~EditorCommands() = default;

// Previews and printed pages follow the terminal's background, converted component by component to
// a QColor.
bool EditorCommands::isDark() const {
    const ColorRGBA& bg = kTerminalBackground;
    return previewpages::isDarkBackground(
        QColor::fromRgbF(float(bg.r), float(bg.g), float(bg.b), float(bg.a)));
}

// Every toast from these commands carries the format badge and the shared identifier.
void EditorCommands::toast(const LocText& text, const QColor& color, double seconds) {
    host_.showToast(Loc::editorFormatBadge, text, color, seconds, kToastId);
}

// ---- Previews ---------------------------------------------------------------------------------------

bool EditorCommands::isTabPreviewable(int index) const {
    // An out-of-range index, or a tab with no file URL, is never previewable.
    if (index < 0 || index >= host_.tabCount()) return false;
    const QUrl url = host_.editorURL(index);
    return !url.isEmpty() && previewpages::isPreviewableExtension(extensionOf(url));
}

std::optional<QString> EditorCommands::buildPreviewHTML(int index) const {
    EditorView* view = host_.editorView(index);
    if (!view) return std::nullopt;
    const QString text = view->text();
    // HTML and SVG pass through unchanged, Markdown and CSV are converted with the dark-or-light
    // flag, and no kind gives none.
    switch (previewpages::kindForExtension(extensionOf(host_.editorURL(index)))) {
    case previewpages::Kind::html:
    case previewpages::Kind::svg:
        return text;
    case previewpages::Kind::markdown:
        return markdownToHTML(text, isDark());
    case previewpages::Kind::csv:
        return previewpages::csvToHTML(text, isDark());
    case previewpages::Kind::none:
        return std::nullopt;
    }
    // Reached only for a value outside the enumerators.
    return std::nullopt;
}

void EditorCommands::togglePreview() {
    const int t = host_.activeTab();
    if (!host_.isEditorTab(t)) return;
    EditorView* view = host_.editorView(t);
    if (!view) return;
    // A second press turns the preview off: first the tab's flag, then the view, then the header
    // button.
    if (host_.isPreviewActive(t)) {
        host_.setPreviewActive(t, false);
        view->hidePreview();
        host_.setHeaderPreviewActive(false);
        return;
    }
    const std::optional<QString> page = buildPreviewHTML(t);
    // Without a page (no view, or no previewable kind) the preview stays off and the header is
    // left untouched.
    if (!page) return;
    const QUrl url = host_.editorURL(t);
    const QUrl base = url.isEmpty() ? QUrl() : url.adjusted(QUrl::RemoveFilename);
    host_.setPreviewActive(t, true);
    // SVG goes to its own renderer as bytes, and HTML keeps its own colours; Markdown and CSV
    // pages get the theme's text colour.
    switch (previewpages::kindForExtension(extensionOf(url))) {
    case previewpages::Kind::svg:
        view->showSvgPreview(page->toUtf8(), isDark());
        break;
    case previewpages::Kind::html:
        view->showPreview(*page, base);
        break;
    default:
        view->showPreview(*page, base, previewpages::pageTextColor(isDark()));
        break;
    }
    host_.setHeaderPreviewActive(true);
}

// ---- Formatting -------------------------------------------------------------------------------------

void EditorCommands::replaceEditorContent(EditorView* view, const QString& madeFor, const QString& text) {
    // Only into the document the text was made from: another file opened or reloaded into the
    // tab meanwhile is not the one the user asked to format.
    ReplaceDoor::pass(
        *view, {replacing::Path::formatterAnswer, QString()},
        [view, &text](const ReplaceConsent& consent) { view->replaceAsOneEdit(consent, text); }, {}, madeFor);
}

// Checked by identity against each open tab's view, so a view that still exists but has left its
// tab counts as gone.
bool EditorCommands::holdsEditor(const EditorView* view) const {
    // A closed tab's view lives on through its fade, holding no tab.
    if (!view) return false;
    for (int i = 0; i < host_.tabCount(); ++i)
        if (host_.editorView(i) == view) return true;
    return false;
}

void EditorCommands::formatCurrentDocument() {
    const int t = host_.activeTab();
    const QPointer<EditorView> view = host_.editorView(t);
    // The language decides how to format, so a view without syntax storage gets a grey toast
    // instead.
    if (!view || !view->syntaxStorage()) {
        toast(Loc::editorNoEditorTab, kGrey, 6);
        return;
    }
    const SyntaxLanguage language = view->syntaxStorage()->language();
    const QString text = view->text();
    // JSON is reindented at once, on this thread, so its replace uses the document id that was
    // just read.
    if (language == SyntaxLanguage::json) {
        const std::optional<QString> formatted = reindentJson(text);
        if (!formatted) {
            toast(Loc::editorJsonInvalid, kRed, 5);
            return;
        }
        replaceEditorContent(view, view->documentId(), *formatted);
        toast(Loc::editorJsonFormatted, kGreen, 2);
        return;
    }
    const std::optional<formatters::Formatter> formatter =
        formatters::externalFormatter(language, extensionOf(host_.editorURL(t)));
    if (!formatter) {
        const std::string name = syntaxlanguage::rawValue(language).toStdString();
        toast([name] { return Loc::editorNoFormatter(name); }, kGrey, 3);
        return;
    }
    // The tool is looked for in searchDirs; when it is missing, the toast shows the formatter's
    // hint.
    const std::optional<QString> tool = formatters::findExecutable(formatter->tool, searchDirs);
    if (!tool) {
        toast([hint = formatter->hint] { return Loc::editorToolNotFound(hint().toStdString()); }, kRed, 6);
        return;
    }
    // Lets the callback see whether this object was destroyed while the process ran.
    const QPointer<EditorCommands> self(this);
    // Parented to this object and deleted later by the done callback; the child's PATH is built by
    // formatterPath from searchDirs and the inherited PATH.
    auto* run = new FormatterProcess(*tool, formatter->args,
                                     formatters::formatterPath(searchDirs, qEnvironmentVariable("PATH")),
                                     formatterTimeLimitMs, this);
    // The result goes to the document it was made from, and replaces the text only while it is
    // still the text that was formatted: what the user typed meanwhile is never lost to an older
    // version. A closed tab's result goes with it.
    // The document and its text, as the formatter was given them.
    const QString document = view->documentId();
    // The key joins the document id and the text with a NUL, so id "d1" and text "x" give "d1\0x".
    // The getter rebuilds that key from the view as it stands when the answer arrives, or gives
    // none once this object or the tab is gone.
    const late::Target formatted(view, document + QChar(0) + text, [self, view]() -> std::optional<QString> {
        if (!self || !self->holdsEditor(view)) return std::nullopt;
        return view->documentId() + QChar(0) + view->text();
    });
    auto done = [self, view, formatted, run, document, text](FormatterProcess::Result result) {
        // deleteLater rather than delete, because this callback may be running inside the process
        // object.
        run->deleteLater();
        if (!self) return;
        late::land(
            late::Path::formatterOutput, formatted,
            [&] {
                // The text is still what was formatted: a failed run shows its error, and a result
                // identical to the text leaves the text untouched.
                if (!result.ok) {
                    self->toast(result.error, kRed, 6);
                    return;
                }
                if (result.text != text) replaceEditorContent(view, document, result.text);
                self->toast(Loc::editorFormatDone, kGreen, 2);
            },
            [&] {
                // The text changed meanwhile, so the result is dropped; the toast is shown only
                // while the tab is still open.
                if (self->holdsEditor(view)) self->toast(Loc::editorTextChangedFormatDropped, kRed, 6);
            });
    };
    // The text is the formatter's input, and done receives its Result.
    run->start(text, std::move(done));
}

// ---- Printing ---------------------------------------------------------------------------------------

void EditorCommands::printCurrentTab() {
    const int t = host_.activeTab();
    // An in-range tab and a content view for the panel to lie over are both needed.
    if (t < 0 || t >= host_.tabCount() || !host_.contentView()) return;
    const bool isEditor = host_.isEditorTab(t);
    // A terminal tab gets an empty URL, so buildPrintOptions sees no extension.
    const QUrl url = isEditor ? host_.editorURL(t) : QUrl();
    const QPointer<EditorCommands> self(this);
    PrintModal::show(
        host_.contentView(), buildPrintOptions(isEditor, extensionOf(url), url),
        [self](const PrintAction& action) {
            // The choice is carried out only while this object lives; the panel's cancel does
            // nothing.
            if (self) self->executePrintAction(action);
        },
        [] {});
}

void EditorCommands::print(const std::function<void(QPagedPaintDevice&)>& render) {
    QWidget* parent = host_.contentView() ? host_.contentView()->window() : nullptr;
    // A null printer (a cancelled dialog, a missing backend, or no choosePrinter) means nothing is
    // rendered.
    const std::unique_ptr<QPagedPaintDevice> printer = choosePrinter ? choosePrinter(parent) : nullptr;
    if (printer) render(*printer);
}

void EditorCommands::executePrintAction(const PrintAction& action) {
    // Uses the tab that is active when the choice arrives, not the one that was active when the
    // panel opened.
    const int t = host_.activeTab();
    switch (action.kind) {
    case PrintAction::Kind::renderedHTML: {
        // The page of the text as it stands, unsaved edits included.
        const QString page = buildPreviewHTML(t).value_or(QString());
        if (previewpages::kindForExtension(extensionOf(action.url)) == previewpages::Kind::svg) {
            const QByteArray svg = page.toUtf8();
            print([&svg](QPagedPaintDevice& printer) {
                QSvgRenderer renderer(svg);
                QPainter painter(&printer);
                if (!renderer.isValid() || !painter.isActive()) return;
                // The drawing keeps its proportions, as large as the page allows.
                const QRect printable = printer.pageLayout().paintRectPixels(printer.logicalDpiX());
                const QRectF pageRect = QRectF(printable).translated(-printable.topLeft());
                QSizeF size = renderer.defaultSize();
                // An SVG with no size of its own fills the whole page.
                if (size.isEmpty()) size = pageRect.size();
                // A 200×100 drawing on a 600×800 area scales to 600×300 and is drawn at the top
                // left.
                size.scale(pageRect.size(), Qt::KeepAspectRatio);
                renderer.render(&painter, QRectF(pageRect.topLeft(), size));
            });
            return;
        }
        // Relative references in the page resolve against the action's URL.
        const QUrl base = action.url.isEmpty() ? QUrl() : action.url;
        print([&page, &base](QPagedPaintDevice& printer) {
            QTextDocument document;
            document.setBaseUrl(base);
            document.setHtml(page);
            document.print(&printer);
        });
        return;
    }
    case PrintAction::Kind::sourceCode: {
        const QPointer<EditorView> view = host_.editorView(t);
        if (!view) return;
        // Printed as shown: the text's font and its highlighting colours.
        print([view](QPagedPaintDevice& printer) {
            // The view may close while the dialog is open; nothing is printed then.
            if (view) view->textView()->print(&printer);
        });
        return;
    }
    case PrintAction::Kind::terminal: {
        // The screen's rows become a page in the theme's colours; a tab that isn't a terminal
        // gives no rows.
        const QString page = previewpages::terminalPrintHTML(host_.activeTerminalScreen(), isDark());
        print([&page](QPagedPaintDevice& printer) {
            QTextDocument document;
            document.setHtml(page);
            document.print(&printer);
        });
        return;
    }
    }
}
