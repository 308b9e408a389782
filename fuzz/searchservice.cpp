// Fuzz target: the search service as the session bus hands it messages. The built service runs
// on a private bus; each input is one method call to it (any interface, member and path, with
// arguments of every type and lengths up to the bus's limits). Whatever the call, the answer
// comes within a few seconds and is one the bus can carry, each of its texts one escaped line,
// and the service stays on the bus.
#include "oracle.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusSignature>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QVariant>
#include <cerrno>
#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Both macros come from the build and have to be string literals, since QStringLiteral takes
// nothing else.
const QString kService = QStringLiteral(HINTRO_SEARCH_BUS_NAME);
const QString kPath = QStringLiteral(HINTRO_SEARCH_OBJECT_PATH);
constexpr qint64 kMostMessage = qint64(1) << 27;       // 128 MiB, what any D-Bus message may be
constexpr qint64 kMostArray = qint64(1) << 26;         // 64 MiB, what one array may hold
// The call itself waits 5000 ms longer than this, so an answer that is merely slow still arrives
// and can be weighed against a ping.
constexpr int kAnswerMs = 5000;                        // beyond carrying it, a call is answered far sooner
// 24 MiB stays well below both bus limits above, so a large input is still a message the bus
// carries.
constexpr qsizetype kMostSent = qsizetype(24) << 20;   // what one input may send, all told

// A child that ends when this process does, even by a crash.
pid_t startChild(const QByteArray &program, const QList<QByteArray> &args, const QList<QByteArray> &env, int out)
{
    // Taken before the fork, so the child can tell whether its parent was already gone when it
    // asked for the death signal.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    // The parent leaves here, with the child's pid or with -1 when the fork failed. Everything
    // below runs in the child and never returns.
    if (pid != 0)
        return pid;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died between fork() and prctl(), no signal would ever come. The child then has
    // a different parent, and it ends itself.
    if (::getppid() != parent)
        ::_exit(127);
    ::dup2(out, 1);
    ::dup2(out, 2);
    // The vectors only borrow the byte arrays' memory, which stays alive until execve() replaces
    // the process. The program's own path goes first, as argv[0].
    std::vector<char *> argv{ const_cast<char *>(program.constData()) }, envp;
    for (const QByteArray &a : args)
        argv.push_back(const_cast<char *>(a.constData()));
    // execve() finds the end of each list by its null pointer, so neither list may go without one.
    argv.push_back(nullptr);
    for (const QByteArray &e : env)
        envp.push_back(const_cast<char *>(e.constData()));
    envp.push_back(nullptr);
    ::execve(program.constData(), argv.data(), envp.data());
    ::_exit(127);
}

// What one run keeps for all its inputs: the folder everything lives in, the two children, and
// where to reach and read them. bus() fills it once.
struct Bus {
    QTemporaryDir folder;
    pid_t daemon = 0, service = 0;
    QString address;
    QString serviceLog;

    // The last 2000 bytes of what the service wrote, for a finding's text; empty when the log
    // can't be opened. The cut is made in bytes and may fall inside a UTF-8 character.
    QString tail() const
    {
        QFile log(serviceLog);
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll().right(2000)) : QString();
    }
    // waitpid() with WNOHANG gives 0 only while the child still runs. Once it has ended, the first
    // call reaps it and returns its pid, and later calls return -1, so the answer stays false. The
    // test for a positive pid matters: 0 or -1 would make waitpid() look at other children, and
    // could reap the daemon.
    bool serviceRunning() const { return service > 0 && ::waitpid(service, nullptr, WNOHANG) == 0; }
};

// Writes the whole text or reports false; with no permissions given, the file keeps those it was
// created with.
bool writeFile(const QString &path, const QByteArray &text, QFile::Permissions permissions = {})
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return false;
    // Closing flushes the buffered text, and leaves no open write handle on a script that is about
    // to be run.
    file.close();
    return !permissions || file.setPermissions(permissions);
}

