// The program's start: platform choice, the application object, the event loop and what ends it.
#include "program.h"

#include "services.h"

#include <QByteArray>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
bool platformChosen(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return true;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strncmp(argv[i], "-platform=", 10) == 0)
            return true;
    return false;
}

// The toolkit aborts when it cannot open the display; say so in one line instead.
QtMessageHandler g_previousHandler = nullptr;
void reportMissingDisplay(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg && message.contains(QLatin1String("platform plugin"))) {
        const QByteArray display = qgetenv("DISPLAY");
        if (display.isEmpty())
            std::fprintf(stderr, "hintro: cannot open display (DISPLAY is not set)\n");
        else
            std::fprintf(stderr, "hintro: cannot open display %s\n", display.constData());
        std::_Exit(1);
    }
    if (type == QtWarningMsg && context.category
        && std::strcmp(context.category, "qt.qpa.xcb") == 0
        && message.contains(QLatin1String("could not connect to display")))
        return;                                 // the fatal message that follows is reported instead
    g_previousHandler(type, context, message);
}
}

Program::Program(int &argc, char **argv)
{
    // A window placed at its own position needs X11; under Wayland, XWayland provides it.
    if (qEnvironmentVariableIsSet("DISPLAY") && !platformChosen(argc, argv))
        qputenv("QT_QPA_PLATFORM", "xcb");
    g_previousHandler = qInstallMessageHandler(reportMissingDisplay);
    m_app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(g_previousHandler);
    QApplication::setQuitOnLastWindowClosed(false);   // the program ends with its last form
    QApplication::setApplicationName(QStringLiteral("hintro"));
    QApplication::setDesktopFileName(QStringLiteral("hintro"));
}

Program::~Program() = default;

void Program::setIcon(const QString &picture)
{
    QApplication::setWindowIcon(QIcon(picture));
}

int Program::exec()
{
    if (Form::loadedForms().isEmpty() || programEnded())
        return 0;
    setEventLoopRunning(true);
    const int status = QApplication::exec();
    setEventLoopRunning(false);
    // Forms unloaded in the last pass are still waiting to be deleted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}
