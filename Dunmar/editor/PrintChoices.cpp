/*
 * Picks the print choices for a tab: a terminal tab gets only its screen, an editor tab its
 * source, and for a previewable extension its rendered page first, with a label that names the
 * kind of preview.
 */
#include "editor/PrintChoices.h"

#include "editor/PreviewPages.h"
#include "localisation/Loc.h"

std::vector<PrintOption> buildPrintOptions(bool isEditor, const QString& ext, const QUrl& url) {
    using Kind = PrintAction::Kind;
    if (!isEditor) return {{Loc::editorPrintTerminal, {Kind::terminal, {}}}};
    const PrintOption source{Loc::editorPrintSource, {Kind::sourceCode, {}}};
    LocText rendered;
    switch (previewpages::kindForExtension(ext)) {
    case previewpages::Kind::markdown:
        rendered = Loc::editorPrintFormatted;
        break;
    case previewpages::Kind::html:
        rendered = Loc::editorPrintPreview;
        break;
    case previewpages::Kind::svg:
        rendered = Loc::editorPrintSvg;
        break;
    case previewpages::Kind::csv:
        rendered = Loc::editorPrintTable;
        break;
    // An extension with no preview gives the source alone.
    case previewpages::Kind::none:
        return {source};
    }
    return {{rendered, {Kind::renderedHTML, url}}, source};
}
