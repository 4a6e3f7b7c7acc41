// Printing: the choices per tab, the print panel, and real PDFs of a source, a rendered page and
// a terminal screen, read back with pdftotext.
#include "CommandsTestHost.h"
#include "chrome/BaseHoverButton.h"
#include "chrome/ChromeAnimation.h"
#include "editor/EditorCommands.h"
#include "editor/PrintModal.h"
#include "support/Artifacts.h"
#include "support/Waits.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <gtest/gtest.h>

using editortest::CommandsHost;

namespace {

// Keeps the labels in the options' order, so comparing with an expected list checks both which
// choices appear and the order they come in.
QStringList labels(const std::vector<PrintOption>& options) {
    QStringList out;
    for (const PrintOption& o : options) out << o.label();
    return out;
}

// Runs pdftotext with -layout and "-" as the output, so the text comes back on standard output; if
// the process does not finish within 20 seconds, or never starts, a marker string comes back
// instead, so the callers' contains checks fail rather than hang.
QString pdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(20000)) return QStringLiteral("(pdftotext did not finish)");
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The printer the print dialog gives, set to write a PDF.
std::unique_ptr<QPrinter> pdfPrinter(const QString& path) {
    // High resolution and PDF output, so printing goes to the file at path instead of a physical
    // printer.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    return printer;
}

// Members initialise in declaration order: commands needs host already built, and pdf needs dir,
// so moving these fields would hand them unconstructed objects.
class Printing : public testing::Test {
protected:
    CommandsHost host;
    EditorCommands commands{host};
    QTemporaryDir dir;
    QString pdf = dir.filePath("out.pdf");
    // Counts the calls to choosePrinter, so a test can tell whether a print was started and how
    // many times.
    int prints = 0;

    void SetUp() override {
        // Every print goes to the same PDF without a dialog, and each call overwrites it, so
        // pdfText always reads the latest print.
        commands.choosePrinter = [this](QWidget*) -> std::unique_ptr<QPagedPaintDevice> {
            ++prints;
            return pdfPrinter(pdf);
        };
    }
    // Null once no PrintModal child is left on the content, which lets tests check whether the
    // panel is still open or has been opened again.
    PrintModal* modal() const { return host.content.findChild<PrintModal*>(); }
};

} // namespace

// Without an editor, only the terminal choice is offered whatever the extension; a file type with
// its own rendering gets that choice first and source code second.
TEST(PrintChoices, PerTabAndExtension) {
    const QUrl url = QUrl::fromLocalFile(QStringLiteral("/tmp/a.md"));
    const struct {
        bool editor;
        const char* ext;
        QStringList expected;
    } cases[] = {
        {false, "md", {"Print Terminal"}},
        {true, "md", {"Print Formatted", "Print Source Code"}},
        {true, "mkd", {"Print Formatted", "Print Source Code"}},
        {true, "htm", {"Print Preview", "Print Source Code"}},
        {true, "svg", {"Print SVG Image", "Print Source Code"}},
        {true, "csv", {"Print as Table", "Print Source Code"}},
        {true, "txt", {"Print Source Code"}},
        {true, "", {"Print Source Code"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ext);
        const std::vector<PrintOption> options = buildPrintOptions(c.editor, QString::fromLatin1(c.ext), url);
        EXPECT_EQ(labels(options), c.expected);
    }
    // Beyond the labels, the rendered choice has to carry the tab's URL so the print knows which
    // file it renders.
    const std::vector<PrintOption> md = buildPrintOptions(true, QStringLiteral("md"), url);
    EXPECT_EQ(md[0].action, (PrintAction{PrintAction::Kind::renderedHTML, url}));
    EXPECT_EQ(md[1].action.kind, PrintAction::Kind::sourceCode);
    EXPECT_EQ(buildPrintOptions(false, {}, {})[0].action.kind, PrintAction::Kind::terminal);
}

TEST_F(Printing, ThePanelsGeometryAndItsWayOut) {
    host.addEditor(QStringLiteral("# Notes\n\nSome text to print."), SyntaxLanguage::markdown,
                   dir.filePath("a.md"));
    host.content.show();
    std::vector<PrintAction> chosen;
    int cancelled = 0;
    PrintModal* one = PrintModal::show(
        &host.content, buildPrintOptions(false, {}, {}), [&](const PrintAction& a) { chosen.push_back(a); },
        [&] { ++cancelled; });
    // With one option the numbers add up as: 20 margin, option at y 94 with height 36, an 8 gap to
    // Cancel at 138 with height 28, ending at 166, plus a 20 margin gives 186; width 280 is 320
    // minus two margins of 20.
    EXPECT_EQ(one->geometry(), host.content.rect());
    EXPECT_EQ(one->panel()->size(), QSize(320, 186));
    EXPECT_EQ(one->panel()->geometry().center(), host.content.rect().center());
    EXPECT_EQ(one->optionButtons()[0]->geometry(), QRect(20, 94, 280, 36));
    EXPECT_EQ(one->cancelButton()->geometry(), QRect(20, 138, 280, 28));

    // The backdrop swallows clicks; only the buttons close the panel.
    QTest::mouseClick(one, Qt::LeftButton, {}, QPoint(5, 5));
    // Lets any deferred close run before checking that the panel is still the one shown.
    testsupport::drainEvents();
    EXPECT_EQ(modal(), one);
    // QPointer turns null when the modal is deleted, so waiting on it proves the panel removed
    // itself after Cancel.
    QPointer<PrintModal> gone = one;
    QTest::mouseClick(one->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(cancelled, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !gone; }, testsupport::kPatienceMs));

    // Releasing outside a pressed button selects nothing; a click selects and the panel goes first.
    commands.printCurrentTab();
    // The markdown tab has two options, so the panel is 44 taller than with one: another 36 button
    // plus its 8 gap, giving 230.
    PrintModal* two = modal();
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->panel()->size(), QSize(320, 230));
    // Waits for the fade-in to reach full opacity, so the snapshot shows the finished panel.
    ASSERT_TRUE(QTest::qWaitFor([&] { return chrome::widgetAlpha(two) >= 1.0; }, testsupport::kPatienceMs));
    testsupport::snapshot(&host.content).save(testsupport::artifactsDir() + "/print-modal.png");
    BaseHoverButton* rendered = two->optionButtons()[0];
    QTest::mousePress(rendered, Qt::LeftButton, {}, QPoint(10, 10));
    // Releasing at x 400 is outside the 280-wide button, which cancels the press.
    QTest::mouseRelease(rendered, Qt::LeftButton, {}, QPoint(400, 10));
    EXPECT_EQ(prints, 0);
    gone = two;
    // Checks the panel is already gone or hidden when the printer is asked for; returning no
    // device means nothing is written to the PDF.
    commands.choosePrinter = [&](QWidget*) -> std::unique_ptr<QPagedPaintDevice> {
        EXPECT_TRUE(!gone || !gone->isVisible());
        ++prints;
        return nullptr;
    };
    QTest::mouseClick(rendered, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitFor([&] { return prints == 1; }, testsupport::kPatienceMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !gone; }, testsupport::kPatienceMs));
}

