// The program's own files as the program opens them: the real module files and the git reader of
// the build folder, each read once into a sealed copy that is checked against the digest written
// into the executable, and every file that is not one of them refused before it is mapped or run.
// This executable has none of the modules' code linked in, and no module lies beside it: every use
// of the network and printing answers "module missing" as such.
#include "platform/ProgramModule.h"

#include "localisation/Loc.h"
#include "localisation/PlatformTexts.h"
#include "platform/FetchData.h"
#include "platform/Keyring.h"
#include "platform/NetworkBackend.h"
#include "platform/OwnFile.h"
#include "platform/PrintingBackend.h"
#include "platform/WebSocketLink.h"
#include "support/TestLanguage.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string kNetwork = kNetworkModuleFile;
const std::string kPrinting = kPrintingModuleFile;

// Where the program's build puts its modules, beside its executable.
std::string buildFolder() {
    // If DUNMAR_BUILD_DIR is unset, this gives "/Dunmar", where no module lies, so the size check
    // in the refusal test and the openings that need an entry fail rather than pass on nothing.
    return qEnvironmentVariable("DUNMAR_BUILD_DIR").toStdString() + "/Dunmar";
}

// Gives an empty array when the file cannot be opened; callers that need the real bytes assert on
// the size, so an unreadable build is reported there.
QByteArray moduleBytes(const std::string& name) {
    QFile file(QString::fromStdString(buildFolder() + "/" + name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed open fails the test, but ASSERT_TRUE returns only from this helper, so the caller goes
// on with whatever the path then holds.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Any line of our own memory map that names the folder counts as a mapping from it. Each
// QTemporaryDir path is unique, so only a file opened from that folder can match.
bool mappedFrom(const QString& folder) {
    QFile maps("/proc/self/maps");
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(QFile::encodeName(folder));
}

} // namespace

TEST(ProgramModule, EveryOwnFileBuiltWithTheProgramOpensFromItsFolder) {
    const std::span<const ModuleDigest> digests = builtModuleDigests();
    // One digest per entry of kOwnFiles: a file of the table with no digest could never pass the
    // check, and a digest with no file would never be used.
    ASSERT_EQ(digests.size(), std::size(kOwnFiles)) << "a file the table does not list could never be opened";
    for (const OwnFileRole& own : kOwnFiles) {
        SCOPED_TRACE(own.fileName);
        const SealedOpening sealed = sealOwnFile(buildFolder(), own.fileName, digests);
        ASSERT_TRUE(sealed.file) << moduleFaultText(*sealed.fault);
        // Only these four seal bits are masked in, so other seals the copy may carry do not change
        // the result; all four must be set, since a copy that can still grow, shrink, be written
        // or be unsealed could differ from the bytes checked.
        EXPECT_EQ(::fcntl(sealed.file->fd(), F_GET_SEALS) &
                      (F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL),
                  F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL);
        // With F_SEAL_WRITE set, write() returns -1 and the sealed bytes stay as digested.
        EXPECT_LT(::write(sealed.file->fd(), "x", 1), 0) << "the checked copy cannot be changed";
        // Entries without an entry name are only sealed here; those with one are also opened and
        // must yield that entry symbol.
        if (!own.entryName) continue;
        const ModuleOpening opened = openModuleIn(buildFolder(), own.fileName, own.entryName, digests);
        EXPECT_FALSE(opened.fault) << moduleFaultText(*opened.fault);
        EXPECT_NE(opened.entry, nullptr);
    }
}

// Every file of the program's table, each way it can be wrong in its folder: refused with words
// that name it, and nothing of it mapped or run (a script in its place would leave a mark).
TEST(ProgramModule, EveryOwnFileIsRefusedUnlessItIsTheOneBuiltInAFolderOnlyItsOwnerWrites) {
    struct Case {
        const char* name;
        // Each case turns a fresh folder into one way the file can be wrong, given the real module
        // bytes to start from.
        std::function<void(const QString& folder, const QString& path, const QByteArray& real)> make;
        ModuleFault::Kind fault;
    };
    const Case cases[] = {
        {"missing", [](const QString&, const QString&, const QByteArray&) {}, ModuleFault::Kind::missing},
        {"replaced by a script",
         [](const QString& folder, const QString& path, const QByteArray&) {
             // If anything executed this file, it would leave "ran" in the folder; the check below
             // that "ran" does not exist shows nothing was run.
             writeFile(path, "#!/bin/sh\necho ran > '" + QFile::encodeName(folder) + "/ran'\n");
             QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
         },
         ModuleFault::Kind::refused},
        {"cut short",
         [](const QString&, const QString& path, const QByteArray& real) {
             // Half the real bytes: a plausible header followed by a cut, which only the digest
             // can catch.
             writeFile(path, real.left(real.size() / 2));
         },
         ModuleFault::Kind::refused},
        {"one byte changed",
         [](const QString&, const QString& path, const QByteArray& real) {
             QByteArray changed = real;
             // Flips the lowest bit of the middle byte, so the size stays the same and the digest
             // alone tells the file apart.
             changed[changed.size() / 2] = char(changed[changed.size() / 2] ^ 1);
             writeFile(path, changed);
         },
         ModuleFault::Kind::refused},
        {"empty", [](const QString&, const QString& path, const QByteArray&) { writeFile(path, {}); },
         ModuleFault::Kind::refused},
        {"a folder", [](const QString&, const QString& path, const QByteArray&) { QDir().mkpath(path); },
         ModuleFault::Kind::refused},
        {"a FIFO",
         [](const QString&, const QString& path, const QByteArray&) {
             ::mkfifo(QFile::encodeName(path).constData(), 0600);
         },
         ModuleFault::Kind::refused},
        {"the right file in a folder anybody can write",
         [](const QString& folder, const QString& path, const QByteArray& real) {
             // The right bytes, but in a folder mode 0777: the fault must be openFolder, not
             // refused, so the folder is judged apart from the content.
             writeFile(path, real);
             ::chmod(QFile::encodeName(folder).constData(), 0777);
         },
         ModuleFault::Kind::openFolder},
    };
    for (const OwnFileRole& own : kOwnFiles) {
        const QByteArray real = moduleBytes(own.fileName);
        // More than 4096 bytes means a real built module was read, not an empty array from a
        // missing build.
        ASSERT_GT(real.size(), 4096) << own.fileName;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(own.fileName) + ": " + c.name);
            QTemporaryDir folder;
            const QString path = folder.filePath(QString::fromLatin1(own.fileName));
            c.make(folder.path(), path, real);
            const SealedOpening sealed =
                sealOwnFile(folder.path().toStdString(), own.fileName, builtModuleDigests());
            EXPECT_FALSE(sealed.file);
            ASSERT_TRUE(sealed.fault);
            EXPECT_EQ(sealed.fault->kind, c.fault);
            // The fault's text must name the file, so the user can tell which of the program's
            // files was turned away.
            EXPECT_NE(moduleFaultText(*sealed.fault).find(own.fileName), std::string::npos)
                << moduleFaultText(*sealed.fault);
            if (own.entryName) {
                const ModuleOpening opened = openModuleIn(folder.path().toStdString(), own.fileName,
                                                          own.entryName, builtModuleDigests());
                EXPECT_EQ(opened.entry, nullptr);
                ASSERT_TRUE(opened.fault);
                EXPECT_EQ(opened.fault->kind, c.fault);
            }
            // Nothing from the temporary folder may be in our memory map, whatever the case, even
            // when the refusal came after reading the file.
            EXPECT_FALSE(mappedFrom(folder.path()));
            EXPECT_FALSE(QFile::exists(folder.filePath("ran")));
            ::chmod(QFile::encodeName(folder.path()).constData(), 0700);
        }
    }
}

