// Benchmark helper: starts a program and measures it from outside: the time until its window
// is mapped, until a click there takes effect, its memory, and what it costs while idle.
//
//   mapwatch [--settle MS] [--click X,Y] [--grace MS] [--idle MS [--idle-after TITLE]]
//            TITLE -- PROGRAM [ARG...]
//
// Prints one "name value" line each: "map_ms" (from the start until the window TITLE is
// mapped), "map_cpu_ms" (CPU time until then); with --click, "click_ms": a left click is sent
// through XTest at X,Y of the screen the moment the window is mapped, and this is the time from
// the start until the pixel row through that point shows a selection (most of it one saturated
// colour); then, once the first frames have settled, "peak_rss_kb" (VmHWM) and
// "private_dirty_kb" (smaps_rollup); with --idle, "idle_cpu_ms" and "idle_wakeups".
// Measures on an X server without a window manager, where a program's windows are children of
// the root window. The program is ended before mapwatch returns: SIGTERM, then SIGKILL after
// --grace ms (3000 unless told; a profiler writing its output needs longer).
#include "processcalls.h"
#include "xcbcalls.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <map>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

[[noreturn]] void die(const std::string &message)
{
    std::fprintf(stderr, "mapwatch: %s\n", message.c_str());
    std::exit(1);
}

namespace {
struct Watch {
    xcb_connection_t *c;
    xcb_atom_t netWmName, utf8, wmName;

    std::string title(xcb_window_t w) const
    {
        std::string t = property(c, w, netWmName, utf8);
        return t.empty() ? property(c, w, wmName, XCB_ATOM_STRING) : t;
    }

    // Waits for the next event until the deadline; nullptr when time is up.
    xcb_generic_event_t *next(Clock::time_point deadline) const
    {
        for (;;) {
            if (xcb_generic_event_t *e = xcb_poll_for_event(c))
                return e;
            if (xcb_connection_has_error(c))
                die("lost the X connection");
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return nullptr;
            pollfd fd = { xcb_get_file_descriptor(c), POLLIN, 0 };
            poll(&fd, 1, static_cast<int>(left.count()));
        }
    }
};

void usageError()
{
    die("usage: mapwatch [--settle MS] [--click X,Y] [--grace MS] [--idle MS [--idle-after TITLE]] "
        "TITLE -- PROGRAM [ARG...]");
}

// True when most of the pixels of one row of the screen are one saturated colour, as a selected
// list entry is: the unselected list is white, its text dark, an unpainted window black.
bool rowShowsSelection(xcb_connection_t *c, xcb_window_t root, int x, int y, int width)
{
    auto *image = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, x, y, width, 1, ~0u), nullptr);
    if (!image)
        return false;
    const int length = xcb_get_image_data_length(image);
    const uint8_t *data = xcb_get_image_data(image);
    std::map<uint32_t, int> counts;
    for (int i = 0; i + 4 <= length; i += 4) {             // 32 bits a pixel: blue, green, red, pad
        const int b = data[i], g = data[i + 1], r = data[i + 2];
        if (std::max({ r, g, b }) - std::min({ r, g, b }) > 60)
            ++counts[uint32_t(r) << 16 | g << 8 | b];
    }
    std::free(image);
    for (const auto &[colour, count] : counts)
        if (count * 2 >= width)
            return true;
    return false;
}
}

