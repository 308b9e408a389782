// What the benchmark's watchers ask of the program they started: a field of its /proc files, its
// CPU time and context switches, its end. Each watcher defines die(), as for xcbcalls.h.
#pragma once

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>

[[noreturn]] void die(const std::string &message);

using Clock = std::chrono::steady_clock;

inline double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// A "Field:  value kB" line of /proc/PID/status or /proc/PID/smaps_rollup.
inline long procField(pid_t pid, const char *file, const char *field)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field, 0) == 0)
            return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
    return -1;
}

// CPU time in nanoseconds and context switches, summed over all threads of the process.
struct Usage {
    long long cpuNs = 0;
    long long switches = 0;
};

inline Usage usage(pid_t pid)
{
    Usage u;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR *dir = opendir(tasks.c_str());
    if (!dir)
        die("cannot read " + tasks);
    while (dirent *entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        const std::string task = tasks + "/" + entry->d_name;
        std::ifstream sched(task + "/schedstat");
        long long ns = 0;
        if (sched >> ns)
            u.cpuNs += ns;
        std::ifstream status(task + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0
                || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
                u.switches += std::strtoll(line.c_str() + line.find(':') + 1, nullptr, 10);
    }
    closedir(dir);
    return u;
}

// SIGTERM, then SIGKILL once GRACE_MS have passed; returns once the program has gone.
inline void end(pid_t pid, int graceMs)
{
    kill(pid, SIGTERM);
    for (int i = 0; i < graceMs / 10; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}
