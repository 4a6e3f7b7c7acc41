#pragma once

#include <QColor>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <functional>

class ChromeCDPClient;

// The pick's click, taken by the browser itself before the page has any of it: the DevTools
// protocol's inspect mode, in which the browser draws the highlight under the pointer and, on a
// click, names the element instead of delivering the click. The page sees no pointer event of the
// pick at all, whatever listeners it put on the window or the document, in whichever phase.
//
// The mode is asked for on the channel open now; a new channel, a new document in another
// renderer, or the click itself end it, and the owner arms it again where it still waits.
class PickClick : public QObject {
    Q_OBJECT
public:
    explicit PickClick(ChromeCDPClient& cdp, QObject* parent = nullptr);

    // Asks the browser to take the next click, with `hover` over the element under the pointer.
    // `done` says whether the browser took the mode on (a browser that cannot is never left to give
    // the click to the page while the picker waits: the owner says so and stops).
    void arm(const QColor& hover, std::function<void(bool)> done);
    // Gives the page its clicks back.
    void disarm();
    // The browser took the mode on and no click has come since.
    bool isArmed() const { return armed_; }

    // A click was taken: the element's backend node id. The mode is over.
    std::function<void(qint64 backendNodeId)> onClicked;
    // The mode, on or on its way, went with the channel; reported on the next turn of the loop, when
    // a channel being opened again takes commands.
    std::function<void()> onLost;

private:
    void takeEvent(const QString& method, const QJsonObject& params);
    void channelDropped();

    ChromeCDPClient& cdp_;
    // Counts the arm and disarm requests: an answer to an earlier one changes nothing.
    quint64 request_ = 0;
    bool armed_ = false;
    // Armed or arming: asked for and not given up.
    bool wanted_ = false;
};