// All three prints overwrite the same PDF, so each one is read back before the next print, and the
// count ends at 3.
TEST_F(Printing, SourceRenderedPageAndTerminalToPdf) {
    EditorView* view = host.addEditor(QStringLiteral("def hello():\n    return 42\n"), SyntaxLanguage::python,
                                      dir.filePath("hello.py"));
    commands.executePrintAction({PrintAction::Kind::sourceCode, {}});
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("return 42")));

    // The rendered page of the text as it stands, not as saved.
    host.addEditor(QStringLiteral("# Heading\n\nSome **bold** words & <tags>.\n"), SyntaxLanguage::markdown,
                   dir.filePath("notes.md"));
    host.editorView(1)->textView()->moveCursor(QTextCursor::End);
    host.editorView(1)->textView()->insertPlainText(QStringLiteral("\nUnsaved line.\n"));
    // The second tab has unsaved text, so finding that line in the output shows the print used the
    // text in the editor.
    commands.executePrintAction({PrintAction::Kind::renderedHTML, host.editorURL(1)});
    const QString page = pdfText(pdf);
    EXPECT_TRUE(page.contains(QStringLiteral("Heading")));
    // The ampersand and angle brackets come out as written, so they are escaped rather than read
    // as markup, and the bold markers are gone.
    EXPECT_TRUE(page.contains(QStringLiteral("Some bold words & <tags>.")));
    EXPECT_TRUE(page.contains(QStringLiteral("Unsaved line.")));
    EXPECT_FALSE(page.contains(QStringLiteral("**")));

    // Markup-like text on the terminal screen has to print literally, not as bold HTML.
    host.addTerminal(
        {QStringLiteral("$ echo <b>hi</b>"), QStringLiteral("<b>hi</b>  "), QStringLiteral("$")});
    commands.executePrintAction({PrintAction::Kind::terminal, {}});
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("$ echo <b>hi</b>")));
    EXPECT_EQ(prints, 3);
    (void)view;
}

