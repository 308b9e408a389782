// The desktop's search from outside: the installed service on a private session bus, started
// by its first call, asked as the shell's search and the runner ask it, with what opens.
#include "outside.h"
#include "privatebus.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <sys/stat.h>
#include <csignal>
#include <memory>
#include <unistd.h>

namespace {
// Both interfaces are served at one object path by one process, so a test chooses who is asking
// just by which of these two names it hands to call().
constexpr char kShell[] = "org.gnome.Shell.SearchProvider2";
constexpr char kRunner[] = "org.kde.krunner1";

// One entry of the array that the runner's Match replies with. The field types have to agree with
// the wire: three strings, a 32-bit integer, a double and a dictionary, read by matchesOf() in
// exactly that order.
struct RunnerMatch {
    QString id, text, icon;
    int type = 0;
    double relevance = 0;
    QVariantMap properties;
};

// Decodes by hand, entry by entry, since RunnerMatch has no stream operator registered with
// QtDBus. The entries keep the order of the reply, which the tests compare as the ranking.
QList<RunnerMatch> matchesOf(const QVariant &reply)
{
    QList<RunnerMatch> matches;
    // The const matters: beginStructure() and endStructure() exist twice, and the non-const ones
    // write to an argument instead of reading from it.
    const QDBusArgument argument = reply.value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        RunnerMatch match;
        // Begin and end have to pair up for every entry. endStructure() brings the reader back to
        // the level of the array, which is the level atEnd() is asked about.
        argument.beginStructure();
        argument >> match.id >> match.text >> match.icon >> match.type >> match.relevance >> match.properties;
        argument.endStructure();
        matches.append(match);
    }
    argument.endArray();
    return matches;
}

// Decodes a GetResultMetas reply, an array of string-to-variant dictionaries. Qt's own operators
// for lists and variant maps do the walking that matchesOf() has to do itself.
QList<QVariantMap> metasOf(const QVariant &reply)
{
    QList<QVariantMap> metas;
    reply.value<QDBusArgument>() >> metas;
    return metas;
}

// The kernel keeps /proc/PID/exe as a link to the program a process runs, so this tells which file
// the bus started and not merely who took the name. Empty if there is no such link.
QString exeOf(qint64 pid)
{
    return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
}

// The map of a running process names each file mapped into it, shared libraries included. It is a
// snapshot: a library loaded on first use shows up only once that use has happened.
QString mapsOf(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) ? QString::fromLatin1(maps.readAll()) : QString();
}

// The query for calls whose answer does not matter: it starts the service or restarts its idle
// time, and the tests that send it look at the process, not at the result.
const QString kAbc = QStringLiteral("abc");
} // namespace

// init() gives each test its own folder, environment and display, but not its bus: a test first
// puts documents, viewers and variables in place and then calls startBus(), which hands them on.
// From there it talks to the service through call() and reads what was started from the notes of
// the shims. cleanup() takes the bus down first and waits for the service to end with it.
class tst_SearchProvider : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstCallStartsTheService();
    void initialResults_data();
    void initialResults();
    void subsearchNarrows_data();
    void subsearchNarrows();
    void installedFirst_data();
    void installedFirst();
    void installedWhileRunning();
    void resultMetas_data();
    void resultMetas();
    void metasAsAsked_data();
    void metasAsAsked();
    void activateAndLaunch();
    void activationReachesWhatStarts_data();
    void activationReachesWhatStarts();
    void refusalIsNotified_data();
    void refusalIsNotified();
    void refusalInTheBoxWithoutNotifications();
    void badInput_data();
    void badInput();
    void runner();
    void runnerMatchTypes_data();
    void runnerMatchTypes();
    void endsWhenIdleAndStartsAgain();
    void idleEndLosesNoCall();
    void answersItsOwnAddressWhileEnding();
    void idleTime_data();
    void idleTime();
    void endsWithItsBus();
    void refusesToStart_data();
    void refusesToStart();
    void opensTheDocumentAsOkDoes();
    void findsInTheDocuments();
    void startedWithNoBus_data();
    void startedWithNoBus();

private:
    // The child's surroundings, a display that notes its clients, and the bus, whose services
    // are found in `prefix` and get the child's environment.
    void startBus(const QString &prefix, const QString &idleMs = QStringLiteral("60000"));
    QDBusMessage call(const char *interface, const char *method, const QVariantList &args);
    // For the two ResultSet methods, whose reply is a single array of ids, best first.
    QStringList ids(const QDBusMessage &reply) const { return reply.arguments().value(0).toStringList(); }
    // Asks the bus and not the service, so it does not start the service as call() would. 0 means
    // that no process holds the name, which is how the tests see that the service has ended.
    qint64 servicePid() const { return m_bus->ownerPid(m_service); }
    // Lies in the m_shimmed tree alone. A test that counts starts of hintro, or reads its
    // arguments, therefore has to give m_shimmed.prefix() to startBus().
    QString hintroShim() const { return m_shimmed.prefix() + QStringLiteral("/bin/hintro"); }
    // Fails naming each process that connected to the display or the Wayland socket.
    void verifyNoDisplayClient();
    // Waits until the shim standing in for hintro has been started `count` times in all.
    void waitForHintroStarts(int count);
    // The shim viewer as notepad.exe, and the path it is handed for Sonic CD's document.
    QString addViewer() { return m_viewer = m_child->addViewer(QStringLiteral("notepad.exe"), ShimEnd::AtOnce); }
    // In lower case, as the service hands it on when no file is there to give another letter case.
    // Compare opensTheDocumentAsOkDoes(), where the name on disk is in capitals.
    QString sonicCdDocument() const { return m_child->driveFolder() + QStringLiteral("/hintro/cdsonic.txt"); }
    void waitForViewerStarts(int count);

    // Installed once in initTestCase() and shared by all tests. m_real stays as installed; in
    // m_shimmed the hintro program is replaced by a shim, whose notes init() clears before each
    // test.
    InstalledTree m_real, m_shimmed;
    // The names the installed shell's file gives, and the icon of the entry it names.
    QString m_service, m_path, m_icon;
    // Set by addViewer() and read by waitForViewerStarts(), so a test has to add its viewer before
    // it waits for one.
    QString m_viewer;
    // These three are made anew for each test. They are declared in the order they are set up, so
    // that the reverse order of destruction ends the bus first, as cleanup() does.
    std::unique_ptr<ChildSetup> m_child;
    std::unique_ptr<DisplayRecorder> m_display;
    std::unique_ptr<SessionBus> m_bus;
};

// Reads the service's name, object path and icon out of the installed files instead of repeating
// them here, so the calls go where the shell itself would send them. A failure here keeps Qt Test
// from running any of the tests.
void tst_SearchProvider::initTestCase()
{
    // Ties the list type to its D-Bus signature, an array of string-to-variant dictionaries.
    qDBusRegisterMetaType<QList<QVariantMap>>();
    for (InstalledTree *tree : { &m_real, &m_shimmed })
        if (const QString problem = tree->install(); !problem.isEmpty())
            QFAIL(qPrintable(problem));
    const QString share = m_real.prefix() + QStringLiteral("/share/");
    const QStringList shellFiles = QDir(share + QStringLiteral("gnome-shell/search-providers")).entryList(QDir::Files);
    // QCOMPARE leaves the function on a mismatch, so shellFiles[0] below exists and there is no
    // second file that could have been meant.
    QCOMPARE(shellFiles.size(), 1);
    const QString shellFile = share + QStringLiteral("gnome-shell/search-providers/") + shellFiles[0];
    m_service = keyOf(shellFile, QStringLiteral("BusName"));
    m_path = keyOf(shellFile, QStringLiteral("ObjectPath"));
    // Two steps: the shell's file names a desktop entry by its DesktopId, and that entry gives the
    // Icon. Results are expected to show the same icon as the program's own entry.
    m_icon = keyOf(share + QStringLiteral("applications/") + keyOf(shellFile, QStringLiteral("DesktopId")), QStringLiteral("Icon"));
    // With an empty name or path each later call would fail for a reason far from its cause, so it
    // is caught here.
    QVERIFY(!m_service.isEmpty() && !m_path.isEmpty() && !m_icon.isEmpty());
    // The service opens titles through the hintro of its own prefix: here a shim that notes how.
    QVERIFY(QFile::remove(hintroShim()));
    writeShimViewer(hintroShim(), ShimEnd::AtOnce);
}

// Qt Test runs this before each data row too, so rows share no documents, no viewers and no
// display clients.
void tst_SearchProvider::init()
{
    m_child = std::make_unique<ChildSetup>();
    m_display = std::make_unique<DisplayRecorder>();
    if (const QString problem = m_display->start(); !problem.isEmpty())
        QFAIL(qPrintable(problem));
    writeShimViewer(hintroShim(), ShimEnd::AtOnce);    // no notes of an earlier test
}

void tst_SearchProvider::cleanup()
{
    // The process has to be asked for while the bus still runs, since the bus is what knows it.
    // m_bus is null after startedWithNoBus(), which starts none, and the result is 0 where the
    // service has ended already.
    const qint64 service = m_bus ? servicePid() : 0;
    m_bus.reset();
    // The service ends with its bus; a test leaves no process behind.
    if (service)
        QTRY_VERIFY_WITH_TIMEOUT(!processStat(service).running(), 5000);
    // After the wait above: until the service has ended it may still use the display and the
    // child's folder.
    m_display.reset();
    m_child.reset();
}

