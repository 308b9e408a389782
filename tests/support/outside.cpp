// Helpers for tests that run the built program from outside.
#include "outside.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QElapsedTimer>

QProcessEnvironment userEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

QString freeDisplay()
{
    for (int n = 97; n < 200; ++n)
        if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))
            && !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            return QStringLiteral(":%1").arg(n);
    return QStringLiteral(":199");
}

XServer::Run XServer::run(const QString &program, const QStringList &arguments) const
{
    QProcess process;
    QProcessEnvironment env = userEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QTemporaryDir runtimeDir;                           // else Qt warns that it has none
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir.path());
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    Run run;
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.output = QString::fromLocal8Bit(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

XServer::~XServer()
{
    m_process.terminate();
    m_process.waitForFinished(5000);
}

QString XServer::start()
{
    // It writes the display number it took to its standard output. Without -noreset the server
    // resets each time its last client leaves, and a program started in that moment cannot
    // connect: the tests start one program after another.
    m_process.start(QStringLiteral("Xvfb"), { QStringLiteral("-displayfd"), QStringLiteral("1"),
                                              QStringLiteral("-screen"), QStringLiteral("0"),
                                              QStringLiteral("800x600x24"), QStringLiteral("-nolisten"),
                                              QStringLiteral("tcp"), QStringLiteral("-noreset") });
    if (!m_process.waitForStarted(5000))
        return QStringLiteral("Xvfb cannot be started (scripts/install-deps installs it)");
    QElapsedTimer clock;
    clock.start();
    while (!m_process.canReadLine() && clock.elapsed() < 10000)
        m_process.waitForReadyRead(100);
    m_display = QLatin1Char(':') + QString::fromLatin1(m_process.readLine()).trimmed();
    return m_display.size() > 1 ? QString() : QStringLiteral("Xvfb told no display number");
}

QString XServer::xdotool(const QStringList &args, bool *succeeded) const
{
    QProcess tool;
    QProcessEnvironment env = userEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral("xdotool"), args);
    if (!tool.waitForFinished(5000))
        qFatal("xdotool did not answer");
    if (succeeded)
        *succeeded = tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    return QString::fromLatin1(tool.readAllStandardOutput()).trimmed();
}

QString XServer::windowCalled(const QString &caption) const
{
    const QString pattern = QLatin1Char('^') + QRegularExpression::escape(caption) + QLatin1Char('$');
    bool found = false;
    const QString ids = xdotool({ QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                  QStringLiteral("--name"), pattern }, &found);
    return found ? ids.section(QLatin1Char('\n'), 0, 0) : QString();
}

void XServer::clickIn(const QString &window, QPoint at) const
{
    xdotool({ QStringLiteral("mousemove"), QStringLiteral("--window"), window,
              QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1") });
}

void XServer::keyIn(const QString &window, const QString &key) const
{
    // Keys sent to a window are marked as sent, and Qt ignores those: focus it and type.
    xdotool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), window, QStringLiteral("key"), key });
}

void writeShimViewer(const QString &path, bool staysOpen)
{
    QFile shim(path);
    if (!shim.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    shim.write(QStringLiteral("#!/bin/sh\n"
                              "{ echo $$; printf '%s\\n' \"$@\"; } > '%1.args.tmp'\n"
                              "/usr/bin/env > '%1.env'\n"
                              "mv '%1.args.tmp' '%1.args'\n"
                              "%2")
                   .arg(path, staysOpen ? QStringLiteral("exec sleep 60\n") : QString())
                   .toUtf8());
    shim.close();
    shim.setPermissions(shim.permissions() | QFileDevice::ExeOwner);
}

namespace {
QStringList linesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
}

ShimRecord shimRecord(const QString &path)
{
    const QStringList args = linesOf(path + QLatin1String(".args"));
    if (args.isEmpty())
        return {};
    QStringList env = linesOf(path + QLatin1String(".env"));
    env.sort();
    return { args.first().toLongLong(), args.mid(1), env };
}

bool isShellVariable(const QString &assignment)
{
    static const QStringList names = { "PWD", "OLDPWD", "SHLVL", "_" };
    return names.contains(assignment.section(QLatin1Char('='), 0, 0));
}
