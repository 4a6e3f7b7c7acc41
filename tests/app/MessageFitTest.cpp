// Every message of the program is read whole where it is shown: each text of the localisation
// tables, in every language, with the longest names it may carry (a 60-character program name, a
// 100-character path, in turn for each name it takes), is laid out in each kind of message the program has
// (the sheet, the toast, the download's toast, the editor's warning and loading panels) in a window of the
// smallest size the program allows. No line may be cut, no text may lie outside its card or under a button,
// and the card stays inside the window. A new text is in the tables and so in this test.
#include "app/ToastService.h"
#include "app/ending/EndingQuestion.h"
#include "app/updater/DownloadProgressToast.h"
#include "app/window/ContentView.h"
#include "app/window/WindowPlacement.h"
#include "chrome/AlertSheetView.h"
#include "chrome/ChromeTestSupport.h"
#include "chrome/FooterBarView.h"
#include "chrome/HeaderBarView.h"
#include "chrome/WrappedText.h"
#include "editor/EditorAlertOverlay.h"
#include "localisation/LanguageFonts.h"
#include "localisation/LocFormat.h"
#include "localisation/LocTable.h"
#include "support/TestLanguage.h"

#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A program name and a path as long as real ones get.
const QString kProgram = QStringLiteral("render-thumbnails-for-the-whole-photo-library-at-full-size60");
const QString kPath = QStringLiteral("/home/user/projects/customer-portal/src/components/settings/"
                                     "NotificationPreferencesPanel.test.tsx");

// The text with its placeholders filled: "%@" with the path and the program's name in turn, "%d"
// with a large count.
QString filledText(std::string_view format) {
    QByteArray utf8;
    int names = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && (format[i + 1] == '@' || format[i + 1] == 'd')) {
            if (format[i + 1] == 'd')
                utf8 += "1048576";
            else
                utf8 += ((names++ % 2 == 0) ? kPath : kProgram).toUtf8();
            ++i;
            continue;
        }
        utf8 += format[i];
    }
    return QString::fromUtf8(utf8);
}

// Where `widget` shows on `ancestor`: its rectangle there, cut by every scroller between them.
QRect shownIn(const QWidget* widget, const QWidget* ancestor) {
    QRect shown(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
    for (const QWidget* up = widget->parentWidget(); up && up != ancestor; up = up->parentWidget())
        shown &= QRect(up->mapTo(ancestor, QPoint(0, 0)), up->size());
    return shown;
}

// The faults of one message as laid out over `host`: its card `card` must lie inside the host;
// every text in it must be whole, inside the card and clear of the `parts` (buttons, a badge).
QStringList faultsOf(const QWidget* host, const QWidget* card, const QList<QWidget*>& parts) {
    QStringList faults;
    const QRect cardRect = shownIn(card, host);
    if (!host->rect().contains(cardRect))
        faults << QStringLiteral("the card %1,%2 %3x%4 leaves the window")
                      .arg(cardRect.x())
                      .arg(cardRect.y())
                      .arg(cardRect.width())
                      .arg(cardRect.height());
    for (const chrome::WrappedText* text : card->findChildren<chrome::WrappedText*>()) {
        // A text some languages leave empty (a plural's ending) has nothing to show.
        if (!text->isVisibleTo(card) || text->text().isEmpty()) continue;
        const QString words = text->text().left(80);
        if (!text->isWhole())
            faults
                << QStringLiteral("cut: %1x%2 for \"%3\"").arg(text->width()).arg(text->height()).arg(words);
        // A text in a scroller is read by scrolling it: the scroller's frame is where it shows, and
        // its range must reach the whole text.
        const QWidget* place = text;
        for (const QWidget* up = text->parentWidget(); up && up != card; up = up->parentWidget())
            if (const auto* scroll = qobject_cast<const QScrollArea*>(up)) {
                place = scroll;
                const QRect inContent(text->mapTo(scroll->widget(), QPoint(0, 0)), text->size());
                const QRect content(QPoint(0, 0), scroll->widget()->size());
                if (!content.contains(inContent) || scroll->widget()->width() > scroll->viewport()->width() ||
                    scroll->verticalScrollBar()->maximum() < content.height() - scroll->viewport()->height())
                    faults << QStringLiteral("its scroller does not reach all of \"%1\"").arg(words);
            }
        const QRect shown = shownIn(place, host);
        if (shown.isEmpty()) faults << QStringLiteral("not shown: \"%1\"").arg(words);
        if (!cardRect.contains(shown)) faults << QStringLiteral("outside its card: \"%1\"").arg(words);
        for (const QWidget* part : parts)
            if (part && part->isVisibleTo(card) && shown.intersects(shownIn(part, host)))
                faults << QStringLiteral("under \"%1\": \"%2\"").arg(part->accessibleName(), words);
    }
    return faults;
}

// The warning's sign as drawn: its glyph's ink lies inside the panel and clear of every text and of
// the button.
QStringList signFaults(const EditorAlertOverlay& warning) {
    const QLabel* sign = warning.sign();
    const QWidget* panel = warning.panel();
    if (!sign || !sign->isVisibleTo(panel)) return {QStringLiteral("no sign")};
    QImage ink(sign->size(), QImage::Format_ARGB32_Premultiplied);
    ink.fill(Qt::transparent);
    const_cast<QLabel*>(sign)->render(&ink, QPoint(), QRegion(), QWidget::DrawChildren);
    QRect glyph;
    for (int y = 0; y < ink.height(); ++y)
        for (int x = 0; x < ink.width(); ++x)
            if (qAlpha(ink.pixel(x, y)) > 0) glyph |= QRect(x, y, 1, 1);
    if (glyph.isEmpty()) return {QStringLiteral("the sign draws nothing")};
    const QRect drawn = glyph.translated(sign->mapTo(panel, QPoint(0, 0)));
    QStringList faults;
    if (!panel->rect().contains(drawn)) faults << QStringLiteral("the sign leaves the panel");
    for (const QWidget* part : panel->findChildren<QWidget*>())
        if (part != sign && part->isVisibleTo(panel) &&
            (qobject_cast<const chrome::WrappedText*>(part) || qobject_cast<const QScrollArea*>(part) ||
             part == warning.actionButton()) &&
            drawn.intersects(shownIn(part, panel)))
            faults << QStringLiteral("the sign lies on %1").arg(part->metaObject()->className());
    return faults;
}

// The sheet's sign, drawn on the panel: inside it, clear of the texts and of the answers.
QStringList sheetSignFaults(const AlertSheetView& sheet) {
    const QRect sign = sheet.signRect();
    if (sign.isEmpty()) return {QStringLiteral("no sign")};
    QStringList faults;
    const QWidget* panel = sheet.panel();
    if (!panel->rect().contains(sign)) faults << QStringLiteral("the sign leaves the panel");
    if (sign.intersects(shownIn(sheet.bodyScroll(), panel)))
        faults << QStringLiteral("the sign lies on the texts");
    for (const QWidget* answer : sheet.answerButtons())
        if (sign.intersects(shownIn(answer, panel))) faults << QStringLiteral("the sign lies on an answer");
    return faults;
}

// The window's content at the smallest size, and the editor's part of it between the bars.
QSize smallestContent() {
    return QSize(static_cast<int>(placement::kMinWindowWidth), static_cast<int>(placement::kMinWindowHeight));
}
QSize smallestEditor() {
    return smallestContent() -
           QSize(0, ContentView::kArrowStripHeight + HeaderBarView::barHeight + FooterBarView::barHeight);
}

} // namespace