// The environment has to be complete before this call. The bus takes it at its start and passes it
// to the services it launches, so a later change to m_child->env does not reach them.
void tst_SearchProvider::startBus(const QString &prefix, const QString &idleMs)
{
    QProcessEnvironment &env = m_child->env;
    // A session bus looks for its service files below the folders of XDG_DATA_DIRS, so this one
    // variable decides which of the two installed trees is started by the first call.
    env.insert(QStringLiteral("XDG_DATA_DIRS"), prefix + QStringLiteral("/share"));
    // The bus looks in the data home as well. Pointed into the child's folder, it cannot bring in
    // a service file of whoever runs the test.
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_child->path(QStringLiteral("data")));
    // Both sockets are named although the service is expected to use neither: without them,
    // finding no client in verifyNoDisplayClient() would prove nothing.
    env.insert(QStringLiteral("DISPLAY"), m_display->display());
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), m_display->waylandSocket());
    // The default of 60000, a minute, keeps the service from ending by itself in the middle of a
    // test. The tests of the idle end pass a value of their own.
    env.insert(QStringLiteral("HINTRO_SEARCH_IDLE_MS"), idleMs);
    m_bus = std::make_unique<SessionBus>();
    if (const QString problem = m_bus->start(env); !problem.isEmpty())
        QFAIL(qPrintable(problem));
}

// The bus starts the service if nobody holds its name, so the first call() of a test also launches
// the process, and the 20 seconds have to cover that start. An error comes back as the returned
// message and fails nothing by itself: a test that depends on success has to look at the type or
// at the contents.
QDBusMessage tst_SearchProvider::call(const char *interface, const char *method, const QVariantList &args)
{
    QDBusMessage message = QDBusMessage::createMethodCall(m_service, m_path,
                                                          QLatin1String(interface), QLatin1String(method));
    message.setArguments(args);
    return m_bus->connection().call(message, QDBus::Block, 20000);
}

// Tells about connections made up to this moment, so it belongs after the calls whose effect it
// checks.
void tst_SearchProvider::verifyNoDisplayClient()
{
    const QStringList clients = m_display->clients();
    QVERIFY2(clients.isEmpty(), qPrintable(QStringLiteral("connected: ") + clients.join(QStringLiteral("; "))));
}

// The notes are cleared in init(), so `count` is a running total within one test: 1, then 2, then
// 3 in activateAndLaunch(). The wait is needed because a reply can arrive before the started
// program has written its note. A total that has gone past `count` cannot equal it any more and
// ends in a failure.
void tst_SearchProvider::waitForHintroStarts(int count)
{
    QTRY_COMPARE_WITH_TIMEOUT(shimRecord(hintroShim()).runs.size(), count, 10000);
}

// A running total too, counted for the viewer that addViewer() made last.
void tst_SearchProvider::waitForViewerStarts(int count)
{
    QTRY_COMPARE_WITH_TIMEOUT(shimRecord(m_viewer).runs.size(), count, 10000);
}

void tst_SearchProvider::firstCallStartsTheService()
{
    startBus(m_real.prefix());
    // Nobody holds the name yet, so the process found further down was started by the call and not
    // by the bus coming up.
    QCOMPARE(servicePid(), 0);
    const QDBusMessage reply = call(kShell, "GetInitialResultSet", { QStringList { QStringLiteral("son"), QStringLiteral("cd") } });
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    // An id is the system, a slash and the title, in the exact letters of the program's lists. The
    // shell hands it back unchanged in its later calls.
    QCOMPARE(ids(reply), QStringList { QStringLiteral("Sega CD/Sonic CD") });
    const qint64 service = servicePid();
    QVERIFY(service > 0);
    QCOMPARE(exeOf(service), m_real.prefix() + QStringLiteral("/libexec/hintro/hintro-search-provider"));
    // Queries load nothing of a display, and connect to none, though one is named.
    call(kShell, "GetResultMetas", { QStringList { QStringLiteral("Sega CD/Sonic CD") } });
    // The answers to this call and the one before it are not looked at. They take the service
    // through its other queries, so that a library loaded on first use is there when the map is
    // read.
    call(kRunner, "Match", { QStringLiteral("doom") });
    const QString maps = mapsOf(service);
    for (const char *library : { "libQt6Gui", "libxcb", "libX11", "libwayland" })
        QVERIFY2(!maps.contains(QLatin1String(library)), library);
    verifyNoDisplayClient();
}

// Each row gives the words as typed and the complete list of ids, in order. No row adds a
// document, so the rule that installed titles come first plays no part in these orders. A space at
// the end of an id, as in the 32X's Doom, belongs to the id and has to be kept.
void tst_SearchProvider::initialResults_data()
{
    QTest::addColumn<QStringList>("terms");
    QTest::addColumn<QStringList>("found");
    const auto row = [](const char *name, QStringList terms, QStringList found) {
        QTest::newRow(name) << terms << found;
    };
    row("word starts", { "son", "cd" }, { "Sega CD/Sonic CD" });
    row("every term must match", { "doom", "hell" }, { "DOS/Doom II, Hell on Earth" });
    row("case ignored, on two systems", { "DOOM" },
        { "Sega 32X/Doom ", "DOS/Doom", "DOS/Doom II, Hell on Earth" });
    // Both copies of Ecco the Dolphin, 16 characters long, stand before Ecco 2: The Tides of Time
    // with its 25, though all three begin with the word typed.
    row("whole words and shorter titles first", { "ecco" },
        { "Sega Genesis/Ecco the Dolphin ", "Sega CD/Ecco the Dolphin", "Sega Genesis/Ecco 2: The Tides of Time" });
    // Here "son" is a whole word in the Chuck Rock title alone; in the other titles it is just the
    // start of "Sonic".
    row("a title's first word first", { "son" },
        { "Sega Genesis/Chuck Rock II: Son of Chuck", "Sega Genesis/Sonic Spinball", "Sega CD/Sonic CD",
          "Sega Genesis/Sonic and Knuckles", "Sega Genesis/Sonic the Hedgehog",
          "Sega Genesis/Sonic the Hedgehog II", "Sega Genesis/Sonic the Hedgehog III" });
    // All three hold "super" as a whole word. The two that begin with it come before Krusty's
    // Super Fun House, where it is the second word.
    row("a title that begins with what was typed first", { "super" },
        { "Sega Genesis/Super Hang On", "Sega Genesis/Super Thunder Blade", "Sega Genesis/Krusty's Super Fun House" });
    row("a title's capital Z", { "zero" }, { "Sega CD/Ground Zero, Texas" });
    // Three kinds of leniency at once: "sonik" is one letter off "Sonic", "2" stands for the
    // numeral II, and "genesis" is found in the system, not in the title.
    row("forgiving: a slip, a numeral, a system", { "sonik", "2", "genesis" }, { "Sega Genesis/Sonic the Hedgehog II" });
    row("words across punctuation", { "krusty's" }, { "Sega Genesis/Krusty's Super Fun House" });
    // "3-d" is taken apart into "3" and "d". Wolfenstein 3-D has both in its title; for the 32X's
    // Doom, "3" starts the system's "32X" and "d" starts "Doom", so it is found as well, but
    // second.
    row("a term of two words", { "3-d" }, { "DOS/Wolfenstein 3-D", "Sega 32X/Doom " });
    // Words are matched from their start. Leaving out the first letter is not forgiven as a slip,
    // though the wrong last letter of "sonik" is.
    row("within a word finds nothing", { "onic" }, {});
    row("a row no list offers", { "sim" }, {});
    row("the 32X's menu-only title", { "cosmic" }, { "Sega 32X/Cosmic Carnage" });
    row("Windows' menu list", { "solit" }, { "Windows/Solitaire" });
    row("accents and case folded", { "ÉCCO" },
        { "Sega Genesis/Ecco the Dolphin ", "Sega CD/Ecco the Dolphin", "Sega Genesis/Ecco 2: The Tides of Time" });
    // Nothing typed finds nothing, rather than every title.
    row("no terms", {}, {});
}

void tst_SearchProvider::initialResults()
{
    QFETCH(QStringList, terms);
    QFETCH(QStringList, found);
    startBus(m_real.prefix());
    const QDBusMessage reply = call(kShell, "GetInitialResultSet", { terms });
    // Checked before the ids, so that an error is not taken for the empty list some rows expect.
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    QCOMPARE(ids(reply), found);
}

