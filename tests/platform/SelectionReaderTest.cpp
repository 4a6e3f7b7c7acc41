// The X11 selection reader against other programs that own the clipboard on a real X server
// (clipboard-owner): owners that go, stall or stop short partway through a text sent in pieces,
// owners of only Compound Text or of text/plain without a charset, owners that list text and refuse
// it, and owners that answer a request for text with something else. A text that came in part is
// never handed on, and the result says which case it is and how much had come.
#include "platform/ClipboardText.h"
#include "platform/XcbSelectionReader.h"
#include "support/Waits.h"

#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

// Another program owning the clipboard in one of clipboard-owner's ways.
class Owner {
public:
    explicit Owner(const QStringList& behaviour) {
        process_.setProgram(QStringLiteral(DUNMAR_CLIPBOARD_OWNER));
        process_.setArguments(QStringList{QStringLiteral("clipboard")} + behaviour);
        process_.start();
    }
    ~Owner() {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            process_.waitForFinished(testsupport::kPatienceMs);
        }
    }
    bool ready() {
        return QTest::qWaitFor(
                   [this] {
                       output_ += process_.readAllStandardOutput();
                       return output_.contains("ready\n") || process_.state() == QProcess::NotRunning;
                   },
                   testsupport::kPatienceMs) &&
               output_.contains("ready\n");
    }

private:
    QProcess process_;
    QByteArray output_;
};

struct ReaderCase {
    const char* name;
    QStringList behaviour;
    clipboard::Missing missing;
    QString text = {};
    qint64 received = 0;
    qint64 expected = 0;
    // The owner is named (its window carries its process number).
    bool named = false;
};

QString s(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

TEST(SelectionReader, TakesEveryFormOfTextAndNeverAPartOfOne) {
    using clipboard::Missing;
    constexpr qint64 kPiece = 64 * 1024;
    const std::vector<ReaderCase> cases{
        {"an owner that sends its text whole, in pieces",
         {s("huge"), s("2000000")},
         Missing::none,
         QString(),
         0,
         0},
        {"an owner that quits after five pieces of 900,000 bytes",
         {s("incr-exit"), s("900000"), s("5")},
         Missing::ownerGone,
         QString(),
         5 * kPiece,
         900000,
         true},
        {"an owner that stops sending after three pieces",
         {s("incr-stall"), s("900000"), s("3")},
         Missing::stalled,
         QString(),
         3 * kPiece,
         900000,
         true},
        {"an owner that ends its text short of the size it announced",
         {s("incr-short"), s("900000"), s("300000")},
         Missing::cutShort,
         QString(),
         300000,
         900000,
         true},
        {"an owner of only Compound Text", {s("compound-text")}, Missing::none, s("café あ中한€ 😀 Ω")},
        {"an owner of only text/plain", {s("text-plain"), s("plain text")}, Missing::none, s("plain text")},
        {"an owner that refuses the first form it lists and gives the next",
         {s("refuses-utf8"), s("NEXT FORM")},
         Missing::none,
         s("NEXT FORM")},
        {"an owner that lists text and refuses every form",
         {s("lying-targets")},
         Missing::refused,
         QString(),
         0,
         0,
         true},
        {"an owner that answers with a number",
         {s("typed"), s("INTEGER"), s("32")},
         Missing::notTextAnswer,
         QString(),
         0,
         0,
         true},
        {"an owner that answers with atoms",
         {s("typed"), s("ATOM"), s("32")},
         Missing::notTextAnswer,
         QString(),
         0,
         0,
         true},
        {"an owner that answers with text in 16-bit units",
         {s("typed"), s("UTF8_STRING"), s("16")},
         Missing::notTextAnswer,
         QString(),
         0,
         0,
         true},
    };
    const std::unique_ptr<clipboard::XcbSelectionReader> reader = clipboard::XcbSelectionReader::open();
    ASSERT_NE(reader, nullptr);
    // An owner that stops is given up a second after its last piece.
    reader->silenceLimitMs = 1000;
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        Owner owner(c.behaviour);
        ASSERT_TRUE(owner.ready());
        std::optional<clipboard::Read> result;
        reader->start(false, [&result](clipboard::Read read) { result = std::move(read); }, {});
        ASSERT_TRUE(QTest::qWaitFor([&result] { return result.has_value(); }, testsupport::kPatienceMs));
        EXPECT_EQ(result->missing, c.missing) << result->text.left(40).toStdString();
        if (c.missing == Missing::none && c.text.isEmpty()) {
            EXPECT_EQ(result->text.size(), 2000000);
        } else {
            EXPECT_EQ(result->text, c.text);
        }
        EXPECT_EQ(result->received, c.received);
        EXPECT_EQ(result->expected, c.expected);
        if (c.named) {
            EXPECT_EQ(result->owner, QStringLiteral("clipboard-owner"));
        }
    }
}