TEST(MessageFit, EveryTextFitsEveryKindOfMessageInEveryLanguageInTheSmallestWindow) {
    testsupport::TestLanguage language("en");
    QWidget content;
    content.resize(smallestContent());
    // The notices in a window of their own: in one window they wait, hidden, while the sheet shows.
    QWidget noticeContent;
    noticeContent.resize(smallestContent());
    noticeContent.show();
    QWidget editor;
    editor.resize(smallestEditor());
    content.show();
    editor.show();

    // The text each message shows, changed below; every message reads it again on each announced
    // change of language, as it does for a real one.
    QString current;
    const LocText shown = [&current] { return current; };
    QString badge;

    AlertSheetView* sheet =
        AlertSheetView::show(&content, Question::unsavedChanges, shown, shown,
                             {{.label = Loc::unsavedCancel, .isCancel = true},
                              {.label = Loc::unsavedDiscard},
                              {.label = Loc::unsavedSave, .accent = true, .isDefault = true}});
    ASSERT_NE(sheet, nullptr);
    ToastService toasts(&noticeContent);
    QWidget* toast = toasts.showGenericToast([&badge] { return badge; }, shown, QColor(10, 132, 255),
                                             std::numeric_limits<double>::infinity(), QStringLiteral("fit"));
    ASSERT_NE(toast, nullptr);
    std::unique_ptr<EditorAlertOverlay> warning(EditorAlertOverlay::warning(kPath, shown, {}, &editor));
    warning->setGeometry(editor.rect());
    warning->show();
    chrometest::finishAnimations(&content);
    chrometest::finishAnimations(&noticeContent);

    QStringList faults;
    int checked = 0;
    for (const dunmar::loc::LocTable* table : dunmar::loc::allTables()) {
        const std::string code(table->code);
        // Measured on the glyphs users see, never on the boxes of a missing font.
        EXPECT_TRUE(fontsShowLanguage(code)) << "no installed font shows [" << code << "]";
        language.choose(code);
        // The longest badge word of this language stands in the toast.
        badge.clear();
        for (const auto& entry : table->entries())
            if (entry.key.substr(0, 5) == "toast") {
                const QString word = QString::fromUtf8(entry.text.data(), qsizetype(entry.text.size()));
                if (word.size() > badge.size()) badge = word;
            }
        // The download's toast and the loading panel with a long file's name, once a language.
        downloadprogress::show(toasts, 0.5);
        std::unique_ptr<EditorAlertOverlay> loading(
            EditorAlertOverlay::loading(kPath.section(u'/', -1) + kProgram, 1 << 30, {}, &editor));
        loading->setGeometry(editor.rect());
        loading->show();
        for (const QString& fault : faultsOf(&noticeContent, downloadprogress::toast(toasts), {}) +
                                        faultsOf(&editor, loading->panel(), {loading->actionButton()}))
            faults << QStringLiteral("[%1] download or loading: %2").arg(QString::fromStdString(code), fault);
        downloadprogress::dismiss(toasts);
        loading.reset();

        QList<std::pair<QString, QString>> texts; // where, what
        for (const auto& entry : table->entries())
            texts.append(
                {QString::fromUtf8(entry.key.data(), qsizetype(entry.key.size())), filledText(entry.text)});
        for (const auto& [key, text] : texts) {
            current = text;
            LanguageNotifier::shared().post();
            // The scrollers settle their bars in events of their own, as they do on screen.
            QCoreApplication::processEvents();
            ++checked;
            const QString where = QStringLiteral("[%1] %2").arg(QString::fromStdString(code), key);
            QStringList found;
            QList<QWidget*> answers;
            for (QWidget* b : sheet->answerButtons()) answers << b;
            if (!sheet->isWhole()) found << QStringLiteral("sheet: an answer's label is cut");
            for (const QString& fault : faultsOf(&content, sheet->panel(), answers))
                found << "sheet: " + fault;
            // The badge's pill: the toast's part that holds a label of its own.
            QWidget* pill = nullptr;
            for (QWidget* part : toast->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (!qobject_cast<QScrollArea*>(part) && part->findChild<QLabel*>()) pill = part;
            for (const QString& fault : faultsOf(&noticeContent, toast, {pill})) found << "toast: " + fault;
            for (const QString& fault : faultsOf(&editor, warning->panel(), {warning->actionButton()}))
                found << "editor warning: " + fault;
            for (const QString& fault : signFaults(*warning)) found << "editor warning: " + fault;
            for (const QString& fault : sheetSignFaults(*sheet)) found << "sheet: " + fault;
            for (const QString& fault : found) faults << where + " " + fault;
        }
    }
    EXPECT_GE(checked, int(dunmar::loc::kKeyCount * dunmar::loc::allTables().size()));
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults, the first ones:\n"
                                  << faults.mid(0, 40).join(u'\n').toStdString();
}

// An answer's label breaks between its words, never inside one ("Install and Restar" / "t"): each
// answer of every ending question (the update's "Install and Restart" among them), in every
// language, on the sheet in the smallest window, as its text layout draws it.
TEST(MessageFit, AnAnswerBreaksBetweenItsWordsOnly) {
    testsupport::TestLanguage language("en");
    QWidget content;
    content.resize(smallestContent());
    content.show();
    const ending::Stake stake{{kProgram}, {QStringLiteral("notes.txt")}};
    QStringList faults;
    for (const dunmar::loc::LocTable* table : dunmar::loc::allTables()) {
        const std::string code(table->code);
        EXPECT_TRUE(fontsShowLanguage(code)) << "no installed font shows [" << code << "]";
        language.choose(code);
        for (const ending::Kind kind :
             {ending::Kind::closeTab, ending::Kind::closePane, ending::Kind::switchShell,
              ending::Kind::endProgram, ending::Kind::quit, ending::Kind::installUpdate}) {
            const std::optional<ending::Question> question = ending::questionFor(kind, stake);
            ASSERT_TRUE(question);
            AlertSheetView* sheet = AlertSheetView::show(
                &content, Question::endPrograms, question->title, question->message,
                {{.label = Loc::cancel, .isCancel = true}, {.label = question->proceed, .accent = true}});
            ASSERT_NE(sheet, nullptr);
            chrometest::finishAnimations(&content);
            for (int i = 0; i < sheet->answerButtons().size(); ++i) {
                const QStringList lines = sheet->answerLines(i);
                const QString label = sheet->answerButtons()[i]->accessibleName();
                // The lines give the label, and each ends where a word does (between the words of a
                // language without spaces too: "インストールして" / "再起動").
                QTextBoundaryFinder words(QTextBoundaryFinder::Word, label);
                bool whole = lines.join(QString()) == label;
                qsizetype end = 0;
                for (qsizetype i = 0; whole && i + 1 < lines.size(); ++i) {
                    end += lines[i].size();
                    words.setPosition(end);
                    whole = words.isAtBoundary();
                }
                if (!whole)
                    faults << QStringLiteral("[%1] \"%2\" drawn as \"%3\"")
                                  .arg(QString::fromStdString(code), label,
                                       lines.join(QStringLiteral("\" / \"")));
            }
            if (!sheet->isWhole())
                faults << QStringLiteral("[%1] an answer of \"%2\" is cut")
                              .arg(QString::fromStdString(code), sheet->title());
            sheet->withdraw();
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}
