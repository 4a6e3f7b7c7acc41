#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

// Hears the end of a process that is not our child (the picker's browser is started detached, and
// outlives the program) through a descriptor for the process; no polling. `onEnded` runs once, on
// the main thread, when the process has ended, or soon after the watch is made when it cannot be
// watched (it ended already, or the system has no such descriptors): whoever acts on the end
// checks for itself what is still running. The watch goes once it has told.
class ProcessEndWatch : public QObject {
public:
    ProcessEndWatch(qint64 pid, std::function<void()> onEnded, QObject* parent = nullptr);
    ~ProcessEndWatch() override;

private:
    void ended();

    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    std::function<void()> onEnded_;
};
