// The system's limits checked at start, raised where the hard limit allows, and put back for viewers.
#include "systemlimits.h"

#include "identity.h"
#include "streams.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
// What a run needs, with room to spare: it keeps 14 to 16 descriptors open, and below about
// 200 MB of address space the toolkit's allocations begin to fail. Its tasks are the caller's.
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

// A small file of the kernel's, read whole; "" where it cannot be.
std::string contentOf(const char *path)
{
    char text[4096];
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    const ssize_t got = ::read(fd, text, sizeof text);
    ::close(fd);
    return got > 0 ? std::string(text, size_t(got)) : std::string();
}

// The number after `prefix` in such a file, as "4915" in a pids.max; -1 for "max" or none.
// /proc/loadavg's fourth field is "running/all", the tasks of the whole system.
long long numberIn(const char *path, const char *prefix = "")
{
    const std::string text = contentOf(path);
    const char *at = std::strstr(text.c_str(), prefix);
    long long n = -1;
    return at && std::sscanf(at + std::strlen(prefix), "%lld", &n) == 1 ? n : -1;
}

// The toolkit waits for threads it could not make, so the room for them is made sure of first:
// the process limit counts every task of the user (a thread is one), and each takes its stack of
// the address space. `tasks` counts this one.
bool canMakeThreads(int tasks)
{
    std::mutex hold;
    std::vector<std::thread> threads;
    bool made = true;
    hold.lock();
    try {
        for (int i = 1; i < tasks; ++i)
            threads.emplace_back([&hold] { std::lock_guard<std::mutex> wait(hold); });
    } catch (const std::system_error &) {
        made = false;
    }
    hold.unlock();
    for (std::thread &thread : threads)
        thread.join();
    // A thread joined still counts until the kernel has let it go, just after: the toolkit's
    // first thread would otherwise find no room at a limit that leaves exactly enough.
    for (int i = 0; i < 1000 && numberIn("/proc/self/status", "\nThreads:") > 1; ++i)
        std::this_thread::yield();
    return made;
}

// Whether `tasks` more certainly fit, told from the limits and the count of every task on the
// system, which no one user's count exceeds: the process limit, the system's bound on threads
// and the bounds of its control group and those above it. Where one could be tight, the
// threads are made instead, and joined: the costlier check, for tight limits only.
bool roomCertain(int tasks)
{
    const long long all = numberIn("/proc/loadavg", "/");
    if (all < 0)
        return false;
    rlimit processes = {};
    if (::getrlimit(RLIMIT_NPROC, &processes) != 0
        || (processes.rlim_cur != RLIM_INFINITY && all + tasks > (long long)processes.rlim_cur))
        return false;
    const long long threadsMax = numberIn("/proc/sys/kernel/threads-max");
    if (threadsMax >= 0 && all + tasks > threadsMax)
        return false;
    // The pids controller's hierarchy: its own under cgroup v1, else the unified one (v2).
    std::string hierarchy, group;         // "/sys/fs/cgroup/pids", "/user.slice/..."
    const std::string groups = contentOf("/proc/self/cgroup");
    for (size_t at = 0, end; at < groups.size(); at = end + 1) {
        end = std::min(groups.find('\n', at), groups.size());
        const std::string entry = groups.substr(at, end - at);
        const size_t first = entry.find(':'), second = entry.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos)
            continue;
        const std::string controllers = "," + entry.substr(first + 1, second - first - 1) + ",";
        if (controllers.find(",pids,") == std::string::npos && (controllers != ",," || !hierarchy.empty()))
            continue;
        hierarchy = controllers == ",," ? "/sys/fs/cgroup" : "/sys/fs/cgroup/pids";
        group = entry.substr(second + 1);
    }
    if (hierarchy.empty())
        return false;
    for (; group.size() > 1; group.resize(group.rfind('/'))) {   // the root has no bound of its own
        const long long most = numberIn((hierarchy + group + "/pids.max").c_str());
        if (most >= 0 && numberIn((hierarchy + group + "/pids.current").c_str()) + tasks > most)
            return false;
    }
    return true;
}

bool canRun(int tasks)
{
    return roomCertain(tasks) || canMakeThreads(tasks);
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

void fitWithinLimits(int tasks)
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
    if (canRun(tasks) || (raiseToHard(RLIMIT_NPROC) && canRun(tasks)))
        return;
    if (limitOf(RLIMIT_NPROC).atStart.rlim_max == RLIM_INFINITY) {   // the system's own bound on threads
        complain(QStringLiteral("cannot make the %1 threads it needs: %2")
                     .arg(QString::number(tasks), QString::fromLocal8Bit(std::strerror(EAGAIN))));
        std::_Exit(1);
    }
    std::snprintf(why, sizeof why, "leaves no room for the %d threads it needs", tasks);
    refuse("processes", "-u", RLIMIT_NPROC, why);
}

void restoreStartLimits()
{
    for (const StartLimit &limit : g_limits)
        if (limit.raised)
            ::setrlimit(limit.resource, &limit.atStart);
}
