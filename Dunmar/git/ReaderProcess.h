#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <sys/types.h>

class SealedFile;

// One running repository reader (reader/main.cpp), started from the sealed, checked copy of its
// file (platform/OwnFile.h) and locked down before it reads its first request. It answers one
// request at a time over a socket: a request is its fields (command, folder, path) in the reader's
// record form, an answer is one field holding the reader's whole record stream. The reader runs in
// a process group of its own with nothing but its socket and standard error; it is killed when
// an answer does not come within its time, is cut, or is longer than the cap, and when the object
// goes.
class ReaderProcess {
public:
    // Starts the reader with `args` after the program's name and `env` as its whole environment;
    // nothing, with `error` set, when it could not be started.
    static std::unique_ptr<ReaderProcess> start(const SealedFile& program, const QList<QByteArray>& args,
                                                const QList<QByteArray>& env, QString& error);
    ~ReaderProcess();
    ReaderProcess(const ReaderProcess&) = delete;
    ReaderProcess& operator=(const ReaderProcess&) = delete;

    enum class Outcome { answered, timedOut, tooLong, ended };
    struct Exchange {
        Outcome outcome = Outcome::ended;
        QByteArray answer;
    };
    // Sends `request` and waits at most `timeLimitMs` for the whole answer. Anything but an
    // answer ends the process: it is of no further use.
    Exchange ask(const QByteArray& request, int timeLimitMs);

    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // Kills the process (and anything in its group) and waits for it.
    void end();

private:
    ReaderProcess(pid_t pid, int socket) : pid_(pid), socket_(socket) {}

    pid_t pid_ = -1;
    int socket_ = -1; // both ways: the reader's standard input and output
};

// A request in the reader's form: each field its length in decimal, a colon and its bytes.
QByteArray readerRequest(const QByteArray& command, const QByteArray& folder, const QByteArray& path);