// The check and the use see the same bytes: a file rewritten in place after the check changes
// nothing that is loaded, and the next check refuses it.
TEST(ProgramModule, AFileRewrittenAfterTheCheckLoadsTheCheckedBytes) {
    for (const OwnFileRole& own : kOwnFiles) {
        if (!own.entryName) continue; // the reader's case runs in the git tests, where it is started
        SCOPED_TRACE(own.fileName);
        QTemporaryDir folder;
        const QString path = folder.filePath(QString::fromLatin1(own.fileName));
        const QByteArray real = moduleBytes(own.fileName);
        writeFile(path, real);
        // The check makes its sealed copy first; the in-place rewrite below then changes only the
        // file in the folder.
        SealedOpening sealed = sealOwnFile(folder.path().toStdString(), own.fileName, builtModuleDigests());
        ASSERT_TRUE(sealed.file);
        // The same file, its bytes changed in place (the same inode, as a write into it would).
        QFile same(path);
        // Opened ReadWrite so the same inode is overwritten with as many 0xcc bytes as the real
        // file, not replaced by a new one.
        ASSERT_TRUE(same.open(QIODevice::ReadWrite));
        same.write(QByteArray(real.size(), '\xcc'));
        same.close();
        // The loader opens the sealed copy's path, so it maps the checked bytes; a resolved entry
        // symbol and no mapping from the folder show the rewrite did not reach it.
        void* handle = ::dlopen(sealed.file->path().c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << ::dlerror();
        EXPECT_NE(::dlsym(handle, own.entryName), nullptr);
        EXPECT_FALSE(mappedFrom(folder.path()));
        sealed.file->release(); // the loader keeps it
        // A fresh check reads the 0xcc bytes, which do not match the digest, so no file is given.
        EXPECT_FALSE(sealOwnFile(folder.path().toStdString(), own.fileName, builtModuleDigests()).file);
    }
}

TEST(ProgramModule, AFolderOthersCanWriteIsTold) {
    const uid_t me = ::getuid();
    const gid_t mine = ::getgid();
    struct Case {
        uid_t owner;
        gid_t group;
        mode_t mode;
        bool open;
    };
    // Worked cases: 0775 with our own group stays closed, while the same mode with another group
    // is open; 0777 is open, and so is 01777 despite the sticky bit; a folder owned by another
    // user (me + 1) is open even at 0755; root-owned 0755 is closed; another group at 0755 is
    // closed because the group has no write bit.
    const Case cases[] = {
        {me, mine, 0755, false},    {0, 0, 0755, false},         {me, mine, 0775, false},
        {me, mine + 1, 0775, true}, {me, mine, 0777, true},      {me, mine, 01777, true},
        {me + 1, mine, 0755, true}, {me, mine + 1, 0755, false},
    };
    for (const Case& c : cases) {
        // The mode is printed in octal so a failing case reads as it is written in the table.
        SCOPED_TRACE(testing::Message() << c.owner << ":" << c.group << " " << std::oct << c.mode);
        EXPECT_EQ(writableByOthers(c.owner, c.group, c.mode), c.open);
    }
}

TEST(ProgramModule, TheLoadedNetworkModuleAnswersARequest) {
    const ModuleOpening opened =
        openModuleIn(buildFolder(), kNetwork, "dunmarNetworkBackend", builtModuleDigests());
    ASSERT_NE(opened.entry, nullptr);
    // The entry is the module's factory function, called with no arguments; it returns the
    // backend, which must not be null.
    NetworkBackend* backend = reinterpret_cast<NetworkBackend* (*)()>(opened.entry)();
    ASSERT_NE(backend, nullptr);

    QTcpServer server;
    // Port 0 lets the system pick a free port, read back by serverPort() below.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server] {
        QTcpSocket* socket = server.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            socket->readAll();
            // Content-Length matches the five bytes of "hello", and the connection is closed after
            // them, so the answer is complete and the fetch can end.
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello");
            socket->disconnectFromHost();
        });
    });
    std::optional<FetchAnswer> answer;
    HttpRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort())));
    backend->fetch(request, {}, nullptr, [&](FetchAnswer a) { answer = std::move(a); });
    // qWaitFor runs the event loop until the answer arrives or its default timeout passes, since
    // both the server and the fetch need the loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }));
    EXPECT_TRUE(answer->result.ok());
    EXPECT_EQ(answer->result.data, "hello");
}

