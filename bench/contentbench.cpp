// Times the content search of the search service against the floor on the session bus it is
// given: the first call with a word of the documents on a bus where the service is not running,
// until its answer (the bus starts it, and it reads every document), and warm calls of the same
// query; and the service's private memory before and after it has read the documents.
//
//   contentbench RUNS WARM TERM...   prints "activation_ms NAME MEDIAN", "warm_us service MEDIAN",
//                                    "private_kb titles N" and "private_kb documents N"
#include <QCoreApplication>
#include <QFile>
#include <cstdio>

#include "searchcalls.h"

using namespace searchcalls;

namespace {
// Private_Dirty of a process, in KiB: what it has written of its own.
qint64 privateKb(qint64 pid)
{
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : rollup.readAll().split('\n'))
        if (line.startsWith("Private_Dirty:"))
            return line.mid(14).trimmed().split(' ').first().toLongLong();
    return -1;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? QByteArray(argv[1]).toInt() : 21;
    const int warm = argc > 2 ? QByteArray(argv[2]).toInt() : 1000;
    QStringList terms;
    for (int i = 3; i < argc; ++i)
        terms.append(QString::fromLocal8Bit(argv[i]));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || runs < 1 || warm < 1 || terms.isEmpty()) {
        std::fprintf(stderr, "usage: contentbench RUNS WARM TERM..., on a session bus\n");
        return 2;
    }
    QList<double> activation[2], round;
    // A first start of each warms the file cache; it is not counted.
    for (int s = 0; s < 2; ++s)
        if (query(bus, kServices[s], terms, s == 0) < 0 || !endService(bus, kServices[s]))
            return 1;
    for (int i = 0; i < runs; ++i)
        for (int s = 0; s < 2; ++s) {
            const double us = query(bus, kServices[s], terms, s == 0);
            if (us < 0 || !endService(bus, kServices[s]))
                return 1;
            activation[s].append(us / 1000.0);
        }
    // The service's memory with the titles only, then with every document read.
    // Words of two letters find titles only, and read no document.
    if (query(bus, kServices[0], { QStringLiteral("so"), QStringLiteral("cd") }, true) < 0)
        return 1;
    const qint64 pid = pidOf(bus, kServices[0]);
    const qint64 titles = privateKb(pid);
    for (int i = 0; i < warm; ++i) {
        const double us = query(bus, kServices[0], terms, true);
        if (us < 0)
            return 1;
        round.append(us);
    }
    const qint64 documents = privateKb(pid);
    endService(bus, kServices[0]);
    for (int s = 0; s < 2; ++s)
        std::printf("activation_ms %s %.3f\n", s ? "floor" : "service", median(activation[s]));
    std::printf("warm_us service %.1f\n", median(round));
    std::printf("private_kb titles %lld\nprivate_kb documents %lld\n", (long long)titles, (long long)documents);
    return 0;
}
