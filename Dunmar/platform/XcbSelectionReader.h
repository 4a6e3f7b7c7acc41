#pragma once

#include "platform/ClipboardText.h"

#include <QObject>
#include <QStringDecoder>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct xcb_connection_t;
class QSocketNotifier;

namespace clipboard {

// Reads the X11 clipboard or primary selection as the protocol means it to be read: a request to
// the owner, and its answer (in one piece, or in many for a large text) taken from the main loop
// like any other event. The toolkit's own read waits for each answer in a loop of its own that
// takes no input, so an owner that is stopped or hung would hold the window, its keys and the
// signals that end the program for as long as the toolkit waits.
//
// It has a connection and a small window of its own, so nothing it asks or hears passes through
// the toolkit's connection; its socket is watched by the main loop. One read at a time.
class XcbSelectionReader : public QObject {
public:
    using Done = std::function<void(Read)>;
    // Bytes received so far, and the size the owner announced for a text sent in pieces (0 when
    // it said none).
    using Progress = std::function<void(qint64 received, qint64 expected)>;

    // None when the X server cannot be reached.
    static std::unique_ptr<XcbSelectionReader> open();
    ~XcbSelectionReader() override;

    // Asks the owner of CLIPBOARD (or PRIMARY) for text. `done` runs exactly once, from the main
    // loop (or at once, when there is no owner): with the text, or with why none came. A read that
    // is still running is cancelled first.
    void start(bool primary, Done done, Progress progress);
    // Ends the running read with `cancelled`.
    void cancel();
    // Ends the running read as if its owner had stayed silent until now: `noAnswer` (with the
    // owner's name where it has one) when it had not begun to send, `stalled` when it had.
    void giveUp();
    bool busy() const { return static_cast<bool>(done_); }
    // Whether the owner has begun to answer with text (a text in pieces announced, or bytes come).
    bool answering() const { return incr_ || received_ > 0; }

    // How long an owner may stay silent, from the request or from its last piece of text.
    int silenceLimitMs = 4000;

private:
    // How a text is written, told by the type of the owner's answer.
    enum class Form { utf8, latin1, compound, locale };

    explicit XcbSelectionReader(xcb_connection_t* connection);
    void drain();
    void handle(const void* event);
    void ask(std::uint32_t target);
    void askNextTarget();
    void readAnswer();
    void readPiece();
    std::optional<Form> formOf(std::uint32_t type, std::uint8_t format) const;
    void begin(Form form);
    void take(const char* bytes, std::size_t length);
    void endOfText();
    void unreadable();
    void classifyTargets(const std::uint32_t* atoms, std::size_t count);
    // The read ends with a text that came only in part, or did not come at all: why, how much had
    // come, and who holds the clipboard.
    void finishShort(Missing why);
    void finish(Read result);
    void failConnection();
    QString ownerName();

    xcb_connection_t* c_;
    std::uint32_t window_ = 0;
    std::uint32_t root_ = 0;
    std::uint32_t idMask_ = 0;
    QSocketNotifier* notifier_ = nullptr;
    QTimer silence_;

    struct Atoms {
        std::uint32_t clipboard, targets, utf8, textPlainUtf8, text, incr, netWmPid, wmClass, compoundText,
            textPlain;
        std::uint32_t properties[4];
    } atoms_{};

    Done done_;
    Progress progress_;
    std::uint32_t selection_ = 0;
    std::uint32_t owner_ = 0;
    // The number of the request that began to watch the owner's window.
    std::uint32_t watchedFrom_ = 0;
    std::uint32_t property_ = 0;
    unsigned nextProperty_ = 0;
    std::vector<std::uint32_t> targetsLeft_;
    std::uint32_t asked_ = 0;
    bool incr_ = false;
    // The form of the text being read (none before its first bytes).
    std::optional<Form> form_;
    QString text_;
    QStringDecoder decoder_;
    // Compound Text is read whole: its escape sequences switch sets for the rest of the text.
    QByteArray compound_;
    // The owner answered a request for text with something else: said so when no form gives text.
    bool answeredNotText_ = false;
    // The owner, named when it began to send a text in pieces or was asked for its list of forms:
    // it may be gone by the end.
    QString sender_;
    qint64 received_ = 0;
    qint64 expected_ = 0;
};

} // namespace clipboard