void tst_SearchProvider::subsearchNarrows_data()
{
    QTest::addColumn<QStringList>("previous");
    QTest::addColumn<QStringList>("terms");
    QTest::addColumn<QStringList>("found");
    // Both ids fit "sonic", but no word of Sonic Spinball or of its system starts with "c", so it
    // drops out.
    QTest::newRow("narrowed") << QStringList { "Sega Genesis/Sonic Spinball", "Sega CD/Sonic CD" }
                              << QStringList { "sonic", "c" } << QStringList { "Sega CD/Sonic CD" };
    // "do" would find the other Doom titles too, but a subsearch may just take away from the ids
    // it is given.
    QTest::newRow("never widened") << QStringList { "DOS/Doom" } << QStringList { "do" } << QStringList { "DOS/Doom" };
    // Four ids go in and one comes out: "DOS/Doom II" is not the full title and so no id, the path
    // is none either, and the second "DOS/Doom" is not repeated.
    QTest::newRow("unknown ids dropped") << QStringList { "DOS/Doom", "DOS/Doom II", "/etc/passwd", "DOS/Doom" }
                                         << QStringList { "doom" } << QStringList { "DOS/Doom" };
}

void tst_SearchProvider::subsearchNarrows()
{
    QFETCH(QStringList, previous);
    QFETCH(QStringList, terms);
    QFETCH(QStringList, found);
    startBus(m_real.prefix());
    QCOMPARE(ids(call(kShell, "GetSubsearchResultSet", { previous, terms })), found);
}

// A title whose document is installed comes before one alike whose document is not, in every
// way of asking; installed as program start finds it, in capitals too.
void tst_SearchProvider::installedFirst_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QStringList>("found");
    // Without a document the 32X's Doom leads, as the row "case ignored, on two systems" shows.
    // Installing the DOS document is what swaps the first two.
    const QStringList dooms = { "DOS/Doom", "Sega 32X/Doom ", "DOS/Doom II, Hell on Earth" };
    QTest::newRow("initial") << QByteArray("GetInitialResultSet") << dooms;
    QTest::newRow("subsearch") << QByteArray("GetSubsearchResultSet") << dooms;
    QTest::newRow("runner") << QByteArray("Match") << dooms;
}

void tst_SearchProvider::installedFirst()
{
    QFETCH(QByteArray, method);
    QFETCH(QStringList, found);
    // The title's document is hintro/doom.txt. The capitals here make the test fail for a lookup
    // that insists on that letter case.
    m_child->addDocument(QStringLiteral("HINTRO/DOOM.TXT"));
    startBus(m_real.prefix());
    const QStringList typed = { QStringLiteral("doom") };
    if (method == "Match") {
        QStringList matches;
        for (const RunnerMatch &match : matchesOf(call(kRunner, "Match", { typed.first() }).arguments().value(0)))
            matches << match.id;
        QCOMPARE(matches, found);
    } else if (method == "GetSubsearchResultSet") {
        // The expected first id is moved to the end of the list handed in: 32X Doom, Doom II, DOS
        // Doom. A subsearch that merely kept the order it was given would therefore fail.
        QCOMPARE(ids(call(kShell, method.constData(), { QStringList(found).mid(1) << found.first(), typed })), found);
    } else {
        QCOMPARE(ids(call(kShell, method.constData(), { typed })), found);
    }
}

// A document copied in while the service runs moves its title up within a second or so.
void tst_SearchProvider::installedWhileRunning()
{
    startBus(m_real.prefix());
    const QVariantList doom = { QStringList { QStringLiteral("doom") } };
    // Fixes the order before the change and, as the first call, has the service running before the
    // document exists. What follows then depends on the running process noticing the new file.
    QCOMPARE(ids(call(kShell, "GetInitialResultSet", doom)).value(0), QStringLiteral("Sega 32X/Doom "));
    m_child->addDocument(QStringLiteral("hintro/doom.txt"));
    // QTRY_COMPARE evaluates its expression again on each try, so the service is asked anew until
    // the order has changed.
    QTRY_COMPARE_WITH_TIMEOUT(ids(call(kShell, "GetInitialResultSet", doom)).value(0), QStringLiteral("DOS/Doom"), 5000);
}

// The descriptions carry {drive} and {root} instead of real paths, because Qt Test calls this
// function before init() has made the folder of a row. resultMetas() fills them in.
void tst_SearchProvider::resultMetas_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("document");              // made in the drive folder; "" for none
    QTest::addColumn<QString>("linkTo");                // the document a link to this; "" for a file
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    const QString sonicCd = QStringLiteral("Sega CD/Sonic CD");
    const QString missing = QStringLiteral("Sega CD \u2014 no document installed");
    QTest::newRow("missing") << sonicCd << "" << "" << "Sonic CD" << missing;
    QTest::newRow("present") << sonicCd << "hintro/cdsonic.txt" << "" << "Sonic CD" << "Sega CD";
    QTest::newRow("other letter case") << sonicCd << "HINTRO/CdSonic.TXT" << "" << "Sonic CD" << "Sega CD";
    // sonic.txt lies in the right folder but is not Sonic CD's document, so the title still counts
    // as having none.
    QTest::newRow("another title's file") << sonicCd << "hintro/sonic.txt" << "" << "Sonic CD" << missing;
    // A document that is there but cannot be opened says why, as the window's box would.
    QTest::newRow("a folder") << sonicCd << "hintro/cdsonic.txt/readme" << "" << "Sonic CD"
        << "Sega CD \u2014 Cannot open the document c:\\hintro\\cdsonic.txt: {drive}/hintro/cdsonic.txt is a folder, not a file.";
    // Link targets are given relative to the drive folder. This one stays within it and is as good
    // as a file; the next climbs out with "..", and is told with the place it leads to.
    QTest::newRow("link inside") << sonicCd << "hintro/cdsonic.txt" << "notes/sonic.txt" << "Sonic CD" << "Sega CD";
    QTest::newRow("link outside") << sonicCd << "hintro/cdsonic.txt" << "../outside.txt" << "Sonic CD"
        << "Sega CD \u2014 Cannot open the document c:\\hintro\\cdsonic.txt: {drive}/hintro/cdsonic.txt leads to "
           "{root}/outside.txt, outside the drive folder {drive}.";
    // The name and the description are for the eye and drop the space at the end. The id in the
    // same reply keeps it, as resultMetas() checks for each row.
    QTest::newRow("trailing space not shown") << "Sega 32X/Doom " << "hintro/doom32x.txt" << "" << "Doom" << "Sega 32X";
}

void tst_SearchProvider::resultMetas()
{
    QFETCH(QString, id);
    QFETCH(QString, document);
    QFETCH(QString, linkTo);
    QFETCH(QString, name);
    QFETCH(QString, description);
    if (!document.isEmpty() && linkTo.isEmpty()) {
        // For the row "a folder" the document is hintro/cdsonic.txt/readme, which turns
        // cdsonic.txt itself into a folder standing where the document should be.
        m_child->addDocument(document);
    } else if (!document.isEmpty()) {
        // absoluteFilePath() does not tidy the path, so "../outside.txt" becomes the drive folder
        // followed by "/../outside.txt". The description expected for that row names the place
        // with the ".." resolved.
        const QString target = QDir(m_child->driveFolder()).absoluteFilePath(linkTo);
        QDir().mkpath(QFileInfo(target).path());
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("hints\n");
        // The target is complete on disk before the link to it is made, so the rows test where a
        // link leads and not a link to nothing.
        file.close();
        const QString link = m_child->driveFolder() + QLatin1Char('/') + document;
        QDir().mkpath(QFileInfo(link).path());
        // QFile::link() takes the existing file first and the name of the new link second.
        QVERIFY(QFile::link(target, link));
    }
    startBus(m_real.prefix());
    const QList<QVariantMap> metas = metasOf(call(kShell, "GetResultMetas", { QStringList { id } }).arguments().value(0));
    // Ends the test before metas[0] is touched if the reply holds no entry.
    QCOMPARE(metas.size(), 1);
    QCOMPARE(metas[0].value(QStringLiteral("id")).toString(), id);
    QCOMPARE(metas[0].value(QStringLiteral("name")).toString(), name);
    QCOMPARE(metas[0].value(QStringLiteral("description")).toString(),
             QString(description).replace(QStringLiteral("{drive}"), m_child->driveFolder()).replace(QStringLiteral("{root}"), m_child->path()));
    QCOMPARE(metas[0].value(QStringLiteral("gicon")).toString(), m_icon);
}

// The shell pairs metas with the ids it asked by position: one each, in its order, an id the
// service does not know a placeholder.
void tst_SearchProvider::metasAsAsked_data()
{
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("in the order asked") << QStringList { "Sega CD/Sonic CD", "DOS/Doom", "Sega 32X/Doom " }
                                        << QStringList { "Sonic CD", "Doom", "Doom" };
    QTest::newRow("an unknown id between") << QStringList { "DOS/Doom", "DOS/Doom II", "Windows/Solitaire" }
                                           << QStringList { "Doom", "Unknown title", "Solitaire" };
    // A repeated id is answered twice, unlike in a subsearch, where the second copy is dropped.
    QTest::newRow("asked twice") << QStringList { "DOS/Doom", "Windows/Solitaire", "DOS/Doom" }
                                 << QStringList { "Doom", "Solitaire", "Doom" };
    QTest::newRow("none") << QStringList() << QStringList();
}

