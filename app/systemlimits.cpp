// The system's limits checked at start, raised where the hard limit allows, and put back for viewers.
#include "systemlimits.h"

#include "identity.h"
#include "streams.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/resource.h>
#include <system_error>
#include <thread>
#include <vector>

namespace {
// What a run needs, with room to spare: it keeps 14 to 16 descriptors open and runs 6 to 8
// threads, and below about 200 MB of address space the toolkit's allocations begin to fail.
struct Need {
    int resource;
    const char *limit;                    // in the line that refuses: "the limit on open files"
    const char *option;                   // ulimit's option for it
    rlim_t amount;
};
constexpr Need kNeeds[] = {
    { RLIMIT_NOFILE, "open files",    "-n", 32 },
    { RLIMIT_AS,     "address space", "-v", rlim_t(256) << 20 },
};
constexpr int kThreadsNeeded = 8;

struct StartLimit {
    int resource;
    rlimit atStart = {};
    bool raised = false;
};
StartLimit g_limits[] = { { RLIMIT_NOFILE }, { RLIMIT_NPROC }, { RLIMIT_AS } };

StartLimit &limitOf(int resource)
{
    for (StartLimit &limit : g_limits)
        if (limit.resource == resource)
            return limit;
    std::abort();
}

// The soft limit raised to the hard one; false where it already was.
bool raiseToHard(int resource)
{
    StartLimit &limit = limitOf(resource);
    if (limit.atStart.rlim_cur == limit.atStart.rlim_max)
        return false;
    const rlimit raised = { limit.atStart.rlim_max, limit.atStart.rlim_max };
    limit.raised = ::setrlimit(resource, &raised) == 0;
    return limit.raised;
}

bool isMet(const Need &need)
{
    rlimit now = {};
    return ::getrlimit(need.resource, &now) != 0 || now.rlim_cur == RLIM_INFINITY || now.rlim_cur >= need.amount;
}

// The toolkit waits for threads it could not make, so they are made here first, all at once:
// the process limit counts each, and each takes its stack of the address space.
bool canMakeThreads()
{
    std::mutex hold;
    std::vector<std::thread> threads;
    bool made = true;
    hold.lock();
    try {
        for (int i = 0; i < kThreadsNeeded; ++i)
            threads.emplace_back([&hold] { std::lock_guard<std::mutex> wait(hold); });
    } catch (const std::system_error &) {
        made = false;
    }
    hold.unlock();
    for (std::thread &thread : threads)
        thread.join();
    return made;
}

// A limit as ulimit writes it: -v counts kibibytes.
unsigned long long shown(int resource, rlim_t value)
{
    return resource == RLIMIT_AS ? value / 1024 : value;
}

// Ends with nothing of the program's made yet, and without the handlers at exit: under this
// very limit one that wants a thread of its own (a leak checker's, say) would fail too.
[[noreturn]] void refuse(const char *limit, const char *option, int resource, const char *why)
{
    complain(QStringLiteral("the limit on %1 (ulimit %2 %3) %4")
                 .arg(QLatin1String(limit), QLatin1String(option),
                      QString::number(shown(resource, limitOf(resource).atStart.rlim_max)), QLatin1String(why)));
    std::_Exit(1);
}
} // namespace

void fitWithinLimits()
{
    for (StartLimit &limit : g_limits)
        ::getrlimit(limit.resource, &limit.atStart);
    char why[64];
    for (const Need &need : kNeeds) {
        if (isMet(need) || (raiseToHard(need.resource) && isMet(need)))
            continue;
        std::snprintf(why, sizeof why, "is below the %llu it needs", shown(need.resource, need.amount));
        refuse(need.limit, need.option, need.resource, why);
    }
    if (canMakeThreads() || (raiseToHard(RLIMIT_NPROC) && canMakeThreads()))
        return;
    if (limitOf(RLIMIT_NPROC).atStart.rlim_max == RLIM_INFINITY) {   // the system's own bound on threads
        complain(QStringLiteral("cannot make the %1 threads it needs: %2")
                     .arg(QString::number(kThreadsNeeded), QString::fromLocal8Bit(std::strerror(EAGAIN))));
        std::_Exit(1);
    }
    std::snprintf(why, sizeof why, "leaves no room for the %d threads it needs", kThreadsNeeded);
    refuse("processes", "-u", RLIMIT_NPROC, why);
}

void restoreStartLimits()
{
    for (const StartLimit &limit : g_limits)
        if (limit.raised)
            ::setrlimit(limit.resource, &limit.atStart);
}
