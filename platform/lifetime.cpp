// The program's lifetime: whether its event loop runs, and whether it has ended.
#include "internal/lifetime.h"

#include <QCoreApplication>
#include <QEvent>

namespace {
bool g_ended = false;
bool g_loopRunning = false;
}

namespace lifetime {

void formLoaded(bool firstLoaded)
{
    if (firstLoaded)
        g_ended = false;
}

void end()
{
    g_ended = true;
    if (g_loopRunning)
        QCoreApplication::exit(0);          // leaves every nested loop too
}

bool ended()
{
    return g_ended;
}

int runEventLoop()
{
    if (g_ended)
        return 0;
    g_loopRunning = true;
    const int status = QCoreApplication::exec();
    g_loopRunning = false;
    // Forms unloaded in the last pass are still waiting to be deleted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}

} // namespace lifetime
