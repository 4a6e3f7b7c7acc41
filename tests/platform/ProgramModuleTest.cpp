// The program's modules as the program opens them: the real module files of the build folder,
// checked against the digests written into the executable, and every file that is not one of them
// refused before it is mapped. This executable has none of the modules' code linked in, and no
// module lies beside it: every use of the network and printing answers "module missing" as such.
#include "platform/ProgramModule.h"

#include "localisation/Loc.h"
#include "platform/FetchData.h"
#include "platform/Keyring.h"
#include "platform/NetworkBackend.h"
#include "platform/PrintingBackend.h"
#include "platform/WebSocketLink.h"
#include "support/TestLanguage.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>

namespace {

const std::string kNetwork = "libdunmar-network.so";
const std::string kPrinting = "libdunmar-printing.so";
const std::map<std::string, const char*> kEntries = {{kNetwork, "dunmarNetworkBackend"},
                                                     {kPrinting, "dunmarPrintingBackend"}};

// Where the program's build puts its modules, beside its executable.
std::string buildFolder() {
    return qEnvironmentVariable("DUNMAR_BUILD_DIR").toStdString() + "/Dunmar";
}

QByteArray moduleBytes(const std::string& name) {
    QFile file(QString::fromStdString(buildFolder() + "/" + name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

bool mappedFrom(const QString& folder) {
    QFile maps("/proc/self/maps");
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(QFile::encodeName(folder));
}

} // namespace

TEST(ProgramModule, EveryModuleBuiltWithTheProgramOpensFromItsFolder) {
    const std::span<const ModuleDigest> digests = builtModuleDigests();
    ASSERT_EQ(digests.size(), kEntries.size()) << "a module the table does not list could never be opened";
    for (const ModuleDigest& digest : digests) {
        SCOPED_TRACE(std::string(digest.fileName));
        const auto entry = kEntries.find(std::string(digest.fileName));
        ASSERT_NE(entry, kEntries.end());
        const ModuleOpening opened = openModuleIn(buildFolder(), digest.fileName, entry->second, digests);
        EXPECT_FALSE(opened.fault) << opened.fault->text();
        EXPECT_NE(opened.entry, nullptr);
    }
}

TEST(ProgramModule, TheLoadedNetworkModuleAnswersARequest) {
    const ModuleOpening opened =
        openModuleIn(buildFolder(), kNetwork, "dunmarNetworkBackend", builtModuleDigests());
    ASSERT_NE(opened.entry, nullptr);
    NetworkBackend* backend = reinterpret_cast<NetworkBackend* (*)()>(opened.entry)();
    ASSERT_NE(backend, nullptr);

    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server] {
        QTcpSocket* socket = server.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            socket->readAll();
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello");
            socket->disconnectFromHost();
        });
    });
    std::optional<FetchAnswer> answer;
    HttpRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort())));
    backend->fetch(request, {}, nullptr, [&](FetchAnswer a) { answer = std::move(a); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }));
    EXPECT_TRUE(answer->result.ok());
    EXPECT_EQ(answer->result.data, "hello");
}

TEST(ProgramModule, AFileThatIsNotTheOneBuiltIsRefusedBeforeItIsMapped) {
    const QByteArray real = moduleBytes(kNetwork);
    ASSERT_GT(real.size(), 30000);
    QByteArray changed = real;
    changed[changed.size() - 1] = char(changed.back() ^ 1);
    struct Case {
        const char* name;
        std::function<void(const QString& path)> make;
        ModuleFault::Kind fault;
    };
    const Case cases[] = {
        {"missing", [](const QString&) {}, ModuleFault::Kind::missing},
        {"cut short", [&](const QString& path) { writeFile(path, real.left(30000)); },
         ModuleFault::Kind::refused},
        {"another module", [](const QString& path) { writeFile(path, moduleBytes(kPrinting)); },
         ModuleFault::Kind::refused},
        {"one byte changed", [&](const QString& path) { writeFile(path, changed); },
         ModuleFault::Kind::refused},
        {"empty", [](const QString& path) { writeFile(path, {}); }, ModuleFault::Kind::refused},
        {"a folder", [](const QString& path) { QDir().mkpath(path); }, ModuleFault::Kind::refused},
        {"a FIFO", [](const QString& path) { ::mkfifo(QFile::encodeName(path).constData(), 0600); },
         ModuleFault::Kind::refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        c.make(folder.filePath(QString::fromStdString(kNetwork)));
        const ModuleOpening opened =
            openModuleIn(folder.path().toStdString(), kNetwork, "dunmarNetworkBackend", builtModuleDigests());
        EXPECT_EQ(opened.entry, nullptr);
        ASSERT_TRUE(opened.fault);
        EXPECT_EQ(opened.fault->kind, c.fault);
        EXPECT_EQ(opened.fault->fileName, kNetwork);
        EXPECT_FALSE(mappedFrom(folder.path()));
    }
}

TEST(ProgramModule, NoFolderAndNoDigestOpenNothing) {
    QTemporaryDir here;
    writeFile(here.filePath(QString::fromStdString(kNetwork)), moduleBytes(kNetwork));
    // Without the executable's own folder nothing is opened, not even the right file in the current one.
    for (const std::optional<std::string>& folder :
         {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>(".")}) {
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
    ASSERT_TRUE(unlisted.fault);
    EXPECT_EQ(unlisted.fault->kind, ModuleFault::Kind::refused);
    EXPECT_FALSE(mappedFrom(here.path()));
}

TEST(ProgramModule, EveryUseSaysTheModuleIsMissingInTheInterfacesLanguage) {
    testsupport::TestLanguage language("de");
    const std::string missingNetwork = Loc::moduleMissing(kNetwork);
    ASSERT_NE(missingNetwork, Loc::t("moduleMissing")) << "the file name is filled in";

    std::optional<FetchResult> fetched;
    fetchData(HttpRequest(QUrl("http://127.0.0.1:9/")), nullptr,
              [&](FetchResult r) { fetched = std::move(r); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return fetched.has_value(); }));
    ASSERT_TRUE(fetched->error);
    EXPECT_EQ(fetched->error->code, fetcherror::kModuleUnavailable);
    EXPECT_EQ(fetched->error->message.toStdString(), Loc::netUnavailable(missingNetwork));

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
    EXPECT_EQ((*read)->text(), missingNetwork);
    ASSERT_TRUE(*written);

    WebSocketLink link(WebSocketOptions{});
    bool failed = false;
    QObject::connect(&link, &WebSocketLink::failed, [&] { failed = true; });
    link.open(QUrl("ws://127.0.0.1:9/"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed; }));
    ASSERT_TRUE(link.moduleFault());
    EXPECT_EQ(link.moduleFault()->text(), missingNetwork);

    const LoadedModule<PrintingBackend>& printing = printingModule();
    EXPECT_EQ(printing.backend, nullptr);
    ASSERT_TRUE(printing.fault);
    EXPECT_EQ(Loc::printUnavailable(printing.fault->text()),
              Loc::printUnavailable(Loc::moduleMissing(kPrinting)));
}
