// A window manager of the tests', for what none of the packaged ones does: asked to maximise a
// window, or to make it full screen, it takes the first step only — the window to the screen's
// top left corner, its size left as its hints fix it — and marks the state; asked to take the
// state away, it unmarks it and leaves the window where that first step took it.
//
//   cornerwm
//
// It reparents nothing and redirects nothing: programs map and configure their windows
// themselves, as on a bare X server. It names itself on the root window as window managers do
// once it answers requests, says one "cornerwm: add|remove STATE WINDOW" line on stdout each
// time it takes one, and runs until its X server goes or it is ended.
#include "xcbcalls.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

[[noreturn]] void die(const std::string &message)
{
    std::fprintf(stderr, "cornerwm: %s\n", message.c_str());
    std::exit(1);
}

namespace {

std::vector<xcb_atom_t> atoms(xcb_connection_t *c, xcb_window_t w, xcb_atom_t name)
{
    auto *reply = xcb_get_property_reply(c, xcb_get_property(c, 0, w, name, XCB_ATOM_ATOM, 0, 64), nullptr);
    std::vector<xcb_atom_t> list;
    if (reply && reply->format == 32) {
        const auto *first = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
        list.assign(first, first + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return list;
}

void setAtoms(xcb_connection_t *c, xcb_window_t w, xcb_atom_t name, const std::vector<xcb_atom_t> &list)
{
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, name, XCB_ATOM_ATOM, 32, list.size(), list.data());
}

} // namespace

int main()
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        die("cannot open the display");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t netState = atom(c, "_NET_WM_STATE");
    const xcb_atom_t vert = atom(c, "_NET_WM_STATE_MAXIMIZED_VERT");
    const xcb_atom_t horz = atom(c, "_NET_WM_STATE_MAXIMIZED_HORZ");
    const xcb_atom_t full = atom(c, "_NET_WM_STATE_FULLSCREEN");
    const xcb_atom_t wmState = atom(c, "WM_STATE");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");

    // What a program asks of a window manager: who it is, the states it knows.
    const xcb_window_t check = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, check, root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t supportingCheck = atom(c, "_NET_SUPPORTING_WM_CHECK");
    for (xcb_window_t w : { root, check })
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, supportingCheck, XCB_ATOM_WINDOW, 32, 1, &check);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, check, atom(c, "_NET_WM_NAME"), utf8, 8, 8, "cornerwm");
    setAtoms(c, root, atom(c, "_NET_SUPPORTED"), { supportingCheck, netState, vert, horz, full });
    const uint32_t rootEvents = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &rootEvents);
    xcb_flush(c);

    while (xcb_generic_event_t *event = xcb_wait_for_event(c)) {
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_MAP_NOTIFY) {
            // A mapped window is in the normal state, as the program's toolkit waits to hear.
            const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
            const uint32_t normal[] = { 1, XCB_NONE };
            if (!map->override_redirect)
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, map->window, wmState, wmState, 32, 2, normal);
        } else if (type == XCB_CLIENT_MESSAGE) {
            const auto *message = reinterpret_cast<xcb_client_message_event_t *>(event);
            const uint32_t *data = message->data.data32;
            const bool maximise = data[1] == vert || data[1] == horz;
            if (message->type == netState && message->format == 32 && (maximise || data[1] == full)
                && data[0] <= 1) {
                const bool add = data[0] == 1;
                const std::vector<xcb_atom_t> wanted = maximise ? std::vector { vert, horz } : std::vector { full };
                std::vector<xcb_atom_t> states = atoms(c, message->window, netState);
                std::erase_if(states, [&](xcb_atom_t a) { return std::ranges::find(wanted, a) != wanted.end(); });
                if (add) {
                    const uint32_t corner[] = { 0, 0 };
                    xcb_configure_window(c, message->window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, corner);
                    states.insert(states.end(), wanted.begin(), wanted.end());
                }
                setAtoms(c, message->window, netState, states);
                std::printf("cornerwm: %s %s 0x%x\n", add ? "add" : "remove", maximise ? "maximised" : "full-screen",
                            message->window);
                std::fflush(stdout);
            }
        }
        std::free(event);
        xcb_flush(c);
    }
    return 0;
}
