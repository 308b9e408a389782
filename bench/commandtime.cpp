// Times two commands started in turn, each first every other time, RUNS times each, and prints
// the median wall time of each.
//   commandtime RUNS -- COMMAND A... -- COMMAND B...   prints "a_us N" and "b_us N"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {
double now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

// One run to its end, its output thrown away; false when it failed.
bool timed(char **command, std::vector<double> &times)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const double start = now();
    pid_t pid;
    int status = 0;
    const bool ran = posix_spawn(&pid, command[0], &actions, nullptr, command, environ) == 0
                     && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    times.push_back(now() - start);
    posix_spawn_file_actions_destroy(&actions);
    return ran;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

int main(int argc, char **argv)
{
    std::vector<char *> a, b;
    std::vector<char *> *into = nullptr;
    for (int i = 2; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--")) {
            into = into ? &b : &a;
            continue;
        }
        if (into)
            into->push_back(argv[i]);
    }
    const int runs = argc > 1 ? std::atoi(argv[1]) : 0;
    if (runs < 1 || a.empty() || b.empty()) {
        std::fprintf(stderr, "usage: commandtime RUNS -- COMMAND A... -- COMMAND B...\n");
        return 2;
    }
    a.push_back(nullptr);
    b.push_back(nullptr);
    std::vector<double> ta, tb;
    for (int i = 0; i < runs + 10; ++i) {      // the first ten of each warm the caches
        // Each goes first in turn: the one started second finds more of the caches warm.
        const bool ran = i % 2 ? timed(b.data(), tb) && timed(a.data(), ta) : timed(a.data(), ta) && timed(b.data(), tb);
        if (!ran) {
            std::fprintf(stderr, "commandtime: a command failed\n");
            return 1;
        }
        if (i == 9)
            ta.clear(), tb.clear();
    }
    std::printf("a_us %.1f\nb_us %.1f\n", median(ta), median(tb));
    return 0;
}