TEST(ProgramModule, NoFolderAndNoDigestOpenNothing) {
    QTemporaryDir here;
    writeFile(here.filePath(QString::fromStdString(kNetwork)), moduleBytes(kNetwork));
    // Without the executable's own folder nothing is opened, not even the right file in the current one.
    for (const std::optional<std::string>& folder :
         {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>(".")}) {
        // The current folder is switched to one that holds the right bytes, so a lookup relative
        // to it would find them; it is restored before the assertions so a failure cannot leave it
        // changed.
        const QString before = QDir::currentPath();
        QDir::setCurrent(here.path());
        const ModuleOpening opened =
            openModuleIn(folder, kNetwork, "dunmarNetworkBackend", builtModuleDigests());
        QDir::setCurrent(before);
        ASSERT_TRUE(opened.fault);
        EXPECT_EQ(opened.fault->kind, ModuleFault::Kind::noFolder);
    }
    // A program built without the digests trusts no file.
    const ModuleOpening unlisted =
        openModuleIn(here.path().toStdString(), kNetwork, "dunmarNetworkBackend", {});
    // With no digests to compare against, even the right bytes are refused, and nothing from the
    // folder is mapped.
    ASSERT_TRUE(unlisted.fault);
    EXPECT_EQ(unlisted.fault->kind, ModuleFault::Kind::refused);
    EXPECT_FALSE(mappedFrom(here.path()));
}

