// krunnerclient: KRunner's own RunnerManager, driven line by line from standard input, for the
// runner test. It finds runners where KRunner finds them (krunner/dbusplugins/ in the data
// folders, krunnerrc in the configuration folder) and answers each command in lines:
//
//   runners         "runner\tID\tNAME\tMIN-LETTERS" for each runner loaded
//   query TEXT      "match\tRUNNER\tID\tTEXT\tSUBTEXT\tRELEVANCE" for each match found
//   run ID          runs the match of the last query with that id (as RUNNER_ID shows it)
//   complete        ends the query session, as KRunner's window does when it closes
//
// and "done" after each; "error: ..." for a command it cannot do.
#include <KRunner/AbstractRunner>
#include <KRunner/QueryMatch>
#include <KRunner/RunnerManager>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QEventLoop>
#include <QTimer>

#include <iostream>
#include <string>

namespace {
void say(const QString &line)
{
    std::cout << line.toStdString() << std::endl;
}

// Messages go out on the bus in order: a call answered means each one before it was sent.
void flushBus()
{
    QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
}

void query(Plasma::RunnerManager &manager, const QString &text)
{
    QEventLoop loop;
    QObject::connect(&manager, &Plasma::RunnerManager::queryFinished, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, [&loop] { say(QStringLiteral("error: the query did not finish")); loop.quit(); });
    manager.launchQuery(text);
    loop.exec();
    for (const Plasma::QueryMatch &match : manager.matches())
        say(QStringList { QStringLiteral("match"), match.runner()->id(), match.id(), match.text(), match.subtext(),
                          QString::number(match.relevance()) }
                .join(QLatin1Char('\t')));
}
} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    Plasma::RunnerManager manager(QStringLiteral("krunnerrc"));
    manager.reloadConfiguration();      // loads the runners now, as KRunner does at start
    std::string line;
    while (std::getline(std::cin, line)) {
        const QString command = QString::fromStdString(line);
        const QString argument = command.section(QLatin1Char(' '), 1);
        if (command == QLatin1String("runners")) {
            for (const Plasma::AbstractRunner *runner : manager.runners())
                say(QStringList { QStringLiteral("runner"), runner->id(), runner->name(),
                                  QString::number(runner->minLetterCount()) }
                        .join(QLatin1Char('\t')));
        } else if (command.startsWith(QLatin1String("query "))) {
            query(manager, argument);
        } else if (command.startsWith(QLatin1String("run "))) {
            bool found = false;
            for (const Plasma::QueryMatch &match : manager.matches())
                if (match.id() == argument) {
                    manager.run(match);
                    found = true;
                }
            if (!found)
                say(QStringLiteral("error: no match ") + argument);
        } else if (command == QLatin1String("complete")) {
            manager.matchSessionComplete();
            QCoreApplication::processEvents();
        } else {
            say(QStringLiteral("error: unknown command ") + command);
        }
        flushBus();
        say(QStringLiteral("done"));
    }
    return 0;
}
