// Scenarios that end the program, run in a child process: each handler prints what it did.
#include "runtime_scenarios.h"

#include "application.h"
#include "controls.h"
#include "form.h"
#include "messagebox.h"
#include "support.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <cstring>

namespace {

constexpr WindowPlacement kWindow = { 1500, 1500, 3000, 1500 };

void say(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

void sayVisibleWindows()
{
    int visible = 0;
    for (const QWidget *w : QApplication::topLevelWidgets())
        visible += w->isVisible() ? 1 : 0;
    say(QStringLiteral("visible windows: %1").arg(visible));
}

// A slow handler: it holds up the event loop until the timers that follow fall due
// together, so that the event loop delivers them in one pass.
Timer *stall(QObject *form)
{
    auto *timer = new Timer(form, "Stall", 20);
    QObject::connect(timer, &Timer::tick, timer, [timer] {
        timer->setEnabled(false);
        QThread::msleep(300);
    });
    return timer;
}

// ---- end program from inside a modal show ----

// End is due 100 ms after the load and ShowsModal's Pending soon after: the stall makes
// them come in one pass, End first.
class ModalForm : public Form
{
public:
    ModalForm() : Form("ModalForm", QStringLiteral("Modal"), kWindow, Border::FixedDialog)
    {
        stall(this);
        End = new Timer(this, "End", 100);
        connect(End, &Timer::tick, this, [this] {
            End->setEnabled(false);
            say(isShownModal() ? QStringLiteral("modal form shown") : QStringLiteral("not modal"));
            say(QStringLiteral("end program"));
            endProgram();
            sayVisibleWindows();
        });
    }
    Timer *End;

protected:
    void load() override { say(QStringLiteral("modal form loaded")); }
};

class ShowsModal : public Form
{
public:
    ShowsModal() : Form("ShowsModal", QStringLiteral("Owner"), kWindow, Border::FixedSingle)
    {
        Open = new Timer(this, "Open", 20);
        Pending = new Timer(this, "Pending", 200);
        connect(Open, &Timer::tick, this, [this] {
            Open->setEnabled(false);
            say(QStringLiteral("show modal"));
            Form::show<ModalForm>(Modal);
        });
        connect(Pending, &Timer::tick, this, [] { say(QStringLiteral("pending tick")); });
    }
    Timer *Open, *Pending;
};

// ---- end program from inside a message box ----

// As above, End and Pending come in one pass, End first, while the question is open.
class AsksQuestion : public Form
{
public:
    AsksQuestion() : Form("AsksQuestion", QStringLiteral("Asks"), kWindow, Border::FixedSingle)
    {
        Ask = new Timer(this, "Ask", 10);
        stall(this);
        End = new Timer(this, "End", 120);
        Pending = new Timer(this, "Pending", 150);
        connect(Ask, &Timer::tick, this, [this] {
            Ask->setEnabled(false);
            say(QStringLiteral("ask"));
            const int answer = messageBox(QStringLiteral("Exit, are you sure?"), kYesNo,
                                          QStringLiteral("Exit"));
            say(QStringLiteral("answer %1").arg(answer));
        });
        connect(End, &Timer::tick, this, [this] {
            End->setEnabled(false);
            const bool boxOpen = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            say(boxOpen ? QStringLiteral("message box open") : QStringLiteral("no message box"));
            say(QStringLiteral("end program"));
            endProgram();
            sayVisibleWindows();
        });
        connect(Pending, &Timer::tick, this, [] { say(QStringLiteral("pending tick")); });
    }
    Timer *Ask, *End, *Pending;
};

// ---- the last form unloaded ----

class SecondForm : public Form
{
public:
    SecondForm() : Form("SecondForm", QStringLiteral("Second"), kWindow, Border::FixedSingle)
    {
        Done = new Timer(this, "Done", 50);
        connect(Done, &Timer::tick, this, [this] {
            say(QStringLiteral("second form unloads"));
            unload();
        });
    }
    Timer *Done;
};

class FirstForm : public Form
{
public:
    FirstForm() : Form("FirstForm", QStringLiteral("First"), kWindow, Border::FixedSingle)
    {
        Done = new Timer(this, "Done", 250);
        connect(Done, &Timer::tick, this, [this] {
            say(QStringLiteral("first form closes"));
            close();                    // a close request, as from the frame
        });
    }
    Timer *Done;

protected:
    void load() override { Form::show<SecondForm>(Modeless); }
};

// ---- a load event that shows a form, then unloads its own ----

class Behind : public Form
{
public:
    Behind() : Form("Behind", QStringLiteral("Behind"), kWindow, Border::FixedSingle) {}
};

// A form shown from inside a load is made active when its own turn would come, after that
// load; with the form being loaded gone, nothing else would make it active.
class GoesAtLoad : public Form
{
public:
    GoesAtLoad() : Form("GoesAtLoad", QStringLiteral("Goes at load"), kWindow, Border::FixedSingle) {}

protected:
    void load() override
    {
        Form::show<Behind>(Modeless);
        unload();
        QTimer::singleShot(500, [] {
            const QWidget *active = QApplication::activeWindow();
            say(QStringLiteral("active: %1").arg(active ? active->objectName() : QStringLiteral("none")));
            endProgram();
        });
    }
};

template <class StartForm> int runWith(int argc, char **argv)
{
    Application program(argc, argv, {});
    ignorePlatformLimits();
    // A program that fails to end says so instead of hanging the test.
    QTimer::singleShot(5000, [] {
        say(QStringLiteral("still running after 5 s"));
        QCoreApplication::exit(3);
    });
    const int status = program.run<StartForm>();
    say(QStringLiteral("event loop ended, status %1").arg(status));
    return status;
}

constexpr Scenario kScenarios[] = {
    { "end-in-modal-show",     runWith<ShowsModal> },
    { "end-in-message-box",    runWith<AsksQuestion> },
    { "last-form-unloaded",    runWith<FirstForm> },
    { "load-unloads-its-form", runWith<GoesAtLoad> },
};

} // namespace

std::span<const Scenario> runtimeScenarios()
{
    return kScenarios;
}
