// The start composed once: what the run-time and program start are handed for a command line
// and an environment, on a display and with none.
#include "start.h"
#include "support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
Start composedFor(const QList<QByteArray> &arguments, const QList<QByteArray> &environment)
{
    QList<QByteArray> strings = QList<QByteArray>{ "hintro" } + arguments;
    std::vector<char *> argv;
    for (QByteArray &s : strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    const CommandLine line = readCommandLine(int(strings.size()), argv.data(), environment);
    return composeStart({ environment, "/home/ann" }, line);
}
} // namespace

class tst_Start : public QObject
{
    Q_OBJECT
private slots:
    void composed_data();
    void composed();
    void sessionBus_data();
    void sessionBus();
};

void tst_Start::composed_data()
{
    QTest::addColumn<QList<QByteArray>>("arguments");
    QTest::addColumn<QList<QByteArray>>("environment");
    QTest::addColumn<QString>("platform");                 // the program runs on; "" for no display
    QTest::addColumn<QList<QByteArray>>("toolkitArguments");
    QTest::addColumn<QByteArray>("viewerDisplay");         // DISPLAY a viewer gets; "UNSET" for none
    QTest::addColumn<QString>("unnamedDisplay");
    const QList<QByteArray> user = { "HOME=/home/ann", "DISPLAY=:1", "DESKTOP_STARTUP_ID=x", "XDG_ACTIVATION_TOKEN=y" };
    QTest::newRow("DISPLAY, on X11")
        << QList<QByteArray>{} << user << u"xcb"_s << QList<QByteArray>{ "-platform", "xcb" } << QByteArray(":1")
        << u"DISPLAY is empty"_s;
    QTest::newRow("-display, on X11")
        << QList<QByteArray>{ "-display", ":2" } << user << u"xcb"_s
        << QList<QByteArray>{ "-display", ":2", "-platform", "xcb" } << QByteArray(":2") << u"DISPLAY is not set"_s;
    QTest::newRow("-display, on Wayland")
        << QList<QByteArray>{ "-display", ":2" } << (user + QList<QByteArray>{ "WAYLAND_DISPLAY=wayland-0" })
        << u"wayland"_s << QList<QByteArray>{ "-display", ":2", "-platform", "xcb;wayland" } << QByteArray(":1")
        << u"DISPLAY is not set"_s;
    QTest::newRow("-display, with no display")
        << QList<QByteArray>{ "-display", ":2" } << user << QString()
        << QList<QByteArray>{ "-display", ":2", "-platform", "xcb" } << QByteArray(":1") << u"DISPLAY is not set"_s;
    QTest::newRow("no display at all")
        << QList<QByteArray>{} << QList<QByteArray>{ "HOME=/home/ann" } << QString() << QList<QByteArray>{}
        << QByteArray("UNSET") << u"DISPLAY is not set"_s;
    QTest::newRow("the platform chosen")
        << QList<QByteArray>{ "-platform", "offscreen" } << user << u"offscreen"_s
        << QList<QByteArray>{ "-platform", "offscreen" } << QByteArray(":1") << u"DISPLAY is empty"_s;
}

// The toolkit gets the user's options and the platform asked for; a viewer gets the start
// environment less the start-up notice, on the display the program uses, and with no display
// (a run with no application object) DISPLAY as the user set it.
void tst_Start::composed()
{
    QFETCH(QList<QByteArray>, arguments);
    QFETCH(QList<QByteArray>, environment);
    QFETCH(QString, platform);
    QFETCH(QList<QByteArray>, toolkitArguments);
    QFETCH(QByteArray, viewerDisplay);
    QFETCH(QString, unnamedDisplay);
    const Start start = composedFor(arguments, environment);
    QCOMPARE(start.toolkitArguments, toolkitArguments);
    QCOMPARE(start.options.unnamedDisplay, unnamedDisplay);
    QCOMPARE(start.options.name, u"hintro"_s);
    const HostSystem host = platform.isEmpty() ? start.hostSystemWithoutDisplay() : start.hostSystem(platform);
    QCOMPARE(host.drive.path, QByteArray("/home/ann/.local/share/hintro/drive_c"));
    QList<QByteArray> expected = { "HOME=/home/ann" };
    if (environment.contains("WAYLAND_DISPLAY=wayland-0"))
        expected.append("WAYLAND_DISPLAY=wayland-0");
    if (viewerDisplay != "UNSET")
        expected.append("DISPLAY=" + viewerDisplay);
    QList<QByteArray> got = host.environment;
    std::ranges::sort(expected);
    std::ranges::sort(got);
    QCOMPARE(got, expected);
    QVERIFY(host.childSetUp);
}

