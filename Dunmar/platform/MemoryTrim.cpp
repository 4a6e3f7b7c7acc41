#include "platform/MemoryTrim.h"

#include "platform/OffThread.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace memorytrim {
namespace {

// A cancelled colouring pass or load notices within a fraction of a second; a pass the program
// still wants may take longer, and the memory of the closed document waits no longer than this.
constexpr int kPollMs = 250;
constexpr int kMaxPolls = 20;

bool pending = false;
int pollsLeft = 0;
int done = 0;

void trimNow() {
    pending = false;
    ++done;
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

void attempt() {
    if (offthread::pool().activeThreadCount() > 0 && pollsLeft-- > 0) {
        QTimer::singleShot(kPollMs, QCoreApplication::instance(), &attempt);
        return;
    }
    trimNow();
}

} // namespace

void soon() {
    if (pending || !QCoreApplication::instance()) return;
    pending = true;
    pollsLeft = kMaxPolls;
    // After the deletion under way has finished: the document goes with its view's children.
    QTimer::singleShot(0, QCoreApplication::instance(), &attempt);
}

int count() {
    return done;
}

} // namespace memorytrim
