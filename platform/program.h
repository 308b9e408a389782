// The program: the application object, its start with the start-up form, and its event loop.
#pragma once

#include "form.h"

#include <QApplication>
#include <memory>

class QSocketNotifier;

class Program
{
public:
    // Opens closed standard streams on /dev/null and takes the start state (environment,
    // drive folder) first. Answers --help and --version and refuses a usage error (status 2)
    // with no display needed. Asks for the X11 platform where a display is named and the
    // user chose none, and exits with status 1 and one clear line when no display can be
    // opened, or with the toolkit's reason when its platform fails otherwise. SIGTERM, and
    // SIGINT and SIGHUP unless ignored at start, then act as a close request on every form:
    // the program ends with status 0.
    Program(int &argc, char **argv);
    ~Program();

    void setIcon(const QString &picture);      // the program's own icon

    // Loads the start-up form; once its load event has returned, shows it modeless and active.
    // Runs until the program ends; returns its exit status.
    template <class StartForm> int run()
    {
        Form::show<StartForm>(Modeless);
        return exec();
    }

private:
    int exec();
    void watchSignals();
    void closeEveryForm();

    std::unique_ptr<QApplication> m_app;
    std::unique_ptr<QSocketNotifier> m_signals;
};
