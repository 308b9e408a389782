// What the programs that watch or manage windows through xcb share (the benchmark's watchers,
// the tests' window manager): an atom by its name, a property's bytes. Each program defines
// die(), which says what went wrong in the program's own name and ends it.
#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>

[[noreturn]] void die(const std::string &message);

inline xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    auto *reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    if (!reply)
        die(std::string("cannot intern ") + name);
    const xcb_atom_t a = reply->atom;
    std::free(reply);
    return a;
}

// The value of property NAME of window W, of TYPE (XCB_GET_PROPERTY_TYPE_ANY for any), as
// bytes; empty where it has none.
inline std::string property(xcb_connection_t *c, xcb_window_t w, xcb_atom_t name, xcb_atom_t type)
{
    auto *reply = xcb_get_property_reply(c, xcb_get_property(c, 0, w, name, type, 0, 1024), nullptr);
    if (!reply)
        return {};
    std::string value(static_cast<const char *>(xcb_get_property_value(reply)),
                      xcb_get_property_value_length(reply));
    std::free(reply);
    return value;
}