// The private bus, with the session bus's own limits, and the service on it: the built one,
// copied into a prefix of its own whose hintro ends at once.
Bus &bus()
{
    // The initializer runs on the first call only, so every input meets the same daemon and
    // service, and state the service keeps carries over from one input to the next.
    static Bus *started = [] {
        // QCoreApplication keeps referring to argc and argv for as long as it lives, so they are
        // static rather than locals of this lambda.
        static int argc = 1;
        static char name[] = "fuzz-searchservice";
        static char *argv[] = { name, nullptr };
        new QCoreApplication(argc, argv);
        auto *b = new Bus;
        const QString at = b->folder.path();
        QDir().mkpath(at + QStringLiteral("/prefix/libexec/hintro"));
        QDir().mkpath(at + QStringLiteral("/prefix/bin"));
        // The drive folder's name holds a newline and an escape: every text that names it is
        // escaped, or the oracle says so.
        const QString drive = at + QStringLiteral("/home/drive\n\x1b[8m_c");
        QDir().mkpath(drive + QStringLiteral("/hintro"));
        QDir().mkpath(at + QStringLiteral("/run"));
        // A runtime directory must be open to its owner alone, as the XDG base directory
        // specification asks.
        QFile::setPermissions(at + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString provider = at + QStringLiteral("/prefix/libexec/hintro/hintro-search-provider");
        // The environment variable, when set, wins over the path fixed at build time, so another
        // build of the service can be run without rebuilding the fuzzer.
        const QByteArray built = qEnvironmentVariableIsSet("HINTRO_SEARCH_PROVIDER") ? qgetenv("HINTRO_SEARCH_PROVIDER")
                                                                                     : QByteArray(HINTRO_SEARCH_PROVIDER);
        const auto executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        // The steps run in order and stop at the first that fails. All three are needed before the
        // service starts.
        if (!QFile::copy(QString::fromLocal8Bit(built), provider)
            || !writeFile(at + QStringLiteral("/prefix/bin/hintro"), "#!/bin/sh\nexit 0\n", executable)
            || !writeFile(drive + QStringLiteral("/hintro/doom.txt"), "Doom\n"))
            finding("cannot set up the service's prefix", QString::fromLocal8Bit(built));
        const QString config = at + QStringLiteral("/bus.conf");
        // The one placeholder is the folder. With unix:dir the daemon picks a socket name of its
        // own inside it, which is why the address has to be read back below.
        writeFile(config, QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
  <limit name="max_incoming_bytes">1000000000</limit>
  <limit name="max_outgoing_bytes">1000000000</limit>
  <limit name="max_message_size">1000000000</limit>
  <limit name="reply_timeout">60000</limit>
</busconfig>
)").arg(at).toUtf8());
        // Carries the daemon's address back: startChild() makes the write end the child's standard
        // output, which is where --print-address=1 prints.
        int pipeFds[2];
        if (::pipe(pipeFds) != 0)
            finding("no pipe");
        const QByteArray daemon = "/usr/bin/dbus-daemon";
        // With --nofork the daemon keeps the pid returned here, so the signals sent at exit reach
        // it.
        b->daemon = startChild(daemon, { "--nofork", "--config-file=" + QFile::encodeName(config), "--print-address=1" },
                               { "PATH=/usr/bin:/bin" }, pipeFds[1]);
        ::close(pipeFds[1]);
        // Read one byte at a time, to stop at the newline while the daemon keeps its end open. The
        // parent's own write end is closed by now, so a daemon that ends without printing gives
        // end of file instead of a read that blocks for good, and the address stays empty.
        QByteArray address;
        char c;
        while (::read(pipeFds[0], &c, 1) == 1 && c != '\n')
            address += c;
        ::close(pipeFds[0]);
        if (address.isEmpty())
            finding("the private bus did not start (dbus-daemon, from dbus-daemon)");
        b->address = QString::fromLocal8Bit(address);

        b->serviceLog = at + QStringLiteral("/service.log");
        QFile log(b->serviceLog);
        log.open(QIODevice::WriteOnly);
        const QByteArray home = QFile::encodeName(at + QStringLiteral("/home"));
        // The child gets exactly this environment and nothing inherited, so it can't find the
        // user's own session bus or home. The idle time is 24 hours in milliseconds. The sanitizer
        // options make a report end the process, which serviceRunning() then notices.
        b->service = startChild(QFile::encodeName(provider), {},
                                { "DBUS_SESSION_BUS_ADDRESS=" + address, "HINTRO_SEARCH_IDLE_MS=86400000",
                                  "HOME=" + home, "HINTRO_DRIVE_C=" + QFile::encodeName(drive),
                                  "XDG_RUNTIME_DIR=" + QFile::encodeName(at + QStringLiteral("/run")),
                                  "PATH=/usr/bin:/bin", "LANG=C.UTF-8",
                                  "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1", "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1" },
                                log.handle());
        // The child has its own copies of the descriptor from dup2(), so the log stays open for
        // it.
        log.close();
        // Qt keeps the connection under the name "fuzz", and each input fetches it again by that
        // name.
        QDBusConnection client = QDBusConnection::connectToBus(b->address, QStringLiteral("fuzz"));
        QElapsedTimer waited;
        waited.start();
        // Looks every 20 ms for up to 30 seconds. A service that ends early is reported at once,
        // with the tail of its log, without waiting out the time.
        while (!client.interface()->isServiceRegistered(kService).value()) {
            if (waited.elapsed() > 30000 || !b->serviceRunning())
                finding("the service did not come on the bus", b->tail());
            ::usleep(20000);
        }
        // Covers an ordinary exit. A finding ends in abort(), which skips these handlers; there
        // the death signal set in startChild() ends the children.
        std::atexit([] {
            ::kill(started->service, SIGTERM);
            ::kill(started->daemon, SIGTERM);
            ::waitpid(started->service, nullptr, 0);
            ::waitpid(started->daemon, nullptr, 0);
        });
        return b;
    }();
    return *started;
}

// A length near a limit, or a small one.
qsizetype count(Input &input)
{
    // The sizes sit at and around powers of two. An exhausted input picks the first entry, 0.
    return input.pick<qsizetype>({ 0, 1, 2, 3, 16, 255, 256, 1000, 4096, 65535, 65536, 100000, 450000, 1 << 20, 4 << 20 });
}

// Builds argument values out of the input. It holds the caller's Input by reference, so what is
// drawn here moves the same position as the choices made outside, and `sent` is shared by all
// arguments of one call.
struct Sending {
    Input &input;
    qsizetype sent = 0;                       // bytes so far, at most kMostSent

    QString text()
    {
        // Bytes that aren't valid UTF-8 become U+FFFD, three bytes each on the bus, so the size is
        // measured after decoding and not taken from the piece.
        const QByteArray piece = input.run(24);
        QString one = QString::fromUtf8(piece);
        one.remove(QChar(0));                 // a D-Bus string holds no NUL
        // About one text in four is repeated by count(); the rest appear once. A count of 0 gives
        // an empty text.
        qsizetype copies = input.below(4) ? 1 : count(input);
        if (one.isEmpty())
            one = QStringLiteral("x");
        const qsizetype each = one.toUtf8().size();   // as the bus carries it
        // Keeps the repeats within what is left to send. A 24-byte piece asked for 4194304 times,
        // with nothing sent yet, is cut to 25165824 / 24 = 1048576 copies. With the budget spent
        // the quotient is zero or negative, and one copy is still allowed. The divisor can't be 0,
        // as an empty piece was replaced by "x".
        copies = std::min(copies, std::max<qsizetype>(1, (kMostSent - sent) / each));
        sent += each * copies + 8;
        return one.repeated(copies);
    }
    QStringList texts()
    {
        qsizetype n = count(input);
        QStringList list;
        const QString first = text();
        // The 8 added here also keeps the divisor below above zero when the first text is empty.
        const qsizetype each = first.toUtf8().size() + 8;
        // For a first text "x", charged at 9 bytes, a count of 4194304 is cut to (25165824 - 9) /
        // 9 = 2796201. An overspent budget gives an empty list.
        n = std::min(n, std::max<qsizetype>(0, (kMostSent - sent) / each));
        sent += n * each;
        const bool same = input.byte() & 1;
        // Unless all are to be the same, up to nine entries are drawn afresh, each charged again
        // by text(). The rest repeat the first, so a huge list costs few input bytes.
        for (qsizetype i = 0; i < n; ++i)
            list << (same || i > 8 || sent >= kMostSent ? first : text());
        return list;
    }
    QVariant value(int depth)
    {
        // The last three cases hold further values, and from depth 3 on they can't be drawn, which
        // ends the recursion whatever the input says. An exhausted input draws case 0, a text.
        switch (input.below(depth > 2 ? 14 : 17)) {
        case 0: return text();
        case 1: return texts();
        case 2: return QVariant::fromValue(uint(input.byte() | input.byte() << 8 | input.byte() << 16 | uint(input.byte()) << 24));
        case 3: return QVariant::fromValue(int(input.byte() | input.byte() << 8 | input.byte() << 16 | uint(input.byte()) << 24));
        // One byte at the top and one at the bottom reach both ends of the 64-bit range while
        // spending only two input bytes.
        case 4: return QVariant::fromValue(qint64(input.byte()) << 56 | input.byte());
        case 5: return QVariant::fromValue(quint64(input.byte()) << 56 | input.byte());
        // The divisor can be 0, so infinities and NaN are sent too.
        case 6: return QVariant::fromValue(double(int(input.byte()) - 128) / double(input.byte() ? input.byte() : 0));
        case 7: return QVariant::fromValue(bool(input.byte() & 1));
        case 8: return QVariant::fromValue(uchar(input.byte()));
        // Only the high byte is drawn: 0x80 gives -32768.
        case 9: return QVariant::fromValue(short(input.byte() << 8));
        case 10: return QVariant::fromValue(ushort(input.byte()));
        case 11: {
            QByteArray bytes = input.run(64);
            // The inner maximum avoids dividing by zero for an empty run, which stays empty
            // however often it is repeated.
            const qsizetype copies = std::min(count(input), std::max<qsizetype>(1, (kMostSent - sent) / std::max<qsizetype>(1, bytes.size())));
            bytes = bytes.repeated(std::max<qsizetype>(1, copies));
            sent += bytes.size();
            return bytes;
        }
        // Paths and signatures are picked from well-formed ones, because D-Bus gives both a strict
        // syntax and a message that breaks it isn't delivered.
        case 12: return QVariant::fromValue(QDBusObjectPath(input.pick<QString>({ QStringLiteral("/"), kPath, QStringLiteral("/a/b") })));
        case 13: return QVariant::fromValue(QDBusSignature(input.pick<QString>({ QStringLiteral("s"), QStringLiteral("as"), QStringLiteral("a{sv}"), QStringLiteral("(ssi)") })));
        case 14: return QVariant::fromValue(QDBusVariant(value(depth + 1)));
        case 15: {
            QVariantList list;
            for (uint32_t i = input.below(5); i > 0; --i)
                list << QVariant::fromValue(QDBusVariant(value(depth + 1)));
            return list;
        }
        default: {
            QVariantMap map;
            // At most four entries, and fewer when two keys come out the same, since the later
            // value replaces the earlier.
            for (uint32_t i = input.below(5); i > 0; --i)
                map.insert(text().left(64), QVariant::fromValue(QDBusVariant(value(depth + 1))));
            return map;
        }
        }
    }
};

// The size of a value as the bus carries it, near enough: what its strings and arrays take.
// The first of its texts that is not one escaped line goes to `notOneLine`.
QString g_notOneLine;
// While this is off, checkLine() passes texts by, though their size is still counted.
bool g_checking = true;
void checkLine(const QString &text)
{
    // The first bad text is kept and later ones are ignored, until the next input clears it.
    if (g_checking && g_notOneLine.isEmpty() && !notOneLine(text).isEmpty())
        g_notOneLine = notOneLine(text) + QStringLiteral(" in ") + text.left(200);
}
qint64 sizeOf(const QDBusArgument &argument, qint64 *largestArray);
// Handles values Qt has already decoded and passes those still in marshalled form to the overload
// below; the two call each other down through nested values. `largestArray` only ever grows, so
// one variable can serve a whole reply.
qint64 sizeOf(const QVariant &value, qint64 *largestArray)
{
    if (value.canConvert<QDBusArgument>() && value.metaType() == QMetaType::fromType<QDBusArgument>())
        return sizeOf(value.value<QDBusArgument>(), largestArray);
    if (value.metaType() == QMetaType::fromType<QDBusVariant>())
        return 8 + sizeOf(value.value<QDBusVariant>().variant(), largestArray);
    if (value.metaType() == QMetaType::fromType<QStringList>()) {
        qint64 size = 4;
        for (const QString &s : value.toStringList()) {
            // A D-Bus string takes a 4-byte length and a closing NUL besides its text. The list
            // "abc", "de" counts as 4 + 8 + 7 = 19, with padding left out.
            size += 5 + s.toUtf8().size();
            checkLine(s);
        }
        *largestArray = std::max(*largestArray, size);
        return size;
    }
    if (value.metaType() == QMetaType::fromType<QString>()) {
        checkLine(value.toString());
        return 5 + value.toString().toUtf8().size();
    }
    if (value.metaType() == QMetaType::fromType<QByteArray>())
        return 4 + value.toByteArray().size();
    // A flat figure for the rest: no fixed-size D-Bus type is wider than 8 bytes.
    return 8;
}
// Reading moves the argument's position, so each branch has to take exactly the value it stands on
// and close each container it opened. Otherwise the caller's loop would go on from the wrong
// place.
qint64 sizeOf(const QDBusArgument &argument, qint64 *largestArray)
{
    qint64 size = 0;
    switch (argument.currentType()) {
    case QDBusArgument::BasicType:
    case QDBusArgument::VariantType:
        return sizeOf(argument.asVariant(), largestArray);
    case QDBusArgument::ArrayType:
    case QDBusArgument::MapType: {
        // Asked before the container is opened, since afterwards currentType() speaks of what is
        // inside.
        const bool map = argument.currentType() == QDBusArgument::MapType;
        if (map)
            argument.beginMap();
        else
            argument.beginArray();
        size = 4;
        while (!argument.atEnd()) {
            if (map) {
                argument.beginMapEntry();
                const QVariant key = argument.asVariant();
                // An entry "name" holding the text "Doom" in a variant adds 8 + 9 for the key and
                // 8 + 9 for the value, so a map with just that entry counts as 4 + 34 = 38.
                size += 8 + sizeOf(key, largestArray);
                // A result's id goes back as it was asked, byte for byte: the shell's key, not shown.
                const bool shown = key.toString() != QLatin1String("id");
                g_checking = g_checking && shown;
                size += sizeOf(argument, largestArray);
                g_checking = true;
                argument.endMapEntry();
            } else {
                size += sizeOf(argument, largestArray);
            }
        }
        if (map)
            argument.endMap();
        else
            argument.endArray();
        *largestArray = std::max(*largestArray, size);
        return size;
    }
    case QDBusArgument::StructureType:
        argument.beginStructure();
        size = 8;
        while (!argument.atEnd())
            size += sizeOf(argument, largestArray);
        argument.endStructure();
        return size;
    default:
        return 8;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Has to come first: on the first input it creates the application object and the connection
    // that the next line looks up by name.
    Bus &b = bus();
    QDBusConnection client(QStringLiteral("fuzz"));
    Input input(data, size);
    Sending sending{ input };

    // The choice is two input bytes modulo the list's length, so changing a list changes what
    // stored inputs mean. Bytes 9 and 0 pick entry 9 % 7 = 2 here; with an eighth entry they would
    // pick entry 1.
    const QString interface = input.pick<QString>({ QStringLiteral("org.gnome.Shell.SearchProvider2"), QStringLiteral("org.kde.krunner1"),
                                                    QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                                    QStringLiteral("org.freedesktop.DBus.Properties"),
                                                    QStringLiteral("org.freedesktop.DBus.Peer"), QString(), QStringLiteral("a.b") });
    const QString member = input.pick<QString>({ QStringLiteral("GetInitialResultSet"), QStringLiteral("GetSubsearchResultSet"),
                                                 QStringLiteral("GetResultMetas"), QStringLiteral("ActivateResult"),
                                                 QStringLiteral("LaunchSearch"), QStringLiteral("Actions"), QStringLiteral("Match"),
                                                 QStringLiteral("Run"), QStringLiteral("Teardown"), QStringLiteral("SetActivationToken"),
                                                 QStringLiteral("Introspect"), QStringLiteral("Get"), QStringLiteral("GetAll"),
                                                 QStringLiteral("Set"), QStringLiteral("Ping"), QStringLiteral("Nothing") });
    // Seven draws in eight go to the service's real path. An exhausted input draws 0 and ends up
    // at "/".
    const QString path = input.below(8) ? kPath : input.pick<QString>({ QStringLiteral("/"), QStringLiteral("/org/quindral") });
    QDBusMessage call = QDBusMessage::createMethodCall(kService, path, interface, member);
    QVariantList args;
    for (uint32_t n = input.below(5); n > 0; --n)
        args << sending.value(0);
    call.setArguments(args);

    QElapsedTimer took;
    took.start();
    // Blocks for at most 10000 ms, twice what is allowed, so a late answer is timed below rather
    // than lost as a missing reply.
    const QDBusMessage reply = client.call(call, QDBus::Block, kAnswerMs + 5000);
    const qint64 ms = took.elapsed();
    const QString what = interface + u'.' + member + QStringLiteral(" with %1 arguments, %2 bytes sent").arg(args.size()).arg(sending.sent);
    // Checked before anything about the service, as a lost connection would make every later check
    // fail for a reason that isn't the service's.
    if (!client.isConnected())
        finding("the fuzzer's own connection was dropped: what it sent broke the bus's rules", what);
    if (!b.serviceRunning())
        finding("the service ended", what + QStringLiteral("\n") + b.tail());
    FUZZ_CHECK(client.interface()->isServiceRegistered(kService).value(), what + QStringLiteral("\n") + b.tail());
    if (reply.type() == QDBusMessage::ErrorMessage) {
        // Qt refuses to send what it cannot marshal; the bus refuses what it does not allow.
        const QString error = reply.errorName();
        const auto is = [&](const char *name) { return error == QLatin1String("org.freedesktop.DBus.Error.") + QLatin1String(name); };
        // These errors mean nobody answered. Any other error, such as one for an unknown method or
        // wrong arguments, counts as an answer. An unknown object is a fair reply at other paths,
        // but not at the one the service has to serve.
        const bool lost = is("NoReply") || is("Timeout") || is("ServiceUnknown") || is("Disconnected")
                       || (is("UnknownObject") && path == kPath);
        FUZZ_CHECK(!lost, what + QStringLiteral(": ") + error + QStringLiteral(" ") + reply.errorMessage());
    }
    if (ms > kAnswerMs) {
        // What a slow answer cost the service itself: less what carrying the same arguments to
        // it costs, as for a ping, which a loaded machine or the sanitizers make slow too.
        QDBusMessage ping = QDBusMessage::createMethodCall(kService, kPath, QStringLiteral("org.freedesktop.DBus.Peer"),
                                                           QStringLiteral("Ping"));
        ping.setArguments(args);
        took.restart();
        client.call(ping, QDBus::Block, kAnswerMs + 5000);
        const qint64 carried = took.elapsed();
        // An answer after 7200 ms passes if the ping took 2500, since 4700 is left, and is a
        // finding if the ping took 1000, since 6200 is left.
        FUZZ_CHECK(ms - carried <= kAnswerMs,
                   what + QStringLiteral(": answered in %1 ms, where carrying it takes %2 ms").arg(ms).arg(carried));
    }
    qint64 largestArray = 0, total = 0;
    // The text is global and would otherwise still hold what an earlier input left there.
    g_notOneLine.clear();
    for (const QVariant &value : reply.arguments())
        total += sizeOf(value, &largestArray);
    // What the service answers the desktop's search is shown as text: one line each.
    const bool busOwn = interface.startsWith(QLatin1String("org.freedesktop."))   // Introspect's XML has lines
                     || QStringList{ QStringLiteral("Introspect"), QStringLiteral("Get"), QStringLiteral("GetAll"),
                                     QStringLiteral("Set"), QStringLiteral("Ping") }.contains(member);
    // Every reply is walked for its size, but what checkLine() kept counts only for successful
    // replies to the search calls.
    if (reply.type() == QDBusMessage::ReplyMessage && !busOwn)
        FUZZ_CHECK(g_notOneLine.isEmpty(), what + QStringLiteral(": ") + g_notOneLine);
    // `total` adds up all arguments, while `largestArray` is the largest single array or map found
    // at any depth.
    FUZZ_CHECK(total < kMostMessage && largestArray < kMostArray,
               what + QStringLiteral(": a reply of %1 bytes, an array of %2").arg(total).arg(largestArray));
    return 0;
}