int main(int argc, char **argv)
{
    int settleMs = 500, idleMs = 0, graceMs = 3000, clickX = -1, clickY = -1;
    std::string idleAfter, title;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--settle") == 0 && hasValue)
            settleMs = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--grace") == 0 && hasValue)
            graceMs = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--click") == 0 && hasValue) {
            if (std::sscanf(argv[++i], "%d,%d", &clickX, &clickY) != 2)
                usageError();
        } else if (std::strcmp(argv[i], "--idle") == 0 && hasValue)
            idleMs = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--idle-after") == 0 && hasValue)
            idleAfter = argv[++i];
        else if (title.empty())
            title = argv[i];
        else
            usageError();
    }
    if (title.empty() || i + 1 >= argc)
        usageError();
    char **program = argv + i + 1;

    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        die("cannot open the display");
    const Watch watch{ c, atom(c, "_NET_WM_NAME"), atom(c, "UTF8_STRING"), XCB_ATOM_WM_NAME };
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    if (clickX >= 0)                            // the pointer waits where the click will be
        xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, clickX, clickY, 0);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));   // selection in place

    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        die(std::strerror(errno));
    if (pid == 0) {
        execvp(program[0], program);
        std::fprintf(stderr, "mapwatch: cannot start %s: %s\n", program[0], std::strerror(errno));
        _exit(127);
    }

    // Both windows are waited for: the one measured, and the one whose closing starts the idle time.
    const auto deadline = start + std::chrono::seconds(20);
    Clock::time_point mapped{};
    xcb_window_t idleWindow = XCB_NONE;
    bool idleWindowClosed = idleAfter.empty();
    while (mapped == Clock::time_point{} || !idleWindowClosed) {
        xcb_generic_event_t *e = watch.next(mapped == Clock::time_point{} ? deadline : start + std::chrono::seconds(30));
        if (!e) {
            end(pid, graceMs);
            die(mapped == Clock::time_point{} ? "no window \"" + title + "\" was mapped"
                                              : "the window \"" + idleAfter + "\" did not close");
        }
        const uint8_t type = e->response_type & 0x7f;
        if (type == XCB_MAP_NOTIFY) {
            const xcb_window_t w = reinterpret_cast<xcb_map_notify_event_t *>(e)->window;
            const std::string t = watch.title(w);
            if (t == title && mapped == Clock::time_point{}) {
                mapped = Clock::now();
                const Usage untilMapped = usage(pid);
                if (clickX >= 0) {
                    xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, root, 0, 0, 0);
                    xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, root, 0, 0, 0);
                    xcb_flush(c);
                }
                std::printf("map_ms %.1f\n", ms(mapped - start));
                std::printf("map_cpu_ms %.1f\n", untilMapped.cpuNs / 1e6);
                if (clickX >= 0) {
                    const int width = 160;
                    while (!rowShowsSelection(c, root, clickX - 20, clickY, width)) {
                        if (Clock::now() > deadline) {
                            end(pid, graceMs);
                            die("the click at the list was not seen to select a row");
                        }
                        std::this_thread::sleep_for(std::chrono::microseconds(250));
                    }
                    std::printf("click_ms %.1f\n", ms(Clock::now() - start));
                }
                // Memory once the first frames have settled.
                std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
                std::printf("peak_rss_kb %ld\n", procField(pid, "status", "VmHWM:"));
                std::printf("private_dirty_kb %ld\n", procField(pid, "smaps_rollup", "Private_Dirty:"));
                std::fflush(stdout);
            }
            if (!idleAfter.empty() && t == idleAfter)
                idleWindow = w;
        } else if (type == XCB_UNMAP_NOTIFY || type == XCB_DESTROY_NOTIFY) {
            const xcb_window_t w = type == XCB_UNMAP_NOTIFY
                ? reinterpret_cast<xcb_unmap_notify_event_t *>(e)->window
                : reinterpret_cast<xcb_destroy_notify_event_t *>(e)->window;
            if (idleWindow != XCB_NONE && w == idleWindow)
                idleWindowClosed = true;
        }
        std::free(e);
    }

    if (idleMs > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));   // the close itself
        const Usage before = usage(pid);
        std::this_thread::sleep_for(std::chrono::milliseconds(idleMs));
        const Usage after = usage(pid);
        std::printf("idle_cpu_ms %.2f\n", (after.cpuNs - before.cpuNs) / 1e6);
        std::printf("idle_wakeups %lld\n", after.switches - before.switches);
    }
    end(pid, graceMs);
    xcb_disconnect(c);
    return 0;
}
