// How the editor copes with large texts: a colouring pass per MB for each language, one typed
// character in a 5 MB file of 100,000 lines (edit to repaint, and the longest stall of the GUI
// thread while its pass follows), a 40 MB file (how long input waits throughout its load and its
// colouring), the memory three open/close cycles of it leave behind in the running program (opened
// in a tab and closed as the tab's close button does, against the memory before the first), and
// the two inputs that make a backtracking engine crawl, and typing into the find field of a 40 MB log.
// Prints tables; no thresholds are checked.
#include "app/AppDelegate.h"
#include "app/editor/EditorFiles.h"
#include "app/window/WindowController.h"
#include "bell/BellManager.h"
#include "bell/DesktopNotifications.h"
#include "editor/EditorAlertOverlay.h"
#include "editor/EditorFind.h"
#include "editor/EditorView.h"
#include "editor/FindReplaceBar.h"
#include "editor/ReplaceDoor.h"
#include "editor/SyntaxRule.h"
#include "editor/SyntaxTextStorage.h"
#include "platform/Defaults.h"

#include <QApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {

// A few lines of each language that every one of its rules has something to find in.
const struct {
    SyntaxLanguage language;
    const char* sample;
} kSamples[] = {
    {SyntaxLanguage::json, "{\"name\": \"box\", \"size\": [1, 2.5, -3e4], \"ok\": true, \"none\": null},\n"},
    {SyntaxLanguage::html, "<div class=\"row\"><!-- note --><a href='x'>link</a></div>\n"},
    {SyntaxLanguage::css, ".box > a:hover { color: #fff; margin: 10px 2em; font-family: \"Mono\"; }\n"},
    {SyntaxLanguage::javascript, "const f = async (a) => { if (a) return await g(`t ${a}`); } // c\n"},
    {SyntaxLanguage::xml, "<item id=\"4\" kind='x'><![CDATA[raw]]><!-- c --></item>\n"},
    {SyntaxLanguage::markdown, "## Head\nSome **bold** and _it_ with `code` and [a](b)\n- item\n"},
    {SyntaxLanguage::shell, "for f in \"$@\"; do echo \"${f}\" | grep -v x; done # loop\n"},
    {SyntaxLanguage::python, "@d\ndef f(self, x=1.5):\n    return len(\"s#\") + x  # c\n"},
    {SyntaxLanguage::yaml, "- name: box\n  size: 12\n  ok: yes # c\n  ref: &a !tag 'q'\n"},
    {SyntaxLanguage::toml, "[server]\nport = 8080\nwhen = 1979-05-27T07:32:00\nok = true\n"},
    {SyntaxLanguage::swift, "@main struct App { let s: String = \"x\"; func go() -> Int { 1 } } // c\n"},
    {SyntaxLanguage::sql, "SELECT count(*) FROM t WHERE a = 'x' AND b > 2; -- c\n"},
    {SyntaxLanguage::ini, "[main]\nname = value ; c\nport: 80\n"},
    {SyntaxLanguage::dockerfile, "FROM alpine:3\nRUN apk add --no-cache curl # c\nENV A=${B}\n"},
};

QString repeatTo(const QString& unit, qsizetype size) {
    QString text;
    text.reserve(size + unit.size());
    while (text.size() < size) text += unit;
    return text;
}

double msSince(const QElapsedTimer& clock) {
    return double(clock.nsecsElapsed()) / 1e6;
}

// The longest gap between ticks of a 1 ms timer while `done` is false: how long the GUI thread was
// held at a stretch.
double longestStall(const std::function<bool()>& done, int timeoutMs = 60000) {
    QElapsedTimer clock, total;
    clock.start();
    total.start();
    double longest = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, msSince(clock));
        clock.restart();
    });
    tick.start();
    while (!done() && total.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return std::max(longest, msSince(clock));
}

bool writeRepeated(const QString& path, const QByteArray& line, qint64 size) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QByteArray block;
    while (block.size() < 1024 * 1024) block += line;
    for (qint64 written = 0; written < size; written += block.size())
        if (file.write(block) != block.size()) return false;
    return true;
}

// Colouring still to come or under way.
bool busy(const EditorView& view) {
    const SyntaxTextStorage* storage = view.syntaxStorage();
    return storage->isPassScheduled() || storage->isPassRunning();
}

double rssMB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 2) return 0;
    return double(fields[1].toLongLong()) * double(::sysconf(_SC_PAGESIZE)) / 1048576.0;
}

