// The start composed once: what the run-time and program start are handed for a command line
// and an environment, on a display and with none.
#include "start.h"
#include "support.h"

#include <QTest>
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

QTEST_MAIN(tst_Start)
#include "tst_start.moc"