void tst_SearchProvider::metasAsAsked()
{
    QFETCH(QStringList, asked);
    QFETCH(QStringList, names);
    startBus(m_real.prefix());
    const QList<QVariantMap> metas = metasOf(call(kShell, "GetResultMetas", { asked }).arguments().value(0));
    QStringList ids, shown;
    for (const QVariantMap &meta : metas) {
        ids.append(meta.value(QStringLiteral("id")).toString());
        shown.append(meta.value(QStringLiteral("name")).toString());
        // Checked for each entry, the one for an unknown id included.
        QCOMPARE(meta.value(QStringLiteral("gicon")).toString(), m_icon);
    }
    QCOMPARE(ids, asked);
    QCOMPARE(shown, names);
}

// The service opens the title's own row, as OK does; hintro only for the window, with the words.
void tst_SearchProvider::activateAndLaunch()
{
    addViewer();
    startBus(m_shimmed.prefix());
    call(kShell, "ActivateResult", { QStringLiteral("Sega 32X/Doom "), QStringList { QStringLiteral("doom") }, 0u });
    waitForViewerStarts(1);
    // The id decides between the two titles called Doom: doom32x.txt and not doom.txt. No document
    // was put there, and with a notepad.exe to be found the viewer is still started with the path.
    QCOMPARE(shimRecord(m_viewer).arguments, QStringList { m_child->driveFolder() + QStringLiteral("/hintro/doom32x.txt") });
    // Two of these words look like options and the third is empty. They go behind "--", where
    // hintro cannot take them for options of its own, and the empty one is left out.
    call(kShell, "LaunchSearch", { QStringList { QStringLiteral("-doom"), QStringLiteral("--list"), QString() }, 0u });
    waitForHintroStarts(1);
    QCOMPARE(shimRecord(hintroShim()).arguments, (QStringList { "--find", "--", "-doom", "--list" }));
    // Without words the window is opened with no arguments at all, not with a bare "--find".
    call(kShell, "LaunchSearch", { QStringList(), 0u });
    waitForHintroStarts(2);
    QCOMPARE(shimRecord(hintroShim()).arguments, QStringList());
    // What the window is handed is bounded: more words than a title has, each longer than any
    // title, though within what the service takes in one call.
    call(kShell, "LaunchSearch", { QStringList(64, QString(256, QLatin1Char('a'))), 0u });   // the service takes 64 of 256
    // Of the 64 words of 256 letters, 16 words of 200 letters are passed on: the count and the
    // length are each cut, and the call is not refused.
    waitForHintroStarts(3);
    QCOMPARE(shimRecord(hintroShim()).arguments,
             QStringList({ "--find", "--" }) + QStringList(16, QString(200, QLatin1Char('a'))));
    // Still the one run from ActivateResult: none of the three LaunchSearch calls opened a
    // document.
    QCOMPARE(shimRecord(m_viewer).runs.size(), 1);
}

// What the desktop hands over with an activation reaches what starts for it, and nothing else.
void tst_SearchProvider::activationReachesWhatStarts_data()
{
    QTest::addColumn<QString>("serviceNotice");         // the service's own DESKTOP_STARTUP_ID and token; "" none
    QTest::addColumn<QList<QVariantList>>("calls");     // { interface, method, args... }
    QTest::addColumn<bool>("window");                   // hintro is what starts, not the viewer
    QTest::addColumn<QString>("startupId");             // a pattern; "" for none
    QTest::addColumn<QString>("token");                 // "" for none
    const QString sonic = QStringLiteral("Sega CD/Sonic CD");
    // The last argument is the time of the key press. The "u" is needed: an unsigned value goes
    // out as the D-Bus type the method takes, while a plain int would give the call another
    // signature.
    const QVariantList activate = { kShell, "ActivateResult", sonic, QStringList(), 1234u };
    const QVariantList run = { kRunner, "Run", sonic, QString() };
    const auto token = [](const QString &t) { return QVariantList { kRunner, "SetActivationToken", t }; };
    // The two numbers in the middle differ from run to run, so just the name in front and the time
    // at the end are fixed. The suffix _TIME with the timestamp is the convention of startup
    // notification, by which a window manager learns when the user acted.
    const QString id1234 = QStringLiteral(R"(^hintro-search-provider-\d+-\d+_TIME1234$)");
    QTest::newRow("shell: the key press's time") << "" << QList<QVariantList> { activate } << false << id1234 << "";
    // A time of 0 says that there is none. No id is made up for it, so nothing ends in _TIME0.
    QTest::newRow("shell: no time") << "" << QList<QVariantList> { { kShell, "ActivateResult", sonic, QStringList(), 0u } }
                                    << false << "" << "";
    QTest::newRow("shell: the window, with its time")
        << "" << QList<QVariantList> { { kShell, "LaunchSearch", QStringList { "sonic" }, 1234u } } << true << id1234 << "";
    // The runner hands over its token in a call of its own, ahead of Run. The service has to keep
    // it between the two calls and then pass it on as the activation token, without a startup id.
    QTest::newRow("runner: its token") << "" << QList<QVariantList> { token("kwin-4f2a"), run } << false << "" << "kwin-4f2a";
    // The token goes to the first of the two runs. The test looks at the environment of the
    // second, which must have none.
    QTest::newRow("runner: a token once") << "" << QList<QVariantList> { token("kwin-4f2a"), run, run } << false << "" << "";
    QTest::newRow("runner: a token with a line break is not kept")
        << "" << QList<QVariantList> { token("kwin\nDISPLAY=:9"), run } << false << "" << "";
    QTest::newRow("runner: a token too long is not kept")
        << "" << QList<QVariantList> { token(QString(300, QLatin1Char('t'))), run } << false << "" << "";
    // The service is itself started with both variables set. They belong to its own start, so a
    // program it opens must not inherit them.
    QTest::newRow("the service's own notice is never passed on")
        << "own_TIME1" << QList<QVariantList> { { kShell, "ActivateResult", sonic, QStringList(), 0u } } << false << "" << "";
    QTest::newRow("the service's own, replaced by the key press's") << "own_TIME1" << QList<QVariantList> { activate }
                                                                     << false << id1234 << "";
}

void tst_SearchProvider::activationReachesWhatStarts()
{
    QFETCH(QString, serviceNotice);
    QFETCH(QList<QVariantList>, calls);
    QFETCH(bool, window);
    QFETCH(QString, startupId);
    QFETCH(QString, token);
    addViewer();
    // Has to happen before startBus(), since the service gets its environment by way of the bus.
    if (!serviceNotice.isEmpty()) {
        m_child->env.insert(QStringLiteral("DESKTOP_STARTUP_ID"), serviceNotice);
        m_child->env.insert(QStringLiteral("XDG_ACTIVATION_TOKEN"), serviceNotice);
    }
    startBus(m_shimmed.prefix());
    int starts = 0;
    for (const QVariantList &c : calls) {
        // The entries after the first two go on as the arguments, with their types kept. The byte
        // arrays made here last until the whole expression is done, so the two pointers stay good
        // during the blocking call.
        call(c[0].toByteArray().constData(), c[1].toByteArray().constData(), c.mid(2));
        // SetActivationToken starts nothing, so waiting for it would run into the timeout. For the
        // other calls the wait keeps the starts apart, so that the record read below is that of
        // the last one.
        if (c[1] != QLatin1String("SetActivationToken"))
            window ? waitForHintroStarts(++starts) : waitForViewerStarts(++starts);
    }
    const QStringList environment = shimRecord(window ? hintroShim() : m_viewer).environment;
    const QStringList ids = environment.filter(QRegularExpression(QStringLiteral("^DESKTOP_STARTUP_ID=")));
    const QStringList tokens = environment.filter(QRegularExpression(QStringLiteral("^XDG_ACTIVATION_TOKEN=")));
    if (startupId.isEmpty()) {
        // A variable set to an empty value would still be a line in this list, so an empty list
        // means it was not set.
        QCOMPARE(ids, QStringList());
    } else {
        QCOMPARE(ids.size(), 1);
        // Takes what stands behind the first "=", so that the pattern's "^" meets the start of the
        // value.
        QVERIFY2(QRegularExpression(startupId).match(ids[0].section(QLatin1Char('='), 1)).hasMatch(), qPrintable(ids[0]));
    }
    QCOMPARE(tokens, token.isEmpty() ? QStringList() : QStringList { QStringLiteral("XDG_ACTIVATION_TOKEN=") + token });
}