TEST(ProgramModule, EveryUseSaysTheModuleIsMissingInTheInterfacesLanguage) {
    testsupport::TestLanguage language("de");
    // The "moduleMissing" text with the network module's file name filled in; every failure below
    // must produce exactly this string, in German.
    const std::string missingNetwork = Loc::moduleMissing(kNetwork);
    ASSERT_NE(missingNetwork, Loc::t("moduleMissing")) << "the file name is filled in";

    std::optional<FetchResult> fetched;
    // Port 9 is never reached: with no network module, the error must be module-unavailable, not a
    // connection failure.
    fetchData(HttpRequest(QUrl("http://127.0.0.1:9/")), nullptr,
              [&](FetchResult r) { fetched = std::move(r); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return fetched.has_value(); }));
    ASSERT_TRUE(fetched->error);
    EXPECT_EQ(fetched->error->code, fetcherror::kModuleUnavailable);
    EXPECT_EQ(fetchErrorText(*fetched->error).toStdString(), Loc::netUnavailable(missingNetwork));

    // The outer optional records that the callback ran; the inner one carries the fault, which
    // must be present.
    std::optional<std::optional<ModuleFault>> read;
    keyring::read("service", "key",
                  [&](std::optional<QString> value, const std::optional<ModuleFault>& unavailable) {
                      EXPECT_FALSE(value);
                      read = unavailable;
                  });
    std::optional<std::optional<ModuleFault>> written;
    keyring::write("service", "key", "v", [&](bool ok, const std::optional<ModuleFault>& unavailable) {
        EXPECT_FALSE(ok);
        written = unavailable;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return read && written; }));
    ASSERT_TRUE(*read) << "an unreachable keyring is not an empty one";
    EXPECT_EQ(moduleFaultText(**read), missingNetwork);
    ASSERT_TRUE(*written);

    WebSocketLink link(WebSocketOptions{});
    bool failed = false;
    QObject::connect(&link, &WebSocketLink::failed, [&] { failed = true; });
    link.open(QUrl("ws://127.0.0.1:9/"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed; }));
    ASSERT_TRUE(link.moduleFault());
    EXPECT_EQ(moduleFaultText(*link.moduleFault()), missingNetwork);

    // The printing module is looked up the same way; its fault wrapped in the print message must
    // equal the same message built from the printing module's own missing text.
    const LoadedModule<PrintingBackend>& printing = printingModule();
    EXPECT_EQ(printing.backend, nullptr);
    ASSERT_TRUE(printing.fault);
    EXPECT_EQ(Loc::printUnavailable(moduleFaultText(*printing.fault)),
              Loc::printUnavailable(Loc::moduleMissing(kPrinting)));
}