TEST_F(Printing, PreviewTogglesOnlyForPreviewableFiles) {
    host.addEditor(QStringLiteral("plain"), SyntaxLanguage::none);
    EXPECT_FALSE(commands.isTabPreviewable(0));
    commands.togglePreview();
    EXPECT_FALSE(host.tabs[0].preview);
    // Indices outside the tab list, negative or too large, are not previewable.
    EXPECT_FALSE(commands.isTabPreviewable(-1));
    EXPECT_FALSE(commands.isTabPreviewable(7));

    // The extension is upper case yet still counts as markdown.
    EditorView* md =
        host.addEditor(QStringLiteral("# Title"), SyntaxLanguage::markdown, dir.filePath("README.MD"));
    EXPECT_TRUE(commands.isTabPreviewable(1));
    // The toggle acts on the tab just added, as tabs[1] shows; toggling twice turns the tab flag,
    // the header flag and the view's preview back off.
    commands.togglePreview();
    EXPECT_TRUE(host.tabs[1].preview);
    EXPECT_TRUE(host.headerPreview);
    EXPECT_TRUE(md->isPreviewActive());
    commands.togglePreview();
    EXPECT_FALSE(host.tabs[1].preview);
    EXPECT_FALSE(host.headerPreview);
    EXPECT_FALSE(md->isPreviewActive());

    // An HTML file's relative image resolves in the file's folder.
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(dir.filePath("dot.png")));
    EditorView* html = host.addEditor(QStringLiteral("<p><img src=\"dot.png\" width=\"8\" height=\"8\"></p>"),
                                      SyntaxLanguage::html, dir.filePath("page.html"));
    commands.togglePreview();
    auto* browser = html->findChild<QTextBrowser*>();
    ASSERT_NE(browser, nullptr);
    // A relative URL handed to loadResource; non-empty bytes show it was found next to page.html.
    const QVariant image =
        browser->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("dot.png")));
    EXPECT_TRUE(image.isValid() && !image.toByteArray().isEmpty());

    EditorView* svg = host.addEditor(
        QStringLiteral(
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><rect width=\"10\" "
            "height=\"10\" fill=\"red\"/></svg>"),
        SyntaxLanguage::xml, dir.filePath("dot.svg"));
    commands.togglePreview();
    EXPECT_TRUE(svg->isPreviewActive());
    // isVisibleTo tests visibility relative to the view, so it works without the view being shown
    // on screen.
    EXPECT_FALSE(svg->textView()->isVisibleTo(svg));
}

// A screen reader hears the print sheet as a dialog named by its title, with the keyboard on the
// sheet itself (no way of printing is the default), and reads every button on it, Cancel too, as
// one the focus can go to: Tab takes it there, and the reader hears it focused.
TEST_F(Printing, TheSheetIsADialogWhoseEveryButtonCanTakeTheFocus) {
    host.addEditor(QStringLiteral("# Notes\n"), SyntaxLanguage::markdown, dir.filePath("a.md"));
    host.content.show();
    // The window has to be active for the focus and the key clicks below to reach the sheet.
    QApplication::setActiveWindow(&host.content);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host.content));
    int cancelled = 0;
    PrintModal* sheet = PrintModal::show(
        &host.content, buildPrintOptions(true, QStringLiteral("md"), {}), [](const PrintAction&) {},
        [&] { ++cancelled; });
    QAccessibleInterface* said = QAccessible::queryAccessibleInterface(sheet);
    ASSERT_NE(said, nullptr);
    EXPECT_EQ(said->role(), QAccessible::Dialog);
    EXPECT_EQ(said->text(QAccessible::Name), QStringLiteral("Print"));
    // Focus on the sheet rather than on an option means no key prints by default.
    EXPECT_EQ(QApplication::focusWidget(), sheet) << "the sheet does not have the keyboard";

    QList<QWidget*> buttons;
    for (BaseHoverButton* b : sheet->optionButtons()) buttons << b;
    // Options first and Cancel last, which matches the Tab order the loop below relies on.
    buttons << sheet->cancelButton();
    for (QWidget* button : buttons) {
        SCOPED_TRACE(button->accessibleName().toStdString());
        QAccessibleInterface* b = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->role(), QAccessible::Button);
        EXPECT_TRUE(b->state().focusable) << "the reader hears no focusable state";
        EXPECT_FALSE(b->state().focused);
    }
    QAccessibleInterface* cancel = QAccessible::queryAccessibleInterface(sheet->cancelButton());
    EXPECT_EQ(cancel->text(QAccessible::Name), QStringLiteral("Cancel"));
    // One Tab per button, starting from the sheet: the markdown tab's two options plus Cancel take
    // three presses, and the last lands on Cancel.
    for (int i = 0; i < buttons.size(); ++i) QTest::keyClick(host.content.windowHandle(), Qt::Key_Tab);
    EXPECT_TRUE(sheet->cancelButton()->hasFocus()) << "Tab did not reach Cancel";
    EXPECT_TRUE(cancel->state().focused);
    // Space presses the focused Cancel, which runs the cancel callback exactly once.
    QTest::keyClick(host.content.windowHandle(), Qt::Key_Space);
    EXPECT_EQ(cancelled, 1);
}