// Input as the window gets it: another thread posts an event every 5 ms, stamped when posted, and
// the GUI thread notes how long each waited before it was handled.
class InputProbe : public QObject {
public:
    InputProbe() {
        clock_.start();
        poster_ = std::thread([this] {
            while (!stop_) {
                QCoreApplication::postEvent(this, new Stamped(clock_.nsecsElapsed()));
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~InputProbe() override {
        stop_ = true;
        poster_.join();
        QCoreApplication::removePostedEvents(this);
    }
    double worstMs() const { return double(worstNs_) / 1e6; }

protected:
    void customEvent(QEvent* event) override {
        if (event->type() == Stamped::kType)
            worstNs_ = std::max(worstNs_, clock_.nsecsElapsed() - static_cast<Stamped*>(event)->postedNs);
    }

private:
    struct Stamped : QEvent {
        static constexpr QEvent::Type kType = QEvent::Type(QEvent::User + 77);
        explicit Stamped(qint64 ns) : QEvent(kType), postedNs(ns) {}
        qint64 postedNs;
    };
    QElapsedTimer clock_;
    std::atomic<bool> stop_{false};
    std::thread poster_;
    qint64 worstNs_ = 0;
};

// The program as it runs, in a home of its own, with its first (terminal) tab settled.
struct RunningProgram {
    QTemporaryDir home;
    Defaults defaults{home.filePath("defaults.json")};
    DesktopNotifications notifications{QDBusConnection(QStringLiteral("editor-bench-no-bus"))};
    BellManager bell{defaults, notifications, home.filePath("no-sounds")};
    std::unique_ptr<AppDelegate> app;

    RunningProgram() {
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
        qputenv("XDG_STATE_HOME", QFile::encodeName(home.filePath("state")));
        defaults.setValue("defaultShellIndex", 1);
        app = std::make_unique<AppDelegate>(defaults);
        app->setBellManager(&bell);
        app->editorFiles().recovery().keeper().setFolder(home.filePath("recovery"));
        app->applicationDidFinishLaunching();
        longestStall([&] { return false; }, 2000);
    }
};

// One large file opened in an editor tab of the running program, as bench/editor/big-file.sh
// compares with another editor: one line of figures, "first-screen-ms full-ms rss-mb worst-input-ms".
// The first screen is the first moment the text is on show with no loading panel dimming it.
int openOneFile(const QString& path) {
    RunningProgram program;
    const std::unique_ptr<AppDelegate>& app = program.app;
    // On show, as the user has it: the text is painted as it comes.
    app->windowController().showWindowAnimated();
    longestStall([&] { return false; }, 1000);

    InputProbe probe;
    QElapsedTimer clock;
    clock.start();
    if (!app->editorFiles().openInNewTab(path)) return 1;
    const QPointer<EditorView> view = app->workspace().tabs().active()->editorView.data();
    double firstScreen = 0;
    longestStall([&] {
        if (!view) return true;
        const EditorAlertOverlay* overlay = view->loadingOverlay();
        if (firstScreen == 0 && view->textView()->document()->characterCount() > 1 &&
            (!overlay || overlay->isDismissing() || !overlay->isCovering()))
            firstScreen = msSince(clock);
        return !view->isLoading() && firstScreen > 0;
    });
    const double full = msSince(clock);
    longestStall([&] { return false; }, 500); // what follows the load (layout, colours)
    std::printf("%.1f %.1f %.1f %.1f\n", firstScreen, full, rssMB(), probe.worstMs());
    std::fflush(stdout);
    program.app.reset();
    return 0;
}

// A 40 MB log in an editor on show, its find bar open, and a query typed into the find field one
// key every 150 ms (a quick typist): the longest wait of input throughout, and how long after the
// last key the count of its matches shows. One line: "worst-input-ms last-key-to-count-ms count".
// Then, given a replacement, every match replaced with it ("All"): "worst-input-ms total-ms".
int typeIntoFindField(const QString& path, const QString& keys, const QString& replaceAllWith = {}) {
    EditorView view;
    view.resize(1000, 700);
    view.show();
    (void)QTest::qWaitForWindowExposed(&view);
    ReplaceDoor::pass(view, {replacing::Path::openInNewTab, QString()},
                      [&](const ReplaceConsent& consent) { view.loadFile(consent, path); });
    longestStall([&] { return !view.isLoading(); });
    longestStall([&] { return false; }, 500);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 1;
    const qsizetype expected = QString::fromUtf8(file.readAll()).count(keys, Qt::CaseInsensitive);
    view.finder().showBar();
    QLineEdit* field = view.finder().bar()->findField();
    const QLabel* label = view.finder().bar()->matchLabel();
    InputProbe probe;
    for (const QChar key : keys) {
        QTest::keyClicks(field, QString(key));
        longestStall([&] { return false; }, 150);
    }
    QElapsedTimer clock;
    clock.start();
    const QString total = QStringLiteral("/%1").arg(expected);
    longestStall([&] { return field->text() == keys && label->text().endsWith(total); });
    const double counted = msSince(clock);
    std::printf("%.1f %.1f %lld\n", probe.worstMs(), counted, static_cast<long long>(expected));
    std::fflush(stdout);
    if (!replaceAllWith.isEmpty()) {
        view.finder().bar()->replaceField()->setText(replaceAllWith);
        InputProbe replacing;
        clock.restart();
        view.finder().bar()->replaceAllTapped();
        const QString replaced = QStringLiteral("0/%1").arg(expected);
        longestStall([&] { return label->text() == replaced; });
        const double total = msSince(clock);
        longestStall([&] { return false; }, 100); // the input that waited meanwhile is answered
        std::printf("%.1f %.1f\n", replacing.worstMs(), total);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--open") == 0) return openOneFile(QString::fromLocal8Bit(argv[2]));
    if ((argc == 4 || argc == 5) && qstrcmp(argv[1], "--find") == 0)
        return typeIntoFindField(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                                 argc == 5 ? QString::fromLocal8Bit(argv[4]) : QString());

    // First, while the process holds nothing of the other measurements.
    std::printf("A 40 MB file opened in a tab of the running program and closed with the tab, three times\n");
    {
        RunningProgram program;
        std::unique_ptr<AppDelegate>& app = program.app;
        QTemporaryDir& home = program.home;

        const double baseline = rssMB();
        std::printf("%-10s %14s %14s %14s %14s %14s\n", "cycle", "RSS open MB", "close ms", "stall after ms",
                    "RSS closed MB", "over base MB");
        std::printf("%-10s %14s %14s %14s %14.1f %14s\n", "before", "", "", "", baseline, "");
        // A log file (no colours) and a Python one (coloured by passes off the GUI thread).
        const struct {
            const char* name;
            QByteArray line;
        } files[] = {{"big.log", "2026-12-11 02:00:00 INFO request served in 12 ms from cache\n"},
                     {"big.py", "    value_000001 = compute(\"item\", 1) + 0.5  # note 1\n"}};
        for (const auto& f : files) {
            const QString path = home.filePath(QString::fromLatin1(f.name));
            if (!writeRepeated(path, f.line, 40 * 1024 * 1024)) return 1;
            for (int cycle = 1; cycle <= 3; ++cycle) {
                if (!app->editorFiles().openInNewTab(path)) return 1;
                const int index = app->workspace().tabs().activeTab();
                const QPointer<EditorView> view = app->workspace().tabs().active()->editorView.data();
                longestStall([&] { return view && !view->isLoading() && !busy(*view); });
                const double open = rssMB();
                QElapsedTimer clock;
                clock.start();
                app->workspace().endings().closeTab(index);
                // The page fades out, then goes with its document.
                longestStall([&] { return view.isNull(); });
                const double closing = msSince(clock);
                // The program hands the freed memory back meanwhile: the longest stall says what that costs.
                const double after = longestStall([&] { return false; }, 1000);
                const double closed = rssMB();
                std::printf("%-7s %2d %14.1f %14.1f %14.1f %14.1f %14.1f\n", f.name, cycle, open, closing,
                            after, closed, closed - baseline);
            }
            QFile::remove(path);
        }
        app.reset();
    }
    std::printf("\n");
    std::printf("Colouring pass, 1 MB of each language (one thread)\n");
    std::printf("%-12s %10s %10s\n", "language", "ms/MB", "MB/s");
    for (const auto& [language, sample] : kSamples) {
        const QString text = repeatTo(QString::fromUtf8(sample), 1 << 20);
        const auto rules = syntaxrules::cachedRules(language, true);
        double best = 1e18;
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer clock;
            clock.start();
            const auto map = syntaxrules::colourIndices(text, *rules);
            best = std::min(best, msSince(clock));
        }
        const double mb = double(text.size()) / double(1 << 20);
        std::printf("%-12s %10.1f %10.1f\n", qPrintable(syntaxlanguage::rawValue(language)), best / mb,
                    mb / (best / 1000));
    }

    std::printf("\nHostile inputs\n");
    {
        QString yaml;
        for (int i = 0; i < 4000; ++i) yaml += QStringLiteral("- item %1 with words\n").arg(i);
        yaml += QStringLiteral("- \"quoted key\": value\n");
        QElapsedTimer clock;
        clock.start();
        syntaxrules::colourIndices(yaml, *syntaxrules::cachedRules(SyntaxLanguage::yaml, true));
        std::printf("%-44s %8.1f ms\n", "YAML list of 4,000 lines with a quoted key", msSince(clock));
        const QString css = QStringLiteral(".icon { background: url(data:image/png;base64,") +
                            QString(80 * 1024, QLatin1Char('A')) + QStringLiteral("); }\n");
        clock.restart();
        syntaxrules::colourIndices(css, *syntaxrules::cachedRules(SyntaxLanguage::css, true));
        std::printf("%-44s %8.1f ms\n", "CSS with an 80 KB data: URI", msSince(clock));
    }

    std::printf("\nTyping into a 5 MB file of 100,000 lines (python)\n");
    {
        EditorView view;
        view.resize(1000, 700);
        view.show();
        QString text;
        for (int i = 0; i < 100000; ++i)
            text += QStringLiteral("    value_%1 = compute(\"item\", %1) + 0.5  # note %1\n")
                        .arg(i, 6, 10, QLatin1Char('0'));
        view.setContent(text);
        // The text is on screen before colouring starts: its first paint is the opening's cost,
        // measured below with the larger file.
        (void)QTest::qWaitForWindowExposed(&view);
        view.textView()->viewport()->repaint();
        SyntaxTextStorage* storage = view.syntaxStorage();
        QElapsedTimer first;
        first.start();
        view.setLanguage(SyntaxLanguage::python);
        const double firstStall = longestStall([&] { return storage->passCount() >= 1; });
        std::printf("%-44s %8.1f ms (longest GUI stall %.1f ms)\n", "first colouring, set to shown",
                    msSince(first), firstStall);
        double worstEdit = 0, worstStall = 0;
        for (int k = 0; k < 5; ++k) {
            const int passes = storage->passCount();
            QTextCursor cursor = view.textView()->textCursor();
            cursor.setPosition(static_cast<int>(text.size() / 2) + k);
            view.textView()->setTextCursor(cursor);
            QElapsedTimer clock;
            clock.start();
            QTest::keyClick(view.textView(), Qt::Key_X);
            view.textView()->viewport()->repaint();
            worstEdit = std::max(worstEdit, msSince(clock));
            worstStall = std::max(worstStall, longestStall([&] { return storage->passCount() > passes; }));
        }
        std::printf("%-44s %8.1f ms\n", "one character, edit to repaint (worst of 5)", worstEdit);
        std::printf("%-44s %8.1f ms\n", "longest GUI stall until its pass is shown", worstStall);
    }

    std::printf("\nA 40 MB file: input answered during the load\n");
    {
        QTemporaryDir dir;
        const QByteArray logLine = "2026-12-11 02:00:00 INFO request served in 12 ms from cache\n";
        const QByteArray pyLine = "    value_000001 = compute(\"item\", 1) + 0.5  # note 1\n";
        const struct {
            const char* name;
            QByteArray line;
        } files[] = {{"big.log", logLine}, {"big.py", pyLine}};
        std::printf("%-10s %12s %14s %14s %14s\n", "file", "open ms", "text shown ms", "worst input ms",
                    "longest stall ms");
        for (const auto& f : files) {
            const QString path = dir.filePath(QString::fromLatin1(f.name));
            if (!writeRepeated(path, f.line, 40 * 1024 * 1024)) return 1;
            EditorView view;
            view.resize(1000, 700);
            view.show();
            (void)QTest::qWaitForWindowExposed(&view);
            view.setLanguage(syntaxlanguage::detectFromFileName(path));
            InputProbe probe;
            QElapsedTimer clock;
            clock.start();
            ReplaceDoor::pass(view, {replacing::Path::openInNewTab, QString()},
                              [&](const ReplaceConsent& consent) { view.loadFile(consent, path); });
            double shown = 0;
            const double stall = longestStall([&] {
                if (view.isLoading()) return false;
                if (shown == 0) shown = msSince(clock);
                return !busy(view);
            });
            // The time after the last step, when late work (layout, colours) would show.
            longestStall([&] { return false; }, 1000);
            std::printf("%-10s %12.1f %14.1f %14.1f %14.1f\n", f.name, msSince(clock), shown, probe.worstMs(),
                        stall);
        }
    }

    std::printf("\nA 40 MB log: \"INFO r\" typed into the find field, one key every 150 ms, then All with "
                "\"NOTE r\"\n(first line: worst input ms, last key to count ms, matches; second: worst input "
                "ms, total ms of All)\n");
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big.log"));
        if (!writeRepeated(path, "2026-12-11 02:00:00 INFO request served in 12 ms from cache\n",
                           40 * 1024 * 1024))
            return 1;
        if (typeIntoFindField(path, QStringLiteral("INFO r"), QStringLiteral("NOTE r")) != 0) return 1;
    }

    return 0;
}