// A title that cannot open is told in a notification, in the words of the window's box.
void tst_SearchProvider::refusalIsNotified_data()
{
    QTest::addColumn<QByteArray>("interface");
    QTest::addColumn<QString>("driveName");             // the drive folder's name in the child's folder
    QTest::addColumn<bool>("present");                  // Sonic CD's document is there
    QTest::addColumn<QString>("viewer");                // the one program on PATH; "" for none
    QTest::addColumn<QStringList>("capabilities");
    QTest::addColumn<QString>("body");                  // %D is the drive folder, as the body shows it
    const QStringList markup = { "body", "body-markup" };
    const QString noViewer = QStringLiteral("Cannot start notepad.exe: there is no program of that name on PATH, "
                                            "and no xdg-open to stand in for it.");
    // The second sentence of a body, added where the document is missing: it tells where the file
    // belongs. The row with the document present expects the first sentence alone.
    const QString goesInto = QStringLiteral(R"( Its document c:\hintro\cdsonic.txt goes into the folder %D/hintro.)");
    // Both things are wrong here, and one notification tells both, the viewer first.
    QTest::newRow("no viewer, and no document") << QByteArray(kShell) << "c" << false << "" << markup << noViewer + goesInto;
    QTest::newRow("no viewer") << QByteArray(kShell) << "c" << true << "" << markup << noViewer;
    QTest::newRow("no document, for xdg-open")
        << QByteArray(kShell) << "c" << false << "xdg-open" << markup
        << QStringLiteral(R"(Cannot find the document c:\hintro\cdsonic.txt (looked for %D/hintro/cdsonic.txt).)") + goesInto;
    QTest::newRow("from the runner") << QByteArray(kRunner) << "c" << false << "" << markup << noViewer + goesInto;
    // The folder's name looks like a tag and an entity. This row and the next differ in what the
    // notification service can do: where it reads markup the path has to arrive escaped, where it
    // does not, letter for letter.
    QTest::newRow("markup in a path, read as markup") << QByteArray(kShell) << "<b>&amp;" << false << "" << markup
                                                      << noViewer + goesInto;
    QTest::newRow("markup in a path, plain body") << QByteArray(kShell) << "<b>&amp;" << false << ""
                                                  << QStringList { "body" } << noViewer + goesInto;
}

void tst_SearchProvider::refusalIsNotified()
{
    QFETCH(QByteArray, interface);
    QFETCH(QString, driveName);
    QFETCH(bool, present);
    QFETCH(QString, viewer);
    QFETCH(QStringList, capabilities);
    QFETCH(QString, body);
    const QString drive = m_child->path(driveName);
    QVERIFY(QDir().mkpath(drive));
    // Leads the service to the row's folder in place of the child's usual drive folder.
    m_child->env.insert(QStringLiteral("HINTRO_DRIVE_C"), drive);
    // The viewer folder is all there is on PATH, so a notepad.exe or xdg-open of the machine
    // running the test cannot be found and the rows decide alone what is there.
    m_child->env.insert(QStringLiteral("PATH"), m_child->viewerFolder());
    if (!viewer.isEmpty())
        m_child->addViewer(viewer, ShimEnd::AtOnce);
    // addDocument() counts from the child's usual drive folder, so the path first climbs out of it
    // and then goes into the folder this row names.
    if (present)
        m_child->addDocument(QStringLiteral("../") + driveName + QStringLiteral("/hintro/cdsonic.txt"));
    startBus(m_shimmed.prefix());
    // The notification service needs the bus to be up, and it has to be there before the
    // activation. With nobody to take the notification, hintro would be started for it instead.
    NotificationServer notifications;
    if (const QString problem = notifications.start(*m_bus, capabilities); !problem.isEmpty())
        QFAIL(qPrintable(problem));

    // A QByteArray compared with a char array compares the text, not the pointers.
    if (interface == kShell)
        call(kShell, "ActivateResult", { QStringLiteral("Sega CD/Sonic CD"), QStringList(), 0u });
    else
        call(kRunner, "Run", { QStringLiteral("Sega CD/Sonic CD"), QString() });
    QTRY_COMPARE_WITH_TIMEOUT(notifications.notifications().size(), 1, 10000);
    const Notification told = notifications.notifications().first();
    QCOMPARE(told.appName, QStringLiteral("hintro"));
    QCOMPARE(told.icon, QStringLiteral("hintro"));
    QCOMPARE(told.summary, QStringLiteral("Sonic CD (Sega CD)"));
    QCOMPARE(told.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("org.quindral.hintro"));
    QString expected = body;
    expected.replace(QLatin1String("%D"), drive);
    // A service with "body-markup" parses the body, so the whole text is expected escaped,
    // including the ampersand that is already in the folder's name. Without it the escapes would
    // be shown to the user as they are.
    if (capabilities.contains(QLatin1String("body-markup")))
        expected = expected.toHtmlEscaped();
    QCOMPARE(told.body, expected);
    QCOMPARE(shimRecord(hintroShim()).runs, QStringList());     // no box besides
}

// Where no notification service answers, hintro's own box tells it, for exactly that result.
void tst_SearchProvider::refusalInTheBoxWithoutNotifications()
{
    // No viewer is added, so nothing on this PATH can open a document; and no NotificationServer
    // is started, so the refusal has nowhere to go but hintro.
    m_child->env.insert(QStringLiteral("PATH"), m_child->viewerFolder());
    startBus(m_shimmed.prefix());
    call(kShell, "ActivateResult", { QStringLiteral("Sega 32X/Doom "), QStringList(), 77u });
    waitForHintroStarts(1);
    const ShimRecord hintro = shimRecord(hintroShim());
    // The id travels as one argument, with the space at its end. Searching by words could have led
    // to the DOS title of the same name.
    QCOMPARE(hintro.arguments, (QStringList { "--open-id", "Sega 32X/Doom " }));
    // The time of the key press, 77, reaches hintro as well, in a startup id made for this start.
    QCOMPARE(hintro.environment.filter(QRegularExpression(QStringLiteral("^DESKTOP_STARTUP_ID=.*_TIME77$"))).size(), 1);
}

// Each call of a row, then one that opens Sonic CD: that is the only start there is, and the same
// service answers it. What one call may ask is bounded; beyond the bounds it is refused.
enum class Answer { Empty, Any, Refused, OneMetaEach };
// Qt Test keeps data columns in QVariants, which is what the declaration is for.
Q_DECLARE_METATYPE(Answer)

void tst_SearchProvider::badInput_data()
{
    QTest::addColumn<QByteArray>("interface");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QVariantList>("args");
    // Empty, the default, wants no results where the method returns any. Any leaves the contents
    // unchecked, Refused wants the error for a limit passed, and OneMetaEach wants an entry for
    // each id asked, in order.
    QTest::addColumn<Answer>("answer");
    const QString longTerm(200000, QLatin1Char('a'));
    const QString longWords = QStringLiteral("a ").repeated(100000);
    // Gives t0, t1, t2 and so on, which match no title, or one word repeated. With "doom" each
    // term does match, so a refusal of 65 of them comes from their number alone.
    const auto terms = [](int count, const char *word = nullptr) {
        QStringList terms;
        for (int i = 0; i < count; ++i)
            terms.append(word ? QString::fromLatin1(word) : QStringLiteral("t%1").arg(i));
        return terms;
    };
    // Paths, and near misses of "DOS/Doom": a space, the letter case, a line break or a direction
    // mark makes the difference. Ids are compared exactly, so activating one of these must open
    // nothing.
    const QStringList pathIds = { "/bin/sh", "../../bin/sh", "DOS/../../../bin/sh", "DOS/Doom/../../etc/passwd",
                                  "DOS/Doom ", "dos/doom", "DOS/Doom\n", "", QString(QChar(0x202e)) + "DOS/Doom" };
    const auto row = [](const char *name, const char *interface, const char *method, QVariantList args,
                        Answer answer = Answer::Empty) {
        QTest::newRow(name) << QByteArray(interface) << QByteArray(method) << args << answer;
    };
    row("empty term", kShell, "GetInitialResultSet", { QStringList { "" } });
    // Most limits are tested in pairs, the last size that is taken and the first that is not: 256
    // and 257 characters here, 64 and 65 terms, 1,000 and 1,001 ids, and 1,024 and 1,025
    // characters for the runner.
    row("a term of 256 characters", kShell, "GetInitialResultSet", { QStringList { QString(256, QLatin1Char('a')) } });
    row("a term of 257 characters", kShell, "GetInitialResultSet", { QStringList { QString(257, QLatin1Char('a')) } },
        Answer::Refused);
    row("200,000 characters", kShell, "GetInitialResultSet", { QStringList { longTerm } }, Answer::Refused);
    row("100,000 words of one letter", kShell, "GetInitialResultSet", { QStringList { longWords } }, Answer::Refused);
    row("64 terms", kShell, "GetInitialResultSet", { terms(64) });
    row("64 matching terms", kShell, "GetInitialResultSet", { terms(64, "doom") }, Answer::Any);
    row("65 terms", kShell, "GetInitialResultSet", { terms(65, "doom") }, Answer::Refused);
    row("5,000 terms", kShell, "GetInitialResultSet", { terms(5000) }, Answer::Refused);
    // Both lists are at their limit together. None of t0 to t63 matches Doom, so the answer is
    // empty but not an error.
    row("subsearch of 1,000 ids", kShell, "GetSubsearchResultSet", { QStringList(1000, "DOS/Doom"), terms(64) });
    row("subsearch of 1,001 ids", kShell, "GetSubsearchResultSet", { QStringList(1001, "DOS/Doom"), QStringList { "doom" } },
        Answer::Refused);
    row("subsearch of 65 terms", kShell, "GetSubsearchResultSet", { QStringList { "DOS/Doom" }, terms(65, "doom") },
        Answer::Refused);
    row("metas of path-like ids", kShell, "GetResultMetas", { pathIds }, Answer::OneMetaEach);
    // Copies are counted and answered one by one; compare the row "asked twice" in
    // metasAsAsked_data().
    row("metas of 1,000 copies of one id", kShell, "GetResultMetas", { QStringList(1000, "DOS/Doom") }, Answer::OneMetaEach);
    row("metas of 1,001 ids", kShell, "GetResultMetas", { QStringList(1001, "DOS/Doom") }, Answer::Refused);
    // A message of 16 MB, within what the bus carries; answered in full it would be far beyond.
    row("metas of 450,000 copies of one id", kShell, "GetResultMetas", { QStringList(450000, "Sega CD/Sonic CD") },
        Answer::Refused);
    row("metas of an id of 1,000 characters", kShell, "GetResultMetas", { QStringList { QString(1000, QLatin1Char('a')) } },
        Answer::OneMetaEach);
    row("metas of an id of 1,001 characters", kShell, "GetResultMetas", { QStringList { QString(1001, QLatin1Char('a')) } },
        Answer::Refused);
    // One row for each id. The percent encoding keeps line breaks and the direction mark out of
    // the names of the rows.
    for (const QString &id : pathIds)
        QTest::newRow(qPrintable("activate " + id.toUtf8().toPercentEncoding()))
            << QByteArray(kShell) << QByteArray("ActivateResult") << QVariantList { id, QStringList(), 0u } << Answer::Empty;
    row("activate a long id", kShell, "ActivateResult", { longTerm, QStringList(), 0u }, Answer::Refused);
    // The id is a good one. The call is refused as a whole, so Sonic CD must not open either, and
    // badInput() would see it as one start too many.
    row("activate with 5,000 terms", kShell, "ActivateResult", { "Sega CD/Sonic CD", terms(5000), 0u }, Answer::Refused);
    row("launch with 65 terms", kShell, "LaunchSearch", { terms(65), 0u }, Answer::Refused);
    row("launch with a term of 257 characters", kShell, "LaunchSearch", { QStringList { QString(257, 'a') }, 0u },
        Answer::Refused);
    row("runner: 1,024 characters", kRunner, "Match", { QString(1024, QLatin1Char('a')) });
    row("runner: 1,025 characters", kRunner, "Match", { QString(1025, QLatin1Char('a')) }, Answer::Refused);
    row("runner: 200,000 characters", kRunner, "Match", { longTerm }, Answer::Refused);
    row("runner: empty", kRunner, "Match", { QString() });
    row("runner: path-like id", kRunner, "Run", { "/bin/sh", "" });
    // The title is known, but the second argument asks for an action that Actions does not list,
    // so the document must not open.
    row("runner: an action it does not offer", kRunner, "Run", { "Sega CD/Sonic CD", "/bin/sh" });
    row("runner: a long id", kRunner, "Run", { longTerm, "" }, Answer::Refused);
    // A single integer fits no form of ActivateResult, so the bus library may answer with an error
    // of its own. badInput() takes that as a fair answer.
    row("wrong signature", kShell, "ActivateResult", { 42 });
}

