// Benchmark helper for Wayland desktops: starts a program and measures, from outside, the time
// until its window is shown and its memory at that moment.
//
//   showwatch [--smaps FILE] --x11 TITLE -- PROGRAM [ARG...]      through XWayland, in DISPLAY
//   showwatch [--smaps FILE] --wayland TITLE -- PROGRAM [ARG...]  natively, in WAYLAND_DISPLAY
//
// --x11: the window is shown when the X server maps the program's own window titled TITLE (the
// one whose _NET_WM_PID is the program's): a window manager reparents it into a frame of its
// own, so each new top-level window is watched itself (StructureNotify), not the root's
// children only. --wayland: the program runs with WAYLAND_DEBUG=client and its standard error
// is read here; the window is shown at the first commit of the surface of the toplevel titled
// TITLE with a buffer attached, at the time libwayland stamped on that request as the program
// sent it. Either way the program is stopped (SIGSTOP) the moment it is seen shown, its memory
// read, and let go again.
//
// Prints one "name value" line each: "shown_ms" (from the fork), "shown_cpu_ms" (CPU time of all
// its threads until stopped), "private_dirty_kb" (smaps_rollup) and "peak_rss_kb" (VmHWM) at
// that moment, and with --wayland "requests" (the requests the program had sent until then, the
// commit included). With --smaps, the program's /proc/PID/smaps of that moment is copied to
// FILE. The program is ended before showwatch returns.
#include "processcalls.h"
#include "xcbcalls.h"

#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <map>
#include <optional>
#include <poll.h>
#include <set>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

[[noreturn]] void die(const std::string &message)
{
    std::fprintf(stderr, "showwatch: %s\n", message.c_str());
    std::exit(1);
}

namespace {
std::string g_smapsFile;

// The program held still while its memory is read: what it had at the moment it was seen shown.
void report(pid_t pid, double shownMs)
{
    kill(pid, SIGSTOP);
    int status = 0;
    if (waitpid(pid, &status, WUNTRACED) != pid || !WIFSTOPPED(status))
        die("the program ended as it was shown");
    std::printf("shown_ms %.2f\n", shownMs);
    std::printf("shown_cpu_ms %.1f\n", usage(pid).cpuNs / 1e6);
    std::printf("private_dirty_kb %ld\n", procField(pid, "smaps_rollup", "Private_Dirty:"));
    std::printf("peak_rss_kb %ld\n", procField(pid, "status", "VmHWM:"));
    std::fflush(stdout);
    if (!g_smapsFile.empty()) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
        std::ofstream(g_smapsFile) << in.rdbuf();
    }
    kill(pid, SIGCONT);
}

pid_t start(char **program, int stderrFd)
{
    const pid_t pid = fork();
    if (pid < 0)
        die(std::strerror(errno));
    if (pid == 0) {
        if (stderrFd >= 0) {
            dup2(stderrFd, STDERR_FILENO);
            close(stderrFd);
        }
        execvp(program[0], program);
        std::fprintf(stderr, "showwatch: cannot start %s: %s\n", program[0], std::strerror(errno));
        _exit(127);
    }
    return pid;
}

// ---- through the X server --------------------------------------------------------------------

int watchX11(const std::string &title, char **program)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        die("cannot open the display");
    const xcb_atom_t netWmName = atom(c, "_NET_WM_NAME"), utf8 = atom(c, "UTF8_STRING");
    const xcb_atom_t netWmPid = atom(c, "_NET_WM_PID");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &rootMask);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));   // selection in place

    const auto started = Clock::now();
    const pid_t pid = start(program, -1);
    // The program's window, mapped: its own, titled TITLE.
    const auto isShown = [&](xcb_window_t w) {
        const std::string p = property(c, w, netWmPid, XCB_ATOM_CARDINAL);
        if (p.size() != 4 || *reinterpret_cast<const uint32_t *>(p.data()) != uint32_t(pid))
            return false;
        std::string t = property(c, w, netWmName, utf8);
        if (t.empty())
            t = property(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
        return t == title;
    };
    const auto deadline = started + std::chrono::seconds(20);
    for (;;) {
        xcb_generic_event_t *e = xcb_poll_for_event(c);
        if (!e) {
            if (xcb_connection_has_error(c))
                die("lost the X connection");
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) {
                end(pid, 3000);
                die("no window \"" + title + "\" was mapped");
            }
            pollfd fd = { xcb_get_file_descriptor(c), POLLIN, 0 };
            poll(&fd, 1, static_cast<int>(left.count()));
            continue;
        }
        const uint8_t type = e->response_type & 0x7f;
        xcb_window_t shown = XCB_NONE;
        if (type == XCB_CREATE_NOTIFY) {
            // A new top-level window: watched itself, wherever a window manager puts it. Should
            // it have been mapped before the watch is in place, its state tells.
            const xcb_window_t w = reinterpret_cast<xcb_create_notify_event_t *>(e)->window;
            const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &mask);
            auto *a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
            if (a && a->map_state != XCB_MAP_STATE_UNMAPPED)
                shown = w;
            std::free(a);
        } else if (type == XCB_MAP_NOTIFY) {
            shown = reinterpret_cast<xcb_map_notify_event_t *>(e)->window;
        }
        std::free(e);
        if (shown != XCB_NONE && isShown(shown)) {
            report(pid, ms(Clock::now() - started));
            break;
        }
    }
    end(pid, 3000);
    xcb_disconnect(c);
    return 0;
}

