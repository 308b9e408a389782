// The program's start and end: the application object, the start-up form, the event loop.
#pragma once

#include "form.h"

#include <QString>
#include <memory>

class QApplication;
class QSocketNotifier;
struct PictureData;

// What the run-time is told of the program it runs, by the program's own start.
struct StartOptions {
    QString name;                         // names the program in its own lines on stderr
    QString version;
    QString desktopFileName;
    const PictureData *icon = nullptr;    // the program's own icon, which every window shows
    bool ownTheme = true;                 // Qt's built-in theme rather than the desktop's
    // The X display's name, byte for byte, named in "cannot open display ..." and "lost the
    // connection to the display ..." as outside text; where it has none, the reason why
    // ("... is not set") is said in brackets after "cannot open display".
    QByteArray display;
    QString unnamedDisplay;
    int closeRequests = -1;               // a descriptor: what arrives there closes every form
};

class Application
{
public:
    // The threads Qt's painting splits its work over, made before the first painting and kept.
    // One serves windows of this size, and is the cheapest to make and keep.
    static constexpr int kPaintingThreads = 1;
    // What the running program needs of the limit on processes, which counts every thread: its
    // own thread, the X11 plugin's event reader, the session bus's thread, the painting
    // threads, and the two processes of a program start (a double fork).
    static constexpr int kTasksNeeded = 3 + kPaintingThreads + 2;

    // Makes the application object from the toolkit's arguments. When no window can be shown,
    // ends the process with status 1 and one line: "NAME: cannot open display ..." when the X
    // display cannot be opened, else the toolkit's own reason. A connection to the X display
    // lost later ends it with status 1 and "NAME: lost the connection to the display ...".
    Application(int &argc, char **argv, const StartOptions &options);
    ~Application();

    // Loads the start-up form; once its load event has returned, shows it modeless and active.
    // Runs until the program ends; returns its exit status.
    template <class StartForm> int run()
    {
        Form::show<StartForm>(Modeless);
        return runUntilEnded();
    }

    // The window system the program runs on: "xcb" for X11, "wayland", "offscreen", ...
    QString platform() const;

private:
    int runUntilEnded();

    std::unique_ptr<QApplication> m_app;
    std::unique_ptr<QSocketNotifier> m_closeRequests;
};

// Ends the program at once: every window closes and no further handler runs.
void endProgram();
// True once the program has ended, by endProgram() or with its last form.
bool programEnded();