void tst_SearchProvider::badInput()
{
    QFETCH(QByteArray, interface);
    QFETCH(QByteArray, method);
    QFETCH(QVariantList, args);
    QFETCH(Answer, answer);
    addViewer();
    startBus(m_shimmed.prefix());
    call(kShell, "GetInitialResultSet", { QStringList { kAbc } });
    // Noted before the row's call, to be compared at the end: a service that crashed and was
    // started again by the bus would have another process id.
    const qint64 service = servicePid();
    QVERIFY(service > 0);

    const QDBusMessage reply = call(interface.constData(), method.constData(), args);
    if (answer == Answer::Refused) {
        // The name of the error tells a limit from any other failure, and the text has to say what
        // the limit is.
        QCOMPARE(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.LimitsExceeded"));
        QVERIFY2(reply.errorMessage().contains(QStringLiteral(" at most ")), qPrintable(reply.errorMessage()));
    } else {
        // Outside the limits an ordinary reply is expected. The two error names are let through
        // for calls whose arguments fit no method, as in the row "wrong signature".
        QVERIFY2(reply.type() == QDBusMessage::ReplyMessage
                     || reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod")
                     || reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.InvalidArgs"),
                 qPrintable(reply.errorName() + ": " + reply.errorMessage()));
    }
    // Covers the initial search and the subsearch, whose names both end this way. Methods that
    // return nothing have no list to check.
    if (answer == Answer::Empty && method.endsWith("ResultSet"))
        QCOMPARE(ids(reply), QStringList());
    if (answer == Answer::Empty && method == "Match")
        QCOMPARE(matchesOf(reply.arguments().value(0)).size(), 0);
    if (answer == Answer::OneMetaEach) {
        const QStringList asked = args.value(0).toStringList();
        const QList<QVariantMap> metas = metasOf(reply.arguments().value(0));
        // The sizes have to agree before the loop, which uses one index for both lists.
        QCOMPARE(metas.size(), asked.size());
        for (qsizetype i = 0; i < metas.size(); ++i)
            QCOMPARE(metas[i].value(QStringLiteral("id")).toString(), asked[i]);
    }

    // The probe: a document opened by the row's own call would count as a start besides this one,
    // or show in the arguments.
    call(kShell, "ActivateResult", { QStringLiteral("Sega CD/Sonic CD"), QStringList(), 0u });
    waitForViewerStarts(1);
    QCOMPARE(shimRecord(m_viewer).arguments, QStringList { sonicCdDocument() });
    QCOMPARE(servicePid(), service);                    // the same service answered throughout
}

void tst_SearchProvider::runner()
{
    addViewer();
    startBus(m_shimmed.prefix());
    // The runner sends what was typed as one string, where the shell sends a list of words. The
    // service splits it, and finds what "son" and "cd" find there.
    const QList<RunnerMatch> matches = matchesOf(call(kRunner, "Match", { QStringLiteral("son cd") }).arguments().value(0));
    QCOMPARE(matches.size(), 1);
    QCOMPARE(matches[0].id, QStringLiteral("Sega CD/Sonic CD"));
    QCOMPARE(matches[0].text, QStringLiteral("Sonic CD"));
    QCOMPARE(matches[0].icon, m_icon);
    QCOMPARE(matches[0].properties.value(QStringLiteral("subtext")).toString(), QStringLiteral("Sega CD \u2014 no document installed"));
    const QList<RunnerMatch> dooms = matchesOf(call(kRunner, "Match", { QStringLiteral("Doom") }).arguments().value(0));
    QCOMPARE(dooms.size(), 3);
    QCOMPARE(dooms[0].text, QStringLiteral("Doom"));
    QCOMPARE(dooms[0].properties.value(QStringLiteral("subtext")).toString(), QStringLiteral("Sega 32X \u2014 no document installed"));
    QCOMPARE(dooms[1].properties.value(QStringLiteral("subtext")).toString(), QStringLiteral("DOS \u2014 no document installed"));
    // Relevance is how the runner learns the order. "Doom" is the whole title of the first match
    // and just the beginning of the third, so the values have to differ.
    QVERIFY(dooms[0].relevance > dooms[2].relevance);

    const QDBusMessage actions = call(kRunner, "Actions", {});
    QCOMPARE(actions.type(), QDBusMessage::ReplyMessage);
    // An empty array still carries the type of its entries, and with nothing in it this is the one
    // place where a wrong type would show.
    QCOMPARE(actions.signature(), QStringLiteral("a(sss)"));
    // matchesOf() expects other fields than this signature has, but with no entries it never gets
    // to read one.
    QCOMPARE(matchesOf(actions.arguments().value(0)).size(), 0);

    // An empty action name asks for the match itself to be opened.
    call(kRunner, "Run", { QStringLiteral("DOS/Doom"), QString() });
    waitForViewerStarts(1);
    QCOMPARE(shimRecord(m_viewer).arguments, QStringList { m_child->driveFolder() + QStringLiteral("/hintro/doom.txt") });
}

// KRunner's kinds of match (its QueryMatch::Type): the whole title typed is the exact kind
// (100), every other title found a possible one (30); "whole" as the search compares words.
void tst_SearchProvider::runnerMatchTypes_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("found");        // "ID TYPE", best first
    // The two spaces in the first entry are right: one ends the 32X's id, the other is put in by
    // the test before the type.
    QTest::newRow("the whole title, on two systems") << "Doom"
        << QStringList { "Sega 32X/Doom  100", "DOS/Doom 100", "DOS/Doom II, Hell on Earth 30" };
    QTest::newRow("other case and spaces") << "  sonic   CD " << QStringList { "Sega CD/Sonic CD 100" };
    // The folded accent, 2 for II and the comma left out do not count against it: each word of the
    // title is there in full, so it is the exact kind.
    QTest::newRow("accents, numerals") << "DÔOM 2 hell on earth" << QStringList { "DOS/Doom II, Hell on Earth 100" };
    QTest::newRow("the starts of its words") << "son cd" << QStringList { "Sega CD/Sonic CD 30" };
    // Both words are found, but one by way of a slip, which makes it a possible match and no
    // longer the whole title.
    QTest::newRow("a slip") << "sonik cd" << QStringList { "Sega CD/Sonic CD 30" };
}

void tst_SearchProvider::runnerMatchTypes()
{
    QFETCH(QString, query);
    QFETCH(QStringList, found);
    startBus(m_real.prefix());
    QStringList matches;
    for (const RunnerMatch &match : matchesOf(call(kRunner, "Match", { query }).arguments().value(0)))
        matches << match.id + u' ' + QString::number(match.type);
    QCOMPARE(matches, found);
}

