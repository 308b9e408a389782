// The start composed once: from how the user started the program and its command line, what the run-time is handed.
#pragma once

#include "application.h"
#include "commandline.h"
#include "drivefolder.h"
#include "startprogram.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// How the user started the program, taken before it sets anything for itself.
struct StartState {
    QList<QByteArray> environment;        // NAME=value, byte for byte
    QByteArray startFolder;               // "" where it no longer exists
    int closeRequests = -1;               // where the close signals arrive; -1 for nowhere
};

// What the run-time takes to run the program as the command line asks.
struct Start {
    QList<QByteArray> toolkitArguments;   // after the program's name: the user's, then the platform asked for
    StartOptions options;
    // DBUS_SESSION_BUS_ADDRESS the program sets for itself before the application object is
    // made: the bus chosen (sessionbus::choose()), else none; viewers still get the start
    // environment.
    QByteArray sessionBus;
    DriveFolder drive;
    QString documentFolder;               // where the documents go, as --help says it

    // What program start is handed once the program runs on `platform` ("xcb", "wayland", ...).
    HostSystem hostSystem(const QString &platform) const;
    // The same for a run with no display and no application object: DISPLAY as the user set it.
    HostSystem hostSystemWithoutDisplay() const { return hostSystem({}); }

    QList<QByteArray> viewerEnvironment;  // the start environment, less what was meant for this program only
    std::optional<QByteArray> displayOption;   // -display's value, which X11 viewers get as DISPLAY
};

Start composeStart(const StartState &state, const CommandLine &line);
