// File names as bytes: text that keeps every byte of a name that is not UTF-8, and back.
#include "platform/NativePath.h"

#include "platform/ProcessCwd.h"
#include "support/ParkedProcess.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// bytes is the raw name; text and lossy are the two readings compared with it, as noted beside
// each field.
struct NameCase {
    const char* what;
    QByteArray bytes;
    QString text;  // what decode gives
    QString lossy; // what a UTF-8 reader shows
};

// Each byte b becomes the unpaired code unit 0xDC00 + b, so 0xE9 gives U+DCE9. This is how decode
// keeps a byte that is not part of valid UTF-8.
QString kept(std::initializer_list<int> bytes) {
    QString s;
    for (int b : bytes) s += QChar(char16_t(0xDC00 + b));
    return s;
}

// A UTF-8 reader shows one U+FFFD for each byte it cannot read.
const QString kFFFD = QStringLiteral("\uFFFD");

} // namespace

// Each name must decode to exactly its text and encode back to its bytes. isPlainText holds only
// when nothing was kept, and lossyText must match QFile::decodeName. A real character's second
// half can fall in the same range as a kept byte, and a real U+FFFD is a different thing from a
// kept one.
TEST(NativePath, EveryNameComesBackAsItsOwnBytes) {
    const QList<NameCase> cases{
        {"plain ASCII", "/home/u/src", "/home/u/src", "/home/u/src"},
        {"well-formed UTF-8", "/tmp/caf\xc3\xa9/\xe6\x97\xa5\xf0\x9f\x98\x80",
         QStringLiteral("/tmp/café/日😀"), QStringLiteral("/tmp/café/日😀")},
        {"a character whose second half has a kept byte's value", "/tmp/\xf0\x9f\x92\xa9\xf0\x9f\x93\xbf",
         QStringLiteral("/tmp/💩📿"), QStringLiteral("/tmp/💩📿")},
        {"such a character beside a kept byte", "\xff\xf0\x9f\x92\x80\x80",
         kept({0xFF}) + QStringLiteral("💀") + kept({0x80}), kFFFD + QStringLiteral("💀") + kFFFD},
        {"a real U+FFFD stays a character", "/tmp/a\xef\xbf\xbd", QStringLiteral("/tmp/a\uFFFD"),
         QStringLiteral("/tmp/a\uFFFD")},
        {"a lone Latin-1 byte", "/tmp/bad\xe9name", "/tmp/bad" + kept({0xE9}) + "name",
         "/tmp/bad" + kFFFD + "name"},
        {"a sequence cut short", "/tmp/x\xe2\x82", "/tmp/x" + kept({0xE2, 0x82}), "/tmp/x" + kFFFD + kFFFD},
        {"a cut sequence before ASCII", "a\xe2\x82z", "a" + kept({0xE2, 0x82}) + "z",
         "a" + kFFFD + kFFFD + "z"},
        {"an overlong slash", "a\xc0\xafz", "a" + kept({0xC0, 0xAF}) + "z", "a" + kFFFD + kFFFD + "z"},
        {"an encoded surrogate", "\xed\xa0\x80", kept({0xED, 0xA0, 0x80}), kFFFD + kFFFD + kFFFD},
        {"past U+10FFFF", "\xf4\x90\x80\x80", kept({0xF4, 0x90, 0x80, 0x80}), kFFFD + kFFFD + kFFFD + kFFFD},
        {"only 0xFF bytes", "\xff\xff", kept({0xFF, 0xFF}), kFFFD + kFFFD},
        {"a stray continuation byte", "\x80", kept({0x80}), kFFFD},
        {"a newline in the name", "a\nb\xe9", "a\nb" + kept({0xE9}), "a\nb" + kFFFD},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QString text = nativepath::decode(c.bytes);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(nativepath::encode(text), c.bytes);
        EXPECT_EQ(nativepath::isPlainText(text), c.text == c.lossy);
        EXPECT_EQ(nativepath::lossyText(text), c.lossy);
        EXPECT_EQ(nativepath::lossyText(text), QFile::decodeName(c.bytes)) << "as other readers show it";
        // For a name with kept bytes, Qt's own encodeName gives different bytes, which is why
        // encode is needed.
        if (!nativepath::isPlainText(text)) {
            EXPECT_NE(QFile::encodeName(text), c.bytes) << "Qt's own encoding misses the name";
        }

        // The escaped form uses only ASCII, and fromEscapedBytes must turn it back into the same
        // text.
        const QString escaped = nativepath::toEscapedBytes(text);
        for (const QChar ch : escaped) EXPECT_LT(ch.unicode(), 0x80) << "kept by any text store";
        EXPECT_EQ(nativepath::fromEscapedBytes(escaped), text) << escaped.toStdString();
    }
}

TEST(NativePath, OnlyWellFormedEscapedBytesAreRead) {
    // %XX becomes one byte, read as UTF-8 where it can be and kept otherwise, so %E9 alone becomes
    // a kept byte while %c3%a9 becomes é.
    EXPECT_EQ(nativepath::fromEscapedBytes("/tmp/bad%E9name"), "/tmp/bad" + kept({0xE9}) + "name");
    EXPECT_EQ(nativepath::fromEscapedBytes("/tmp/%c3%a9"), QStringLiteral("/tmp/é")) << "either case of hex";
    // Empty input, a % without two hex digits, a space, %00, a character outside ASCII and a
    // newline all give nullopt, not a partial result.
    for (const QString& bad : {QString(""), QString("%"), QString("%E"), QString("%G0"), QString("/a b"),
                               QString("/a%00b"), QStringLiteral("/é"), QString("/a\nb")})
        EXPECT_EQ(nativepath::fromEscapedBytes(bad), std::nullopt) << bad.toStdString();
}

// The folder of a process is read as its bytes and found again by them.
TEST(NativePath, AFolderNamedWithBytesThatAreNoUtf8IsReadAndEnteredAgain) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The path is built from the canonical folder, so its bytes can match what is later read back
    // as the process's folder.
    const QByteArray bytes = QFile::encodeName(QDir(dir.path()).canonicalPath()) + "/bad\xe9name\xff";
    ASSERT_EQ(::mkdir(bytes.constData(), 0700), 0);
    // QTemporaryDir reads names as UTF-8 text and cannot remove this one itself.
    const auto removed = qScopeGuard([&] { ::rmdir(bytes.constData()); });
    // The folder is found by its decoded text, whose encoding gives back the exact bytes, and not
    // by the lossy text, which names no folder.
    const QString folder = nativepath::decode(bytes);
    EXPECT_TRUE(nativepath::isDirectory(folder));
    EXPECT_FALSE(nativepath::isDirectory(nativepath::lossyText(folder))) << "the text alone names nothing";

    // A process is parked with these bytes, and its folder, read by cwdForPid and encoded, must
    // give them back unchanged.
    const testsupport::ParkedProcess parked(bytes);
    ASSERT_NE(parked.pid(), 0);
    EXPECT_EQ(nativepath::encode(cwdForPid(parked.pid())), bytes);
}