void tst_SearchProvider::endsWhenIdleAndStartsAgain()
{
    startBus(m_real.prefix(), QStringLiteral("1500"));
    call(kShell, "GetInitialResultSet", { QStringList { kAbc } });
    const qint64 first = servicePid();
    QVERIFY(first > 0);
    QTest::qWait(800);                                  // within the idle time: a call holds it off
    call(kShell, "GetInitialResultSet", { QStringList { kAbc } });
    QTest::qWait(800);
    // By now 1600 ms have passed since the first call, more than the idle time of 1500, but 800
    // since the second. The service is still there only if the second call started the time
    // afresh.
    QCOMPARE(servicePid(), first);
    QTRY_VERIFY_WITH_TIMEOUT(!processStat(first).running(), 5000);
    // The name has to be free as well as the process gone, or the next call would not make the bus
    // start a new one.
    QCOMPARE(servicePid(), 0);
    QCOMPARE(ids(call(kShell, "GetInitialResultSet", { QStringList { QStringLiteral("solitaire") } })),
             QStringList { QStringLiteral("Windows/Solitaire") });
    const qint64 second = servicePid();
    // Another process id shows that the answer came from a new service.
    QVERIFY(second > 0 && second != first);
}

// Calls about as far apart as the idle time: many come while a service is ending. Each is answered,
// by the service that ends or by the one the bus starts after it.
void tst_SearchProvider::idleEndLosesNoCall()
{
    // An idle time of 20 ms, close to the gap between the calls below, so that the end of a
    // service and the next call keep meeting.
    startBus(m_real.prefix(), QStringLiteral("20"));
    QSet<qint64> services;
    for (int i = 0; i < 300; ++i) {
        const QDBusMessage reply = call(kShell, "GetInitialResultSet", { QStringList { QStringLiteral("solitaire") } });
        QVERIFY2(reply.type() == QDBusMessage::ReplyMessage,
                 qPrintable(QStringLiteral("call %1: %2: %3").arg(i).arg(reply.errorName(), reply.errorMessage())));
        QCOMPARE(ids(reply), QStringList { QStringLiteral("Windows/Solitaire") });
        // A set counts a service once however many calls it answered. The 0 of a moment when
        // nobody holds the name adds one entry at the most.
        services.insert(servicePid());
        // The pauses run from 15 to 25 ms in steps of one, on both sides of the idle time, so that
        // calls fall just before, during and after an end.
        QTest::qWait(15 + i % 11);
    }
    // Checks the test itself: if hardly any service had ended, 300 answered calls would say little
    // about calls that meet an ending.
    QVERIFY2(services.size() > 10, qPrintable(QStringLiteral("only %1 services ended").arg(services.size())));
}

// A client that calls the service at its own address, learnt from the name (the shell's proxy
// does), until it hears that the name has gone: the service still answers it for a while.
void tst_SearchProvider::answersItsOwnAddressWhileEnding()
{
    startBus(m_real.prefix(), QStringLiteral("300"));
    call(kShell, "GetInitialResultSet", { QStringList { kAbc } });
    // The unique address the bus gave this connection, which starts with a colon. A message sent
    // there reaches that process or nobody: the bus starts nothing for it.
    const QString address = m_bus->connection().interface()->serviceOwner(m_service);
    QVERIFY(address.startsWith(QLatin1Char(':')));
    // The name is given up first, while the process goes on for a while. The call below is made in
    // that gap.
    QTRY_VERIFY_WITH_TIMEOUT(!m_bus->connection().interface()->isServiceRegistered(m_service).value(), 5000);
    // Built by hand because call() writes to the name, which nobody holds now: the bus would start
    // a second service, and that one would answer.
    QDBusMessage message = QDBusMessage::createMethodCall(address, m_path, QLatin1String(kShell),
                                                          QStringLiteral("GetInitialResultSet"));
    message.setArguments({ QStringList { QStringLiteral("solitaire") } });
    const QDBusMessage reply = m_bus->connection().call(message, QDBus::Block, 20000);
    QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorName() + ": " + reply.errorMessage()));
    QCOMPARE(ids(reply), QStringList { QStringLiteral("Windows/Solitaire") });
}

// HINTRO_SEARCH_IDLE_MS is the idle time only where it is a whole number of milliseconds above
// nothing; otherwise the service waits its usual ten seconds.
void tst_SearchProvider::idleTime_data()
{
    QTest::addColumn<QString>("idleMs");
    QTest::addColumn<bool>("ends");                     // within two seconds of its last call
    QTest::newRow("1000 ms") << "1000" << true;
    QTest::newRow("0 is no idle time of nothing") << "0" << false;
    QTest::newRow("negative") << "-1" << false;
    QTest::newRow("not a number") << "1s" << false;
}

void tst_SearchProvider::idleTime()
{
    QFETCH(QString, idleMs);
    QFETCH(bool, ends);
    startBus(m_real.prefix(), idleMs);
    call(kShell, "GetInitialResultSet", { QStringList { kAbc } });
    const qint64 service = servicePid();
    QVERIFY(service > 0);
    QTest::qWait(300);
    call(kShell, "GetInitialResultSet", { QStringList { kAbc } });
    QCOMPARE(servicePid(), service);                    // a call within the idle time holds it off
    if (ends) {
        QTRY_VERIFY_WITH_TIMEOUT(!processStat(service).running(), 5000);
    } else {
        // Long enough to tell the values apart: a service that took "0" or "-1" as its time, or
        // "1s" for a second, would have ended by now.
        QTest::qWait(2000);
        QVERIFY(processStat(service).running());
    }
}

void tst_SearchProvider::endsWithItsBus()
{
    startBus(m_real.prefix());
    call(kShell, "GetInitialResultSet", { QStringList { kAbc } });
    const qint64 service = servicePid();
    QVERIFY(service > 0);
    m_bus.reset();
    // The idle time here is the default minute, so an end within 5 seconds comes from the loss of
    // the bus.
    QTRY_VERIFY_WITH_TIMEOUT(!processStat(service).running(), 5000);
}

// Started where it cannot serve, the service says why in one line of its own, escaped, and ends
// with status 1.
void tst_SearchProvider::refusesToStart_data()
{
    QTest::addColumn<bool>("nameHeld");                 // by a service already running on the bus
    QTest::addColumn<QString>("address");               // DBUS_SESSION_BUS_ADDRESS; "" for the bus's
    QTest::addColumn<QString>("line");                  // what it writes, a regular expression
    // %1b and %0a are the address's own way to write an escape character and a line break. Printed
    // as they are, they would colour the terminal and begin a second line that reads like one from
    // the service. The pattern wants them spelled out within the one line.
    QTest::newRow("an escape and a line break in the bus address")
        << false << QStringLiteral("unix:path=/nonexistent/bus%1b%5b31m%0ahintro-search-provider%3a%20forged")
        << QStringLiteral(R"(^hintro-search-provider: no session bus: .*/nonexistent/bus\\e\[31m\\nhintro-search-provider: forged: .+$)");
    QTest::newRow("the name held by another")
        << true << QString()
        << QStringLiteral(R"(^hintro-search-provider: cannot take %1 on the session bus: another process holds it \(process [0-9]+\)$)");
}

void tst_SearchProvider::refusesToStart()
{
    QFETCH(bool, nameHeld);
    QFETCH(QString, address);
    QFETCH(QString, line);
    startBus(m_real.prefix());
    if (nameHeld) {
        call(kShell, "GetInitialResultSet", { QStringList { kAbc } });
        // The service started by the bus now holds the name, so the second process started below
        // comes too late for it.
        QVERIFY(servicePid() > 0);
    }
    // A copy, so the changed bus address is seen by the process started here and by nothing else.
    QProcessEnvironment env = m_child->env;
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address.isEmpty() ? m_bus->address() : address);
    // Started directly and not by the bus, so that its exit status and its error output can be
    // read.
    const ChildRun run = runChild(m_real.prefix() + QStringLiteral("/libexec/hintro/hintro-search-provider"), {}, env);
    QCOMPARE(run.status, 1);
    // One line break, and that at the very end: exactly one line.
    QVERIFY2(run.errors.endsWith(QLatin1Char('\n')) && run.errors.count(QLatin1Char('\n')) == 1,
             qPrintable(run.errors.toUtf8().toPercentEncoding(" :/()")));
    const QString said = run.errors.chopped(1);
    // With the line break cut off, no control character may be left, neither below 0x20 nor 0x7f.
    for (const QChar c : said)
        QVERIFY2(c.unicode() >= 0x20 && c.unicode() != 0x7f, qPrintable(said.toUtf8().toPercentEncoding(" :/()")));
    // The dots of a bus name would match any character in a pattern, so the name is escaped. arg()
    // is kept to the row that has a %1, since it warns when there is nothing to replace.
    const QRegularExpression expected(line.contains(QLatin1String("%1")) ? line.arg(QRegularExpression::escape(m_service)) : line);
    QVERIFY2(expected.match(said).hasMatch(), qPrintable(said));
}