// What is at the runtime folder's "bus" in a sessionBus row.
enum class AtBus { Nothing, Socket, File, Folder };
Q_DECLARE_METATYPE(AtBus)

void tst_Start::sessionBus_data()
{
    QTest::addColumn<QByteArray>("named");                 // DBUS_SESSION_BUS_ADDRESS; "UNSET" for none
    QTest::addColumn<QString>("runtime");                  // a folder of the row's own, under this name; "" for none
    QTest::addColumn<AtBus>("atBus");
    QTest::addColumn<QByteArray>("chosen");                // FOLDER stands for the row's own folder
    QTest::newRow("a bus named")                  << QByteArray("unix:path=/run/user/7/bus") << u"run"_s << AtBus::Socket
                                                  << QByteArray("unix:path=/run/user/7/bus");
    QTest::newRow("the user's bus")               << QByteArray("UNSET") << u"run"_s << AtBus::Socket
                                                  << QByteArray("unix:path=FOLDER/run/bus");
    QTest::newRow("none named: an empty address") << QByteArray() << u"run"_s << AtBus::Socket
                                                  << QByteArray("unix:path=FOLDER/run/bus");
    QTest::newRow("a folder with a space, a comma and a tilde") << QByteArray("UNSET") << u"my run,~1"_s << AtBus::Socket
                                                  << QByteArray("unix:path=FOLDER/my%20run%2C%7E1/bus");
    QTest::newRow("a regular file at bus")        << QByteArray("UNSET") << u"run"_s << AtBus::File << QByteArray("disabled:");
    QTest::newRow("a folder at bus")              << QByteArray("UNSET") << u"run"_s << AtBus::Folder << QByteArray("disabled:");
    QTest::newRow("nothing at bus")               << QByteArray("UNSET") << u"run"_s << AtBus::Nothing << QByteArray("disabled:");
    QTest::newRow("no runtime folder")            << QByteArray("UNSET") << QString() << AtBus::Nothing << QByteArray("disabled:");
}

// The program uses the bus named, else a socket at $XDG_RUNTIME_DIR/bus, and no other: with
// none, the D-Bus library would start a bus of its own for the display, which outlives it.
void tst_Start::sessionBus()
{
    QFETCH(QByteArray, named);
    QFETCH(QString, runtime);
    QFETCH(AtBus, atBus);
    QFETCH(QByteArray, chosen);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QList<QByteArray> environment = { "HOME=/home/ann", "DISPLAY=:1" };
    if (named != "UNSET")
        environment.append("DBUS_SESSION_BUS_ADDRESS=" + named);
    const QByteArray runtimeFolder = QFile::encodeName(folder.filePath(runtime));
    if (!runtime.isEmpty()) {
        QVERIFY(QDir().mkpath(folder.filePath(runtime)));
        environment.append("XDG_RUNTIME_DIR=" + runtimeFolder);
    }
    const QByteArray bus = runtimeFolder + "/bus";
    int listening = -1;
    if (atBus == AtBus::Socket) {
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        QVERIFY(size_t(bus.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, bus.constData(), size_t(bus.size()));
        listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QVERIFY(::bind(listening, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0);
    } else if (atBus == AtBus::File) {
        QFile file(QFile::decodeName(bus));
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (atBus == AtBus::Folder) {
        QVERIFY(QDir().mkdir(QFile::decodeName(bus)));
    }
    const Start start = composedFor({}, environment);
    if (listening >= 0)
        ::close(listening);
    QCOMPARE(start.sessionBus, QByteArray(chosen).replace("FOLDER", QFile::encodeName(folder.path())));
}

QTEST_MAIN(tst_Start)
#include "tst_start.moc"
