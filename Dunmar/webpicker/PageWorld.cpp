#include "webpicker/PageWorld.h"

#include "webpicker/ChromeCDPClient.h"
#include "webpicker/PageScripts.h"

#include <QPointer>
#include <algorithm>
#include <utility>

namespace {

// A page that navigates as fast as it can (a refresh of 0 s) could keep the world from being had
// for ever; after this many searches overtaken by a new document the scripts waiting do not run.
constexpr int kSearches = 3;

} // namespace

PageWorld::PageWorld(ChromeCDPClient& cdp) : QObject(&cdp), cdp_(cdp) {}

PageWorld::~PageWorld() = default;

void PageWorld::run(const pagescripts::PageScript& script, Completion completion) {
    evaluate({script.source(), std::nullopt, std::move(completion), false, ++sequence_});
}

void PageWorld::runOnNode(qint64 backendNodeId, const pagescripts::PageScript& script,
                          Completion completion) {
    evaluate({script.onObject(), backendNodeId, std::move(completion), false, ++sequence_});
}

void PageWorld::send(const QString& source, std::optional<qint64> node, qint64 context, Completion answered) {
    if (!node) {
        const QJsonObject params{{QStringLiteral("expression"), source},
                                 {QStringLiteral("contextId"), context},
                                 {QStringLiteral("returnByValue"), true}};
        cdp_.cdpCommand(QStringLiteral("Runtime.evaluate"), params, std::move(answered));
        return;
    }
    // The node as an object of the world (not of the page's own world), then the call on it.
    const QPointer<PageWorld> self(this);
    const QJsonObject resolve{{QStringLiteral("backendNodeId"), *node},
                              {QStringLiteral("executionContextId"), context}};
    cdp_.cdpCommand(QStringLiteral("DOM.resolveNode"), resolve,
                    [self, source, answered = std::move(answered)](std::optional<QJsonObject> resolved) {
                        if (!self) return;
                        const QString objectId = resolved ? resolved->value(QLatin1String("object"))
                                                                .toObject()
                                                                .value(QLatin1String("objectId"))
                                                                .toString()
                                                          : QString();
                        if (objectId.isEmpty()) return answered(std::nullopt);
                        const QJsonObject call{{QStringLiteral("functionDeclaration"), source},
                                               {QStringLiteral("objectId"), objectId},
                                               {QStringLiteral("returnByValue"), true}};
                        self->cdp_.cdpCommand(QStringLiteral("Runtime.callFunctionOn"), call, answered);
                    });
}

void PageWorld::evaluate(Waiting waiting) {
    if (!contextId_) {
        // A script that comes back to be run again (its document went while it was on its way)
        // keeps its place before the scripts called after it, which may be waiting already: the
        // reset still runs before the picker.
        const auto place =
            std::upper_bound(waiting_.begin(), waiting_.end(), waiting.sequence,
                             [](quint64 sequence, const Waiting& w) { return sequence < w.sequence; });
        waiting_.insert(place, std::move(waiting));
        if (!searching_) findWorld(kSearches);
        return;
    }
    const quint64 document = document_;
    const qint64 context = *contextId_;
    const QPointer<PageWorld> self(this);
    const QString source = waiting.source;
    const std::optional<qint64> node = waiting.node;
    send(source, node, context,
         [self, document, context, waiting = std::move(waiting)](std::optional<QJsonObject> answer) mutable {
             if (!self) return;
             if (answer && document == self->document_) {
                 if (waiting.completion) waiting.completion(std::move(answer));
                 return;
             }
             // No answer (the world's context went with its document, unseen) or one that
             // may come from another document: the world is looked for again, and the
             // script runs once more in the document shown now.
             if (document == self->document_ && self->contextId_ == context) self->contextId_.reset();
             if (waiting.retried) {
                 if (waiting.completion) waiting.completion(std::nullopt);
                 return;
             }
             waiting.retried = true;
             self->evaluate(std::move(waiting));
         });
}

void PageWorld::findWorld(int searchesLeft) {
    searching_ = true;
    const quint64 search = ++search_;
    const quint64 document = document_;
    const QPointer<PageWorld> self(this);
    // The page's events tell when a new document takes the world away.
    cdp_.cdpCommand(QStringLiteral("Page.enable"), {}, {});
    cdp_.cdpCommand(QStringLiteral("Page.getFrameTree"), {},
                    [self, search, document, searchesLeft](std::optional<QJsonObject> tree) {
                        if (!self || search != self->search_) return;
                        const QString frameId = tree ? tree->value(QLatin1String("frameTree"))
                                                           .toObject()
                                                           .value(QLatin1String("frame"))
                                                           .toObject()
                                                           .value(QLatin1String("id"))
                                                           .toString()
                                                     : QString();
                        if (frameId.isEmpty()) return self->failWaiting();
                        const QJsonObject params{{QStringLiteral("frameId"), frameId},
                                                 {QStringLiteral("worldName"), kWorldName},
                                                 {QStringLiteral("grantUniveralAccess"), false}};
                        self->cdp_.cdpCommand(
                            QStringLiteral("Page.createIsolatedWorld"), params,
                            [self, search, document, searchesLeft](std::optional<QJsonObject> made) {
                                if (!self || search != self->search_) return;
                                const QJsonValue id =
                                    made ? made->value(QLatin1String("executionContextId")) : QJsonValue();
                                if (!id.isDouble()) return self->failWaiting();
                                // A document that came meanwhile may or may not be the one the world was made
                                // in.
                                if (document != self->document_) {
                                    if (searchesLeft <= 1) return self->failWaiting();
                                    return self->findWorld(searchesLeft - 1);
                                }
                                self->searching_ = false;
                                self->contextId_ = id.toInteger();
                                ++self->worldsMade_;
                                std::vector<Waiting> waiting = std::exchange(self->waiting_, {});
                                for (Waiting& script : waiting) self->evaluate(std::move(script));
                            });
                    });
}

void PageWorld::failWaiting() {
    searching_ = false;
    ++search_;
    std::vector<Waiting> waiting = std::exchange(waiting_, {});
    for (Waiting& script : waiting)
        if (script.completion) script.completion(std::nullopt);
}

void PageWorld::forget() {
    ++document_;
    ++search_;
    searching_ = false;
    contextId_.reset();
    waiting_.clear();
}

void PageWorld::takeEvent(const QString& method, const QJsonObject& params) {
    if (method != QLatin1String("Page.frameNavigated")) return;
    // Only the main frame's document holds the world; a frame inside it navigating changes nothing.
    if (params.value(QLatin1String("frame")).toObject().contains(QLatin1String("parentId"))) return;
    ++document_;
    contextId_.reset();
}
