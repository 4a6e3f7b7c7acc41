#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class ChromeCDPClient;

namespace pagescripts {
class PageScript;
}

// The picker's own world in the tab's page: an isolated world of the main frame. It shares the
// page's document but none of its script: a page that replaces querySelectorAll, JSON or the
// prototypes of its elements changes nothing of what the picker's scripts call, and the state the
// scripts keep (the picker waiting for its click, the tints) is out of the page's reach too. The
// browser keeps one world of a name per frame, across our channels, until the document goes.
//
// Every script of the picker runs here and nowhere else. A world that cannot be had (no channel,
// no main frame) means the script does not run: its completion gets nothing, never an evaluation in
// the page's own world.
class PageWorld : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(std::optional<QJsonObject>)>;

    explicit PageWorld(ChromeCDPClient& cdp);
    ~PageWorld() override;

    // Runs the script by value in the world of the page shown now, in the order of the calls; the
    // completion gets the evaluation's "result" object, or none.
    void run(const pagescripts::PageScript& script, Completion completion);
    // Runs the script the same way on a node the browser named by its backend id (an element of the
    // main frame's document), as `this`; the completion gets the call's "result" object, or none
    // when the node is not in the world's document.
    void runOnNode(qint64 backendNodeId, const pagescripts::PageScript& script, Completion completion);
    // The channel changed: what was on its way is dropped without a call (as the client drops its
    // commands), and the next script finds the world again.
    void forget();
    // A protocol event of the channel: a new document in the main frame takes the world with it.
    void takeEvent(const QString& method, const QJsonObject& params);

    // How many times the world was made since the client began; for tests.
    int worldsMade() const { return worldsMade_; }

    static inline const QString kWorldName = QStringLiteral("dunmar-picker");

private:
    struct Waiting {
        QString source;
        // A node to run `source` (then a function declaration) on.
        std::optional<qint64> node;
        Completion completion;
        bool retried;
        // The order of the calls: a script run again waits before every later one.
        quint64 sequence;
    };
    void evaluate(Waiting waiting);
    // Sends a script (on `node`, when there is one) in the world's context `context`; `answered`
    // gets what came back.
    void send(const QString& source, std::optional<qint64> node, qint64 context, Completion answered);
    void findWorld(int attemptsLeft);
    void failWaiting();

    ChromeCDPClient& cdp_;
    // The world's execution context in the document shown now; none until asked for.
    std::optional<qint64> contextId_;
    // Counts the documents of the main frame (and the channels): an answer that comes back under
    // another count than it went out with may come from the old document, or from a context of the
    // new one that happens to carry the same number (numbers start again in a new renderer
    // process), and is never taken.
    quint64 document_ = 0;
    // Counts the searches for the world; answers of a search given up are ignored.
    quint64 search_ = 0;
    bool searching_ = false;
    std::vector<Waiting> waiting_;
    quint64 sequence_ = 0;
    int worldsMade_ = 0;
};