// The document opens as the window's OK opens it, in the letter case it has on disk.
void tst_SearchProvider::opensTheDocumentAsOkDoes()
{
    const QString viewer = m_child->addViewer(QStringLiteral("notepad.exe"), ShimEnd::AtOnce);
    m_child->addDocument(QStringLiteral("hintro/CDSONIC.TXT"));
    startBus(m_real.prefix());
    const QStringList found = ids(call(kShell, "GetInitialResultSet", { QStringList { QStringLiteral("sonic"), QStringLiteral("cd") } }));
    QCOMPARE(found, QStringList { QStringLiteral("Sega CD/Sonic CD") });
    call(kShell, "ActivateResult", { found[0], QStringList { QStringLiteral("sonic"), QStringLiteral("cd") }, 0u });
    // Waits for the arguments themselves. They hold the capitals of the file on disk, where the
    // lower-case path would fail to open on a file system that tells letters apart.
    QTRY_COMPARE_WITH_TIMEOUT(shimRecord(viewer).arguments,
                              QStringList { m_child->driveFolder() + QStringLiteral("/hintro/CDSONIC.TXT") }, 10000);
    // Checked again after a document was opened, since firstCallStartsTheService() covers queries
    // only.
    verifyNoDisplayClient();
}

// What the user remembers of a hint finds the document that holds it, over the bus as the shell
// and the runner ask: below every title found by its words, with the line it was found on, and
// opened as any result is. The vocabulary is searched too; a fifo named like a document is not.
void tst_SearchProvider::findsInTheDocuments()
{
    addViewer();
    // "Warp" ends one line and "Zone" begins the next, so the two words typed are found across a
    // line break. The tab is there for the checks of the description and the clipboard text below.
    m_child->addDocument(QStringLiteral("hintro/cdsonic.txt"), "Zone 1 of Sonic CD\r\nTake the \tpipe to the Warp\r\nZone.\r\n");
    m_child->addDocument(QStringLiteral("hintro/vocab.txt"), "WARP ZONE: a way ahead, as Sonic knows.\r\n");
    // Opening a fifo to read waits until somebody writes to it, and here nobody does. A search
    // that opened this one would hang, and the call would time out.
    QVERIFY(::mkfifo(QFile::encodeName(m_child->driveFolder() + QStringLiteral("/hintro/doom.txt")).constData(), 0600) == 0);
    startBus(m_shimmed.prefix());

    // The two documents, the closer words first.
    const QStringList found = ids(call(kShell, "GetInitialResultSet", { QStringList { QStringLiteral("warp"), QStringLiteral("zone") } }));
    // The vocabulary has the two words side by side on one line and comes first. Its id is a
    // single word, with no system and no slash in front.
    QCOMPARE(found, (QStringList { QStringLiteral("vocabulary"), QStringLiteral("Sega CD/Sonic CD") }));
    // Sonic CD by its title, before any document, and once though its document names it too.
    const QStringList sonic = ids(call(kShell, "GetInitialResultSet", { QStringList { QStringLiteral("sonic"), QStringLiteral("cd") } }));
    QCOMPARE(sonic, (QStringList { QStringLiteral("Sega CD/Sonic CD"), QStringLiteral("vocabulary") }));
    // The fifo named like Doom's document is no document, and nothing waits on it.
    QCOMPARE(ids(call(kShell, "GetInitialResultSet", { QStringList { QStringLiteral("doom") } })).size(), 3);

    // GetResultMetas is given ids and no words, so the line it shows is the one found by the
    // latest search. The searches for Sonic and Doom came in between, and this one puts "warp
    // zone" back.
    call(kShell, "GetInitialResultSet", { QStringList { QStringLiteral("warp"), QStringLiteral("zone") } });
    const QList<QVariantMap> metas = metasOf(call(kShell, "GetResultMetas", { found }).arguments().value(0));
    QCOMPARE(metas.size(), 2);
    QCOMPARE(metas[0].value(QStringLiteral("name")).toString(), QStringLiteral("Vocabulary"));
    QCOMPARE(metas[0].value(QStringLiteral("description")).toString(), QStringLiteral("Vocabulary \u2014 WARP ZONE: a way ahead, as Sonic knows."));
    QCOMPARE(metas[1].value(QStringLiteral("name")).toString(), QStringLiteral("Sonic CD"));
    // The tab became a space, and with the space before it there are two. The text for the
    // clipboard, checked next, has them drawn together into one.
    QCOMPARE(metas[1].value(QStringLiteral("description")).toString(), QStringLiteral("Sega CD \u2014 Take the  pipe to the Warp"));
    QCOMPARE(metas[1].value(QStringLiteral("clipboardText")).toString(), QStringLiteral("Take the pipe to the Warp"));

    // Narrowed as the user types on: "zone 1" is no longer on the vocabulary's line.
    QCOMPARE(ids(call(kShell, "GetSubsearchResultSet", { found, QStringList { QStringLiteral("zone"), QStringLiteral("take") } })),
             QStringList { QStringLiteral("Sega CD/Sonic CD") });

    const QList<RunnerMatch> matches = matchesOf(call(kRunner, "Match", { QStringLiteral("warp zone") }).arguments().value(0));
    QCOMPARE(matches.size(), 2);
    QCOMPARE(matches[1].id, QStringLiteral("Sega CD/Sonic CD"));
    QCOMPARE(matches[1].properties.value(QStringLiteral("subtext")).toString(), QStringLiteral("Sega CD \u2014 Take the  pipe to the Warp"));
    const QList<RunnerMatch> withTitle = matchesOf(call(kRunner, "Match", { QStringLiteral("sonic") }).arguments().value(0));
    // At least one title besides the document, so that the index size() - 2 below is within the
    // list.
    QVERIFY(withTitle.size() >= 2);
    QCOMPARE(withTitle.last().id, QStringLiteral("vocabulary"));
    // The last title still scores above the document, so a runner that sorts by relevance keeps
    // documents below titles.
    QVERIFY(withTitle[withTitle.size() - 2].relevance > withTitle.last().relevance);

    call(kShell, "ActivateResult", { QStringLiteral("Sega CD/Sonic CD"), QStringList { QStringLiteral("warp") }, 0u });
    waitForViewerStarts(1);
    QCOMPARE(shimRecord(m_viewer).arguments, QStringList { sonicCdDocument() });
    call(kShell, "ActivateResult", { QStringLiteral("vocabulary"), QStringList { QStringLiteral("warp") }, 0u });
    // The second start in all: the count goes on from Sonic CD's.
    waitForViewerStarts(2);
    QCOMPARE(shimRecord(m_viewer).arguments, QStringList { m_child->driveFolder() + QStringLiteral("/hintro/vocab.txt") });
}

void tst_SearchProvider::startedWithNoBus_data()
{
    QTest::addColumn<QString>("atBus");            // at the runtime folder's "bus": "" nothing, "file", "no folder"
    QTest::addColumn<QString>("reason");           // FOLDER stands for the runtime folder
    QTest::newRow("no runtime folder")    << QStringLiteral("no folder")
                                          << QStringLiteral("DBUS_SESSION_BUS_ADDRESS is not set and there is no XDG_RUNTIME_DIR");
    QTest::newRow("nothing at bus")       << QString() << QStringLiteral("DBUS_SESSION_BUS_ADDRESS is not set and FOLDER/bus is no socket");
    QTest::newRow("a regular file at bus") << QStringLiteral("file") << QStringLiteral("DBUS_SESSION_BUS_ADDRESS is not set and FOLDER/bus is no socket");
}

// Started by hand where no session bus is named (a terminal without one, ssh -X), the service
// uses none but the user's, says why in one line and ends with 1: the D-Bus library would
// start a bus of its own for the display, and leave it running.
void tst_SearchProvider::startedWithNoBus()
{
    QFETCH(QString, atBus);
    QFETCH(QString, reason);
    // The service is run directly and startBus() is not called, so m_bus stays null, which
    // cleanup() allows for.
    QProcessEnvironment env = m_child->env;
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    // The recorder's display is named so that a bus started for it, or the service itself, would
    // be seen there as a client.
    env.insert(QStringLiteral("DISPLAY"), m_display->display());
    const QString runtime = m_child->runtimeFolder();
    if (atBus == QLatin1String("no folder"))
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    else
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    if (atBus == QLatin1String("file")) {
        // Opening the file for writing creates it, empty, and it is closed at the end of the
        // block. So there is something named "bus" in the folder, but nothing to connect to.
        QFile file(runtime + QStringLiteral("/bus"));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const ChildRun run = runChild(m_real.prefix() + QStringLiteral("/libexec/hintro/hintro-search-provider"), {}, env);
    // The whole error output is compared, so a second line, from the service or from the library,
    // fails the test.
    QCOMPARE(run.errors,
             QStringLiteral("hintro-search-provider: no session bus: ") + QString(reason).replace(QStringLiteral("FOLDER"), runtime) + QLatin1Char('\n'));
    QCOMPARE(run.status, 1);
    verifyNoDisplayClient();
}

// Runs on a QCoreApplication: the test needs an event loop for its waits and for D-Bus, but no
// display of its own.
QTEST_GUILESS_MAIN(tst_SearchProvider)
#include "tst_searchprovider.moc"