// ---- natively, from the requests the program sends ---------------------------------------------

// libwayland stamps each line with CLOCK_REALTIME in microseconds, cut to 32 bits, printed as
// milliseconds with three decimals.
uint32_t realtimeUs()
{
    timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return uint32_t(uint64_t(t.tv_sec) * 1000000u + uint64_t(t.tv_nsec) / 1000u);
}

// "[ 983439.785]  -> xdg_surface@13.get_toplevel(new id xdg_toplevel@14)": the stamp, the
// object, the request and its arguments of a request line; nothing for an event or another line.
struct Request {
    uint32_t us;
    std::string object, name, args;
};

std::optional<Request> request(const std::string &line)
{
    unsigned msPart = 0, usPart = 0;
    int used = 0;
    if (std::sscanf(line.c_str(), "[%u.%u]  -> %n", &msPart, &usPart, &used) != 2 || used == 0)
        return std::nullopt;
    const std::string rest = line.substr(used);
    const auto dot = rest.find('.'), open = rest.find('(');
    if (dot == std::string::npos || open == std::string::npos || open < dot || rest.back() != ')')
        return std::nullopt;
    return Request{ uint32_t(msPart * 1000u + usPart), rest.substr(0, dot), rest.substr(dot + 1, open - dot - 1),
                    rest.substr(open + 1, rest.size() - open - 2) };
}

// The N-th "TYPE@ID" among a request's arguments (counted from 0); "" when there is none.
std::string nthObject(const std::string &args, int n)
{
    size_t at = 0;
    for (int i = 0;; ++i) {
        const size_t sign = args.find('@', at);
        if (sign == std::string::npos)
            return {};
        size_t first = args.rfind(' ', sign);
        first = first == std::string::npos ? 0 : first + 1;
        size_t last = args.find_first_of(",)", sign);
        last = last == std::string::npos ? args.size() : last;
        if (i == n)
            return args.substr(first, last - first);
        at = last;
    }
}

int watchWayland(const std::string &title, char **program)
{
    int fds[2];
    if (pipe(fds) != 0)
        die(std::strerror(errno));
    setenv("WAYLAND_DEBUG", "client", 1);
    const uint32_t startedUs = realtimeUs();
    const auto started = Clock::now();
    const pid_t pid = start(program, fds[1]);
    close(fds[1]);

    std::map<std::string, std::string> surfaceOf;      // xdg_surface@N -> wl_surface@M
    std::map<std::string, std::string> toplevelOn;     // xdg_toplevel@N -> wl_surface@M
    std::set<std::string> withBuffer;                   // surfaces with a buffer attached, not yet committed
    std::string surface;                                // the window's, once it is titled
    std::string pending, other;                         // a line not yet whole; what else it said
    long requests = 0;
    const auto deadline = started + std::chrono::seconds(20);
    for (bool shown = false; !shown;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd fd = { fds[0], POLLIN, 0 };
        if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
            end(pid, 3000);
            die("no window \"" + title + "\" was shown" + (other.empty() ? "" : "; it said: " + other));
        }
        char buffer[65536];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) {
            end(pid, 3000);
            die("the program ended before its window \"" + title + "\" was shown"
                + (other.empty() ? "" : "; it said: " + other));
        }
        pending.append(buffer, size_t(n));
        for (size_t eol; !shown && (eol = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, eol);
            pending.erase(0, eol + 1);
            const auto r = request(line);
            if (!r) {
                if (line.rfind('[', 0) != 0 && other.size() < 2000)
                    other += line + " | ";
                continue;
            }
            ++requests;
            if (r->name == "get_xdg_surface")
                surfaceOf[nthObject(r->args, 0)] = nthObject(r->args, 1);
            else if (r->name == "get_toplevel")
                toplevelOn[nthObject(r->args, 0)] = surfaceOf[r->object];
            else if (r->name == "set_title" && surface.empty() && r->args == "\"" + title + "\"")
                surface = toplevelOn[r->object];
            else if (r->name == "attach" && r->args.rfind("nil", 0) == 0)
                withBuffer.erase(r->object);
            else if (r->name == "attach")
                withBuffer.insert(r->object);
            else if (r->name == "commit" && withBuffer.erase(r->object) && r->object == surface) {
                report(pid, (r->us - startedUs) / 1000.0);
                std::printf("requests %ld\n", requests);
                shown = true;
            }
        }
    }
    // The rest it says is read on (and dropped) until it has ended, so that it never waits on a
    // full pipe meanwhile.
    std::thread drain([fd = fds[0]] {
        char buffer[65536];
        while (read(fd, buffer, sizeof buffer) > 0) {
        }
    });
    end(pid, 3000);
    drain.join();
    close(fds[0]);
    return 0;
}
}

int main(int argc, char **argv)
{
    if (argc > 2 && std::strcmp(argv[1], "--smaps") == 0) {
        g_smapsFile = argv[2];
        argv += 2;
        argc -= 2;
    }
    if (argc < 5 || std::strcmp(argv[3], "--") != 0
        || (std::strcmp(argv[1], "--x11") != 0 && std::strcmp(argv[1], "--wayland") != 0))
        die("usage: showwatch [--smaps FILE] --x11|--wayland TITLE -- PROGRAM [ARG...]");
    std::fflush(stdout);
    return std::strcmp(argv[1], "--x11") == 0 ? watchX11(argv[2], argv + 4) : watchWayland(argv[2], argv + 4);
}
